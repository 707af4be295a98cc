// The texts window's logic on the sample: where it starts, what the selected
// line turns on, the keys it keeps and passes on, and "sCode" on close.
#include "windows/texts_window.h"

#include <gtest/gtest.h>

#include "tariff/options.h"
#include "ui/headless/recording_canvas.h"
#include "windows/tests/windows_fixture.h"

namespace velor::navi::test {
namespace {

class TextsWindowSample : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    page_.SetClientSize({600, 400});
  }
  void TearDown() override {
    texts_window_.reset();
    SampleWindows::TearDown();
  }
  TextsWindow& Make() {
    texts_window_ = std::make_unique<TextsWindow>(page_, MakeTextsPage(), *main_);
    return *texts_window_;
  }
  std::string Current() {
    tariff::TCodeKey key;
    texts_window_->GetCurrentCode(key);
    return tariff::CodeKeyText(key);
  }

  TObjectPage page_;
  std::unique_ptr<TextsWindow> texts_window_;
};

TEST_F(TextsWindowSample, StartsOnTheStoredCodeOrTheFirstLine) {
  struct Case {
    const char* shows;
    const char* ini;
    std::string line;
  } cases[] = {
      {"no stored code", "", "01         "},
      {"a stored code", "[DBVelor]\nsCode=8471\n", "8471       "},
      {"a dotted stored code", "[DBVelor]\nsCode=0101.21\n", "0101210000 "},
      {"not a code", "[DBVelor]\nsCode=84x1\n", "01         "},
      {"no longer in the table", "[DBVelor]\nsCode=4444\n", "01         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    WriteIni(c.ini);
    texts_window_.reset();
    Make().Start();
    EXPECT_TRUE(page_.Active());
    EXPECT_EQ(Current(), c.line);
    EXPECT_EQ(main_->Menu().TitleCode.empty(), false);
    EXPECT_FALSE(texts_window_->State().PrevFind || texts_window_->State().NextFind);
  }
}

TEST_F(TextsWindowSample, TheStoredCodeIsWrittenOnCloseOnlyWithRows) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("8471").c_str());
  texts_window_->Closed();
  EXPECT_EQ(ReadIniValue("DBVelor", "sCode"), "8471");

  // Without rows the stored code stays.
  TObjectPage empty;
  TextsWindow no_rows(empty, nullptr, *main_);
  no_rows.Start();
  no_rows.Closed();
  EXPECT_EQ(ReadIniValue("DBVelor", "sCode"), "8471");
}

