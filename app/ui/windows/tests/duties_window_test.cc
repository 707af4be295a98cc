// The duties window's logic on the sample: tabs, the code shown, labels,
// the tariff switch, keys and the additional-code choice.
#include "ui/windows/duties_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/windows/tests/ansi_text.h"
#include "tariff/dutyentries.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/options.h"
#include "tariff/search.h"
#include "ui/mainsettings.h"
#include "ui/windows/tests/windows_fixture.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using test::SampleWindows;


OriginTabs::Flags F(const char* bits) {
  OriginTabs::Flags f{};
  for (int i = 0; i < OriginTabs::kCount; ++i) f[i] = bits[i] == '1';
  return f;
}

class DutiesTestHost : public DutiesHost {
 public:
  bool Showing() const override { return showing; }
  std::string TextsCurrentCode() override { return texts_code; }
  void SetTitleCode(const std::string& dotted) override { titles.push_back(dotted); }
  void CodeReadError(const std::string& code) override { errors.push_back(code); }
  void ForwardKey(int key, TShiftState shift) override { forwarded.push_back({key, shift}); }
  void Close() override { calls.push_back("close"); }
  void Previous() override { calls.push_back("previous"); }
  void Next() override { calls.push_back("next"); }

  bool showing = true;
  std::string texts_code = tariff::CodeKeyOf("2208701000");
  std::vector<std::string> titles, errors, calls;
  std::vector<std::pair<int, TShiftState>> forwarded;
};

class Duties : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    tariff::AppVelorOptions().CanaryModule = true;
    tariff::SetCanaryMode(false);
  }
  void TearDown() override {
    tariff::SetCanaryMode(false);
    tariff::AppVelorOptions().Reset();
    SampleWindows::TearDown();
  }
  std::vector<std::string> RowTexts(const DutiesWindow& w) {
    std::vector<std::string> out;
    for (const tariff::TVaskDerFull* e : w.Rows()) out.push_back(e->Der().GetText());
    return out;
  }
  DutiesTestHost host_;
};

TEST_F(Duties, FirstShowAndTabsFromTheSwitches) {
  struct Case {
    const char* switches;
    bool cee;
    const char* shown;
    int first;
  } cases[] = {
      {"0000000", true, "1111111", 4},  // all off: all
      {"1111111", false, "0111111", 4},  // the CEE flag hides tab 0
      {"1110011", true, "1110011", 0},  // TER hidden: the first visible
      {"0110011", true, "1110011", 0},  // the flag shows tab 0
  };
  for (const Case& c : cases) {
    DutiesWindow w(host_);
    w.Create(F(c.switches), c.cee);
    w.Show();
    std::string shown;
    for (int i = 0; i < OriginTabs::kCount; ++i) shown += w.Tabs().Visible(i) ? '1' : '0';
    EXPECT_EQ(shown, c.shown) << c.switches;
    EXPECT_EQ(w.Tabs().Current(), c.first) << c.switches;
    EXPECT_EQ(U(w.Labels().caption).find(" - [Existen orígenes no mostrados]") != std::string::npos,
              std::string(c.shown) != "1111111")
        << c.switches;
  }
}

TEST_F(Duties, ShowCodeLabelsAndRows) {
  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  w.Show();
  ASSERT_EQ(w.Tabs().Current(), 4);
  const DutiesLabels& l = w.Labels();
  EXPECT_EQ(l.title_code, "2208.70.10.00");
  EXPECT_EQ(host_.titles, std::vector<std::string>{"2208.70.10.00"});
  EXPECT_EQ(U(l.iva), "IVA: ~21%");
  EXPECT_EQ(U(l.unidad), "Unidades Suplem.: ~LA");
  EXPECT_EQ(U(l.regcom), "Importación: ~VP - AU");
  EXPECT_EQ(U(l.regcom_exp), "Exportación: ~AU - L");
  EXPECT_TRUE(l.dl_iva);
  EXPECT_TRUE(l.btn_ie);
  EXPECT_TRUE(l.franquicias);
  EXPECT_TRUE(l.regcom_button);
  EXPECT_TRUE(l.regcom_exp_button);
  EXPECT_EQ(RowTexts(w), (std::vector<std::string>{"TER", "JP, KR", "K1CA, US", "S1ZA", "S", "K"}));
  EXPECT_EQ(w.SelectedRow(), 0);
  EXPECT_EQ(U(l.notes_caption), "Nota &Derechos");  // the base line has notes
  EXPECT_TRUE(l.notes_enabled);
  EXPECT_EQ(U(l.orden), "Convocatoria: ~ ");
  EXPECT_FALSE(l.orden_enabled);

  w.SelectRow(2);  // the order 09.4450 for Canada
  EXPECT_EQ(U(l.orden), "Convocatoria:  ~Orden 09.4450");
  EXPECT_EQ(U(l.orden_lines), "R/CE 2025101 \tL-045 \r\n");
  EXPECT_TRUE(l.orden_enabled);

  // The same key again reads nothing; a heading key reads its first code.
  w.ShowCode(tariff::CodeKeyOf("2208701000"));
  EXPECT_EQ(host_.titles.size(), 1u);
  EXPECT_EQ(w.SelectedRow(), 2);
  w.ShowCode(tariff::CodeKeyOf("0203"));
  EXPECT_EQ(host_.titles.back(), "0203.11.00.00");
  EXPECT_EQ(RowTexts(w), (std::vector<std::string>{"TER"}));
  w.ShowCode(tariff::CodeKeyOf("0203290000"));
  EXPECT_EQ(RowTexts(w), (std::vector<std::string>{"TER", "K"}));
}

