// The search-results window's logic on the sample: moving keeps the texts
// window on each code's first hit, what closing does to the other windows,
// the keys it keeps and passes on, and its page settings across a restart.
#include "windows/results_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tariff/search.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/tests/windows_fixture.h"

namespace velor::navi::test {
namespace {

class ResultsSample : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    page_.SetClientSize({600, 400});
    Make();
    // The main window's previous / next run on this window's search.
    over_.window = &results_window_;
    Windows().results = &over_;
  }
  void TearDown() override {
    results_window_.reset();
    SampleWindows::TearDown();
  }
  ResultsWindow& Make() {
    results_window_.reset();
    results_window_ = std::make_unique<ResultsWindow>(page_, header_, *main_);
    return *results_window_;
  }
  // A word search shown in the page, as the main window does it.
  void Find(const char* words) {
    ASSERT_TRUE(results_window_->Search().NewSearch(words));
    results_window_->ShowResults();
    ASSERT_GT(page_.VisibleCount(), 1);
  }
  std::string Selected() {
    tariff::TCodeKey key;
    results_window_->GetSelectedCode(key);
    return tariff::CodeKeyText(key);
  }
  struct Over : FakeResults {
    using FakeResults::FakeResults;
    tariff::TCustomSearch& Search() override { return (*window)->Search(); }
    std::unique_ptr<ResultsWindow>* window = nullptr;
  };

  TObjectPage page_;
  TNewHeader header_;
  std::unique_ptr<ResultsWindow> results_window_;
  Over over_{log_};
};

TEST_F(ResultsSample, MovingPutsTheTextsOnEachCodesFirstHit) {
  Find("aparatos");
  tariff::TCustomSearch& search = results_window_->Search();
  const tariff::TSCodeList& list = search.ResultList();
  ASSERT_GE(list.Count(), 2);
  ASSERT_GT(search.Count(), list.Count()) << "the sample gives a code more than one hit";
  // Filling the page fired no change.
  EXPECT_TRUE(log_.empty()) << Join(log_);
  // Row 0 is selected by the fill; it is visited last.
  const int rows = std::min(list.Count(), page_.VisibleCount());
  for (int step = 1; step <= rows; ++step) {
    const int row = step % rows;
    SCOPED_TRACE(row);
    log_.clear();
    page_.SelectRow(row);
    const int first_hit = list.Item(row).Tag;
    EXPECT_EQ(search.GetCurrent(), first_hit);
    tariff::TCodeKey hit;
    search.GetResultKey(first_hit, hit);
    EXPECT_EQ(Join(log_), "texts.goto " + tariff::CodeKeyText(hit));
    EXPECT_EQ(Selected(), tariff::CodeKeyText(list.Item(row).Key));
  }
  // The previous / next commands start from the current hit.
  page_.SelectRow(1);
  const int current = search.GetCurrent();
  log_.clear();
  main_->Siguiente();
  EXPECT_EQ(search.GetCurrent(), current + 1);
  main_->Anterior();
  main_->Anterior();
  EXPECT_EQ(search.GetCurrent(), current - 1);
  EXPECT_EQ(log_.size(), 3u) << Join(log_);
}

// No row changes nothing. A row whose code the result list does not hold
// (another search replaced the list under the page) is looked up all the
// same: the miss raises, and the box the application shows names the code.
TEST_F(ResultsSample, NoRowChangesNothingACodeMissingFromTheResultRaises) {
  Find("aparatos");
  page_.SelectRow(1);
  log_.clear();
  results_window_->Change(nullptr);
  EXPECT_TRUE(log_.empty());
  const std::string selected = Selected();
  ASSERT_TRUE(results_window_->Search().NewSearch("leche"));
  ASSERT_LT(results_window_->Search().ResultList().IndexOf(selected.c_str()), 0);
  const int current = results_window_->Search().GetCurrent();
  const std::string text =
      "TSCodeList.Search: No encontrado  \"" + tariff::CodeKeyToStr(selected.c_str()) + "\"";
  EXPECT_EQ(tariff::RaisedMessage([&] { results_window_->RunChange(); }), text);
  SetApplicationTitle("dbVelor");
  ExpectBox(text, [&] { EXPECT_FALSE(Guarded([&] { results_window_->RunChange(); })); });
  EXPECT_EQ(ui_.Dialogs().back().caption, "dbVelor");
  EXPECT_TRUE(log_.empty()) << Join(log_);
  EXPECT_EQ(results_window_->Search().GetCurrent(), current);
}

