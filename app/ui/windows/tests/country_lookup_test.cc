// The country look-up's list on the sample: the fill from the table and
// from an entry's codes, the typed filter, sorting, the origin entries, OK's
// checks and the last country chosen.
#include "ui/windows/country_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/windows/tests/ansi_text.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "tariff/countries.h"
#include "ui/windows/tests/windows_fixture.h"

namespace velor::navi {
namespace {

using test::SampleWindows;

// The look-up's text is in code page Cp1252 while the literals here are UTF-8, so an accented
// filter or country name has to pass through this before it is handed over. Plain ASCII such as
// "us" is the same in both, and some tests pass it directly.
std::string A(const char* utf8) { return codepage::FromUtf8(codepage::Page::Cp1252, utf8); }

// Keeps the order of the rows, so comparing the result checks the sorting as well as which
// countries are listed.
std::vector<std::string> Siglas(const CountryLookup& lookup) {
  std::vector<std::string> out;
  for (const auto& row : lookup.Rows()) out.push_back(row.country->Sigla());
  return out;
}

// Selected() is -1 when no row is selected; it is tested first because it would otherwise index
// the rows out of range.
std::string SelectedSigla(const CountryLookup& lookup) {
  return lookup.Selected() < 0 ? "" : lookup.Rows()[lookup.Selected()].country->Sigla();
}

// The last country chosen lives outside any one look-up, so it is emptied before and after each
// test. Otherwise a name left by one test could become another's starting filter.
class Lookup : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    LastCountryName().clear();
  }
  void TearDown() override {
    LastCountryName().clear();
    SampleWindows::TearDown();
  }
};

// The expected lists tell three rules apart: the table is filtered by origin, an entry's codes
// ignore the origin, and EftaOnly changes the list only for origin 2, where it drops FO.
TEST_F(Lookup, FillFromTheTableByOriginAndFromAnEntrysCodes) {
  struct Case {
    const char* name;
    bool from_table;
    // nullopt means no codes could be had, and the fill then falls back to the table even with
    // FromTable off. A given list is matched exactly: of US, ca, CA and XX only CA and US are
    // found, and they come in name order, not in the order given.
    std::optional<std::vector<std::string>> codes;
    // One more than the tab's number, with 0 for no origin chosen: 2 is the EFTA group of tab 1,
    // and 5 is TERCEROS of tab 4.
    int origin;
    bool efta_only;
    std::vector<std::string> siglas;  // in name order
  } cases[] = {
      {"EFTA group", true, std::nullopt, 2, false, {"IS", "FO", "LI", "NO", "CH"}},
      {"EFTA only: the four codes", true, std::nullopt, 2, true, {"IS", "LI", "NO", "CH"}},
      {"EFTA only with another origin", true, std::nullopt, 1, true, {"DE", "FR", "IT", "NL", "PT"}},
      {"SPG-Pmd", true, std::nullopt, 7, false, {"BD", "KH", "ET", "SN"}},
      {"an entry's codes, case-sensitive", false, std::vector<std::string>{"US", "ca", "CA", "XX"},
       0, false, {"CA", "US"}},
      {"the codes ignore the origin", false, std::vector<std::string>{"US", "FR"}, 1, false,
       {"US", "FR"}},
      {"no codes available: the table", false, std::nullopt, 7, false, {"BD", "KH", "ET", "SN"}},
  };
  for (const Case& c : cases) {
    CountryLookup lookup;
    lookup.FromTable = c.from_table;
    lookup.EftaOnly = c.efta_only;
    // The switches and the origin are set before FillList, which reads them to build the rows.
    lookup.SetOriginIndex(c.origin);
    lookup.FillList(CountryLookup::kSortName, c.codes);
    EXPECT_EQ(Siglas(lookup), c.siglas) << c.name;
  }
  // With no origin and no codes the whole sample table is listed, which gives the count in the
  // status text.
  CountryLookup all;
  all.FillList(CountryLookup::kSortName);
  EXPECT_EQ(all.Rows().size(), 32u);
  EXPECT_EQ(U(all.StatusText()), "Países mostrados: 32");
  CountryLookup by_code;
  by_code.FillList(CountryLookup::kSortCode);
  EXPECT_EQ(Siglas(by_code).front(), "FR");
  EXPECT_EQ(Siglas(by_code).back(), "JP");
}

