// Transfer mode's setup on the sample: the switches, the tabs and the line
// it preselects, through a host that stands for the windows; and the line
// choice over a code's built entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/windows/tests/ansi_text.h"
#include "tariff/dutyentries.h"
#include "tariff/symboltables.h"
#include "ui/windows/origin_row.h"
#include "ui/windows/tests/windows_fixture.h"
#include "ui/windows/transfer_mode.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using test::SampleWindows;

using namespace ui;  // colours, fonts and geometry


// Handed to SetupTransferMode as its test of whether an entry names a country. It asks the tariff
// code itself, so the expected rows depend on the sample's real entries.
bool HasCountry(const tariff::TVaskDer& entry, const std::string& code) {
  return tariff::DerHasCountry(entry, code);
}

// Writes one character for each tab, in tab order: "0001110" means that tabs 3, 4 and 5 are
// visible.
std::string Shown(const OriginTabs& tabs) {
  std::string out;
  for (int i = 0; i < OriginTabs::kCount; ++i) out += tabs.Visible(i) ? '1' : '0';
  return out;
}

// Records what the setup does to the windows and answers its questions from preset fields.
// Countries and duties come from the real table and the sample database, so the choice of tab and
// row is tested on real data. The host keeps only a reference to the duties, which must outlive
// it.
class Host : public TransferHost {
 public:
  explicit Host(tariff::TDBDer& duties) : duties_(duties) {}
  void Warn(const std::string& text) override { warnings.push_back(U(text)); }
  void SetTransferButton(bool visible) override { button = visible; }
  bool CanaryMode() const override { return false; }
  std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override {
    return FindCountryInTable(text, by_sigla);
  }
  // The answer is an index into the offered origins, from 0: with ACP, TERCEROS and SPG on offer,
  // 1 takes TERCEROS, and the case expects tab 4. -1 stands for a cancelled dialog.
  int AskOrigin(const std::vector<std::pair<std::string, char>>& origins) override {
    for (const auto& [name, letter] : origins) asked.push_back(name + "=" + letter);
    return answer;
  }
  OriginTabs& Tabs() override { return tabs; }
  void SetCeeVisible(bool on) override { cee_visible = on; }
  std::string CurrentCodeKey() override { return code; }
  // The record has to be found before its group is taken. A key without a record gives null, and
  // the setup must then show no line.
  const tariff::TVaskOrig* ReadDuties(const std::string& key, int tab) override {
    if (!duties_.FindKey(key.c_str())) return nullptr;
    return &duties_.OrigGroup(tab);
  }
  void ShowLine(int tab, int row) override { shown = {tab, row}; }

  std::vector<std::string> warnings, asked;  // UTF-8; "name=letter"
  bool button = false;
  bool cee_visible = true;
  int answer = -1;
  OriginTabs tabs;
  // A full ten-digit code that has a record in the sample; a test that wants no line replaces it
  // before the setup.
  std::string code = tariff::CodeKeyOf("2208701000");
  // Stays at -1, -1 as long as ShowLine is not called, which is how the cases see that no line was
  // chosen.
  std::pair<int, int> shown{-1, -1};

 private:
  tariff::TDBDer& duties_;
};

using Transfer = SampleWindows;

