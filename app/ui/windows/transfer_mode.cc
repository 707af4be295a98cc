/*
 * Turns the command-line switches into a session state, an origin tab and a duty row, and later
 * turns a button press into a written record. SetupTransferMode runs first: it resets the state,
 * checks file, key and country in that order, then uses the key digit and the country's groups to
 * pick the tab, and the key number and two-letter code to pick the row. PressTransfer works
 * afterwards on the same TransferState, which carries the country and the settled flag between the
 * two. TransferCloseQuery reads the outcome when the program is about to end.
 */
#include "ui/windows/transfer_mode.h"

#include <algorithm>
#include <array>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "tariff/codekey.h"
#include "tariff/countries.h"
#include "tariff/dutyentries.h"
#include "tariff/countryrecord.h"
#include "tariff/origins.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

constexpr std::array<int, 17> kAllowedKeyNumbers = {0,  10, 15, 18, 20, 23, 25, 28, 40,
                                                    50, 81, 82, 83, 84, 85, 98, 99};

// The names the origin dialog lists, by group.
constexpr const char* kOriginDialogNames[OriginTabs::kCount] = {
    "CEE", "AC. PREFERENCIAL", "MEDITERRANEOS", "ACP", "TERCEROS", "SPG", "SPG-Pmd"};

// before "text" after; every part ANSI.
std::string Quoted(std::string_view before, std::string_view text, std::string_view after) {
  std::string out(before);
  out += '"';
  out.append(text);
  out += '"';
  out.append(after);
  return out;
}

// The first letter of the entry texts a key number looks for: "S" for the
// numbers 10, 15, 18, "K" for 20, 23, 25, 28, none for the others.
char KindLetter(int key_number) {
  // The letter is compared with the first character of an entry's text in ChooseTransferLine; 0
  // there means that no entry can match by kind.
  switch (key_number) {
    case 10: case 15: case 18: return 'S';
    case 20: case 23: case 25: case 28: return 'K';
    default: return 0;
  }
}

}  // namespace

bool IsAllowedKeyNumber(int number) {
  return std::find(kAllowedKeyNumbers.begin(), kAllowedKeyNumbers.end(), number) !=
         kAllowedKeyNumbers.end();
}

// The checks run from length to first character to digits to range, and the first that fails sets
// the error and warning. "215" gives digit 2 and number 15 and passes; "216" gives number 16,
// which is not in the list, so it ends with kTransferKeyRange but keeps its key, digit and number.
TransferKeyCheck CheckTransferKey(std::string_view text) {
  static constexpr auto kKey = codepage::Ansi("La clave de liquidación ");
  static constexpr auto kLength = codepage::Ansi(" de longitud inválida.");
  static constexpr auto kFirst = codepage::Ansi(" no empieza por 0,1 2 ó 3.");
  static constexpr auto kNotNumber = codepage::Ansi(" no es un número válido.");
  static constexpr auto kRange = codepage::Ansi(" no está en el rango permitido.");
  TransferKeyCheck out;
  // The length is tested first, so text[0] below is never read from an empty text. A one-character
  // key is accepted too: it sets the digit but leaves key empty and number at -1.
  if (text.size() != 1 && text.size() != 3) {
    out.error = kTransferKeyLength;
    out.warning = Quoted(kKey, text, kLength);
  } else if (text[0] < '0' || text[0] > '4') {
    // The rejected text is still kept as the key, while digit stays -1, so the setup later treats
    // the session as having no key digit.
    out.key = std::string(text);
    out.error = kTransferKeyFirstChar;
    out.warning = Quoted(kKey, text, kFirst);
  } else {
    out.digit = text[0] - '0';
    if (text.size() == 3) {
      out.key = std::string(text);
      const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
      if (!is_digit(text[1]) || !is_digit(text[2])) {
        out.error = kTransferKeyNotNumeric;
        out.warning = Quoted(kKey, text, kNotNumber);
      } else {
        out.number = (text[1] - '0') * 10 + (text[2] - '0');
        if (!IsAllowedKeyNumber(out.number)) {
          out.error = kTransferKeyRange;
          out.warning = Quoted(kKey, text, kRange);
        }
      }
    }
  }
  return out;
}

OriginTabs::Flags CountryGroups(const tariff::TDBPais& country) {
  OriginTabs::Flags has{};
  for (int g = 0; g < OriginTabs::kCount; ++g)
    has[g] = country.HasOrig(tariff::kCountryOriginLetters[g]);
  return has;
}

int CountryFacts::OrigIndex() const {
  return tariff::CountryOrigIndex(main);
}

OriginTabs::Flags CountryGroups(const CountryFacts& country) {
  OriginTabs::Flags has{};
  // Letters that belong to no group give a negative index and are skipped, which keeps the write
  // inside the flags array.
  for (char letter : country.origins) {
    const int group = tariff::CountryOriginGroup(letter);
    if (group >= 0) has[group] = true;
  }
  return has;
}

