// The four sources over the built sample tariff.
#include "ui/dbpage/dbpage_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/dberror.h"
#include "dblayer/engine_seam.h"
#include "tariff/codekey.h"
#include "tariff/descset.h"
#include "tariff/search.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/dbpage/tests/sample_fixture.h"
#include "ui/headless/recording_canvas.h"
#include "ui/objpage/objpage.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using testing::KeyOf;
using testing::SampleKeysInRefOrder;
using testing::TextsTable;
using ui::headless::Answer;

// An item that is only a position, as a page hands back to its source.
struct PositionOnly : TObjectPageItem {
  // Next and Prior are called with one of these, so they must get by with Position() alone;
  // casting the item to TDBPageItem there would read an object that is not one.
  explicit PositionOnly(int p) : position(p) {}
  int Position() const override { return position; }
  void Paint(TObjectPage&, ui::Rect, ui::Canvas&, unsigned, int) override {}
  int Height(TObjectPage&, ui::Rect, ui::Canvas&) override { return 1; }
  int position;
};

class DbPageSources : public testing::SampleTariff {
 protected:
  // Runs `action`, which must show the one warning `text`.
  template <typename Action>
  void ExpectWarning(const std::string& text, Action action) {
    // The count is taken first so that exactly one new dialog can be demanded, and the answer is
    // queued before the action because the dialog takes it while the action runs. The expected
    // text must be in the ANSI code page, as the dialog's is.
    const std::size_t before = ui_.Dialogs().size();
    ui_.Queue(Answer::Result(ui::IDOK));
    action();
    ASSERT_EQ(ui_.Dialogs().size(), before + 1) << text;
    EXPECT_EQ(ui_.Dialogs().back().text, text);
    EXPECT_EQ(ui_.Dialogs().back().caption, std::string(Ansi("Atención")));
  }
};

TEST_F(DbPageSources, TextsTableWalksInRefOrderBothWaysSilently) {
  TDBPageSource source(TextsTable(), tariff::dbTextGetFile());
  std::vector<std::string> forward;
  std::unique_ptr<TObjectPageItem> last;
  // Next runs while the old item is still alive; the assignment destroys it only after the new one
  // has been returned.
  for (auto item = source.First(); item; item = source.Next(item.get())) {
    forward.push_back(KeyOf(*item));
    last = source.ItemAt(item->Position());  // positions read back
    ASSERT_TRUE(last);
    EXPECT_EQ(KeyOf(*last), forward.back());
  }
  EXPECT_EQ(forward, SampleKeysInRefOrder());
  std::vector<std::string> backward;
  // Each key goes in at the front, so a walk from last to first can be compared with the same REF
  // order list.
  for (auto item = source.Last(); item; item = source.Prior(item.get()))
    backward.insert(backward.begin(), KeyOf(*item));
  EXPECT_EQ(backward, SampleKeysInRefOrder());

  // A null item has no neighbour on either side, and asking for one gives null without a dialog.
  EXPECT_FALSE(source.Next(nullptr));
  EXPECT_FALSE(source.Prior(nullptr));
  EXPECT_FALSE(source.Next(last.get())) << "past the end";
  EXPECT_FALSE(source.Prior(source.First().get())) << "before the start";
  // The whole-table source reports 0 although it has rows, so a caller cannot use Count() to tell
  // whether it is empty; First() tells that.
  EXPECT_EQ(source.Count(), 0);
  EXPECT_TRUE(ui_.Dialogs().empty()) << "the ends are silent";
  EXPECT_FALSE(tariff::TCustomDesc::GetShowErrors()) << "items leave descriptions quiet";
}

TEST_F(DbPageSources, AnUnreadablePositionWarnsAndGivesNil) {
  TDBPageSource source(TextsTable(), tariff::dbTextGetFile());
  // Answers each positioned read with "not found", so the failure does not depend on which
  // positions the sample happens to have.
  struct MissingPositions : dblayer::DbEngine {
    std::int32_t ReadPositionedRecord(DbHandle*, std::uint32_t, void*, std::uint16_t,
                                      std::uint16_t*, std::uint16_t, std::uint16_t) override {
      return dblayer::kCodeNotFound;
    }
  } missing;
  dblayer::SetEngine(&missing);
  ExpectWarning(std::string(Ansi("Imposible leer posición [1234]")),
                [&] { EXPECT_FALSE(source.ItemAt(1234)); });
  // The engine is a local object and must be taken out before the test ends. The next case then
  // shows that a negative position is refused with the normal engine too, and is printed with its
  // sign.
  dblayer::SetEngine(nullptr);
  ExpectWarning(std::string(Ansi("Imposible leer posición [-5]")),
                [&] { EXPECT_FALSE(source.ItemAt(-5)); });
}

