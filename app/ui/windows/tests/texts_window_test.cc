// The texts window's logic on the sample: where it starts, what the selected
// line turns on, the keys it keeps and passes on, and "sCode" on close.
#include "windows/texts_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "codepage/codepage.h"
#include "tariff/options.h"
#include "ui/headless/recording_canvas.h"
#include "windows/tests/windows_fixture.h"

namespace velor::navi::test {
namespace {

// The tests drive the real texts window on a page of their own and read the result back from
// State(), Current() or the shared call log. Make builds the window but leaves Start to the test,
// so the settings, options or header a case needs can be put in place in between. texts_window_ is
// null until Make has run, so Current and direct calls on the window need it first.
class TextsWindowSample : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    page_.SetClientSize({600, 400});
  }
  void TearDown() override {
    // The window was built on *main_, so it goes before the base fixture is torn down.
    texts_window_.reset();
    SampleWindows::TearDown();
  }
  // Replaces an earlier window, but the assignment destroys the old one after the new one is
  // built, so both would share page_ for a moment. Tests that call this in a loop reset
  // texts_window_ first.
  TextsWindow& Make() {
    texts_window_ = std::make_unique<TextsWindow>(page_, MakeTextsPage(), *main_);
    return *texts_window_;
  }
  // The selected line's key as text, padded with blanks to eleven characters: "8471" reads as
  // "8471" and seven blanks. Expected values must carry the blanks too.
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
    // The settings are written before the window is built and started, so that Start finds this
    // case's code. A value that is no code or names no line falls back to the first line, "01".
    WriteIni(c.ini);
    texts_window_.reset();
    Make().Start();
    EXPECT_TRUE(page_.Active());
    EXPECT_EQ(Current(), c.line);
    EXPECT_EQ(main_->Menu().TitleCode.empty(), false);
    // No search has been run, so there is no previous or next hit to offer.
    EXPECT_FALSE(texts_window_->State().PrevFind || texts_window_->State().NextFind);
  }
}

TEST_F(TextsWindowSample, TheStoredCodeIsWrittenOnCloseOnlyWithRows) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("8471").c_str());
  texts_window_->Closed();
  // The code is stored without the padding that Current shows.
  EXPECT_EQ(ReadIniValue("DBVelor", "sCode"), "8471");

  // Without rows the stored code stays.
  TObjectPage empty;
  // A null row list stands for a table that could not be shown. Closing such a window must not
  // replace the stored "8471" with an empty code.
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
    // The symbols are joined with a blank before each, so one symbol gives " CV" and two give " CS
    // CV".
    const char* observ;
  } cases[] = {
      {"a code with notes and a symbol", KeyOf("0101210000"), true, true, true, true, " CV"},
      {"a chapter line", KeyOf("01"), true, false, false, true, ""},
      {"no explanatory-notes module", KeyOf("0101210000"), false, true, true, false, " CV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // The option belongs to the whole application, not to the window, so it is set before the
    // window is built. Of the three buttons, Explicativas alone follows it: the first and third
    // cases use the same code and differ there.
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
  // Put back for the tests that run later in the same process.
  tariff::AppVelorOptions().NotesModule = true;
}

TEST_F(TextsWindowSample, TheObservationsHintNamesEachSymbolWhileHintsFloat) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("0201100000").c_str());  // CS and CV
  EXPECT_EQ(texts_window_->State().Observ, " CS CV");
  // One description per symbol in the order of Observ, separated by a carriage return.
  EXPECT_EQ(texts_window_->State().ObservHint,
            "CS: Control sanitario de alimentos\rCV: Control veterinario en frontera");
  MainSettings().HintFloating = false;
  // Going to another line first makes the return to 0201100000 a change of line, so the hint is
  // built again under the new setting.
  texts_window_->GotoCode(KeyOf("8471").c_str());
  texts_window_->GotoCode(KeyOf("0201100000").c_str());
  EXPECT_EQ(texts_window_->State().ObservHint, "Doble click para ver descripciones");
}

