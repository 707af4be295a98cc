/*
 * Keeps the country look-up's rows, typed filter, selection and OK state in step, and decides what
 * OK does. Start or OriginChanged settles the filter and calls FillList, which copies the accepted
 * table records into rows and matches the filter against them. Typing, clicks and header sorting
 * then work on those rows alone, without rereading the table. The selection is a row index, so
 * whatever refills or reorders the rows must reset it or find it again. The last country's name is
 * shared by all look-ups of the running program.
 */
#include "ui/windows/country_lookup.h"

#include <algorithm>
#include <cstdlib>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "tariff/symboltables.h"
#include "tariff/countries.h"
#include "tariff/origins.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

// The numeric codes of the EFTA countries (Iceland, Norway, Liechtenstein,
// Switzerland) that an EFTA-only list keeps.
constexpr int kEftaCodes[] = {24, 28, 37, 39};
// Members of the community with a customs union instead of its duties.
constexpr int kCustomsUnionCodes[] = {43, 47};

template <std::size_t N>
bool HasCode(const tariff::TDBPais& country, const int (&codes)[N]) {
  // Compared as numbers, so a code stored as "024" equals 24; a text without leading digits counts
  // as 0.
  const int code = std::atoi(country.Code().c_str());
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool HasGroup(const tariff::TDBPais& country, int group) {
  // The range test comes first because the group indexes the letters array.
  return group >= 0 && group < tariff::kOriginGroupCount &&
         country.HasOrig(tariff::kCountryOriginLetters[group]);
}

std::string SortTextOf(const tariff::TDBPais& country, int key) {
  switch (key) {
    case CountryLookup::kSortSigla: return country.Sigla();
    case CountryLookup::kSortCode: return country.Code();
    default: return country.Name();
  }
}

bool StartsWithFolded(const std::string& field, const std::string& folded_filter) {
  // Only the field is folded here; the caller folds the filter once for all rows.
  return navi::FoldAccents(field).starts_with(folded_filter);
}

}  // namespace

std::string& LastCountryName() {
  static std::string name;
  return name;
}

const char* const kLookupOriginNames[kLookupOriginCount] = {
    "TODOS", "CEE", "AC. PREFERENCIAL", "MEDITERRANEOS", "ACP", "TERCEROS", "SPG", "SPG-Pmd"};

const char* OriginListName(int group) {
  return group >= 0 && group < tariff::kOriginGroupCount ? kLookupOriginNames[group + 1] : "";
}

std::string CountText(int count) {
  std::string digits = std::to_string(count < 0 ? -count : count);
  const char separator = foundation::ThousandSeparator();  // 0: none
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: for "1234" that is at i =
    // 1, with three left, giving "1.234".
    if (separator != 0 && i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return count < 0 ? "-" + out : out;
}

namespace {

constexpr const char* kWidthKeys[4] = {"Nombre", "Sigla", "Codigo", "Info"};

}  // namespace

void ReadLookupWidths(std::array<int, 4>& widths) {
  foundation::TXIniFile ini(foundation::GetIniFileName());
  const std::string section = foundation::UserSectionName("PaisLookUp");
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // The width passed in serves as the default, so a missing key leaves it alone; the test below
    // does the same for zero or negative values.
    const int width = ini.ReadInteger(section, kWidthKeys[i], widths[i]);
    if (width > 0) widths[i] = width;
  }
}

void WriteLookupWidths(const std::array<int, 4>& widths) {
  foundation::TXIniFile ini(foundation::GetIniFileName());
  const std::string section = foundation::UserSectionName("PaisLookUp");
  for (std::size_t i = 0; i < widths.size(); ++i) ini.WriteInteger(section, kWidthKeys[i], widths[i]);
}

CountryLookup::CountryLookup() = default;
CountryLookup::~CountryLookup() = default;

std::optional<std::vector<std::string>> CountryLookup::SourceCodes(
    const CountrySources& from) const {
  if (FromTable) return std::nullopt;
  std::optional<std::vector<std::string>> codes;
  if (FromCountryText && from.text) {
    codes = tariff::ParseCountryList(from.text());
  } else if (from.entry) {
    codes = from.entry();
  }
  // An empty list becomes nullopt, so Listed falls back to the origin filter instead of rejecting
  // every country.
  if (codes && codes->empty()) codes.reset();
  return codes;
}

bool CountryLookup::Listed(tariff::TDBPais& country,
                           const std::optional<std::vector<std::string>>& codes) const {
  // Codes from the duties window replace the origin filter; the combo's choice is not looked at
  // then.
  if (!FromTable && codes) {
    const std::string sigla = country.Sigla();
    return std::find(codes->begin(), codes->end(), sigla) != codes->end();
  }
  if (origin_ == 0) return true;
  const int group = origin_ - 1;
  if (!HasGroup(country, group)) return false;
  // EftaOnly narrows group 1 alone; for other groups having the origin is enough.
  return !(group == 1 && EftaOnly) || HasCode(country, kEftaCodes);
}