// An engine whose record reads fail as a failing disk makes them fail: the
// system's read error 30 (the sample is small enough to sit wholly in the
// engine's caches, so the file layer's own seam is not reached here).
struct FailingReads : dblayer::DbEngine {
  std::int32_t ReadPositionedRecord(DbHandle*, std::uint32_t, void*, std::uint16_t, std::uint16_t*,
                                    std::uint16_t, std::uint16_t) override {
    return 30;
  }
  std::int32_t ReadRecord(DbHandle*, std::int32_t, void*, std::uint16_t, std::uint16_t*,
                          std::uint16_t, std::uint16_t) override {
    return 30;
  }
};

// An engine failure while a page reads shows no box. The texts table's walk
// ends there (nil); a code list's row keeps its code and says "texto
// ilegible". The first failure's message, naming the file, is handed over
// once (the page hands it to its host after the operation), and later ones
// stay quiet until the source shows other contents.
TEST_F(DbPageSources, AnEngineFailureIsQuietInTheRowsAndHandedOverOnce) {
  TDBPageSource source(TextsTable(), tariff::dbTextGetFile());
  // Read while the engine still works; once the failing one is set, First() gives null and there
  // would be no position to start from.
  const int first_position = source.First()->Position();
  const PositionOnly first(first_position);
  const struct {
    const char* what;
    std::function<std::unique_ptr<TObjectPageItem>()> call;
  } cases[] = {
      {"ItemAt", [&] { return source.ItemAt(first_position); }},
      {"Next", [&] { return source.Next(&first); }},
      {"Prior", [&] { return source.Prior(&first); }},
      {"First", [&] { return source.First(); }},
      {"Last", [&] { return source.Last(); }},
  };
  auto search = std::make_unique<tariff::TDBSearch>();
  // The search has to finish before the failing engine is set, since the list it fills supplies
  // the rows checked further down.
  ASSERT_TRUE(search->NewSearch(Ansi("demás").c_str()));
  TDBPageSet set(std::move(search));
  FailingReads failing;
  dblayer::SetEngine(&failing);
  // All five calls fail before the failure is taken, yet a single message is kept for them.
  for (const auto& c : cases) EXPECT_FALSE(c.call()) << c.what;
  const std::optional<std::string> failure = source.TakeReadFailure();
  ASSERT_TRUE(failure);
  // rfind with start 0 matches only at the beginning, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(failure->rfind("Error 30 en el archivo  'FILE-I.DTF'", 0), 0u) << *failure;
  EXPECT_FALSE(source.TakeReadFailure()) << "handed over once";
  EXPECT_FALSE(source.Last());
  EXPECT_FALSE(source.TakeReadFailure()) << "later failures stay quiet";
  // Allows one more report: the same Last() that stayed quiet just above now leaves a message
  // again.
  source.ReadFailuresAgain();
  EXPECT_FALSE(source.Last());
  EXPECT_TRUE(source.TakeReadFailure());

  ui::headless::RecordingCanvas canvas;
  TObjectPage page;
  std::vector<std::string> reported;
  page.OnReadFailure = [&](const std::string& message) { reported.push_back(message); };
  page.SetSource(&set);
  // Tall enough for every result to be on the page, which the VisibleCount check confirms before
  // the loop compares row with index.
  page.SetClientSize({600, 4000});
  page.SetActive(true);
  page.Paint(canvas);
  ASSERT_EQ(page.VisibleCount(), set.Count());
  for (int row = 0; row < page.VisibleCount(); ++row) {
    const auto& item = static_cast<const TDBPageItem&>(*page.Row(row).Item);
    EXPECT_EQ(item.Position(), row);
    // The key comes from the result list and not from the database, which is why it is still right
    // when the record cannot be read.
    EXPECT_EQ(KeyOf(item), std::string(set.Search().ResultList().Item(row).Key, 11));
    EXPECT_STREQ(item.Desc().DisplayText(), "texto ilegible");
  }
  // Forces a second painting with the engine still failing; the count of one below shows that it
  // adds no second report.
  page.Invalidate();
  page.Paint(canvas);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("Error 30 en el archivo  'FILE-I.DTF'", 0), 0u) << reported[0];
  page.SetActive(false);
  dblayer::SetEngine(nullptr);
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(DbPageSources, CodeListIndexArithmeticAtBothEnds) {
  tariff::TSCodeList list;
  const std::vector<std::string>& keys = SampleKeysInRefOrder();
  // The chosen keys are not neighbours in the table, so a source that walked the table instead of
  // the list would show: position 1 must give keys[3], not keys[1].
  const std::vector<std::string> chosen{keys[0], keys[3], keys[7]};
  for (const std::string& k : chosen) list.Add(0, (k + '\0').c_str());
  TDBCustomPageList source(&list);
  EXPECT_EQ(source.Count(), 3);
  const struct {
    const char* what;
    std::function<std::unique_ptr<TObjectPageItem>()> call;
    int position;  // -1: nil
  } cases[] = {
      {"ItemAt(-1)", [&] { return source.ItemAt(-1); }, -1},
      {"ItemAt(Count)", [&] { return source.ItemAt(3); }, -1},
      {"ItemAt(1)", [&] { return source.ItemAt(1); }, 1},
      {"First", [&] { return source.First(); }, 0},
      {"Last", [&] { return source.Last(); }, 2},
      {"Next of the first", [&] { return source.Next(source.First().get()); }, 1},
      {"Next of the last", [&] { return source.Next(source.Last().get()); }, -1},
      {"Prior of the last", [&] { return source.Prior(source.Last().get()); }, 1},
      {"Prior of the first", [&] { return source.Prior(source.First().get()); }, -1},
      {"Next of nil", [&] { return source.Next(nullptr); }, -1},
  };
  for (const auto& c : cases) {
    auto item = c.call();
    if (c.position < 0) {
      EXPECT_FALSE(item) << c.what;
      continue;
    }
    ASSERT_TRUE(item) << c.what;
    EXPECT_EQ(item->Position(), c.position) << c.what;
    // The index must lead back to the same place, so ItemAt(1) gives an item whose Position() and
    // IndexOf() are both 1.
    EXPECT_EQ(source.IndexOf(item.get()), c.position) << c.what;
    EXPECT_EQ(KeyOf(*item), chosen[static_cast<std::size_t>(c.position)]) << c.what;
  }
  EXPECT_TRUE(ui_.Dialogs().empty());

  tariff::TSCodeList empty;
  TDBCustomPageList none(&empty);
  EXPECT_FALSE(none.First());
  EXPECT_FALSE(none.Last());
  EXPECT_TRUE(ui_.Dialogs().empty()) << "an empty list has no first item, and says nothing";
}