TEST_F(TextsWindowSample, ALineWithoutDutiesClosesTheDutiesWindow) {
  Make().Start();
  duties_.visible = true;
  // Cleared after Start, so the log holds just what the move to the new line causes.
  log_.clear();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  EXPECT_EQ(Join(log_), "duties.code 0101210000 ");
  // The line above is the text line "Caballos:".
  log_.clear();
  page_.LineUp(true);
  // Checks the sample itself: if the row above were a line with duties, the close expected next
  // would prove nothing.
  ASSERT_TRUE(tariff::IsTextLineKey(Current().c_str()));
  EXPECT_EQ(log_.front(), "duties.postClose");
}

TEST_F(TextsWindowSample, FixedHeaderOverRowsThatCtrlHomeAndEndKeepInView) {
  TNewHeader header;
  header.SetClientSize({600, 17});
  // The header takes the top 17 of the page's 400 pixels, which is where the content rectangle is
  // expected to start below.
  page_.SetAlignedChildren({{TAlign::alTop, {0, 17}}});
  Make().SetHeader(&header);
  texts_window_->Start();
  texts_window_->Resized();
  ASSERT_EQ(header.Sections().size(), 2u);
  EXPECT_EQ(header.Sections()[0].text, std::string(codepage::Ansi("Código")));
  EXPECT_EQ(header.Sections()[1].text, std::string(codepage::Ansi("Descripción")));
  EXPECT_EQ(header.SectionWidth(1), 80);
  EXPECT_GT(header.SectionWidth(0), 0) << "the code column as measured";
  EXPECT_NE(header.SectionWidth(0), 60) << "the design width gives way to the measure";
  EXPECT_EQ(page_.ContentRect().top, 17) << "the rows start under the header";
  EXPECT_EQ(page_.TimerDelay(), 25);
  // A click on either section, or on a border, changes nothing.
  EXPECT_FALSE(header.AllowResize());
  // The middle of the first section, a point 40 pixels into the second one (80 wide) and the
  // border between them. Each press is dragged 30 pixels, which would resize a header that allowed
  // it.
  for (int x : {header.SectionWidth(0) / 2, header.SectionWidth(0) + 40, header.SectionWidth(0)}) {
    header.MouseDown(TMouseButton::mbLeft, x, 8);
    header.MouseMove(x + 30, 8);
    header.MouseUp(TMouseButton::mbLeft, x + 30, 8);
    EXPECT_EQ(header.ActiveSection(), -1) << x;
  }
  EXPECT_EQ(header.SectionWidth(1), 80);

  // Ctrl+End and Ctrl+Home select the last and first rows in view, not the
  // table's ends.
  ASSERT_GT(page_.VisibleCount(), 2);
  const std::string first_in_view = Current();
  int key = VK_END;
  page_.KeyDown(key, ssCtrl);
  // Selection indexes count from the top of the view, so the last visible row is VisibleCount() -
  // 1 whatever part of the table is showing.
  EXPECT_EQ(page_.SelectedIndex(), page_.VisibleCount() - 1);
  const std::string last_in_view = Current();
  EXPECT_NE(last_in_view, first_in_view);
  // The item returned by Last() is owned by the caller, here through the unique_ptr.
  std::unique_ptr<TObjectPageItem> table_last(texts_window_->Rows()->List().Last());
  ASSERT_NE(table_last, nullptr);
  tariff::TCodeKey last_key;
  std::memcpy(last_key, texts_window_->Rows()->DescOf(*table_last).Key(), sizeof last_key);
  EXPECT_NE(last_in_view, tariff::CodeKeyText(last_key)) << "not the table's last line";
  key = VK_HOME;
  page_.KeyDown(key, ssCtrl);
  EXPECT_EQ(page_.SelectedIndex(), 0);
  EXPECT_EQ(Current(), first_in_view);
  // The header is local to this test while the window lives until TearDown, so the window must let
  // it go before it is destroyed.
  texts_window_->SetHeader(nullptr);
  EXPECT_FALSE(header.BeforeChange) << "a header let go refuses nothing of ours";
}