// A duty record that cannot be parsed raises once for each show of the
// window on it: showing the window on the texts window's code and then that
// code, as the callers do, reads it once; coming back to it, or showing the
// window again, reads it again.
TEST_F(Duties, ADamagedDutyRecordRaisesOncePerShow) {
  namespace fs = std::filesystem;
  const fs::path data =
      fs::path(::testing::TempDir()) / ("damaged_duty_" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::copy(tariff::DataDir("sample"), data, fs::copy_options::recursive);
  {
    std::fstream f(data / "FILE-D.DTF", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::size_t at = bytes.find("$C00", bytes.find("0101290000"));
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at));
    f.put('%');  // an item of no known kind
  }
  results_.search.reset();
  tariff::CloseDatabase();
  tariff::ResetTariffState();
  tariff::OpenDatabase((data.string() + "/").c_str());
  results_.search = std::make_unique<tariff::TDBSearch>();

  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  host_.texts_code = tariff::CodeKeyOf("0101290000");
  std::vector<std::string> raised;
  const auto run = [&](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& e) {
      raised.push_back(e.what());
    }
  };
  run([&] { w.Show(); });
  run([&] { w.ShowCode(host_.texts_code); });
  ASSERT_EQ(raised, std::vector<std::string>{"Error 21 en derechos"});
  w.ShowCode(tariff::CodeKeyOf("0101210000"));
  EXPECT_EQ(host_.titles.back(), "0101.21.00.00");
  run([&] { w.ShowCode(host_.texts_code); });
  EXPECT_EQ(raised.size(), 2u);
  run([&] { w.Show(); });
  EXPECT_EQ(raised.size(), 3u);
  tariff::CloseDatabase();
  fs::remove_all(data);
}

TEST_F(Duties, HintsFollowTheHintModeAndTheRowUnderThePointer) {
  const TMainSettings kept = MainSettings();
  struct Case {
    bool floating;
    const char* regcom;
    const char* regcom_exp;
  } cases[] = {
      // Floating hints have room for what the codes mean.
      {true, "VP: Vigilancia previa comunitaria\rAU: Autorización administrativa de importación",
       "AU: Autorización administrativa de importación\rL: Libertad comercial"},
      // The status panel takes the prompt.
      {false, "Doble click para ver descripciones", "Doble click para ver descripciones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floating ? "floating" : "status panel");
    MainSettings().HintFloating = c.floating;
    DutiesWindow w(host_);
    w.Create(F("1111111"), true);
    w.Show();
    ASSERT_EQ(w.Tabs().Current(), 4);
    EXPECT_EQ(U(w.Labels().regcom_hint), c.regcom);
    EXPECT_EQ(U(w.Labels().regcom_exp_hint), c.regcom_exp);
    EXPECT_EQ(U(w.Labels().derechos_hint), "Doble click para ver descripciones");
  }
  MainSettings() = kept;

  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  w.Show();
  ASSERT_EQ(RowTexts(w), (std::vector<std::string>{"TER", "JP, KR", "K1CA, US", "S1ZA", "S", "K"}));
  const std::string countries = "Doble Click para mostrar nombres de países";
  // The base, preferential and measure rows list countries; the
  // additional-code rows ("&" entries) and no row at all have no hint.
  const std::vector<std::string> hints{countries, countries, countries, countries, "", ""};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(U(w.RowHint(row)), hints[row]) << row;
  EXPECT_EQ(w.RowHint(6), "");
  EXPECT_EQ(w.RowHint(-1), "");
}

TEST_F(Duties, LeftAndRightOverVisibleTabsAndForwardedKeys) {
  DutiesWindow w(host_);
  w.Create(F("0101010"), true);
  w.Show();
  struct Step {
    int key;
    TShiftState shift;
    bool handled;
    int tab;
  } steps[] = {
      // tabs 0 (by the CEE flag), 1, 3 and 5; TER hidden: the first show is on 0
      {VK_RIGHT, 0, true, 1}, {VK_LEFT, 0, true, 0}, {VK_LEFT, 0, true, 5},
      {VK_RIGHT, 0, true, 0}, {VK_LEFT, ssShift, false, 0},
      {'A', 0, false, 0},     {VK_F9, ssShift, false, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(w.KeyDown(s.key, s.shift), s.handled) << s.key;
    EXPECT_EQ(w.Tabs().Current(), s.tab) << s.key;
  }
  EXPECT_EQ(host_.forwarded.size(), 3u);
  w.KeyDown(VK_F5, 0);
  w.KeyDown(VK_F6, 0);
  w.KeyDown(VK_ESCAPE, 0);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"previous", "next", "close"}));
  EXPECT_FALSE(w.ApicDisplay());
  EXPECT_TRUE(w.KeyDown(VK_F9, ssCtrl));
  EXPECT_TRUE(w.ApicDisplay());
}