TEST_F(DbPageSources, SearchResultsShowAScrollBarOnceTheyExceedThePage) {
  auto search = std::make_unique<tariff::TDBSearch>();
  ASSERT_TRUE(search->NewSearch(Ansi("demás").c_str()));
  // Taken before the move. Moving the unique_ptr passes on ownership but leaves the object where
  // it is, so the reference stays valid as long as the set lives.
  tariff::TCustomSearch& s = *search;
  TDBPageSet set(std::move(search));
  ASSERT_GT(set.Count(), 3);
  EXPECT_EQ(set.Count(), s.ResultList().Count());
  std::vector<std::string> walked;
  for (auto item = set.First(); item; item = set.Next(item.get())) walked.push_back(KeyOf(*item));
  ASSERT_EQ(static_cast<int>(walked.size()), set.Count());
  for (int i = 0; i < set.Count(); ++i) {
    tariff::TCodeKey key;
    s.ResultList().GetItem(i, key);
    // Only the first four characters are compared, so this confirms the order of the results by
    // heading and says nothing about the rest of the key.
    EXPECT_EQ(walked[static_cast<std::size_t>(i)].substr(0, 4), std::string(key, 4)) << i;
  }

  ui::headless::RecordingCanvas canvas;
  TObjectPage page;
  page.SetSource(&set);
  page.SetClientSize({600, 4000});
  page.SetActive(true);
  page.Paint(canvas);
  EXPECT_EQ(page.VisibleCount(), set.Count());
  EXPECT_FALSE(page.ScrollBar().Visible) << "every result fits";
  // At a height of 60 the rows no longer fit, so the same source that needed no bar at 4000 must
  // now show one.
  page.SetClientSize({600, 60});
  page.Paint(canvas);
  EXPECT_LT(page.VisibleCount(), set.Count());
  EXPECT_TRUE(page.ScrollBar().Visible);

  // The whole-table source never shows one.
  TDBPageSource texts(TextsTable(), tariff::dbTextGetFile());
  page.SetSource(&texts);
  page.SetActive(false);
  page.SetActive(true);
  page.Paint(canvas);
  EXPECT_FALSE(page.ScrollBar().Visible);
  // The texts source was declared after the page and is destroyed before it, so the page is made
  // inactive while its source still exists.
  page.SetActive(false);
}

TEST_F(DbPageSources, ReconstructionShowsItsFilledList) {
  TDBPageReconstruccion source;
  EXPECT_FALSE(source.First());
  tariff::TCodeKey key;
  tariff::PadCodeKey("0101210000", 10, key);
  // Fills the list the source itself owns. The walk below sees the new rows at once, with no call
  // to tell the source about them.
  ASSERT_TRUE(tariff::LoadReconstruccion(key, source.List()));
  // Read directly from the list, so the walk is checked for order and completeness and not just
  // for its length.
  std::vector<std::string> expected;
  for (int i = 0; i < source.List().Count(); ++i)
    expected.push_back(std::string(source.List().Item(i).Key, 11));
  std::vector<std::string> walked;
  for (auto item = source.First(); item; item = source.Next(item.get()))
    walked.push_back(KeyOf(*item));
  EXPECT_EQ(walked, expected);
  EXPECT_GE(walked.size(), 3u) << "chapter, heading and the code at least";
}

}  // namespace
}  // namespace velor::navi
