// Record lists: Load with the progress window or the busy cursor, Cancel,
// Search, and Refresh in its three modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/db.h"
#include "dblayer/recordlist.h"
#include "fixture.h"
#include "records.h"

namespace velor::dblayer {
namespace {

using testing::CreateTable;
using testing::DbTest;
using testing::FixRecord;
using testing::FixSpec;
using testing::TFixRow;
using testing::TFixRowList;
using ui::headless::HeadlessProgress;

// What the progress window showed, sampled at every event pump.
struct ProgressSeen {
  std::string caption, line;
  int min = 0, max = 0, position = 0;
  bool cancel = false;
  int pumps = 0;
};

class ListTest : public DbTest {
 protected:
  void SetUp() override {
    spec_ = FixSpec();
    positions_ = CreateTable(
        dir_.File("FIX.IDF"), *spec_,
        {FixRecord("03", "C", "B"), FixRecord("01", "A", "A"), FixRecord("05", "E", "B"),
         FixRecord("02", "B", "A"), FixRecord("06", "F", "C"), FixRecord("04", "D", "B")});
    // Key 0 order: 01 02 03 04 05 06.
    in_order_ = {positions_[1], positions_[3], positions_[0],
                 positions_[5], positions_[2], positions_[4]};
  }
  void OpenTable(std::uint32_t access) {
    TDB* db = new TDB;
    db->SetSpec(FixSpec());
    db->Open(dir_.File("FIX.IDF").c_str(), access);
    testing::g_fix_table = db;
  }
  // Samples the newest progress window at each pump; presses Cancel once
  // the bar has reached `cancel_at`.
  void Watch(int cancel_at = 0) {
    ui_.SetPumpHook([this, cancel_at] {
      if (ui_.ProgressWindows().empty()) return;
      HeadlessProgress* w = ui_.ProgressWindows().back();
      seen_.caption = w->Caption();
      seen_.line = w->Line(0).text;
      seen_.min = w->Bar().min;
      seen_.max = w->Bar().max;
      seen_.position = w->Bar().position;
      seen_.cancel = w->CancelButton().present;
      ++seen_.pumps;
      if (cancel_at && w->Bar().position == cancel_at) w->RequestClose();
    });
  }
  std::vector<std::uint32_t> Ids(const TDBRecordList& list) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < list.Count(); ++i)
      ids.push_back(static_cast<std::uint32_t>(list.Item(i).ID()));
    return ids;
  }

  std::unique_ptr<TDBSpec> spec_;
  std::vector<std::uint32_t> positions_, in_order_;
  ProgressSeen seen_;
};

TEST_F(ListTest, LoadWithoutCaptionShowsTheBusyCursor) {
  OpenTable(kAccessExclusiveReadOnly);
  testing::g_fix_table->SelectKey(2);  // Load reads in key 0's order all the same
  TFixRowList list;
  list.AddID(12345);  // cleared first
  list.Load(nullptr);
  EXPECT_EQ(in_order_, Ids(list));
  EXPECT_EQ((std::vector<ui::Cursor>{ui::Cursor::HourGlass, ui::Cursor::Default}),
            ui_.CursorHistory());
  EXPECT_TRUE(ui_.ProgressWindows().empty());
  // Items make their records on first use, loaded by ID.
  EXPECT_FALSE(list.Item(3).HasRecord());
  EXPECT_EQ("04", static_cast<TFixRow&>(list.Item(3).Record()).code);
  EXPECT_TRUE(list.Item(3).HasRecord());
  EXPECT_EQ(&list, list.Item(3).List());
}

TEST_F(ListTest, LoadWithCaptionShowsProgressAndStopsOnCancel) {
  OpenTable(kAccessExclusiveReadOnly);
  TFixRowList list;
  Watch();
  list.Load("Leyendo filas");
  EXPECT_EQ(6, list.Count());
  EXPECT_EQ("Buscando", seen_.caption);
  EXPECT_EQ("Leyendo filas", seen_.line);
  EXPECT_EQ(1, seen_.min);
  EXPECT_EQ(6, seen_.max);
  EXPECT_EQ(6, seen_.position);
  EXPECT_TRUE(seen_.cancel);
  EXPECT_TRUE(ui_.ProgressWindows().empty());  // gone at the end
  EXPECT_TRUE(ui_.CursorHistory().empty());

  seen_ = {};
  Watch(/*cancel_at=*/3);
  list.Load("Leyendo filas");
  EXPECT_EQ(3, list.Count());
}

TEST_F(ListTest, RefreshByMode) {
  OpenTable(kAccessExclusiveReadOnly);
  TFixRowList list;
  list.RefreshMode = TRefreshMode::None;
  list.AddID(7);
  list.Refresh();
  EXPECT_EQ(std::vector<std::uint32_t>{7}, Ids(list));

  list.RefreshMode = TRefreshMode::Reload;
  Watch();
  list.Refresh();
  EXPECT_EQ(in_order_, Ids(list));
  EXPECT_EQ("Buscando", seen_.caption);
  EXPECT_EQ("Actualizando", seen_.line);

  list.Search("B");
  EXPECT_EQ("B", list.SearchParameter);
  list.Clear();
  list.RefreshMode = TRefreshMode::Research;
  list.Refresh();
  EXPECT_EQ(in_order_, Ids(list));
  EXPECT_EQ("B", list.SearchParameter);
}

TEST_F(ListTest, RereadDropsTheItemWhoseRecordWasDeleted) {
  OpenTable(kAccessExclusiveReadWrite);
  TFixRowList list;
  list.Load(nullptr);
  ASSERT_EQ(6, list.Count());
  list.Item(0).Record();
  // The second item's record (loading it makes it the table's current one)
  // goes through the write path.
  list.Item(1).Record().DeleteRecord();
  EXPECT_EQ(5u, testing::g_fix_table->RecordCount());

  list.RefreshMode = TRefreshMode::Reread;
  list.Refresh();
  std::vector<std::uint32_t> expected = in_order_;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(expected, Ids(list));
  for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Item(i).HasRecord());
  EXPECT_EQ("03", static_cast<TFixRow&>(list.Item(1).Record()).code);
  EXPECT_EQ(ui::Cursor::HourGlass, ui_.CursorHistory().front());
}

}  // namespace
}  // namespace velor::dblayer