TEST_F(ResultsSample, ClosingDecidesWhereTheOtherWindowsGo) {
  const std::string before = KeyOf("8471");
  struct Case {
    const char* shows;
    bool esc;  // else chosen (double click / Enter)
    bool texts_visible, duties_visible;
    std::string calls;  // after the list was moved to row 1
  } cases[] = {
      {"Esc: back to the return code, texts in front", true, true, false,
       "texts.goto " + tariff::CodeKeyText(before.c_str()) + "|texts.show"},
      {"Esc, texts hidden, duties visible: the duties in front", true, false, true,
       "texts.goto " + tariff::CodeKeyText(before.c_str()) + "|duties.show"},
      {"chosen: the code stays, texts shown", false, false, false, "texts.show|texts.show"},
      {"chosen, duties visible: the duties in front", false, false, true, "duties.show"},
      {"chosen, both visible: the texts in front", false, true, true, "texts.show"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Find("aparatos");
    results_window_->SetReturnCode(before.c_str());
    results_window_->Shown();
    EXPECT_TRUE(main_->Menu().SearchDown);
    EXPECT_TRUE(results_window_->ReturnOnClose());
    page_.SelectRow(1);
    texts_.visible = c.texts_visible;
    duties_.visible = c.duties_visible;
    log_.clear();
    if (c.esc) {
      EXPECT_EQ(results_window_->KeyDown(kVkEscape, 0), ResultsWindow::KeyResult::kClose);
    } else {
      results_window_->Choose();
    }
    results_window_->Closed();
    EXPECT_EQ(Join(log_), c.calls);
    EXPECT_FALSE(main_->Menu().SearchDown);
  }
}

TEST_F(ResultsSample, AnEmptyResultChangesNothingOnClose) {
  results_window_->SetReturnCode(KeyOf("8471").c_str());
  results_window_->ShowResults();
  for (bool esc : {true, false}) {
    results_window_->Shown();
    if (!esc) results_window_->Choose();
    texts_.visible = true;
    duties_.visible = true;
    log_.clear();
    results_window_->Closed();
    EXPECT_TRUE(log_.empty()) << Join(log_);
    EXPECT_FALSE(main_->Menu().SearchDown);
  }
}

TEST_F(ResultsSample, HeaderClicksChangeNothing) {
  Find("aparatos");
  header_.SetClientSize({600, 17});
  results_window_->Shown();
  page_.SelectRow(2);
  log_.clear();
  for (int x : {20, header_.SectionWidth(0) + 30}) {
    header_.MouseDown(TMouseButton::mbLeft, x, 8);
    header_.MouseUp(TMouseButton::mbLeft, x, 8);
    EXPECT_EQ(header_.ActiveSection(), -1) << x;
  }
  EXPECT_EQ(page_.SelectedIndex(), 2);
  EXPECT_TRUE(log_.empty()) << Join(log_);
  // The first section follows the measured code column.
  EXPECT_GT(results_window_->Source().CodeColumnWidth, 0);
  EXPECT_EQ(header_.SectionWidth(0), results_window_->Source().CodeColumnWidth);
}

TEST_F(ResultsSample, KeysKeptAndPassedToTheMainWindow) {
  using R = ResultsWindow::KeyResult;
  results_window_->Choose();
  EXPECT_EQ(results_window_->KeyDown(kVkEscape, 0), R::kClose);
  EXPECT_TRUE(results_window_->ReturnOnClose());
  duties_.tariff_button = true;
  log_.clear();
  EXPECT_EQ(results_window_->KeyDown('K', ssCtrl), R::kConsumed);
  EXPECT_EQ(Join(log_), "duties.tariff");
  EXPECT_EQ(results_window_->KeyDown('A', 0), R::kNone);
}

TEST_F(ResultsSample, PageSettingsSurviveARestart) {
  results_window_->RefreshList();
  TDBPageSource& source = results_window_->Source();
  ASSERT_EQ(source.SectionName(), "DBPageFind");
  const int spacing = source.GetInterLine(0) + 7;
  source.SetInterLine(0, spacing);
  source.RangeColor = ui::clGreen;
  results_window_->SaveSettings();  // as the window goes
  Make();
  EXPECT_EQ(ReadIniValue("DBPageFind", "InterLine0"), std::to_string(spacing));
  EXPECT_NE(results_window_->Source().GetInterLine(0), spacing);
  results_window_->Shown();
  EXPECT_EQ(results_window_->Source().GetInterLine(0), spacing);
  EXPECT_EQ(results_window_->Source().RangeColor, ui::clGreen);
}

}  // namespace
}  // namespace velor::navi::test