TEST_F(TextsWindowSample, KeysKeptAndPassedOn) {
  Make().Start();
  using R = TextsWindow::KeyResult;
  EXPECT_EQ(texts_window_->KeyDown(kVkEscape, 0), R::kClose);
  // F5 / F6 with their buttons disabled: consumed, nothing moves.
  const std::string before = Current();
  // No search has been made, so there are no hits to walk. The keys are still consumed and do not
  // reach the main window's router.
  EXPECT_EQ(texts_window_->KeyDown(kVkF5, 0), R::kConsumed);
  EXPECT_EQ(texts_window_->KeyDown(kVkF6, 0), R::kConsumed);
  EXPECT_EQ(Current(), before);
  // Everything else goes to the main window's router.
  prompt_.Queue(ScriptedComboEditPrompt::Cancel());
  EXPECT_EQ(texts_window_->KeyDown(kVkF2, 0), R::kConsumed);
  // The queued cancel was used up, which shows that F2 really reached the router and opened its
  // prompt.
  EXPECT_EQ(prompt_.PendingSteps(), 0u);
  EXPECT_EQ(texts_window_->KeyDown('A', 0), R::kNone);
}

TEST_F(TextsWindowSample, EnterOpensTheDutiesOnlyForALineWithDuties) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  log_.clear();
  texts_window_->OpenDuties();
  // The duties window is shown first and given the code afterwards.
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
  // The queued "No" was taken, so the question was asked and the missing second document is due to
  // the answer.
  EXPECT_EQ(ui_.PendingAnswers(), 0u);
}

TEST_F(TextsWindowSample, EbtiPageOfTheSelectedLine) {
  // The address carries the first eight digits of the ten-digit code: 0101210000 becomes 01012100.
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

  // Clears the last case's EbtiBase, so the page opened below uses the built-in origin.
  WriteIni("");
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  texts_window_->OpenIAVs();
  ASSERT_EQ(ui_.ShellOpens().size(), 1u);
  EXPECT_EQ(ui_.ShellOpens()[0], "https://ec.europa.eu" + tail);
  page_.LineUp(true);  // the text line "Caballos:"
  texts_window_->OpenIAVs();
  // Still the one page opened before: a text line has no code to look up.
  EXPECT_EQ(ui_.ShellOpens().size(), 1u);
}

TEST_F(TextsWindowSample, ChapterNinetyNineHasNoExplanatoryNote) {
  OpenVariant("notes-cases");
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  // Shows that the notes module is on in this variant, so the false expected for 9901000000 comes
  // from its chapter.
  EXPECT_TRUE(texts_window_->State().Explicativas);
  texts_window_->GotoCode(KeyOf("9901000000").c_str());
  EXPECT_EQ(Current(), "9901000000 ");
  EXPECT_FALSE(texts_window_->State().Explicativas);
  EXPECT_TRUE(texts_window_->State().Partida);
}