std::optional<CountryFacts> FindCountryInTable(const std::string& text, bool by_sigla) {
  tariff::TDBPais country;
  country.ShowErrors = false;
  if (!(by_sigla ? country.FindSigla(text.c_str()) : country.FindCode(text.c_str())))
    return std::nullopt;
  CountryFacts out{country.Sigla(), country.Code(), "", 0};
  for (int i = 0; i < country.OrigCount(); ++i) out.origins += country.GetOrig(i);
  // The main letter is taken straight from the raw record at its field offset; it may belong to no
  // group, which shows up only when OrigIndex is called.
  out.main = static_cast<char>(country.Record()[tariff::kCountryMainOrigin.offset]);
  return out;
}

// Each digit has its own order of preference and the first group the country has wins. A country
// with groups 2 and 3 gets tab 3 for digit 3, but tab 2 for digit 4, whose list is 0, 2, 4.
int TransferOriginTab(int digit, bool in_cee, const OriginTabs::Flags& has_group) {
  const auto first_of = [&](std::initializer_list<int> groups) {
    for (int g : groups)
      if (has_group[g]) return g;
    return -1;
  };
  switch (digit) {
    case 0: return in_cee ? 0 : -1;
    case 1: return first_of({4});
    case 2: return first_of({5, 6});
    case 3: return first_of({3, 2, 1});
    case 4: return first_of({0, 2, 4});
    default: return -1;
  }
}

// Rows count through preferences, measures and codes as one list: with 2 preferences and 3
// measures, measures start at row 2 and codes at row 5. The search goes from the most specific
// match to the least: a measure of the right kind naming the country, a code of the right kind, a
// preference naming the country, and finally row 0.
int ChooseTransferLine(const tariff::TVaskOrig& group, int key_number, const std::string& letters,
                       const EntryHasCountry& has_country) {
  const tariff::TVaskDerFullList& first = group.Preferences();
  const tariff::TVaskDerFullList& second = group.Measures();
  const tariff::TVaskDerFullList& third = group.Codes();
  const int second_at = static_cast<int>(first.size());
  const int third_at = second_at + static_cast<int>(second.size());
  const char kind = KindLetter(key_number);
  const auto starts_with_kind = [kind](const tariff::TVaskDerFull* e) {
    const std::string& text = e->Der().GetText();
    return kind != 0 && !text.empty() && text[0] == kind;
  };
  const auto names_country = [&](const tariff::TVaskDerFull* e) {
    // An empty has_country counts as no match, because calling an empty std::function would throw.
    return has_country && has_country(e->Der(), letters);
  };
  const auto find = [](const tariff::TVaskDerFullList& list, int at, auto&& pred) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (pred(list[i])) return at + static_cast<int>(i);
    return -1;
  };
  int row = -1;
  if (!letters.empty())
    row = find(second, second_at, [&](auto* e) { return starts_with_kind(e) && names_country(e); });
  // Codes are matched by kind alone, so this step can succeed even without a country.
  if (row < 0) row = find(third, third_at, starts_with_kind);
  if (row < 0 && !letters.empty()) row = find(first, 0, names_country);
  return row < 0 ? 0 : row;
}

namespace {

// "/P:": the country by its two-letter code, else by its 3-digit code.
void LookUpCountry(const std::string& text, TransferState& state, TransferSetup& out,
                   TransferHost& host) {
  // The text is stored before the search because a match by numeric code leaves it as it is, while
  // a match by two-letter code replaces it with the numeric one. Either way state.country ends up
  // numeric, as the second look-up in SetupTransferMode expects.
  state.country = text;
  bool found = false;
  try {
    if (auto country = host.FindCountry(text, true)) {
      state.country = country->code;
      out.letters = country->sigla;
      found = true;
    } else if (auto by_code = host.FindCountry(text, false)) {
      out.letters = by_code->sigla;
      found = true;
    }
  } catch (const std::exception&) {
    // An exception sets the error and also falls into the not-found branch below. A plain miss
    // only warns and clears the country, leaving the error unset.
    out.error = kTransferCountryLookup;
  }
  if (!found) {
    static constexpr auto kNotCountry = codepage::Ansi(" no es una sigla o código de pais válido.");
    host.Warn(Quoted("El pais ", text, kNotCountry));
    state.country.clear();
  }
}

// The origin the user picks among the country's groups; its main group
// when it has fewer than two (which raises for a main letter of no group).
int AskCountryOrigin(const CountryFacts& country, TransferHost& host) {
  std::vector<std::pair<std::string, char>> origins;
  if (country.origins.size() > 1)
    for (char letter : country.origins) {
      const int group = tariff::CountryOriginGroup(letter);
      if (group >= 0) origins.emplace_back(kOriginDialogNames[group], letter);
    }
  if (origins.size() < 2) return country.OrigIndex();
  const int chosen = host.AskOrigin(origins);
  // Cancel and any index outside the list give -1, which leaves the setup without a tab and so
  // without a line.
  if (chosen < 0 || chosen >= static_cast<int>(origins.size())) return -1;
  return tariff::CountryOriginGroup(origins[chosen].second);
}

}  // namespace

