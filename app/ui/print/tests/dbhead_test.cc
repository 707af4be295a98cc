// The page header and footer: what they draw and how far they move the
// rectangle, at two resolutions, with a fixed clock.
#include "ui/print/dbhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/headless/headless.h"
#include "ui/headless/test_font.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::DrawOp;
using ui::headless::Headless;

// Both heights are needed: the header's rule lies one text height down, while the spacing after it
// and the whole footer count in line heights.
struct ListMetrics {
  int height;  // tmHeight of Arial 10
  int h;       // the line height: tmHeight + tmExternalLeading
};
// Takes the expected heights from the test font at the given resolution, so the same expectations
// hold for each dpi.
ListMetrics ArialTen(int dpi) {
  const ui::FontMetrics m = ui::headless::TestFontMetrics({"Arial", 10, 0, ui::clBlack}, dpi);
  return {m.tm.height, m.tm.height + m.tm.external_leading};
}

// The parameter is the resolution in dots per inch; the sheet is 8 x 11 inches at either one.
class PageHeaderFooter : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Day, month, hour, minute and second all have one digit, so the stamp shows which are padded:
    // "05/03/2026 9:07:03".
    ui.SetNow({2026, 3, 5, 9, 7, 3, 0});
    ui.TestPrinter().Configure("Impresora", GetParam(), {8 * GetParam(), 11 * GetParam()});
    ui.TestPrinter().BeginDoc();
    // Differs from the list font in name, size, style and colour, so the tests can tell what is
    // replaced, what is kept and whether it is all put back.
    canvas().SetFont({"Times New Roman", 14, ui::kBold, ui::clRed});
  }
  ui::headless::RecordingCanvas& canvas() {
    // The cast holds only because the headless printer draws on a RecordingCanvas; it is not
    // checked at run time.
    return static_cast<ui::headless::RecordingCanvas&>(ui.TestPrinter().GetCanvas());
  }
  Headless ui;
};

TEST_P(PageHeaderFooter, HeaderDrawsTitleStampAndRuleAndReservesTwoLines) {
  const int dpi = GetParam();
  const ListMetrics lm = ArialTen(dpi);
  const ui::Font before = canvas().GetFont();
  ui::Rect r{100, 200, 4000, 8000};
  PrintPageHeader(ui.TestPrinter(), "Listado de Partidas", r);
  // At 600 dpi the heights are 104 and 114, so the top moves from 200 to 532; the other three
  // edges must not change.
  EXPECT_EQ(r, (ui::Rect{100, 200 + lm.height + 2 * lm.h, 4000, 8000}));
  EXPECT_EQ(canvas().GetFont(), before) << "the font is put back";

  const std::vector<DrawOp> ops = canvas().TakeOps();
  // Exactly three operations in drawing order: title, stamp, rule. The indexes below depend on it.
  ASSERT_EQ(ops.size(), 3u);
  const std::string stamp = std::string(Ansi("05/03/2026 9:07:03  Página 1"));
  EXPECT_EQ(ops[0].text, "Listado de Partidas");
  EXPECT_EQ(ops[0].box.left, 100);
  EXPECT_EQ(ops[0].box.top, 200);
  EXPECT_EQ(ops[1].text, stamp);
  EXPECT_EQ(ops[1].box.right, 4000) << "right-aligned";
  EXPECT_EQ(ops[1].box.top, 200);
  for (int i : {0, 1}) {
    EXPECT_EQ(ops[i].font.name, "Arial");
    EXPECT_EQ(ops[i].font.size, 10);
    EXPECT_EQ(ops[i].font.style, 0);
    EXPECT_EQ(ops[i].font.color, ui::clRed) << "the colour is kept";
  }
  EXPECT_EQ(ops[2].kind, DrawOp::Kind::Line);
  EXPECT_EQ(ops[2].at, (ui::Point{100, 200 + lm.height}));
  EXPECT_EQ(ops[2].to, (ui::Point{4000, 200 + lm.height}));
}

TEST_P(PageHeaderFooter, FooterDrawsRuleAndTextAndRaisesTheBottom) {
  const ListMetrics lm = ArialTen(GetParam());
  const ui::Font before = canvas().GetFont();
  ui::Rect r{100, 200, 4000, 8000};
  PrintPageFooter(ui.TestPrinter(), "Pie", r);
  // At 600 dpi h is 114, so the bottom goes from 8000 to 8000 - 228 - 57 = 7715. The half is an
  // integer division, as in the code under test.
  EXPECT_EQ(r, (ui::Rect{100, 200, 4000, 8000 - 2 * lm.h - lm.h / 2}));
  EXPECT_EQ(canvas().GetFont(), before);
  const std::vector<DrawOp> ops = canvas().TakeOps();
  ASSERT_EQ(ops.size(), 2u);
  // The footer draws its rule before its text, the reverse of the header.
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::Line);
  EXPECT_EQ(ops[0].at, (ui::Point{100, 8000 - 2 * lm.h}));
  EXPECT_EQ(ops[0].to, (ui::Point{4000, 8000 - 2 * lm.h}));
  EXPECT_EQ(ops[1].text, "Pie");
  EXPECT_EQ(ops[1].box.left, 100);
  EXPECT_EQ(ops[1].box.top, 8000 - lm.h);
}

TEST_P(PageHeaderFooter, PageNumbersCountTheSheetsOfOneDocumentFromOne) {
  // Operation 1 of a header is the stamp. Taking the operations empties the record, so the index
  // is right again on the next call.
  auto stamp_of_header = [&] {
    ui::Rect r{0, 0, 4000, 8000};
    PrintPageHeader(ui.TestPrinter(), "T", r);
    return canvas().TakeOps().at(1).text;
  };
  EXPECT_NE(stamp_of_header().find(Ansi("Página 1").c_str()), std::string::npos);
  ui.TestPrinter().NewPage();
  ui.TestPrinter().NewPage();
  EXPECT_NE(stamp_of_header().find(Ansi("Página 3").c_str()), std::string::npos);
  // A new document must start again at 1; the count of 3 may not carry over from the one just
  // ended.
  ui.TestPrinter().EndDoc();
  ui.TestPrinter().BeginDoc();
  EXPECT_NE(stamp_of_header().find(Ansi("Página 1").c_str()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PageHeaderFooter, ::testing::Values(96, 600));

// Uses fixed numbers instead of ListMetrics, so a change in the test font's metrics shows up here
// even though the tests above would follow it.
TEST(PageHeader, SixHundredDpiReservesTitleRuleAndTwoLineHeights) {
  // Arial 10 at 600 dpi: 83 pixels to the point size, tmHeight 104, leading
  // 10, so a line is 114 and the first item starts 104 + 2 x 114 down.
  Headless ui;
  ui.TestPrinter().Configure("Impresora", 600, {4960, 7016});
  ui.TestPrinter().BeginDoc();
  ui::Rect r{0, 50, 4960, 7016};
  PrintPageHeader(ui.TestPrinter(), "T", r);
  EXPECT_EQ(r.top, 50 + 104 + 228);
}

// Day and month are padded to two digits but the hour is not, so midnight reads "0:00:00".
TEST(DateTimeText, SpanishShortDateAndLongTime) {
  EXPECT_EQ(DateTimeToStr({2026, 12, 31, 23, 59, 58, 0}), "31/12/2026 23:59:58");
  EXPECT_EQ(DateTimeToStr({2027, 1, 2, 0, 0, 0, 0}), "02/01/2027 0:00:00");
}

}  // namespace
}  // namespace velor::navi