// The field tried depends on the filter's form: digits go to the code, two letters to the sigla
// and then the name, other text to the name. Rows are walked in list order, so "00" selects DE
// although FR sorts first by code.
TEST_F(Lookup, TheFilterSelectsTheFirstRowOfTheFirstMatchingField) {
  struct Case {
    const char* filter;  // UTF-8
    bool typing;
    const char* selected;     // sigla, "" none
    const char* left;         // the filter afterwards (UTF-8)
    // What MatchFilter returns: true when it dropped the last character because nothing matched.
    // "Francix" becomes "Franci", which is matched again and selects FR; "q" becomes empty, which
    // selects nothing.
    bool removed;
  } cases[] = {
      {"00", true, "DE", "00", false},       // codes first, in name order
      {"72", true, "CN", "72", false},
      {"041", true, "FO", "041", false},     // three digits
      {"ca", true, "CA", "ca", false},       // two letters: the two-letter code before names
      {"co", true, "KR", "co", false},       // no such code: the name
      {"cos", true, "CI", "cos", false},     // three letters: names
      {"japo", true, "JP", "japo", false},   // accents folded
      {"JAPÓN", true, "JP", "JAPÓN", false},
      {"túnez", true, "TN", "túnez", false},
      {"Francix", true, "FR", "Franci", true},  // typed: the character goes
      {"Francix", false, "", "Francix", false}, // not typed: it stays
      {"q", true, "", "", true},
  };
  for (const Case& c : cases) {
    CountryLookup lookup;
    lookup.FillList(CountryLookup::kSortName);
    lookup.SetFilter(A(c.filter));
    // Has to come before the checks below, since it sets the selection and may shorten the filter.
    EXPECT_EQ(lookup.MatchFilter(c.typing), c.removed) << c.filter;
    EXPECT_EQ(SelectedSigla(lookup), c.selected) << c.filter;
    EXPECT_EQ(U(lookup.Filter()), c.left) << c.filter;
    // Compares the first character with the terminator, so OK is expected exactly when a sigla is.
    // AllowEmpty is left off here, which is why the emptied "q" disables OK.
    EXPECT_EQ(lookup.OkEnabled(), *c.selected != 0) << c.filter;
  }
}

TEST_F(Lookup, OkFollowsTheFilterAndAllowEmpty) {
  for (bool allow_empty : {false, true}) {
    CountryLookup lookup;
    lookup.AllowEmpty = allow_empty;
    lookup.FillList(CountryLookup::kSortName);
    lookup.SetFilter("");
    lookup.TextChanged();
    EXPECT_EQ(lookup.OkEnabled(), allow_empty);
    EXPECT_EQ(lookup.SelectedCountry(), nullptr);
    // Two letters are tried as a sigla first; no country listed has this one, so the names decide.
    lookup.SetFilter("su");
    lookup.TextChanged();
    EXPECT_TRUE(lookup.OkEnabled());
    ASSERT_NE(lookup.SelectedCountry(), nullptr);
    EXPECT_EQ(lookup.SelectedCountry()->Sigla(), "ZA");  // Sudáfrica before Suiza
    // Emptied again: no row stays selected, whatever OK allows.
    lookup.SetFilter("");
    lookup.TextChanged();
    EXPECT_EQ(lookup.Selected(), -1);
    EXPECT_EQ(lookup.OkEnabled(), allow_empty);
    lookup.SetFilter("su");
    lookup.TextChanged();
    // A click on no row clears the filter as well as the selection, so OK depends on AllowEmpty
    // alone again.
    lookup.RowClicked(-1);
    EXPECT_EQ(lookup.Filter(), "");
    EXPECT_EQ(lookup.OkEnabled(), allow_empty);
    // A click on a row works the other way round from typing: the row's name is copied into the
    // filter.
    lookup.RowClicked(0);
    EXPECT_EQ(lookup.Filter(), "Alemania");
    EXPECT_TRUE(lookup.OkEnabled());
  }
}

// FillList matches the filter again and returns whether it cut a character. Over a table fill an
// unmatched "xx" is treated as typed and loses one character per fill; over an entry's codes it
// stays whole.
TEST_F(Lookup, AFillFromAnEntryNeverCutsTheFilter) {
  CountryLookup lookup;
  lookup.FromTable = false;
  lookup.SetFilter("xx");
  EXPECT_FALSE(lookup.FillList(CountryLookup::kSortName, std::vector<std::string>{"US", "CA"}));
  EXPECT_EQ(lookup.Filter(), "xx");
  lookup.FromTable = true;
  EXPECT_TRUE(lookup.FillList(CountryLookup::kSortName));
  EXPECT_EQ(lookup.Filter(), "x");
}