TEST_F(TextsWindowSample, SearchButtonsFollowTheHitIndex) {
  Make().Start();
  main_->SearchFor("aparatos");
  tariff::TCustomSearch& search = *results_.search;
  // Three hits are the least that give a first, a middle and a last one.
  ASSERT_GT(search.Count(), 2);
  struct Case {
    const char* shows;
    int hit;
    bool prev, next;
  } cases[] = {
      {"the first hit", 0, false, true},
      {"a middle hit", 1, true, true},
      {"the last hit", search.Count() - 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    tariff::TCodeKey key;
    search.GetResultKey(c.hit, key);
    texts_window_->GotoCode(KeyOf("8471").c_str());  // another line first: a change
    texts_window_->GotoCode(key);
    EXPECT_EQ(texts_window_->State().PrevFind, c.prev);
    EXPECT_EQ(texts_window_->State().NextFind, c.next);
  }
  // F6 then F5 walk the hits.
  tariff::TCodeKey second;
  search.GetResultKey(1, second);
  // The second hit's text is kept because the key variable is reused for hit 0, the starting line.
  // F6 must then reach hit 1, and F5 go back to hit 0.
  const std::string second_text = tariff::CodeKeyText(second);
  search.GetResultKey(0, second);
  texts_window_->GotoCode(second);
  Windows().texts = nullptr;  // the real window, not the stand-in
  struct Texts : FakeTexts {
    Texts(CallLog& log, TextsWindow& w) : FakeTexts(log), window(w) {}
    void GotoCode(const char* key) override { window.GotoCode(key); }
    TextsWindow& window;
  } texts(log_, *texts_window_);
  Windows().texts = &texts;
  EXPECT_EQ(texts_window_->KeyDown(kVkF6, 0), TextsWindow::KeyResult::kConsumed);
  EXPECT_EQ(Current(), second_text);
  EXPECT_EQ(search.GetCurrent(), 1);
  EXPECT_EQ(texts_window_->KeyDown(kVkF5, 0), TextsWindow::KeyResult::kConsumed);
  EXPECT_EQ(search.GetCurrent(), 0);
  Windows().texts = &texts_;

  // Without hits both are off.
  main_->LimpiarBusqueda();
  // The buttons are checked after a move to a line, once the hits have been cleared.
  texts_window_->GotoCode(KeyOf("8471").c_str());
  EXPECT_FALSE(texts_window_->State().PrevFind || texts_window_->State().NextFind);
}

TEST_F(TextsWindowSample, AdditionalInformationThroughTheDutiesNoteDisplay) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  log_.clear();
  texts_window_->ShowAdditionalInfo();
  EXPECT_EQ(Join(log_), std::string(codepage::Ansi("duties.note Información Adicional")));
  EXPECT_NE(duties_.note_html.find("Reproductores"), std::string::npos) << duties_.note_html;
}

TEST_F(TextsWindowSample, TheScrollArrowsRepeatWhileHeld) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("0101210000").c_str());
  const int start = page_.SelectedIndex();
  texts_window_->ArrowPressed(2);
  EXPECT_EQ(page_.SelectedIndex(), start + 1);  // one row at once
  ui_.Advance(124);
  EXPECT_EQ(page_.SelectedIndex(), start + 1);
  // 124 + 1 + 250 ms make 375 ms held, or three repeats. With the row moved at the press, that is
  // start + 4.
  ui_.Advance(1 + 2 * 125);  // then one every 125 ms
  EXPECT_EQ(page_.SelectedIndex(), start + 4);
  texts_window_->ArrowReleased();
  ui_.Advance(1000);
  EXPECT_EQ(page_.SelectedIndex(), start + 4);
  texts_window_->ArrowPressed(1);
  ui_.Advance(125);
  texts_window_->ArrowReleased();
  // Pressing up moves one row at once and one more at 125 ms: from start + 4 to start + 2.
  EXPECT_EQ(page_.SelectedIndex(), start + 2);
}

TEST_F(TextsWindowSample, TheFalseScrollBarPagesByWhereItIsClicked) {
  Make().Start();
  texts_window_->GotoCode(KeyOf("8471").c_str());
  texts_window_->FalseBarClick(50, 100);  // the middle: nothing
  EXPECT_EQ(Current(), "8471       ");
  texts_window_->FalseBarClick(51, 100);  // keys grow down the table
  const std::string down = Current();
  // Comparing the texts works because the padded keys sort as the table does.
  EXPECT_GT(down, "8471       ");
  texts_window_->FalseBarClick(49, 100);
  EXPECT_LT(Current(), down);
  // The arrows are a system scroll bar's.
  ui_.SetSystemMetric(ui::SM_CXVSCROLL, 19);
  ui_.SetSystemMetric(ui::SM_CYVSCROLL, 21);
  // Two different metrics, so that a width and height swapped by mistake would show.
  EXPECT_EQ(TextsWindow::ArrowSize(), (ui::Size{19, 21}));
}

}  // namespace
}  // namespace velor::navi::test
