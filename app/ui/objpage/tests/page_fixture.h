// The set-up the page's headless tests share: the headless platform, a fake
// source, a page 202 x 100 (a raised one-pixel bevel: rows span x 1 to 201,
// five rows of 20 pixels) and a recording canvas to paint on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/headless.h"
#include "ui/headless/recording_canvas.h"
#include "ui/objpage/objpage.h"
#include "ui/objpage/testing/fake_source.h"

namespace velor::navi::testing {

class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(int size = 20, int height = 20) : source(size, height) {
    page.SetClientSize({202, 100});
    page.SetSource(&source);
    page.OnChange = [this](TObjectPage&, TObjectPageItem* item) {
      changes.push_back(item ? item->Position() : -1);
    };
  }

  void Activate() {
    page.SetActive(true);
    Paint();
  }
  // Paints as the host does after every operation, then checks what must
  // hold after any operation.
  void Paint() {
    page.Paint(canvas);
    CheckConsistent();
  }
  void CheckConsistent() {
    EXPECT_EQ(source.LiveItems(), page.VisibleCount()) << "only the rows' items are alive";
    int top = page.ContentRect().top;
    for (int i = 0; i < page.VisibleCount(); ++i) {
      EXPECT_EQ(page.Row(i).Top, top) << "row " << i;
      top += page.Row(i).Height;
    }
    const int s = page.SelectedIndex();
    EXPECT_TRUE(s == kNoRowYet || s == kNoRow || (s >= 0 && s < page.VisibleCount()))
        << "selected index " << s;
  }
  // Fills from the item at `position` and selects `row`.
  void ShowAt(int position, int row) {
    auto item = source.ItemAt(position);
    page.FillFrom(item.get());
    item.reset();
    page.SelectRow(row);
    Paint();
    changes.clear();
    source.ResetCalls();
  }
  std::vector<int> RowPositions() const {
    std::vector<int> out;
    for (int i = 0; i < page.VisibleCount(); ++i) out.push_back(page.Row(i).Item->Position());
    return out;
  }
  int SelectedPosition() const { return page.Selected() ? page.Selected()->Position() : -1; }

  ui::headless::Headless ui;
  FakeSource source;
  TObjectPage page;  // after the source: the page goes first
  ui::headless::RecordingCanvas canvas;
  std::vector<int> changes;  // positions OnChange reported
};

}  // namespace velor::navi::testing