bool CountryLookup::FillList(int sort_key, const std::optional<std::vector<std::string>>& codes) {
  // Returns before the rows are cleared, so an unknown key keeps both list and selection.
  if (sort_key < kSortSigla || sort_key > kSortName) return false;
  rows_.clear();
  selected_ = -1;
  // One record walks the table and is overwritten by each read, hence the Clone for every row
  // kept.
  tariff::TDBPais record;
  record.ShowErrors = false;
  record.DB()->SelectKey(sort_key);
  for (bool ok = record.ReadRecord(dblayer::kModeFirst); ok;
       ok = record.ReadRecord(dblayer::kModeNext))
    if (Listed(record, codes))
      rows_.push_back({record.Clone(), {record.Code(), record.Sigla(), record.Name()},
                       SortTextOf(record, sort_key)});
  // The OK state is left as it was here; OriginChanged sets it when nothing is selected.
  if (filter_.empty()) return false;
  return MatchFilter(FromTable || !codes);
}

std::string CountryLookup::StatusText() const {
  return std::string(codepage::Ansi("Países mostrados: ")) + CountText(static_cast<int>(rows_.size()));
}

int FirstFilterMatch(std::size_t count, const std::function<const CountryRowText&(std::size_t)>& row,
                     std::string_view filter) {
  const std::string folded = navi::FoldAccents(filter);
  using Field = std::string CountryRowText::*;
  const bool two = filter.size() == 2;
  const Field order[] = {&CountryRowText::code, two ? &CountryRowText::sigla : &CountryRowText::name,
                         two ? &CountryRowText::name : &CountryRowText::sigla};
  // Fields are the outer loop, so a code match in a late row wins over a name match in an early
  // one. The filter "es" tries codes, then two-letter codes, then names; "esp" tries names before
  // two-letter codes. Callers test for an empty filter first, as any text begins with one.
  for (Field field : order)
    for (std::size_t i = 0; i < count; ++i)
      if (StartsWithFolded(row(i).*field, folded)) return static_cast<int>(i);
  return -1;
}

// Drops at most one character a call, because the inner call passes `typing` as false. If "espx"
// matches nothing it becomes "esp" and is matched once more; should that fail too, the filter
// stays "esp" with no row selected.
bool CountryLookup::MatchFilter(bool typing) {
  selected_ = -1;
  ok_enabled_ = AllowEmpty;
  selected_ = FirstFilterMatch(
      rows_.size(), [this](std::size_t i) -> const CountryRowText& { return rows_[i].text; },
      filter_);
  bool removed = false;
  if (selected_ < 0 && typing && !filter_.empty()) {
    // The shorter filter matched before this character: select its row again.
    filter_.pop_back();
    removed = true;
    if (!filter_.empty()) MatchFilter(false);
  }
  ok_enabled_ = selected_ >= 0 || AllowEmpty;
  return removed;
}

bool CountryLookup::TextChanged() {
  // The filter selects afresh: an emptied one selects nothing, so that the
  // list shows no row that OK would not take.
  selected_ = -1;
  // An empty filter never reaches MatchFilter, which would otherwise select the first row.
  const bool removed = !filter_.empty() && MatchFilter(true);
  ok_enabled_ = AllowEmpty || (!filter_.empty() && selected_ >= 0);
  return removed;
}

void CountryLookup::Select(int row) {
  selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

// The country still belongs to its row: the pointer survives a sort but not the next FillList,
// which clears the rows.
tariff::TDBPais* CountryLookup::SelectedCountry() const {
  if (filter_.empty() || selected_ < 0) return nullptr;
  return rows_[selected_].country.get();
}

std::vector<std::pair<std::string, int>> CountryLookup::OriginEntries(const OriginTabs& tabs) const {
  std::vector<std::pair<std::string, int>> out;
  if (selected_ < 0) return out;
  tariff::TDBPais& country = *rows_[selected_].country;
  for (int i = 0; i < country.OrigCount(); ++i) {
    const int group = tariff::CountryOriginGroup(country.GetOrig(i));
    // The second value is the position among the country's own origins, not the group, because
    // that is what ChosenOrigin holds.
    if (group >= 0 && tabs.Visible(group)) out.emplace_back(OriginListName(group), i);
  }
  return out;
}

void CountryLookup::RowClicked(int row) {
  Select(row);
  // Select has already turned a row out of range into -1, so such a click empties the filter.
  filter_ = selected_ >= 0 ? rows_[selected_].country->Name() : std::string();
  ok_enabled_ = AllowEmpty || !filter_.empty();
}

void CountryLookup::ReorderBy(int key, bool ascending) {
  // Sorting moves the rows but not the country objects they own, so the pointer finds the selected
  // row again at its new index.
  tariff::TDBPais* selected = selected_ >= 0 ? rows_[selected_].country.get() : nullptr;
  // Folded texts put accented names next to their plain spellings.
  for (Row& row : rows_) row.sort_text = navi::FoldAccents(SortTextOf(*row.country, key));
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.sort_text < b.sort_text; });
  // Reversing after the sort also reverses the order of rows with equal texts.
  if (!ascending) std::reverse(rows_.begin(), rows_.end());
  selected_ = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].country.get() == selected) selected_ = static_cast<int>(i);
}