TEST_F(Duties, TariffSwitch) {
  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  w.Show();
  w.SetCanaryMode(true);
  EXPECT_TRUE(w.CanaryMode());
  EXPECT_EQ(w.Labels().caption, AppCaption("Derechos Arancel Canario"));
  EXPECT_EQ(U(w.Labels().canarias), "CANARIAS~ - Derechos Arancelarios  ");
  EXPECT_EQ(U(w.Labels().iva), "IGIC: ~15%");
  EXPECT_TRUE(w.Labels().canary_widgets);

  // Hidden: the texts window's code is read.
  host_.showing = false;
  host_.texts_code = tariff::CodeKeyOf("0203290000");
  w.SetCanaryMode(false);
  EXPECT_EQ(host_.titles.back(), "0203.29.00.00");
  EXPECT_EQ(w.Labels().caption, AppCaption("Derechos Arancel Peninsular"));

  // Hidden and unreadable: the warning names the code.
  host_.texts_code = tariff::CodeKeyOf("9999999999");
  w.Record().ShowErrors = false;
  w.SetCanaryMode(true);
  EXPECT_EQ(host_.errors, std::vector<std::string>{tariff::CodeKeyOf("9999999999")});

  // Without the module the mode stays off.
  w.SetCanaryMode(false);
  tariff::AppVelorOptions().CanaryModule = false;
  w.SetCanaryMode(true);
  EXPECT_FALSE(w.CanaryMode());
}

// The button is enabled by what the selected entry offers, not by a row
// being selected: the TER base entry of each code.
TEST_F(Duties, AdditionalCodeButtonFollowsWhatTheEntryOffers) {
  struct Case {
    const char* code;
    CodAddAvailability offered;
    const char* why;
  } cases[] = {
      {"0101290000", {false, false, false}, "nothing to consult"},
      {"2208701000", {false, false, true}, "the franchise mark"},
      {"1704909900", {true, false, false}, "an agricultural element"},
      {"7304110000", {false, true, false}, "extended additional codes"},
  };
  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  for (const Case& c : cases) {
    host_.texts_code = tariff::CodeKeyOf(c.code);
    w.Show();
    ASSERT_EQ(w.Tabs().Current(), 4) << c.why;
    ASSERT_EQ(w.SelectedRow(), 0) << c.why;
    const CodAddAvailability a = w.CodAddFor();
    EXPECT_EQ(a.codes, c.offered.codes) << c.why;
    EXPECT_EQ(a.extended, c.offered.extended) << c.why;
    EXPECT_EQ(a.franchises, c.offered.franchises) << c.why;
    EXPECT_EQ(w.Labels().cod_add, a.codes || a.extended || a.franchises) << c.why;
  }
}

