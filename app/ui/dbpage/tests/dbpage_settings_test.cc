// The sources' settings on real NAVI.INI files in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/xinifile.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/dbpage/tests/sample_fixture.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;
using foundation::SetCurrentUser;
using foundation::SetIniFileName;
using Keys = std::vector<std::pair<std::string, std::string>>;

// The 29 keys a source writes, in the order it writes them, with the values
// of the sources' defaults as the settings file holds them.
Keys DefaultKeys(const std::vector<std::string>& inter_line, const std::vector<std::string>& fonts,
                 const char* code_bg, const char* show_notas, const char* show_chapter) {
  // Three keys for each of six levels make 18, and the eleven below make 29. Both vectors need at
  // least six elements, and code_bg fills CodeBG and DescBG alike.
  Keys keys;
  for (int n = 0; n < 6; ++n) {
    keys.push_back({"InterLine" + std::to_string(n), inter_line[n]});
    keys.push_back({"CodeFont" + std::to_string(n), fonts[n]});
    keys.push_back({"DescripcionFont" + std::to_string(n), fonts[n]});
  }
  Keys rest = {{"CodeSelectedBG", "clHighlight"},
               {"CodeSelectedFG", "clHighlightText"},
               {"CodeBG", code_bg},
               {"DescBG", code_bg},
               {"RangeColor", "clRed"},
               {"NotasFont", "i"},
               {"NotasFG", "clBlue"},
               {"ShowNotas", show_notas},
               {"ShowChapter", show_chapter},
               {"ChapterFont", "Arial@11clHighLight"},
               {"ChapterHeight", "10"}};
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// Each text is name, size, style letters and colour: "Arial12bclGreen" is Arial, size 12, bold,
// green. No '@' is needed because the name holds no digit.
const std::vector<std::string> kTextFonts{"Arial10clWindowText",  "Arial12bclGreen",
                                          "Arial10bclWindowText", "Arial10clWindowText",
                                          "Arial10clWindowText",  "Arial10clWindowText"};
const std::vector<std::string> kPlainFonts(6, "Arial10clWindowText");

// The sample is open: the search source needs its word index.
class PageSettings : public testing::SampleTariff {
 protected:
  // Each test gets a folder of its own, and the ini name is pointed into it before any source
  // loads or saves, so tests share no settings.
  void SetUp() override {
    testing::SampleTariff::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "velor-dbpage-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so dir_ can be taken from it only after this
    // call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "NAVI.INI").string();
    SetIniFileName(path_);
    SetCurrentUser("");
  }
  void TearDown() override {
    SetCurrentUser("");
    SetIniFileName("");
    fs::remove_all(dir_);
    testing::SampleTariff::TearDown();
  }
  // Replaces the whole file. Binary mode keeps the "\r\n" as given, and the temporary stream
  // closes at the end of the statement, so the bytes are on disk before the next load.
  void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  // The keys of `section` in the file, in their order.
  Keys Section(const std::string& section) {
    // The file is opened anew on each call, so the result shows what a source has just written. A
    // section that is not there gives an empty list.
    foundation::TXIniFile ini(path_);
    Keys out;
    if (foundation::TIniSection* s = ini.FindSection(section))
      for (const auto& item : s->Items()) out.push_back({item->Key(), item->Value()});
    return out;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(PageSettings, MissingFileOrEmptySectionIsWrittenWithEachSourcesDefaults) {
  tariff::TSCodeList list;
  const struct {
    const char* section;
    // Builds a new source for each load, so the second load of a case starts from the defaults and
    // not from what the first one left behind. The null factory and file are enough, as no text is
    // read here.
    std::function<std::unique_ptr<TDBPageSource>()> make;
    Keys expected;
  } cases[] = {
      {"DBPAGE", [] { return std::make_unique<TDBPageSource>(nullptr, nullptr); },
       DefaultKeys({"4", "40", "20", "4", "4", "4"}, kTextFonts, "clWindow", "1", "1")},
      {"DBPAGEFIND",
       [] { return std::make_unique<TDBPageSet>(std::make_unique<tariff::TDBSearch>()); },
       DefaultKeys({"8", "8", "8", "4", "4", "4"}, kPlainFonts, "clWindow", "0", "0")},
      {"DBPAGERECONS", [] { return std::make_unique<TDBPageReconstruccion>(); },
       DefaultKeys({"4", "40", "20", "4", "4", "4"}, kTextFonts, "$00E0FFFF", "0", "1")},
  };
  for (const auto& c : cases) {
    // The settings file keeps the keys of a section sorted by name.
    Keys expected = c.expected;
    // DefaultKeys lists the keys in writing order, while Section returns them in file order.
    // Sorting with the ini file's own comparison makes the two lists comparable.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return foundation::IniCompare(a.first, b.first) < 0;
    });
    // The previous case left its file behind, so it must go for this load to meet a missing one.
    fs::remove(path_);
    c.make()->LoadSettings();
    EXPECT_EQ(Section(c.section), expected) << c.section << ": a missing file";
    // The section header exists but has no keys, which must lead to the same defaults as no file
    // at all. The second section shows whether the write disturbs its neighbours.
    Put("[" + std::string(c.section) + "]\r\n[OTRA]\r\nClave=1\r\n");
    c.make()->LoadSettings();
    EXPECT_EQ(Section(c.section), expected) << c.section << ": an empty section";
    EXPECT_EQ(Section("OTRA"), (Keys{{"Clave", "1"}})) << "other sections stay";
  }
}

TEST_F(PageSettings, ChangeSaveLoadRoundTripAndAUserSection) {
  // Queued before SetCurrentUser, which asks whether to create the user and takes its answer from
  // this queue.
  ui_.Queue(ui::headless::Answer::Result(ui::IDYES));  // create the user
  ASSERT_TRUE(SetCurrentUser("ana"));
  TDBPageSource changed(nullptr, nullptr);
  // Every value set below differs from its default, so a setting lost in saving or loading comes
  // back as the default and fails its comparison. For the fonts and line spacing one level of each
  // is changed, and the others must come back unchanged.
  changed.SetInterLine(3, 17);
  changed.SetCodeFont(4, {{"Times New Roman", 14, ui::kBold | ui::kUnderline, ui::clMaroon}, true});
  // The digit in the name is the point. FontToText puts '@' after such a name; without it "Font
  // 3D9..." would be read as the name "Font " with size 3, and the rest as a colour.
  changed.SetDescFont(0, {{"Font 3D", 9, ui::kItalic, ui::clNavy}, true});
  changed.CodeSelectedBG = ui::clYellow;
  changed.CodeSelectedFG = ui::clBlack;
  // A plain number instead of a named colour, so the numeric form makes the round trip too.
  changed.CodeBG = 0x00123456;
  changed.DescBG = ui::clSilver;
  changed.RangeColor = ui::clPurple;
  changed.NotasFont = "bs";
  changed.NotasFG = ui::clTeal;
  changed.ShowNotas = false;
  changed.ShowChapter = false;
  changed.ChapterFont = "Courier New@9u";
  // Zero is the lowest height that must survive; the next test has -1 refused.
  changed.ChapterHeight = 0;
  changed.SaveSettings();
  // All 29 keys are written, not only the changed ones, into a section named after the user in
  // upper case, a backslash and the source's own section.
  EXPECT_EQ(Section("ANA\\DBPAGE").size(), 29u);
  EXPECT_TRUE(Section("DBPAGE").empty()) << "the user's own section";

  // Begins with the defaults and can learn the changed values only from the file.
  TDBPageSource loaded(nullptr, nullptr);
  loaded.LoadSettings();
  for (int n = 0; n < kPageLevels; ++n) {
    EXPECT_EQ(loaded.GetInterLine(n), changed.GetInterLine(n)) << n;
    EXPECT_EQ(loaded.GetCodeFont(n).Font, changed.GetCodeFont(n).Font) << n;
    EXPECT_EQ(loaded.GetDescFont(n).Font, changed.GetDescFont(n).Font) << n;
  }
  EXPECT_EQ(loaded.CodeSelectedBG, changed.CodeSelectedBG);
  EXPECT_EQ(loaded.CodeSelectedFG, changed.CodeSelectedFG);
  EXPECT_EQ(loaded.CodeBG, changed.CodeBG);
  EXPECT_EQ(loaded.DescBG, changed.DescBG);
  EXPECT_EQ(loaded.RangeColor, changed.RangeColor);
  EXPECT_EQ(loaded.NotasFont, changed.NotasFont);
  EXPECT_EQ(loaded.NotasFG, changed.NotasFG);
  EXPECT_EQ(loaded.ShowNotas, changed.ShowNotas);
  EXPECT_EQ(loaded.ShowChapter, changed.ShowChapter);
  EXPECT_EQ(loaded.ChapterFont, changed.ChapterFont);
  EXPECT_EQ(loaded.ChapterHeight, changed.ChapterHeight);
}

// Each bad value keeps its setting's current value; the keys after it are
// still read.
TEST_F(PageSettings, ABadValueKeepsItsSettingAndTheRestIsRead) {
  const struct {
    const char* key;
    const char* bad;
    // Tests for the default, because the source is new and the bad value is the only one the file
    // offers for that key: InterLine1 must stay 40, not -50 and not the 7 of the good values.
    std::function<bool(const TDBPageSource&)> kept;
  } cases[] = {
      {"InterLine1", "-50", [](const TDBPageSource& s) { return s.GetInterLine(1) == 40; }},
      {"InterLine2", "1001", [](const TDBPageSource& s) { return s.GetInterLine(2) == 20; }},
      {"InterLine3", "cuatro", [](const TDBPageSource& s) { return s.GetInterLine(3) == 4; }},
      {"CodeFont0", "Arial@10clNoHayTal",
       [](const TDBPageSource& s) { return s.GetCodeFont(0).Font.name == "Arial"; }},
      {"CodeFont1", "Arial@0b",
       [](const TDBPageSource& s) { return s.GetCodeFont(1).Font.size == 12; }},
      {"DescripcionFont2", "Arial@1001b",
       [](const TDBPageSource& s) { return s.GetDescFont(2).Font.size == 10; }},
      {"DescripcionFont3", "Arial@99999999999",
       [](const TDBPageSource& s) { return s.GetDescFont(3).Font.size == 10; }},
      {"CodeBG", "clNoHayTal", [](const TDBPageSource& s) { return s.CodeBG == ui::clWindow; }},
      {"RangeColor", "$zz", [](const TDBPageSource& s) { return s.RangeColor == ui::clRed; }},
      {"NotasFont", "ix", [](const TDBPageSource& s) { return s.NotasFont == "i"; }},
      {"NotasFG", "", [](const TDBPageSource& s) { return s.NotasFG == ui::clBlue; }},
      {"ChapterFont", "Arial@11clNoHayTal",
       [](const TDBPageSource& s) { return s.ChapterFont == "Arial@11clHighLight"; }},
      {"ChapterHeight", "-1", [](const TDBPageSource& s) { return s.ChapterHeight == 10; }},
  };
  // Good values for every key, all differing from the defaults.
  Keys good;
  // If reading stopped at the bad key, the settings after it would still hold their defaults, such
  // as 4 for InterLine5 where the file says 7.
  for (int n = 0; n < 6; ++n) {
    good.push_back({"InterLine" + std::to_string(n), "7"});
    good.push_back({"CodeFont" + std::to_string(n), "Courier New@9sclMaroon"});
    good.push_back({"DescripcionFont" + std::to_string(n), "Courier New@8uclNavy"});
  }
  for (const auto& kv : Keys{{"CodeSelectedBG", "clYellow"},
                             {"CodeSelectedFG", "clBlack"},
                             {"CodeBG", "clSilver"},
                             {"DescBG", "clSilver"},
                             {"RangeColor", "clPurple"},
                             {"NotasFont", "b"},
                             {"NotasFG", "clTeal"},
                             {"ShowNotas", "0"},
                             {"ShowChapter", "0"},
                             {"ChapterFont", "Arial@9"},
                             {"ChapterHeight", "3"}})
    good.push_back(kv);

  for (const auto& c : cases) {
    // The file holds every good key, with just the case's own value swapped: the third case writes
    // "InterLine3=cuatro" between good lines.
    std::string file = "[DBPAGE]\r\n";
    for (const auto& [key, value] : good)
      file += key + "=" + (key == c.key ? std::string(c.bad) : value) + "\r\n";
    Put(file);
    // A new source for each case, so that the defaults the kept checks compare with are intact.
    TDBPageSource source(nullptr, nullptr);
    source.LoadSettings();
    EXPECT_TRUE(c.kept(source)) << c.key << "=" << c.bad;
    // The last key is read whatever came before (unless it is the bad one).
    if (std::string(c.key) != "ChapterHeight") EXPECT_EQ(source.ChapterHeight, 3) << c.key;
    // Neither ShowChapter nor InterLine5 is the bad key of any case, so these two checks hold for
    // the whole table.
    EXPECT_EQ(source.ShowChapter, false) << c.key;
    EXPECT_EQ(source.GetInterLine(5), 7) << c.key;
  }
}

}  // namespace
}  // namespace velor::navi
