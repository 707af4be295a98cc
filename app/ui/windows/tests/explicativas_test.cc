// The explanatory-notes window and the "Explicativas" commands on the
// sample's notes module, headless.
#include "windows/explicativas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/codekey.h"
#include "ui/dbpage/tests/sample_fixture.h"
#include "ui/htmlview/htmlviewlogic.h"
#include "ui/htmlview/tests/modelpage.h"

namespace velor::navi {
namespace {

using Step = ScriptedComboEditPrompt;

std::string Key(const char* digits) {
  tariff::TCodeKey key;
  tariff::PadCodeKey(digits, static_cast<int>(std::strlen(digits)), key);
  return std::string(key);
}

// The other windows as the window reaches them; the note goes through the
// note viewer's logic over a model page, as the program's viewer shows it.
struct Host : ExplicativasHost {
  testing::ModelPage viewer_page;
  ScriptedComboEditPrompt find_prompt;
  HtmlViewLogic viewer{viewer_page, [this]() -> ComboEditPrompt& { return find_prompt; }};
  std::vector<std::string> titles, texts_keys;
  std::string shown_page, shown_selection;  // what the viewer showed last
  std::vector<std::vector<std::string>> words;
  std::vector<std::pair<int, TShiftState>> main_keys;
  bool main_takes = true;

  void ShowNoteWithSearch(const std::string& title, const std::string& page,
                          const std::vector<std::string>& w) override {
    titles.push_back(title);
    words.push_back(w);
    viewer.BeginShowWithSearch(title, page, w);
    viewer.FormShow();
    shown_page = viewer_page.page;
    shown_selection = viewer_page.selected;
    viewer.Closing();
    viewer.EndShow();
  }
  void ShowTexts(const char* key) override { texts_keys.emplace_back(key); }
  bool MainKeyDown(int key, TShiftState shift) override {
    main_keys.emplace_back(key, shift);
    return main_takes;
  }
};

struct View : ExplicativasView {
  View(Host& host, int& alive) : logic(page, host), alive(alive) {
    page.SetClientSize({500, 4000});
    ++alive;
  }
  ~View() override { --alive; }
  ExplicativasWindow& Logic() override { return logic; }
  void ShowRestored() override {
    ++shows;
    visible = true;
  }
  void Close() override { visible = false; }
  bool Visible() const override { return visible; }

  TObjectPage page;
  ExplicativasWindow logic;
  int& alive;
  int shows = 0;
  bool visible = false;
};

class Explicativas : public testing::SampleTariff {
 protected:
  void SetUp() override {
    testing::SampleTariff::SetUp();
    ini_ = ::testing::TempDir() + "explicativas_" + std::to_string(getpid()) + ".ini";
    std::filesystem::remove(ini_);
    foundation::SetIniFileName(ini_);
  }
  void TearDown() override {
    commands_.Clear();
    foundation::SetIniFileName("");
    std::filesystem::remove(ini_);
    testing::SampleTariff::TearDown();
  }
  View* Window() { return static_cast<View*>(commands_.Window()); }
  // F7 with `text` typed.
  void Find(const std::string& text) {
    prompt_.Queue(Step::Type(text));
    prompt_.Queue(Step::Ok());
    commands_.Find();
  }
  // Selects the row whose code is `digits` (the page is tall enough for
  // every row of these searches); false when the page lacks it.
  bool SelectRow(const char* digits) {
    TObjectPage& page = Window()->page;
    const std::string key = Key(digits);
    for (int i = 0; i < page.VisibleCount(); ++i) {
      if (testing::KeyOf(*page.Row(i).Item) == key.substr(0, 11)) {
        page.SelectRow(i);
        return true;
      }
    }
    return false;
  }

