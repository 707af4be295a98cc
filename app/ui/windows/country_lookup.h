// The country look-up's list as a model: the rows (copies of country
// records) read from the country table in the order of a key or given by
// the duties window, the origin filter, the typed filter that selects the
// first matching row, the in-memory sorting by column, OK's checks and the
// last country chosen. The window (TLookUpPais) shows it and forwards input.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/windows/origin_tabs.h"

namespace velor::tariff {
class TDBPais;
}

namespace velor::navi {

// The name of the last country chosen with OK in a look-up that starts with
// it (StartEmpty off). Empty at start-up.
std::string& LastCountryName();

// The origin combo's items: "TODOS", then the seven groups.
inline constexpr int kLookupOriginCount = 8;
extern const char* const kLookupOriginNames[kLookupOriginCount];
// The name of group `group` in the origin lists ("AC. PREFERENCIAL" for 1,
// "TERCEROS" for 4); "" outside 0..6.
const char* OriginListName(int group);

// `count` with the thousands separator of the format settings: "1.234".
std::string CountText(int count);

// The texts of a row the filter is matched against (ANSI).
struct CountryRowText {
  std::string code, sigla, name;
};
// The first row whose numeric code, then (a filter of exactly two
// characters) two-letter code and name, else name and two-letter code,
// begins with `filter`, accents and case folded; -1 when none does.
int FirstFilterMatch(std::size_t count, const std::function<const CountryRowText&(std::size_t)>& row,
                     std::string_view filter);

// Where a list with FromTable off takes its countries from: the duties
// window's selected duty entry, or its country text ("Dump", the entry's
// text) with FromCountryText. Either may be unset.
struct CountrySources {
  std::function<std::optional<std::vector<std::string>>()> entry;
  std::function<std::string()> text;
};

// The header's column widths (Nombre, Sigla, Código, Origen) under the keys
// "Nombre", "Sigla", "Codigo", "Info" of the user's "PaisLookUp" section of
// NAVI.INI: read over the widths given (a missing or non-positive value
// keeps its width), written back as they are.
void ReadLookupWidths(std::array<int, 4>& widths);
void WriteLookupWidths(const std::array<int, 4>& widths);

class CountryLookup {
 public:
  struct Row {
    std::unique_ptr<tariff::TDBPais> country;  // the record's copy, owned
    CountryRowText text;                       // its code, two-letter code and name
    std::string sort_text;                     // for the in-memory sort
  };
  // Country table keys.
  enum : int { kSortSigla = 1, kSortCode = 2, kSortName = 3 };

  CountryLookup();
  ~CountryLookup();
  CountryLookup(const CountryLookup&) = delete;
  CountryLookup& operator=(const CountryLookup&) = delete;

  // Mode switches, set before the window shows.
  bool FromTable = true;
  bool FromCountryText = false;
  bool EftaOnly = false;
  bool CheckOnOK = true;
  bool AskOrigin = true;
  bool AllowEmpty = false;
  bool StartEmpty = true;
  int SortKey = kSortName;
  int SortSection = 0;  // the list starts by name, the header with Nombre active
  bool SortAscending = true;
  int ChosenOrigin = 0;

  // The codes of the source the switches name (FromCountryText without a
  // country text: the entry's): nullopt with FromTable on, or when the
  // source is unset or gives no code.
  std::optional<std::vector<std::string>> SourceCodes(const CountrySources& from) const;

  // The origin combo's index (0 "TODOS", g + 1 group g).
  int Origin() const { return origin_; }
  void SetOriginIndex(int index) { origin_ = index; }

  // Rereads the rows from the country table in the order of `sort_key`
  // (1..3; larger keys leave the rows as they are). `codes`: the duties
  // window's two-letter codes with FromTable off (nullopt: none available).
  // Then matches a non-empty filter (a non-matching character removed only
  // from the table's list); returns whether one was.
  bool FillList(int sort_key, const std::optional<std::vector<std::string>>& codes = std::nullopt);
  const std::vector<Row>& Rows() const { return rows_; }
  // "Países mostrados: 1.234" (ANSI).
  std::string StatusText() const;

  const std::string& Filter() const { return filter_; }
  // Sets the filter without change handling.
  void SetFilter(std::string text) { filter_ = std::move(text); }
  // Selects the first row whose numeric code, then (a filter of exactly two
  // characters) two-letter code and name, else name and two-letter code,
  // begins with the filter, accents and case folded. With nothing matching
  // and `typing`, the filter's last character is removed; returns whether
  // it was (the window then beeps and puts the caret at its end).
  bool MatchFilter(bool typing);
  // The filter changed by the user: the selection goes, a non-empty filter
  // is matched; OK as the rules say.
  bool TextChanged();
  // The selected row, -1 for none.
  int Selected() const { return selected_; }
  void Select(int row);
  // The selected country, nil when the filter is empty or none is selected.
  tariff::TDBPais* SelectedCountry() const;
  bool OkEnabled() const { return ok_enabled_; }
  void SetOkEnabled(bool on) { ok_enabled_ = on; }

  // The origin dialog's entries for the selected country: (list name,
  // index among its origins) for each origin whose tab the duties window
  // shows.
  std::vector<std::pair<std::string, int>> OriginEntries(const OriginTabs& tabs) const;
  // A row clicked by the user: the filter becomes its country's name.
  void RowClicked(int row);

  // Sorts by header section 0 (Nombre), 1 (Sigla), 2 (Código); 3 does
  // nothing. The section sorted last flips its direction; another one sorts
  // ascending.
  void SortBySection(int section);
  // "Click para clasificar por nombre" over sections 0..2, "" elsewhere.
  static std::string SectionHint(int section);

  // The window shows: the filter empty (StartEmpty) or the last country,
  // then the origin applied.
  void Start(const std::optional<std::vector<std::string>>& codes = std::nullopt);
  // The origin combo changed (`by_user`: a change the user made): the
  // filter becomes the selected country's name or, without one, the last
  // country's, kept only while IsValidLastCountry accepts it; then the
  // list is filled again.
  void OriginChanged(bool by_user,
                     const std::optional<std::vector<std::string>>& codes = std::nullopt);

  // Whether `text` may stand as the filter at the start: not empty, a last
  // country whose name FILE-P holds, of the chosen origin ("TODOS": any).
  bool IsValidLastCountry(const std::string& text) const;

  // What OK decides.
  struct OkHost {
    bool canary = false;
    // The origin dialog over the entries: the index chosen, -1 on Cancel.
    std::function<int(const std::vector<std::pair<std::string, int>>&)> ask_origin;
    // An information or warning box captioned "Atención": (ANSI text, warning).
    std::function<void(const std::string&, bool)> message;
  };
  // OK pressed: true when the window closes. With CheckOnOK and AskOrigin,
  // the origin comes from the entries (`tabs`) or the dialog; without one,
  // the reason is shown and the window stays. A close with a selected
  // country keeps its name as LastCountryName unless StartEmpty.
  bool ConfirmOk(const OriginTabs& tabs, const OkHost& host);

 private:
  bool Listed(tariff::TDBPais& country, const std::optional<std::vector<std::string>>& codes) const;
  void ReorderBy(int key, bool ascending);

  std::vector<Row> rows_;
  std::string filter_;
  int origin_ = 0;
  int selected_ = -1;
  bool ok_enabled_ = false;
};

}  // namespace velor::navi