// The key's digit picks the tab and its number picks the way to the row. For "115" and ZA, digit 1
// gives tab 4, and 15 looks for an S line naming 388, which is row 3. Number 20 looks for a K line
// in the same way. If no such line names the country, the S or K entry of the third list is taken.
// Other numbers search the first list by country and fall back to row 0.
TEST_F(Transfer, SwitchesSelectTabAndLine) {
  struct Case {
    const char* name;
    // File, key and country, in that order. An absent switch and an empty one differ: without a
    // file switch there is no warning and the line is still chosen, while an empty file name warns
    // and suppresses the line.
    TransferSwitches switches;
    int answer;  // the origin dialog's answer
    // expected
    const char* country;  // TransferCountry
    const char* key;      // TransferKey
    bool button;
    std::vector<std::string> warnings;
    std::vector<std::string> asked;
    // "1111111" is the state with no country known: the tabs are narrowed only once a country is
    // found.
    const char* tabs;  // visibility after the setup
    int tab, line;     // the line shown (-1, -1: none)
  } cases[] = {
      {"two letters, key digit 1: TER, the S line naming the country",
       {"out.txt", "115", "ZA"}, -1, "388", "115", true, {}, {}, "0001110", 4, 3},
      {"three digits kept, K line", {"out.txt", "120", "400"}, -1, "400", "120", true, {}, {},
       "0000100", 4, 2},
      {"K key, the country in no K line: the third list's K entry",
       {"out.txt", "120", "388"}, -1, "388", "120", true, {}, {}, "0001110", 4, 5},
      {"S key, no S line names it: the third list's S entry", {"out.txt", "115", "US"}, -1, "400",
       "115", true, {}, {}, "0000100", 4, 4},
      {"other key number: the first list by country", {"out.txt", "140", "JP"}, -1, "732", "140",
       true, {}, {}, "0000100", 4, 1},
      {"other key number, no entry names it: row 0", {"out.txt", "140", "US"}, -1, "400", "140",
       true, {}, {}, "0000100", 4, 0},
      {"a one-character key: no TransferKey, no number", {"out.txt", "1", "KR"}, -1, "728", "",
       true, {}, {}, "0000100", 4, 1},
      {"key digit 0: the CEE tab", {"out.txt", "040", "US"}, -1, "400", "040", true, {}, {},
       "1000100", 0, 0},
      {"key digit 1, country without TER: no tab, no line", {"out.txt", "115", "FR"}, -1, "001",
       "115", true, {}, {}, "1000000", -1, -1},
      {"unknown country", {"out.txt", "115", "XX"}, -1, "", "115", true,
       {"El pais \"XX\" no es una sigla o código de pais válido."}, {}, "1111111", -1, -1},
      {"a key out of range suppresses the line, the key is kept", {"out.txt", "112", "US"}, -1,
       "400", "112", true, {"La clave de liquidación \"112\" no está en el rango permitido."}, {},
       "0000100", -1, -1},
      {"no key, several origins: the dialog chooses", {"out.txt", std::nullopt, "ZA"}, 1, "388",
       "", true, {}, {"ACP=A", "TERCEROS=T", "SPG=1"}, "0001110", 4, 0},
      {"no key, the dialog cancelled: no line", {"out.txt", std::nullopt, "ZA"}, -1, "388", "",
       true, {}, {"ACP=A", "TERCEROS=T", "SPG=1"}, "0001110", -1, -1},
      {"no key, one origin: no dialog", {"out.txt", std::nullopt, "US"}, -1, "400", "", true, {},
       {}, "0000100", 4, 0},
      {"empty file name", {"", "120", "US"}, -1, "400", "120", false,
       {"Falta nombre de fichero en parámetro /F:"}, {}, "0000100", -1, -1},
      {"no /F: the line is still chosen, no button", {std::nullopt, "120", "US"}, -1, "400",
       "120", false, {}, {}, "0000100", 4, 2},
      {"no country: no tab, no line", {"out.txt", "120", std::nullopt}, -1, "", "120", true, {},
       {}, "1111111", -1, -1},
  };
  for (const Case& c : cases) {
    // A fresh host for each case, because warnings and asked only grow.
    Host host(*der_);
    host.answer = c.answer;
    TransferState state;
    // Set beforehand so that the check below proves that the setup clears it.
    state.settled = true;
    SetupTransferMode(c.switches, state, host, HasCountry);
    EXPECT_EQ(state.country, c.country) << c.name;
    EXPECT_EQ(state.key, c.key) << c.name;
    // An absent file switch leaves the same empty name as an empty one; only the warning tells
    // them apart.
    EXPECT_EQ(state.file_name, c.switches.file.value_or("")) << c.name;
    EXPECT_FALSE(state.settled) << c.name;
    EXPECT_EQ(host.button, c.button) << c.name;
    EXPECT_EQ(host.warnings, c.warnings) << c.name;
    EXPECT_EQ(host.asked, c.asked) << c.name;
    EXPECT_EQ(Shown(host.tabs), c.tabs) << c.name;
    EXPECT_EQ(host.shown, (std::pair{c.tab, c.line})) << c.name;
  }
}

// The tab depends on the key and the country alone, so it is still 4 here. The row needs a record:
// "2208" is too short to be a full code and 9999999999 has none, so ShowLine must not be called.
TEST_F(Transfer, NoLineWithoutAFullCodeOrItsRecord) {
  der_->ShowErrors = false;
  for (const std::string& code : {tariff::CodeKeyOf("2208"), tariff::CodeKeyOf("9999999999")}) {
    Host host(*der_);
    host.code = code;
    TransferState state;
    const TransferSetup setup =
        SetupTransferMode({"out.txt", "120", "US"}, state, host, HasCountry);
    EXPECT_EQ(setup.origin_tab, 4);
    EXPECT_EQ(host.shown, (std::pair{-1, -1})) << code;
  }
}