TEST_F(Lookup, HeaderClicksSortInMemory) {
  CountryLookup lookup;
  lookup.SetOriginIndex(2);  // IS FO LI NO CH by name
  lookup.FillList(CountryLookup::kSortName);
  lookup.SetFilter("no");
  // Passing false keeps the filter intact whatever it matches; only the selection is wanted here.
  lookup.MatchFilter(false);
  ASSERT_EQ(SelectedSigla(lookup), "NO");
  ASSERT_EQ(lookup.SortSection, 0);
  ASSERT_TRUE(lookup.SortAscending);
  // The steps run on one look-up, so each starts from the sort the one before it left, and their
  // order matters.
  struct Step {
    int section;
    std::vector<std::string> siglas;
    // Not the section's number: section 0 sorts by key 3, while sections 1 and 2 use keys 1 and 2.
    // A click on section 3 leaves the key and the direction as they were.
    int key;
    bool ascending;
  } steps[] = {
      // The list starts by name with Nombre as the section sorted by: a
      // click on it flips the order, the next flips it back.
      {0, {"CH", "NO", "LI", "FO", "IS"}, 3, false},
      {0, {"IS", "FO", "LI", "NO", "CH"}, 3, true},
      {0, {"CH", "NO", "LI", "FO", "IS"}, 3, false},
      {1, {"CH", "FO", "IS", "LI", "NO"}, 1, true},  // another section: ascending
      {2, {"IS", "NO", "LI", "CH", "FO"}, 2, true},
      {2, {"FO", "CH", "LI", "NO", "IS"}, 2, false},
      {3, {"FO", "CH", "LI", "NO", "IS"}, 2, false},  // Origen: nothing
  };
  for (const Step& s : steps) {
    lookup.SortBySection(s.section);
    EXPECT_EQ(Siglas(lookup), s.siglas) << s.section;
    EXPECT_EQ(lookup.SortKey, s.key) << s.section;
    EXPECT_EQ(lookup.SortAscending, s.ascending) << s.section;
    // The selection follows the country, not the row number: the first flip moves NO from row 3 to
    // row 1.
    EXPECT_EQ(SelectedSigla(lookup), "NO") << s.section;
  }
  EXPECT_EQ(U(CountryLookup::SectionHint(2)), "Click para clasificar por código");
  EXPECT_EQ(CountryLookup::SectionHint(3), "");
}

TEST_F(Lookup, OkAsksTheOriginOrRefuses) {
  struct Case {
    const char* name;
    const char* filter;
    // Each character is the digit of one tab to hide, so "35" hides tabs 3 and 5.
    const char* hidden;  // tabs hidden
    bool canary;
    // A position in the list that was asked, or -1 for Cancel. Cases that expect no question also
    // hold -1, so an unexpected question would not look like a choice.
    int answer;          // the origin dialog's
    bool closes;
    std::vector<std::string> asked;
    // A position among all the country's origins, hidden ones included. For "za" these are ACP,
    // TERCEROS and SPG; with ACP hidden the dialog lists two, so answer 1 means SPG, which is 2
    // here.
    int chosen;
    const char* message;  // UTF-8, "" none
    bool warning;
  } cases[] = {
      {"one origin: no question", "us", "", false, -1, true, {}, 0, "", false},
      {"several: the dialog", "za", "", false, 2, true, {"ACP", "TERCEROS", "SPG"}, 2, "", false},
      {"several, Cancel: the window stays", "za", "", false, -1, false, {"ACP", "TERCEROS", "SPG"},
       0, "", false},
      {"only the origins whose tab shows", "za", "3", false, 1, true, {"TERCEROS", "SPG"}, 2, "",
       false},
      {"one origin left: no question", "za", "35", false, -1, true, {}, 1, "", false},
      {"all hidden, not a member", "us", "4", false, -1, false, {}, 0,
       "No se puede mostrar ningún origen del país seleccionado.\rTodos los orígenes del país están ocultos.",
       false},
      {"a member", "fr", "0", false, -1, false, {}, 0,
       "No se pueden mostrar los derechos para los países comunitarios.", true},
      {"a member in Canary mode", "fr", "0", true, -1, false, {}, 0,
       "No se puede mostrar ningún origen del país seleccionado.\rTodos los orígenes del país están ocultos.",
       false},
  };
  for (const Case& c : cases) {
    CountryLookup lookup;
    lookup.FillList(CountryLookup::kSortName);
    lookup.SetFilter(c.filter);
    lookup.TextChanged();
    OriginTabs tabs;
    for (const char* h = c.hidden; *h; ++h) tabs.SetVisible(*h - '0', false);
    std::vector<std::string> asked;
    std::string message;
    bool warning = false;
    CountryLookup::OkHost host;
    host.canary = c.canary;
    // Stands in for the origin dialog: it records the names offered and gives the case's answer.
    // An empty record proves that no question was asked.
    host.ask_origin = [&](const std::vector<std::pair<std::string, int>>& entries) {
      for (const auto& e : entries) asked.push_back(e.first);
      return c.answer;
    };
    host.message = [&](const std::string& text, bool w) {
      message = U(text);
      warning = w;
    };
    EXPECT_EQ(lookup.ConfirmOk(tabs, host), c.closes) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(lookup.ChosenOrigin, c.chosen) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(warning, c.warning) << c.name;
  }
}

