// The paged list control under fuzzer-chosen sources and input: heights that
// are zero, negative or huge, a source with or without its size, failing
// reads and throwing calls, and any sequence of moves, keys, mouse, bar
// moves, resizes and print runs. After every step (an operation and the
// paint that follows it) only the rows' items are alive, the rows lie one
// below the other from the content top, and the selection is -1, -2 or a
// row.
//
// Input: size (2 bytes), flags (bit 0: the source reports its size, bit 1:
// OptimizeSpace, bit 2: MultiSelect), the page height, a count of heights and
// that many height bytes, then operations of two bytes each.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "ui/headless/headless.h"
#include "ui/headless/recording_canvas.h"
#include "ui/objpage/objpage.h"
#include "ui/objpage/testing/fake_source.h"

namespace {

using namespace velor::navi;
using velor::navi::testing::FakeSource;
using velor::navi::testing::Slot;

void Check(bool ok) {
  if (!ok) std::abort();
}

int HeightOf(std::uint8_t b) {
  switch (b % 8) {
    case 0:
      return 0;
    case 1:
      return -static_cast<int>(b);
    case 2:
      return INT_MAX - b;
    case 3:
      return 1000 + b * 100;
    default:
      return 1 + b / 4;
  }
}

void CheckPage(TObjectPage& page, FakeSource& source) {
  Check(source.LiveItems() == page.VisibleCount());
  std::int64_t top = page.ContentRect().top;
  for (int i = 0; i < page.VisibleCount(); ++i) {
    const TObjectPageListItem& row = page.Row(i);
    Check(row.Height >= 1 && row.Height <= kMaxRowCoordinate);
    Check(row.Top == static_cast<int>(std::min<std::int64_t>(top, kMaxRowCoordinate)));
    top += row.Height;
  }
  const int s = page.SelectedIndex();
  Check(s == kNoRowYet || s == kNoRow || (s >= 0 && s < page.VisibleCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  velor::ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});  // error boxes of the timer give 0
  ui.TestPrinter().Configure("Fuzz", 100, {800, 600});
  const int items = (data[0] | (data[1] << 8)) % 3000;
  const std::uint8_t flags = data[2];
  const int page_height = data[3];
  std::size_t at = 4;
  std::vector<int> heights;
  const std::size_t count = data[at++] % 16;
  for (std::size_t i = 0; i < count && at < size; ++i) heights.push_back(HeightOf(data[at++]));
  if (heights.empty()) heights.push_back(20);

  FakeSource source(items);
  source.SetHeights(heights);
  source.SetReportsCount(flags & 1);
  source.SetUnreadable({30, 70, 990});
  TObjectPage page;
  page.OptimizeSpace = flags & 2;
  page.MultiSelect = flags & 4;
  page.MarginTop = 500;
  page.SetClientSize({160, page_height});
  page.SetSource(&source);
  velor::ui::headless::RecordingCanvas canvas;
  page.SetActive(true);

  for (; at + 1 < size; at += 2) {
    const std::uint8_t op = data[at];
    const std::uint8_t arg = data[at + 1];
    const bool select = arg & 1;
    try {
      switch (op % 18) {
        case 0:
          page.LineDown(select);
          break;
        case 1:
          page.LineUp(select);
          break;
        case 2:
          page.PageDown(select);
          break;
        case 3:
          page.PageUp(select);
          break;
        case 4:
          page.Invalidate();
          break;
        case 5: {
          static const int kKeys[] = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN, 'A', 0};
          int key = kKeys[arg % 8];
          page.KeyDown(key, (arg & 8) ? TShiftState{ssCtrl} : TShiftState{0});
          break;
        }
        case 6:
          page.MouseDown(TMouseButton::mbLeft,
                         ssLeft | ((arg & 2) ? TShiftState{ssCtrl} : 0u) |
                             ((arg & 4) ? TShiftState{ssDouble} : 0u),
                         5,
                         arg - 40);
          break;
        case 7:
          page.MouseMove(ssLeft, 5, arg * 2 - 100);
          break;
        case 8:
          page.MouseUp(TMouseButton::mbLeft, (arg & 2) ? TShiftState{ssShift} : 0u, 5, arg);
          break;
        case 9:
          page.ScrollBarMoved(arg * 13 - 20);
          break;
        case 10: {
          auto item = source.ItemAt(arg * 10);
          page.GotoItem(item.get());
          break;
        }
        case 11:
          page.SetClientSize({40 + arg, arg});
          break;
        case 12:
          source.Resize(arg * 11);
          break;
        case 13:
          source.ThrowFrom(static_cast<Slot>(arg % testing::kSlots), arg / 16);
          break;
        case 14:
          source.ThrowFrom(testing::kSlots);
          break;
        case 15:
          ui.Advance(arg * 10);
          break;
        case 16: {
          auto& printer = ui.TestPrinter();
          printer.BeginDoc();
          source.ResetMostLive();
          const int rows = page.VisibleCount();
          if (arg % 3 == 0) page.PrintVisible(printer);
          if (arg % 3 == 1) page.PrintAll(printer);
          if (arg % 3 == 2) page.PrintRange(printer, (arg / 3) * 10, (arg / 3 + 40) * 10);
          Check(source.MostLiveItems() <= rows + 2);
          printer.EndDoc();
          break;
        }
        case 17:
          page.SetActive(arg & 1);
          break;
      }
    } catch (const std::runtime_error&) {
      // A throwing source: the page must still hold together.
    }
    try {
      page.Paint(canvas);
    } catch (const std::runtime_error&) {
    }
    canvas.TakeOps();
    CheckPage(page, source);
  }
  return 0;
}