TEST_F(Duties, AdditionalCodesSingleChoiceOrLoop) {
  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  w.Show();  // 2208.70.10.00 carries the franchise mark
  struct Case {
    const char* name;
    bool agricultural;
    std::vector<int> answers;
    std::vector<int> runs;
    int asked;
  } cases[] = {
      {"franchises only: at once", false, {}, {3}, 0},
      {"two kinds: asked until 0", true, {1, 3, 0}, {1, 3}, 3},
      {"two kinds, Cancel at once", true, {0}, {}, 1},
  };
  for (const Case& c : cases) {
    w.ElementoAgricola = [&](const tariff::TVaskDer&) { return c.agricultural; };
    std::vector<int> runs;
    std::size_t asked = 0;
    w.AskCodAdd(
        [&](const std::vector<CodAddItem>& items) {
          EXPECT_EQ(items.size(), 2u) << c.name;
          return asked < c.answers.size() ? c.answers[asked++] : 0;
        },
        [&](int kind) { runs.push_back(kind); });
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_EQ(static_cast<int>(asked), c.asked) << c.name;
  }
}

}  // namespace
}  // namespace velor::navi

namespace velor::navi {
namespace {

TEST_F(Duties, PreviousAndNextRecordsFollowTheTariff) {
  DutiesWindow w(host_);
  w.Create(F("1111111"), true);
  w.Show();
  ASSERT_EQ(host_.titles.back(), "2208.70.10.00");
  ASSERT_TRUE(w.Step(true));
  const std::string next = host_.titles.back();
  EXPECT_GT(next, "2208.70.10.00");
  EXPECT_EQ(w.Labels().title_code, next);
  EXPECT_EQ(w.SelectedRow(), 0);  // the tab's rows again
  ASSERT_TRUE(w.Step(false));
  EXPECT_EQ(host_.titles.back(), "2208.70.10.00");
}

// The main window's country look-up: the origin's tab, then the first row
// naming the country, else the first.
TEST_F(Duties, ACountryChosenSelectsItsTabAndTheFirstEntryNamingIt) {
  struct Case {
    const char* switches;
    int group;
    const char* sigla;
    int tab;          // current afterwards
    const char* row;  // selected entry's text
  } cases[] = {
      {"1111111", 4, "JP", 4, "JP, KR"},
      {"1111111", 4, "US", 4, "K1CA, US"},  // a measure's countries count
      {"1111111", 4, "FR", 4, "TER"},       // none names it: row 0
      {"1111111", 5, "CN", 5, "P1CN"},
      {"1111101", 5, "CN", 4, "TER"},  // a hidden tab is not selected
  };
  for (const Case& c : cases) {
    DutiesWindow w(host_);
    w.Create(F(c.switches), true);
    w.Show();
    w.ShowCountry(c.group, c.sigla);
    EXPECT_EQ(w.Tabs().Current(), c.tab) << c.sigla;
    ASSERT_NE(w.SelectedEntry(), nullptr) << c.sigla;
    EXPECT_EQ(w.SelectedEntry()->Der().GetText(), c.row) << c.sigla;
  }
}

// The countries the report is for and those the look-up lists.
TEST_F(Duties, ReportAndLookUpCountriesOfTheSelectedEntry) {
  using V = std::vector<std::string>;
  struct Case {
    const char* code;
    int group;
    const char* entry;  // "" for the group's first row
    V report;
    std::optional<V> listed;
  } cases[] = {
      {"2208701000", 4, "", {}, std::nullopt},
      {"2208701000", 4, "JP, KR", {"JP", "KR"}, V{"JP", "KR"}},
      {"2208701000", 4, "K1CA, US", {"CA", "US"}, V{"CA", "US"}},
      // The EFTA base entry: the one country no entry names, asked for nothing.
      {"1704100000", 1, "", {"NO"}, V{"NO"}},
      {"1704909900", 1, "", {"LI"}, V{"LI"}},
  };
  for (const Case& c : cases) {
    host_.texts_code = tariff::CodeKeyOf(c.code);
    DutiesWindow w(host_);
    w.Create(F("1111111"), true);
    w.Show();
    ASSERT_TRUE(w.Tabs().Select(c.group));
    w.ShowOrigin(c.group);
    for (std::size_t i = 0; *c.entry && i < w.Rows().size(); ++i)
      if (w.Rows()[i]->Der().GetText() == c.entry) w.SelectRow(static_cast<int>(i));
    SCOPED_TRACE(std::string(c.code) + " " + c.entry);
    ASSERT_NE(w.SelectedEntry(), nullptr);
    if (*c.entry) EXPECT_EQ(w.SelectedEntry()->Der().GetText(), c.entry);
    EXPECT_EQ(w.ReportCountries(), c.report);
    EXPECT_EQ(w.SelectedCountries(), c.listed);
  }
}

}  // namespace
}  // namespace velor::navi