  std::string ini_;
  Host host_;
  ScriptedComboEditPrompt prompt_;
  int alive_ = 0;
  ExplicativasCommands commands_{prompt_, [this] { return std::make_unique<View>(host_, alive_); }};
};

TEST_F(Explicativas, F7ShowsTheHitsAndNoHitsReleaseTheWindow) {
  EXPECT_FALSE(commands_.Enabled());
  Find("cerveza");
  EXPECT_EQ(prompt_.Prompt(), "Texto a buscar en Notas Explicativas:");
  EXPECT_EQ(prompt_.StartEntries().back(), "");
  ASSERT_NE(Window(), nullptr);
  const int hits = Window()->logic.Search().Count();
  ASSERT_GT(hits, 0);
  EXPECT_EQ(Window()->logic.StatusText(), " Encontradas " + std::to_string(hits) + " apariciones");
  EXPECT_EQ(Window()->shows, 1);
  EXPECT_TRUE(commands_.Enabled());
  EXPECT_GT(Window()->page.VisibleCount(), 0);
  commands_.Show();  // Alt+F7
  EXPECT_EQ(Window()->shows, 2);

  // A search that finds nothing takes the window away (after the search's
  // own message).
  ui_.Queue(ui::headless::Answer::Result(ui::IDOK));
  Find("zzzzqq");
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(alive_, 0);
  EXPECT_FALSE(commands_.Enabled());
  commands_.Show();  // nothing to show

  // Cancel keeps everything as it was.
  prompt_.Queue(Step::Cancel());
  commands_.Find();
  EXPECT_EQ(Window(), nullptr);

  Find("cafe");
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(commands_.Enabled());
  commands_.Clear();  // Ctrl+F7
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(alive_, 0);
  EXPECT_FALSE(commands_.Enabled());

  // The page settings went to their own section.
  foundation::TXIniFile ini(ini_);
  ini.Load();
  EXPECT_EQ(ini.ReadString(ExplicativasWindow::kSection, "CodeBG", ""),
            ui::ColorToString(0xE0FFFF));
}

TEST_F(Explicativas, EnterOpensTheNoteWithItsHeadingAndTheWordsFound) {
  struct Case {
    const char* query;
    const char* row;
    const char* heading;
    std::vector<std::string> words;
    const char* selected;  // what the viewer finds first (UTF-8)
  } cases[] = {
      // Typed without accents, found in the accented text.
      {"bebidas alcoholicas", "2202", "<center>Partida<b> 22.02</b><p></center><p>",
       {"bebidas", "alcoholicas"}, "bebidas"},
      {"Alcohólicas", "22", "<center>Capítulo<b> 22</b><p></center><p>", {"alcoholicas"},
       "alcohólicas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Find(codepage::FromUtf8(codepage::Page::Cp1252, c.query));
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(SelectRow(c.row));
    tariff::TCodeKey hit;
    ASSERT_TRUE(Window()->logic.SelectedHitKey(hit));
    EXPECT_EQ(tariff::CodeKeyLength(hit), std::strlen(c.row) == 2 ? 2 : 4);
    EXPECT_EQ(std::string(hit), Key(c.row));
    EXPECT_EQ(Window()->logic.KeyDown(0x0D, 0), ExplicativasWindow::KeyResult::kConsumed);
    ASSERT_FALSE(host_.titles.empty());
    EXPECT_EQ(host_.titles.back(), "Nota Explicativa");
    EXPECT_EQ(host_.words.back(), c.words);
    const std::string& page = host_.shown_page;
    EXPECT_NE(page.find(codepage::FromUtf8(codepage::Page::Cp1252, c.heading)), std::string::npos)
        << page;
    EXPECT_EQ(host_.find_prompt.History(), c.words);
    EXPECT_EQ(host_.shown_selection, codepage::FromUtf8(codepage::Page::Cp1252, c.selected));
    commands_.Clear();
  }
}

TEST_F(Explicativas, SpaceEscAndOtherKeysAndAnEmptyPage) {
  Find("cerveza");
  ASSERT_NE(Window(), nullptr);
  ASSERT_TRUE(SelectRow("2203"));
  ExplicativasWindow& w = Window()->logic;
  EXPECT_EQ(w.KeyDown(0x20, 0), ExplicativasWindow::KeyResult::kConsumed);
  ASSERT_EQ(host_.texts_keys.size(), 1u);
  EXPECT_EQ(host_.texts_keys[0], Key("2203"));
  EXPECT_EQ(w.KeyDown(0x1B, 0), ExplicativasWindow::KeyResult::kClose);
  // F2 with Ctrl, and a key the main window leaves alone.
  EXPECT_EQ(w.KeyDown(0x71, ssCtrl), ExplicativasWindow::KeyResult::kConsumed);
  host_.main_takes = false;
  EXPECT_EQ(w.KeyDown(0x41, ssShift | ssAlt), ExplicativasWindow::KeyResult::kNone);
  EXPECT_EQ(host_.main_keys, (std::vector<std::pair<int, TShiftState>>{{0x71, ssCtrl}, {0x41, ssShift | ssAlt}}));

  // The column width follows the page's fonts.
  EXPECT_GT(w.Resized(), 0);
  EXPECT_EQ(w.PageSet().CodeColumnWidth, w.Resized());

  // A row whose code the result list lacks opens nothing.
  w.Search().ResultList().Clear();
  tariff::TCodeKey hit;
  EXPECT_FALSE(w.SelectedHitKey(hit));
  w.OpenNote();
  w.OpenTexts();
  EXPECT_TRUE(host_.titles.empty());
  EXPECT_EQ(host_.texts_keys.size(), 1u);

  // An empty page: Enter and Space do nothing.
  w.Clear();
  EXPECT_EQ(w.KeyDown(0x0D, 0), ExplicativasWindow::KeyResult::kConsumed);
  EXPECT_EQ(w.KeyDown(0x20, 0), ExplicativasWindow::KeyResult::kConsumed);
  EXPECT_TRUE(host_.titles.empty());
  EXPECT_EQ(host_.texts_keys.size(), 1u);
}

TEST(ExplicativasWords, FoldedAndSplitAtBlanks) {
  EXPECT_EQ(QueryWords(codepage::FromUtf8(codepage::Page::Cp1252, "  Café  TÉ ñu ")),
            (std::vector<std::string>{"cafe", "te", codepage::FromUtf8(codepage::Page::Cp1252, "ñu")}));
  EXPECT_TRUE(QueryWords("").empty());
}

}  // namespace
}  // namespace velor::navi