// ConfirmOk stores the chosen name for the next look-up, but not when StartEmpty is set.
TEST_F(Lookup, LastCountryNameIsKeptOnlyWithoutStartEmpty) {
  for (bool start_empty : {true, false}) {
    LastCountryName().clear();
    CountryLookup lookup;
    lookup.StartEmpty = start_empty;
    // With the check off, OK needs neither the tabs nor the host's callbacks, so defaults are
    // enough for both.
    lookup.CheckOnOK = false;
    lookup.FillList(CountryLookup::kSortName);
    lookup.SetFilter("can");
    lookup.TextChanged();
    EXPECT_TRUE(lookup.ConfirmOk(OriginTabs(), {}));
    EXPECT_EQ(U(LastCountryName()), start_empty ? "" : "Canadá");
  }
  // The remembered name is valid only if it is a known country belonging to the origin: Canadá
  // passes under 0 and 5 but not under 1. An empty text or an empty remembered name is refused.
  struct Case {
    const char* last;
    const char* text;
    int origin;
    bool valid;
  } cases[] = {
      {"Canadá", "Canadá", 0, true}, {"Canadá", "Canadá", 5, true},  // TERCEROS
      {"Canadá", "Canadá", 1, false},                                 // not of the CEE
      {"Canadá", "", 0, false},       {"", "x", 0, false},
      {"Narnia", "Narnia", 0, false},
  };
  for (const Case& c : cases) {
    LastCountryName() = A(c.last);
    CountryLookup lookup;
    lookup.SetOriginIndex(c.origin);
    EXPECT_EQ(lookup.IsValidLastCountry(A(c.text)), c.valid) << c.last << " " << c.origin;
  }
}

TEST(LookupCount, ThousandsWithTheFormatSeparator) {
  // The separator is a global setting, so it is saved here and put back at the end for the tests
  // that follow.
  const char saved = foundation::ThousandSeparator();
  foundation::SetThousandSeparator('.');
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {-1200, "-1.200"}};
  for (const Case& c : cases) EXPECT_EQ(CountText(c.n), c.text);
  foundation::SetThousandSeparator(saved);
}

class CustomsUnion : public Lookup {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which opens the data that this names.
    variant_ = "lookup-cases";
    Lookup::SetUp();
  }
};

TEST_F(CustomsUnion, MembersWithACustomsUnionAreNamed) {
  for (const char* filter : {"and", "san"}) {
    CountryLookup lookup;
    lookup.FillList(CountryLookup::kSortName);
    lookup.SetFilter(filter);
    lookup.TextChanged();
    OriginTabs tabs;
    // With tab 0 hidden neither country has an origin left to show, so OK is refused; the message
    // then names the customs union instead of using the general texts.
    tabs.SetVisible(0, false);
    std::string message;
    CountryLookup::OkHost host;
    host.message = [&](const std::string& text, bool) { message = U(text); };
    EXPECT_FALSE(lookup.ConfirmOk(tabs, host));
    EXPECT_EQ(message, "Unión Aduanera entre " + U(lookup.SelectedCountry()->Name()) +
                           " y la C.E.\rPara más información consulte con el Departamento "
                           "Técnico de Velor.");
  }
}