void CountryLookup::SortBySection(int section) {
  static constexpr int kKeys[] = {kSortName, kSortSigla, kSortCode};
  if (section < 0 || section > 2) return;
  if (section == SortSection) {
    SortAscending = !SortAscending;
  } else {
    SortSection = section;
    SortAscending = true;
  }
  // Remembered so that the next refill on an origin change reads the table by the same column.
  SortKey = kKeys[section];
  ReorderBy(SortKey, SortAscending);
}

std::string CountryLookup::SectionHint(int section) {
  static constexpr auto kCode = codepage::Ansi("código");
  static const std::string kWhat[] = {"nombre", "sigla", std::string(kCode)};
  if (section < 0 || section > 2) return "";
  return "Click para clasificar por " + kWhat[section];
}

void CountryLookup::Start(const std::optional<std::vector<std::string>>& codes) {
  const std::string& last = LastCountryName();
  filter_ = !StartEmpty && IsValidLastCountry(last) ? last : std::string();
  OriginChanged(false, codes);
}

void CountryLookup::OriginChanged(bool by_user,
                                  const std::optional<std::vector<std::string>>& codes) {
  // The name is copied before FillList runs, since that destroys the rows and the selected country
  // with them.
  std::string text;
  if (const tariff::TDBPais* country = SelectedCountry())
    text = country->Name();
  else if (by_user || !StartEmpty)
    text = LastCountryName();
  filter_ = IsValidLastCountry(text) ? text : std::string();
  FillList(SortKey, codes);
  if (selected_ < 0) ok_enabled_ = AllowEmpty;
}

bool CountryLookup::IsValidLastCountry(const std::string& text) const {
  const std::string& last = LastCountryName();
  if (text.empty() || last.empty() || origin_ < 0) return false;
  tariff::TDBPais country;
  country.ShowErrors = false;
  if (!country.FindName(last.c_str())) return false;
  return origin_ == 0 || HasGroup(country, origin_ - 1);
}

// Without a selected country the origin step is skipped and the window closes; whether OK may be
// pressed at all is up to the OK state. Each refusal returns before the last country's name is
// stored.
bool CountryLookup::ConfirmOk(const OriginTabs& tabs, const OkHost& host) {
  tariff::TDBPais* country = SelectedCountry();
  if (CheckOnOK) {
    ChosenOrigin = 0;
    if (AskOrigin && country) {
      const auto entries = OriginEntries(tabs);
      if (entries.size() == 1) {
        ChosenOrigin = entries[0].second;
      } else if (entries.size() > 1) {
        // An unset callback counts as Cancel, which keeps the window open.
        const int chosen = host.ask_origin ? host.ask_origin(entries) : -1;
        if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return false;
        // The dialog's answer is an index into the entries. If only origins 1 and 3 have visible
        // tabs, answer 1 gives ChosenOrigin 3.
        ChosenOrigin = entries[chosen].second;
      } else {
        std::string text;
        bool warning = true;
        // No origin can be shown. A country outside group 0 gets the plain "hidden" information;
        // one inside it gets a warning, with its own text for the customs union codes.
        if (host.canary || !HasGroup(*country, 0)) {
          text = codepage::Ansi(
              "No se puede mostrar ningún origen del país seleccionado.\r"
              "Todos los orígenes del país están ocultos.");
          warning = false;
        } else if (HasCode(*country, kCustomsUnionCodes)) {
          text = codepage::Ansi("Unión Aduanera entre ").view();
          text += country->Name();
          text += codepage::Ansi(
              " y la C.E.\rPara más información consulte con el Departamento Técnico de Velor.");
        } else {
          text = codepage::Ansi("No se pueden mostrar los derechos para los países comunitarios.");
        }
        if (host.message) host.message(text, warning);
        return false;
      }
    }
  }
  if (country && !StartEmpty && !filter_.empty()) LastCountryName() = country->Name();
  return true;
}

}  // namespace velor::navi
