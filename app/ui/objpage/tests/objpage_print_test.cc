// Printing a run of items on the recording printer: margins, header and
// footer, sheet breaks, the item events, the run's end and aborts. Sheets
// are compared as text dumps: every text drawn, with where it was drawn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/objpage/tests/page_fixture.h"

namespace velor::navi::testing {
namespace {

using ui::Rect;
using ui::headless::DrawOp;
using Sheet = std::vector<std::string>;

// The pixels are dpi x thousandths / 2520, rounded to the nearest with halves going to the even
// number. 300 x 2540 / 2520 is 302.38, so 302. At 252 dpi each thousandth is a tenth of a pixel,
// which gives exact halves: 5 is 0.5 and 15 is 1.5.
TEST(PrintMargins, ThousandthsOfACentimetreInPixels) {
  struct Case {
    const char* shows;
    int dpi, thousandths, pixels;
  } cases[] = {
      {"2540 at 300 dpi: 302.38", 300, 2540, 302},
      {"the divisor is 2.52: one inch of them is dpi", 600, 2520, 600},
      {"0.5 goes to the even 0", 252, 5, 0},
      {"1.5 goes to the even 2", 252, 15, 2},
      {"2.5 goes to the even 2", 252, 25, 2},
      {"just above a half rounds up", 252, 6, 1},
      {"no margin", 600, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TObjectPage::MarginPixels(c.dpi, c.thousandths), c.pixels) << c.shows;
}

// A printer of 100 dpi with sheets of 1000 x 700 pixels; one-inch margins
// (2520 thousandths) leave the blank rectangle (100, 100, 900, 600). The
// header takes 40 pixels from its top and the footer 60 from its bottom, so
// items of 100 pixels go four to a sheet, from y 140 to 540.
class PagePrintTest : public PageTest {
 protected:
  PagePrintTest() : PageTest(12, 100) {
    ui.TestPrinter().Configure("Recorder", 100, {1000, 700});
    page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 2520;
    // The rectangle is passed by reference and the handler takes its room by moving an edge. It is
    // noted before the change, so `headers` holds what each sheet started from.
    page.OnPrintHeader = [this](TObjectPage&, ui::Printer& printer, Rect& r) {
      headers.push_back(r);
      printer.GetCanvas().TextOut(r.left, r.top, "H" + std::to_string(printer.PageNumber()));
      r.top += 40;
    };
    page.OnPrintFooter = [this](TObjectPage&, ui::Printer& printer, Rect& r) {
      printer.GetCanvas().TextOut(r.left, r.bottom - 20, "F");
      // The first sheet's footer takes 60 pixels, and later ones take `footer_later`, which a test
      // may change to make them differ.
      r.bottom -= printer.PageNumber() == 1 ? 60 : footer_later;
    };
  }

  // Runs `print` in a document of its own and dumps its sheets.
  std::vector<Sheet> Print(const std::function<void(ui::Printer&)>& print) {
    ui::Printer& printer = ui.TestPrinter();
    printer.BeginDoc();
    // Starts the peak from the items alive now, so that `most_live` tells only of this run.
    source.ResetMostLive();
    print(printer);
    most_live = source.MostLiveItems();
    // An abort within `print` has already ended the document, so EndDoc is called only while the
    // printer is still printing.
    if (printer.Printing()) printer.EndDoc();
    std::vector<Sheet> sheets;
    // Takes the latest document and keeps its text operations only. An entry reads as text, "@"
    // and the point, such as "p10 #0 @102,140", where x is the margin's 100 plus the item's indent
    // of 2.
    for (const auto& ops : ui.Documents().back().pages) {
      Sheet sheet;
      for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::Text)
          sheet.push_back(op.text + "@" + std::to_string(op.at.x) + "," + std::to_string(op.at.y));
      sheets.push_back(sheet);
    }
    return sheets;
  }
  static std::vector<std::size_t> ItemsPerSheet(const std::vector<Sheet>& sheets) {
    // Counts on a header and a footer text on each sheet. The size is unsigned, so a sheet with
    // fewer than two texts would give a huge number.
    std::vector<std::size_t> out;
    for (const Sheet& s : sheets) out.push_back(s.size() - 2);  // less header and footer
    return out;
  }

  std::vector<Rect> headers;
  int footer_later = 60;
  int most_live = 0;
};

TEST_F(PagePrintTest, SheetsWithHeaderFooterAndARestartingCounter) {
  Activate();
  const std::vector<Sheet> sheets = Print([&](ui::Printer& p) { page.PrintRange(p, 10, 60); });
  // Items begin at y 140, 240, 340 and 440. A fifth would end at 640, past the limit of 540, so
  // p50 opens the second sheet, where the index after "#" starts again at 0. The header and the
  // footer are drawn before the items.
  EXPECT_EQ(sheets, (std::vector<Sheet>{
                        {"H1@100,100", "F@100,580", "p10 #0 @102,140", "p20 #1 @102,240",
                         "p30 #2 @102,340", "p40 #3 @102,440"},
                        {"H2@100,100", "F@100,580", "p50 #0 @102,140", "p60 #1 @102,240"},
                    }));
  EXPECT_EQ(headers, (std::vector<Rect>{{100, 100, 900, 600}, {100, 100, 900, 600}}))
      << "each sheet starts from the blank rectangle";
  // However long the run, it may hold at most two items at once beyond the visible rows.
  EXPECT_LE(most_live, page.VisibleCount() + 2);
}

TEST_F(PagePrintTest, TheFirstSheetsLimitHoldsForTheRun) {
  Activate();
  // With 300 pixels for the footer, items would have only y 140 to 300. The run keeps the first
  // sheet's limit of 540, so the second sheet still takes four.
  footer_later = 300;  // later footers would leave room for one item only
  EXPECT_EQ(ItemsPerSheet(Print([&](ui::Printer& p) { page.PrintRange(p, 10, 100); })),
            (std::vector<std::size_t>{4, 4, 2}));
}

TEST_F(PagePrintTest, AnItemTallerThanASheetIsPrintedOnAFreshOne) {
  // p30 is 1000 pixels high where a sheet has 400 for its items. It gets a sheet to itself and p40
  // goes to the next.
  source.SetHeights({100, 100, 1000, 100});
  Activate();
  EXPECT_EQ(Print([&](ui::Printer& p) { page.PrintRange(p, 10, 40); }),
            (std::vector<Sheet>{
                {"H1@100,100", "F@100,580", "p10 #0 @102,140", "p20 #1 @102,240"},
                {"H2@100,100", "F@100,580", "p30 #0 @102,140"},
                {"H3@100,100", "F@100,580", "p40 #0 @102,140"},
            }));
  // The tall item comes first here, so the sheet is still fresh and no break is needed before it.
  EXPECT_EQ(Print([&](ui::Printer& p) { page.PrintRange(p, 30, 30); }),
            (std::vector<Sheet>{{"H1@100,100", "F@100,580", "p30 #0 @102,140"}}))
      << "no sheet with only a header and a footer before it";
}

// Four items go to a sheet; a heading keeps the items it heads on its sheet.
TEST_F(PagePrintTest, AHeadingStartsANewSheetWhenWhatItHeadsDoesNotFollowIt) {
  // With heading {3}, p40 would be fourth on its sheet and p50 would not fit, so both go over: 3,
  // 4, 3. With {1, 2, 3} the chain p20 to p50 fills exactly 400 pixels and moves whole, leaving
  // p10 alone. In the last case p20 and the 300-pixel p30 also need 400, which is more than p10
  // leaves.
  struct Case {
    const char* shows;
    std::set<int> headings;  // ordinals
    std::vector<int> heights;
    int to;
    std::vector<std::size_t> per_sheet;
  } cases[] = {
      {"no headings", {}, {100}, 100, {4, 4, 2}},
      {"a heading in a sheet's last place goes over", {3}, {100}, 100, {3, 4, 3}},
      {"a heading with room for its next stays", {2}, {100}, 100, {4, 4, 2}},
      {"two headings in a row go over together", {2, 3}, {100}, 100, {2, 4, 4}},
      {"the heading of a full chain that fits a sheet", {1, 2, 3}, {100}, 100, {1, 4, 4, 1}},
      // The chain from p20 to p60 cannot share a sheet: p20 stays, the chain
      // from p30, which can, goes over.
      {"a chain taller than a sheet", {1, 2, 3, 4}, {100}, 100, {2, 4, 4}},
      {"a heading ending the run has nothing to keep", {3}, {100}, 40, {4}},
      {"a heading at a sheet's top is never moved", {4}, {100}, 100, {4, 4, 2}},
      {"what it heads is measured: a tall next item", {1}, {100, 100, 300, 100}, 40, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    source.SetHeadings(c.headings);
    source.SetHeights(c.heights);
    // The page is switched off and on so that it fills its rows with this case's heights.
    page.SetActive(false);
    Activate();
    const std::vector<Sheet> sheets = Print([&](ui::Printer& p) { page.PrintRange(p, 10, c.to); });
    EXPECT_EQ(ItemsPerSheet(sheets), c.per_sheet);
    // Every heading shares its sheet with the item after it.
    int sheet_of[16] = {};
    // stoi stops at the space after the position, so "p50 #0 " gives 50 and ordinal 4. Header and
    // footer texts start with other letters and are passed over.
    for (std::size_t n = 0; n < sheets.size(); ++n)
      for (const std::string& text : sheets[n])
        if (text[0] == 'p') sheet_of[std::stoi(text.substr(1)) / 10 - 1] = static_cast<int>(n);
    // The case with four headings is left out because its chain cannot fit on one sheet, so p20 is
    // parted from p30. A run on one sheet has nothing to check.
    if (c.per_sheet.size() > 1 && c.headings.size() < 4)
      for (int h : c.headings)
        if (10 * (h + 2) <= c.to) EXPECT_EQ(sheet_of[h], sheet_of[h + 1]) << "heading " << h;
  }
}

TEST_F(PagePrintTest, TwoItemEventsPerItemAndTheRunsEnd) {
  Activate();
  std::map<int, int> events;
  // The handler is called twice for an item, before it is measured and before it is painted.
  page.OnPrintItem = [&](TObjectPage&, ui::Printer&, TObjectPageItem& item) {
    ++events[item.Position()];
  };
  struct Case {
    const char* shows;
    int from, to;
    std::vector<std::size_t> per_sheet;
  } cases[] = {
      {"ends after ToPosition", 20, 30, {2}},
      {"ends at the source's end", 90, 9999, {4}},
      {"a start that cannot be read prints nothing", 15, 9999, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    events.clear();
    EXPECT_EQ(ItemsPerSheet(Print([&](ui::Printer& p) { page.PrintRange(p, c.from, c.to); })),
              c.per_sheet);
    for (const auto& [position, count] : events) EXPECT_EQ(count, 2) << "position " << position;
    // Each case fits on one sheet, so the first sheet's count is that of the whole run.
    EXPECT_EQ(events.size(), c.per_sheet[0]);
  }
}

TEST_F(PagePrintTest, AnAbortFromTheItemHandlerEndsTheRun) {
  Activate();
  struct Case {
    const char* shows;
    int on_call;  // the item handler's call that aborts: 1st or 2nd of p30
    std::size_t printed;
  } cases[] = {
      {"before p30 is measured", 1, 2},
      {"before p30 is painted", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    int calls_for_p30 = 0;
    page.OnPrintItem = [&](TObjectPage&, ui::Printer& printer, TObjectPageItem& item) {
      // The count goes up only for p30, since the position is tested first. Both cases leave p10
      // and p20 printed.
      if (item.Position() == 30 && ++calls_for_p30 == c.on_call) printer.Abort();
    };
    const std::vector<Sheet> sheets =
        Print([&](ui::Printer& p) { page.PrintRange(p, 10, 100); });
    EXPECT_TRUE(ui.Documents().back().aborted);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(ItemsPerSheet(sheets)[0], c.printed);
    EXPECT_EQ(source.LiveItems(), page.VisibleCount()) << "the item in hand is freed";
  }
}

TEST_F(PagePrintTest, InputDuringARunIsDropped) {
  Activate();
  ui::headless::RecordingCanvas expose;
  int pumps = 0;
  // The hook stands for messages that arrive while the run is going on: a key, a move of the bar
  // and a paint. Any of the first two would change the rows if it got through.
  ui.SetPumpHook([&] {
    ++pumps;
    int key = VK_NEXT;
    page.KeyDown(key, 0);
    page.ScrollBarMoved(5);
    page.Paint(expose);
  });
  Print([&](ui::Printer& p) { page.PrintRange(p, 10, 40); });
  // The hook refers to locals of this test, so it is removed before they go.
  ui.SetPumpHook(nullptr);
  EXPECT_GT(pumps, 0) << "the run lets messages through";
  EXPECT_EQ(RowPositions(), (std::vector<int>{10})) << "no key reached the page";
  EXPECT_TRUE(expose.Ops().empty()) << "the paint waits for the run's end";
}

TEST_F(PagePrintTest, PrintVisibleAndPrintAll) {
  Activate();
  EXPECT_EQ(ItemsPerSheet(Print([&](ui::Printer& p) { page.PrintVisible(p); })),
            (std::vector<std::size_t>{1})) << "the one row of a 100-pixel page";
  EXPECT_EQ(ItemsPerSheet(Print([&](ui::Printer& p) { page.PrintAll(p); })),
            (std::vector<std::size_t>{4, 4, 4}));

  // The page is switched off and on to take in the source's new size, which leaves it without
  // rows.
  source.Resize(0);
  page.SetActive(false);
  Activate();
  // Forgets the headers of the two runs above, so that any left at the end come from the empty
  // page.
  headers.clear();
  EXPECT_EQ(page.VisibleCount(), 0);
  Print([&](ui::Printer& p) { page.PrintVisible(p); });
  Print([&](ui::Printer& p) { page.PrintAll(p); });
  EXPECT_TRUE(headers.empty()) << "nothing printed for an empty page";
}

}  // namespace
}  // namespace velor::navi::testing