// A country whose main origin letter is of no group: without a key its
// origin tab is that letter's group, which raises; the switches read before
// stay read, and the application's box shows the message. With a key digit
// the main letter is not asked for.
TEST_F(Transfer, AMainOriginOfNoGroupRaisesWhereTheOriginTabIsTaken) {
  // Knows a single country, ZZ by its letters or 999 by its number, whose main origin letter is Z.
  // The other answers are those of Host.
  struct OddCountry : Host {
    using Host::Host;
    std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override {
      if (text != (by_sigla ? "ZZ" : "999")) return std::nullopt;
      return CountryFacts{"ZZ", "999", origins, 'Z'};
    }
    // The letters offered as origins, changed by each case before the setup. With "TZ" only T has
    // a group, so there is one choice left, no dialog is shown and the main letter Z is used.
    std::string origins = "T";
  };
  struct Case {
    const char* name;
    std::optional<std::string> key;
    std::string origins;
    const char* raised;  // "" for none
  } cases[] = {
      {"one origin letter, no key", std::nullopt, "T", "Invalid Orig Z"},
      {"two letters, one of no group: fewer than two choices", std::nullopt, "TZ",
       "Invalid Orig Z"},
      {"a key digit chooses the tab", "120", "T", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OddCountry host(*der_);
    host.origins = c.origins;
    TransferState state;
    // Gives the text of the raised error, or an empty string if nothing was raised, so one
    // comparison covers both outcomes.
    const std::string raised = tariff::RaisedMessage(
        [&] { SetupTransferMode({"out.txt", c.key, "ZZ"}, state, host, HasCountry); });
    EXPECT_EQ(raised, c.raised);
    // These hold even when the setup raised: the file name, the country and the button are dealt
    // with before the origin tab is taken.
    EXPECT_EQ(state.file_name, "out.txt");
    EXPECT_EQ(state.country, "999");
    EXPECT_TRUE(host.button);
    EXPECT_TRUE(host.asked.empty());
  }
  // The same failure seen from the application: Guarded catches the error, shows its text in a box
  // and returns false instead of letting it pass on.
  OddCountry host(*der_);
  TransferState state;
  // Has to come before the box is shown, since the box takes its caption from the application
  // title.
  SetApplicationTitle("dbVelor");
  ExpectBox("Invalid Orig Z", [&] {
    EXPECT_FALSE(Guarded(
        [&] { SetupTransferMode({"out.txt", std::nullopt, "ZZ"}, state, host, HasCountry); }));
  });
  EXPECT_EQ(ui_.Dialogs().back().caption, "dbVelor");
}

// A group's base entry is drawn as the group's heading, and only headings set the last flag of the
// row. K and S entries are maroon and set the flag in their run; a plain country list such as "JP,
// KR" has neither.
TEST_F(Transfer, OriginHeadingsAndEntriesOfACodeAsRows) {
  using R = OriginRowRun;
  struct Case {
    int group;
    const char* entry;
    // If not empty, this text replaces the heading of the base entry: group 1 then shows "CH, LI"
    // as a plain row instead of ACUERDO PREFERENCIAL.
    const char* efta_rest;
    OriginRowLayout row;
  } cases[] = {
      {4, "", "", {{R{"TERCEROS", true, clWindowText}}, true}},
      {4, "JP, KR", "", {{R{"JP, KR", false, clWindowText}}, false}},
      {4, "K1CA, US", "", {{R{"K1CA, US", true, clMaroon}}, false}},
      {4, "S", "", {{R{"S", true, clMaroon}}, false}},
      {2, "", "", {{R{"MEDITERRANEOS", true, clWindowText}}, true}},
      {1, "", "", {{R{"ACUERDO PREFERENCIAL", true, clWindowText}}, true}},
      {1, "", "CH, LI", {{R{"CH, LI", false, clWindowText}}, false}},
  };
  for (const Case& c : cases) {
    tariff::TVaskOrig& group = Group("2208701000", c.group);
    // An empty entry text asks for the group's base entry. A group may have none, so the pointer
    // is tested first, and the assertion below stops the test before a null entry is dereferenced.
    const tariff::TVaskDer* entry =
        *c.entry ? Entry(group, c.entry) : (group.Base() ? &group.Base()->Der() : nullptr);
    ASSERT_NE(entry, nullptr) << c.group << " " << c.entry;
    EXPECT_EQ(OriginRowRuns(*entry, false, c.efta_rest), c.row) << c.group << " " << c.entry;
  }
}

}  // namespace
}  // namespace velor::navi