TransferSetup SetupTransferMode(const TransferSwitches& switches, TransferState& state,
                                TransferHost& host, const EntryHasCountry& has_country) {
  TransferSetup out;
  // Nothing from an earlier session survives, including the settled flag.
  state = TransferState{};
  TransferKeyCheck key;
  if (switches.file) {
    state.file_name = *switches.file;
    if (state.file_name.empty()) {
      host.Warn(std::string(codepage::Ansi("Falta nombre de fichero en parámetro /F:")));
      out.error = kTransferNoFileName;
    }
  }
  // Called whether or not a file was given, so the button is explicitly hidden when there is no
  // file name.
  host.SetTransferButton(!state.file_name.empty());
  if (switches.key) {
    key = CheckTransferKey(*switches.key);
    state.key = key.key;
    if (key.error != kTransferNoError) {
      host.Warn(key.warning);
      // A later failure replaces an earlier one: with an empty file name and a bad key, the caller
      // gets the key's error, though both warnings were shown.
      out.error = key.error;
    }
  }
  if (switches.country) LookUpCountry(*switches.country, state, out, host);

  if (!state.country.empty()) {
    std::optional<CountryFacts> country;
    try {
      country = host.FindCountry(state.country, false);
    } catch (const std::exception&) {
      country.reset();
    }
    // A country that cannot be read here is dropped without a warning, and no tab is chosen.
    if (!country) {
      state.country.clear();
    } else {
      const OriginTabs::Flags has = CountryGroups(*country);
      // Without a usable key digit the country's own groups decide, asking the user if there are
      // several. With one, the digit decides and no dialog appears.
      if (key.digit < 0) {
        out.origin_tab = AskCountryOrigin(*country, host);
        host.SetCeeVisible(has[0]);
        host.Tabs().ShowCountryGroups(has[0], has);
        host.Tabs().Select(out.origin_tab);
      } else {
        // Digit 0 counts as CEE even when the country lacks that group, so TransferOriginTab
        // returns tab 0 for it.
        const bool in_cee = has[0] || key.digit == 0;
        host.SetCeeVisible(in_cee);
        host.Tabs().ShowCountryGroups(in_cee, has);
        out.letters = country->sigla;
        out.origin_tab = TransferOriginTab(key.digit, in_cee, has);
      }
    }
  }

  // Any switch error blocks the automatic line, even though the tabs may already have been set
  // above. The line also stays -1 when the current code is not a full one or its duties are not
  // found.
  if (out.error == kTransferNoError && out.origin_tab >= 0) {
    const std::string code = host.CurrentCodeKey();
    if (tariff::IsFullCodeKey(code.c_str()))
      if (const tariff::TVaskOrig* group = host.ReadDuties(code, out.origin_tab)) {
        out.line = ChooseTransferLine(*group, key.number, out.letters, has_country);
        host.ShowLine(out.origin_tab, out.line);
      }
  }
  return out;
}

bool TransferResultSettles(int result) { return result == 1 || result == 6 || result == 7; }

bool PressTransfer(const tariff::TVaskDerFull* entry, TransferState& state, TransferPressHost& host) {
  if (!entry) return false;
  const std::vector<std::string> countries = entry->Der().GetCountries();
  std::optional<CountryFacts> country;
  // Marks a country found by this press rather than given at start-up; only such a country is
  // cleared again on failure, so the next press can choose afresh.
  bool taken_here = false;
  if (!state.country.empty()) {
    country = host.FindCountry(state.country, false);
  } else if (countries.size() == 1) {
    country = host.FindCountry(countries[0], true);
    taken_here = true;
  } else if (const std::optional<std::string> code = host.PickCountry()) {
    country = host.FindCountry(*code, false);
    taken_here = true;
  }
  if (!country) return false;
  if (taken_here) state.country = country->code;
  bool settled = false;
  try {
    // The record is written only if the country check passes, since && stops at the first false.
    settled = host.CheckCountry(*entry, *country) &&
              TransferResultSettles(host.WriteRecord(*entry, *country));
  } catch (...) {
    // The session stays open; the application's guard shows the error.
    if (taken_here) state.country.clear();
    throw;
  }
  if (!settled) {
    if (taken_here) state.country.clear();
    return false;
  }
  // Set before CloseProgram, because a host may publish the state or query it while closing.
  state.settled = true;
  host.CloseProgram();
  return true;
}

bool TransferCloseQuery(bool settled) {
  if (settled) return true;
  static constexpr auto kQuestion = codepage::Ansi(
      "Necesita salvar los datos para el Transfer\rantes de terminar la aplicación.\r\r"
      "¿Desea terminar la aplicación sin salvar los datos?");
  // No is the default button, and any answer other than Yes keeps the program open.
  return CenteredMessageBox(kQuestion, codepage::Ansi("Atención"),
                            ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) == ui::IDYES;
}

}  // namespace velor::navi