TEST_F(TextsWindowSample, TheSelectedLineSetsTheToolBar) {
  struct Case {
    const char* shows;
    std::string key;
    bool notes_module;
    bool notas, partida, explicativas;
    const char* observ;
  } cases[] = {
      {"a code with notes and a symbol", KeyOf("0101210000"), true, true, true, true, " CV"},
      {"a chapter line", KeyOf("01"), true, false, false, true, ""},
      {"no explanatory-notes module", KeyOf("0101210000"), false, true, true, false, " CV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    tariff::AppVelorOptions().NotesModule = c.notes_module;
    texts_window_.reset();
    Make().Start();
    texts_window_->GotoCode(c.key.c_str());
    const TextsState& s = texts_window_->State();
    EXPECT_EQ(s.Notas, c.notas);
    EXPECT_EQ(s.Partida, c.partida);
    EXPECT_EQ(s.Explicativas, c.explicativas);
    EXPECT_EQ(s.Observ, c.observ);
  }
  tariff::AppVelorOptions().NotesModule = true;
}

TEST_F(TextsWindowSample, ALineWithoutDutiesClosesTheDutiesWindow) {
  Make().Start();
  duties_.visible = true;
  log_.clear();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  EXPECT_EQ(Join(log_), "duties.code 0101210000 ");
  // The line above is the text line "Caballos:".
  log_.clear();
  page_.LineUp(true);
  ASSERT_TRUE(tariff::IsTextLineKey(Current().c_str()));
  EXPECT_EQ(log_.front(), "duties.postClose");
}

TEST_F(TextsWindowSample, KeysKeptAndPassedOn) {
  Make().Start();
  using R = TextsWindow::KeyResult;
  EXPECT_EQ(texts_window_->KeyDown(kVkEscape, 0), R::kClose);
  // F5 / F6 with their buttons disabled: consumed, nothing moves.
  const std::string before = Current();
  EXPECT_EQ(texts_window_->KeyDown(kVkF5, 0), R::kConsumed);
  EXPECT_EQ(texts_window_->KeyDown(kVkF6, 0), R::kConsumed);
  EXPECT_EQ(Current(), before);
  // Everything else goes to the main window's router.
  prompt_.Queue(ScriptedComboEditPrompt::Cancel());
  EXPECT_EQ(texts_window_->KeyDown(kVkF2, 0), R::kConsumed);
  EXPECT_EQ(prompt_.PendingSteps(), 0u);
  EXPECT_EQ(texts_window_->KeyDown('A', 0), R::kNone);
}

TEST_F(TextsWindowSample, EnterOpensTheDutiesOnlyForALineWithDuties) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  log_.clear();
  texts_window_->OpenDuties();
  EXPECT_EQ(Join(log_), "duties.show|duties.code 0101210000 ");
  page_.LineUp(true);
  log_.clear();
  texts_window_->OpenDuties();
  EXPECT_EQ(Join(log_), "");
}

TEST_F(TextsWindowSample, ListingsOnTheRecordingPrinter) {
  ui_.TestPrinter().Configure("Impresora", 300, {2480, 3508});
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  // "NoAskToPrint": no question, one document.
  texts_window_->PrintHeading(KeyOf("0101210000").c_str(), true);
  ASSERT_EQ(ui_.TestPrinter().Documents().size(), 1u);
  // The current view asked and cancelled: nothing printed.
  ui_.Queue(ui::headless::Answer::Button("No"));
  texts_window_->PrintCurrentView(false);
  EXPECT_EQ(ui_.TestPrinter().Documents().size(), 1u);
  EXPECT_EQ(ui_.PendingAnswers(), 0u);
}

TEST_F(TextsWindowSample, EbtiPageOfTheSelectedLine) {
  const std::string tail =
      "/taxation_customs/dds2/ebti/ebti_consultation.jsp?Lang=es&nomenc=01012100"
      "&Expand=true&offset=1&viewVal=Thumbnail&isVisitedRef=false&allRecords=0";
  struct Case {
    const char* shows;
    const char* ini;
    std::string address;
  } cases[] = {
      {"the built-in origin", "", "https://ec.europa.eu" + tail},
      {"an origin of the settings", "[DBVelor]\nEbtiBase=http://ebti.test/\n",
       "http://ebti.test" + tail},
      {"an origin with a path is refused", "[DBVelor]\nEbtiBase=https://h.test/x\n",
       "https://ec.europa.eu" + tail},
      {"another scheme is refused", "[DBVelor]\nEbtiBase=file:///etc\n",
       "https://ec.europa.eu" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    WriteIni(c.ini);
    EXPECT_EQ(TextsWindow::EbtiAddress(KeyOf("0101210000").c_str()), c.address);
  }
  EXPECT_EQ(TextsWindow::EbtiAddress(KeyOf("0101", 'A').c_str()), "");

  WriteIni("");
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  texts_window_->OpenIAVs();
  ASSERT_EQ(ui_.ShellOpens().size(), 1u);
  EXPECT_EQ(ui_.ShellOpens()[0], "https://ec.europa.eu" + tail);
  page_.LineUp(true);  // the text line "Caballos:"
  texts_window_->OpenIAVs();
  EXPECT_EQ(ui_.ShellOpens().size(), 1u);
}

}  // namespace
}  // namespace velor::navi::test