// Start both fills the list and sets the first filter, so no FillList call is needed. A remembered
// country that fails the origin check leaves the filter empty, and OK then follows AllowEmpty.
TEST_F(Lookup, TheStartingFilterFollowsStartEmptyAndTheLastCountry) {
  struct Case {
    const char* name;
    bool start_empty, allow_empty;
    const char* last;  // UTF-8
    int origin;
    const char* filter;  // UTF-8
    const char* selected;
    bool ok;
  } cases[] = {
      {"StartEmpty: empty, OK off", true, false, "Canadá", 0, "", "", false},
      {"StartEmpty with AllowEmpty: OK on", true, true, "Canadá", 0, "", "", true},
      {"the last country, selected", false, false, "Canadá", 0, "Canadá", "CA", true},
      {"the last country under its origin", false, false, "Canadá", 5, "Canadá", "CA", true},
      {"the last country not of the origin", false, false, "Canadá", 1, "", "", false},
      {"no last country", false, false, "", 0, "", "", false},
  };
  for (const Case& c : cases) {
    LastCountryName() = A(c.last);
    CountryLookup lookup;
    lookup.StartEmpty = c.start_empty;
    lookup.AllowEmpty = c.allow_empty;
    lookup.SetOriginIndex(c.origin);
    lookup.Start();
    EXPECT_EQ(U(lookup.Filter()), c.filter) << c.name;
    EXPECT_EQ(SelectedSigla(lookup), c.selected) << c.name;
    EXPECT_EQ(lookup.OkEnabled(), c.ok) << c.name;
  }
}

// SourceCodes picks where the codes come from: FromTable wins over everything, then the country
// text if it is wanted and given, then the selected entry. nullopt sends FillList to the table.
TEST_F(Lookup, TheDutiesWindowsSourceFollowsTheSwitches) {
  using Codes = std::optional<std::vector<std::string>>;
  // The entry's source comes first and the country text's second. They give different codes, so
  // the result shows which one was used; the uneven spaces after the commas must not end up in the
  // codes.
  const CountrySources both{[] { return Codes(std::vector<std::string>{"US"}); },
                            [] { return std::string("Origen:CA, US,FR"); }};
  struct Case {
    const char* name;
    bool from_table, from_text;
    CountrySources from;
    Codes codes;
  } cases[] = {
      {"from the table: no codes", true, true, both, std::nullopt},
      {"the selected entry's", false, false, both, std::vector<std::string>{"US"}},
      {"the country text's, after its colon", false, true, both,
       std::vector<std::string>{"CA", "US", "FR"}},
      {"no country text given: the entry's", false, true, {both.entry, nullptr},
       std::vector<std::string>{"US"}},
      {"a text without codes: none available", false, true,
       {nullptr, [] { return std::string("ERGA OMNES"); }}, std::nullopt},
      {"no entry selected", false, false, {[] { return Codes(); }, both.text}, std::nullopt},
  };
  for (const Case& c : cases) {
    CountryLookup lookup;
    lookup.FromTable = c.from_table;
    lookup.FromCountryText = c.from_text;
    EXPECT_EQ(lookup.SourceCodes(c.from), c.codes) << c.name;
  }
  // The text's countries are the ones listed.
  CountryLookup lookup;
  lookup.FromTable = false;
  lookup.FromCountryText = true;
  lookup.FillList(CountryLookup::kSortName, lookup.SourceCodes(both));
  EXPECT_EQ(Siglas(lookup), (std::vector<std::string>{"CA", "US", "FR"}));
}

TEST_F(Lookup, ColumnWidthsKeptInTheSettings) {
  const std::string ini = ::testing::TempDir() + "lookup_widths.ini";
  // A file left by an earlier run would make the first read below find stored widths.
  std::remove(ini.c_str());
  foundation::SetIniFileName(ini);
  // Both input and output: ReadLookupWidths replaces only the elements for which it finds a usable
  // width.
  std::array<int, 4> widths{255, 39, 41, 48};
  ReadLookupWidths(widths);  // nothing stored: the widths stay
  EXPECT_EQ(widths, (std::array<int, 4>{255, 39, 41, 48}));
  WriteLookupWidths({200, 50, 60, 70});
  {
    // The inner block ends this object before the widths are read again, so the two bad values are
    // in the file by then.
    foundation::TXIniFile file(ini);
    EXPECT_EQ(file.ReadString("PaisLookUp", "Codigo", ""), "60");
    file.WriteString("PaisLookUp", "Info", "-5");  // not a width: kept
    file.WriteString("PaisLookUp", "Sigla", "x");
  }
  ReadLookupWidths(widths);
  // The second and fourth keep the values the array already held, 39 and 48, not the 50 and 70
  // written earlier, because "x" and "-5" replaced those in the file. The parentheses keep the
  // commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(widths, (std::array<int, 4>{200, 39, 60, 48}));
  foundation::SetIniFileName("");
  std::remove(ini.c_str());
}

}  // namespace
}  // namespace velor::navi