namespace velor::navi {
namespace {

// Plays the windows for PressTransfer: the look-up, the check and the writer return what the case
// has set, and the calls are recorded. Only the country search uses the real table.
class PressHost : public TransferPressHost {
 public:
  std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override {
    return FindCountryInTable(text, by_sigla);
  }
  std::optional<std::string> PickCountry() override {
    ++picks;
    return picked;
  }
  bool CheckCountry(const tariff::TVaskDerFull&, const CountryFacts& c) override {
    checked.push_back(c.sigla);
    return check;
  }
  // The code is recorded before the error is raised, so written lists attempts and not just
  // successes.
  int WriteRecord(const tariff::TVaskDerFull&, const CountryFacts& c) override {
    written.push_back(c.code);
    if (result < 0) throw std::runtime_error("disco lleno");
    return result;
  }
  void CloseProgram() override { ++closed; }

  // No value means that the user cancelled the look-up.
  std::optional<std::string> picked;
  bool check = true;
  int result = 1;
  int picks = 0, closed = 0;
  std::vector<std::string> checked, written;
};

// A country set before the press is kept whatever happens, while one taken from the entry or the
// look-up is forgotten unless the record is settled. With S1ZA and no country, 388 is taken
// without a look-up; result 6 settles it and keeps 388, result 2 empties it again. Results 1, 6
// and 7 settle here, 2 and 3 do not.
TEST_F(Transfer, TheButtonTakesTheCountrySettlesOrForgetsIt) {
  tariff::TVaskOrig& group = Group("2208701000", 4);
  const auto entry = [&](const char* text) {
    for (const tariff::TVaskDerFull* e : group.All())
      if (e->Der().GetText() == text) return e;
    // The cast gives both returns the same pointer type, which the lambda needs to deduce its
    // result.
    return static_cast<const tariff::TVaskDerFull*>(nullptr);
  };
  struct Case {
    const char* name;
    const char* entry;
    const char* country;  // TransferCountry before
    std::optional<std::string> picked;
    bool check;
    int result;  // -1: the writer raises
    bool settled;
    const char* after;  // TransferCountry after
    // The look-up opens only if no country is set and the entry names several: "K1CA, US" asks
    // once, S1ZA does not ask.
    int picks;
    std::vector<std::string> written;
  } cases[] = {
      {"/P: kept, written", "JP, KR", "732", std::nullopt, true, 1, true, "732", 0, {"732"}},
      {"/P: kept after a failed check", "JP, KR", "400", std::nullopt, false, 1, false, "400", 0, {}},
      {"/P: not found: nothing", "JP, KR", "999", std::nullopt, true, 1, false, "999", 0, {}},
      {"one country taken", "S1ZA", "", std::nullopt, true, 6, true, "388", 0, {"388"}},
      {"one country, cancelled: forgotten", "S1ZA", "", std::nullopt, true, 2, false, "", 0, {"388"}},
      {"one country, refused check: forgotten", "S1ZA", "", std::nullopt, false, 1, false, "", 0, {}},
      {"several: the look-up", "K1CA, US", "", std::string("404"), true, 7, true, "404", 1, {"404"}},
      {"several, look-up cancelled", "K1CA, US", "", std::nullopt, true, 1, false, "", 1, {}},
      {"a partial record settles nothing", "K1CA, US", "", std::string("400"), true, 3, false, "", 1,
       {"400"}},
  };
  for (const Case& c : cases) {
    PressHost host;
    host.picked = c.picked;
    host.check = c.check;
    host.result = c.result;
    TransferState state;
    state.file_name = "out.txt";
    state.country = c.country;
    // A null entry makes PressTransfer return false, so a misspelt entry text would pass the
    // unsettled cases unnoticed without this.
    ASSERT_NE(entry(c.entry), nullptr) << c.name;
    EXPECT_EQ(PressTransfer(entry(c.entry), state, host), c.settled) << c.name;
    EXPECT_EQ(state.settled, c.settled) << c.name;
    // The program is closed once when the record settles and otherwise stays open for another try.
    EXPECT_EQ(host.closed, c.settled ? 1 : 0) << c.name;
    EXPECT_EQ(state.country, c.after) << c.name;
    EXPECT_EQ(host.picks, c.picks) << c.name;
    EXPECT_EQ(host.written, c.written) << c.name;
  }

  PressHost host;
  TransferState state;
  EXPECT_FALSE(PressTransfer(nullptr, state, host));  // no selected entry
  host.result = -1;  // the writer raises: the session stays open, the country taken goes
  // The error has to reach the caller, but not before the country taken from S1ZA is dropped;
  // otherwise the next press would treat it as one set beforehand.
  EXPECT_THROW(PressTransfer(entry("S1ZA"), state, host), std::runtime_error);
  EXPECT_FALSE(state.settled);
  EXPECT_EQ(state.country, "");
  EXPECT_EQ(host.closed, 0);
}

}  // namespace
}  // namespace velor::navi
