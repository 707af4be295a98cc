// Printing a run of items, sheet after sheet, with the page's margins and
// its header, footer and item events.
#include <climits>
#include <cstdint>
#include <memory>

#include "ui/objpage/objpage.h"
#include "ui/platform.h"

namespace velor::navi {

int TObjectPage::MarginPixels(int dpi, int thousandths) {
  // dpi x (thousandths / 1000) / 2.52 in integers, so that no floating-point
  // noise decides a half.
  constexpr std::int64_t kDivisor = 2520;
  const std::int64_t product = static_cast<std::int64_t>(dpi) * thousandths;
  const std::int64_t magnitude = product < 0 ? -product : product;
  std::int64_t q = magnitude / kDivisor;
  const std::int64_t twice_rest = 2 * (magnitude % kDivisor);
  if (twice_rest > kDivisor || (twice_rest == kDivisor && (q & 1))) ++q;
  return static_cast<int>(product < 0 ? -q : q);
}

void TObjectPage::PrintRange(ui::Printer& printer, int from_position, int to_position) {
  Run([&] { DoPrintRange(printer, from_position, to_position); });
}

void TObjectPage::PrintVisible(ui::Printer& printer) {
  Run([&] {
    if (rows_.empty()) return;
    DoPrintRange(printer, rows_.front().Item->Position(), rows_.back().Item->Position());
  });
}

void TObjectPage::PrintAll(ui::Printer& printer) {
  Run([&] {
    if (!source_) return;
    std::unique_ptr<TObjectPageItem> first = source_->First();
    if (!first) return;
    const int from = first->Position();
    first.reset();
    std::unique_ptr<TObjectPageItem> last = source_->Last();
    if (!last) return;
    const int to = last->Position();
    last.reset();
    DoPrintRange(printer, from, to);
  });
}

void TObjectPage::DoPrintRange(ui::Printer& printer, int from_position, int to_position) {
  if (!source_ || !printer.Printing()) return;
  ui::PlatformServices& platform = ui::Platform();
  const int dpi = printer.GetCanvas().PixelsPerInchX();
  const ui::Rect blank{MarginPixels(dpi, MarginLeft), MarginPixels(dpi, MarginTop),
                       printer.PageWidth() - MarginPixels(dpi, MarginRight),
                       printer.PageHeight() - MarginPixels(dpi, MarginBottom)};
  ui::Rect r = blank;
  auto start_sheet = [&] {
    if (OnPrintHeader) OnPrintHeader(*this, printer, r);
    if (OnPrintFooter) OnPrintFooter(*this, printer, r);
  };
  start_sheet();
  const int limit = r.bottom;  // kept for the whole run
  const std::int64_t fresh_room = static_cast<std::int64_t>(limit) - r.top;

  std::unique_ptr<TObjectPageItem> item = source_->ItemAt(from_position);
  int on_sheet = 0;  // items on the sheet so far: the index they are painted with
  while (item && printer.Printing()) {
    if (OnPrintItem) {
      platform.ProcessMessages();
      OnPrintItem(*this, printer, *item);
      // A job cancelled there has no canvas left to measure on.
      if (!printer.Printing()) break;
    }
    ui::Rect measure = r;
    measure.bottom = limit;
    const int height = MeasureItem(*item, *this, measure, printer.GetCanvas());
    platform.ProcessMessages();
    if (!printer.Printing()) break;
    // A new sheet only for a sheet that already holds an item: one that does
    // not fit even on a fresh sheet is printed there. A heading also goes to
    // a new sheet when what it keeps with would not follow it on this one.
    bool new_sheet = false;
    if (on_sheet > 0) {
      const std::int64_t room = static_cast<std::int64_t>(limit) - r.top;
      new_sheet = height > room;
      if (!new_sheet && item->Position() != to_position) {
        const std::int64_t kept = KeptHeight(*item, height, to_position, measure,
                                             printer.GetCanvas(), fresh_room);
        new_sheet = kept > room && kept <= fresh_room;
      }
    }
    if (new_sheet) {
      printer.NewPage();
      r = blank;
      start_sheet();
      on_sheet = 0;
    }
    const std::int64_t bottom = static_cast<std::int64_t>(r.top) + height;
    const ui::Rect box{r.left, r.top, r.right, bottom > INT_MAX ? INT_MAX : static_cast<int>(bottom)};
    if (OnPrintItem) {
      OnPrintItem(*this, printer, *item);
      if (!printer.Printing()) break;
    }
    item->Paint(*this, box, printer.GetCanvas(), 0, on_sheet);
    ++on_sheet;
    r.top = box.bottom;
    if (item->Position() == to_position) break;
    item = source_->Next(item.get());
    platform.ProcessMessages();
  }
}

std::int64_t TObjectPage::KeptHeight(TObjectPageItem& item, int height, int to_position,
                                     const ui::Rect& measure, ui::Canvas& canvas,
                                     std::int64_t room) {
  std::int64_t total = height;
  TObjectPageItem* current = &item;
  std::unique_ptr<TObjectPageItem> owned;
  while (total <= room && current->Position() != to_position) {
    std::unique_ptr<TObjectPageItem> next = source_->Next(current);
    if (!next || !current->KeepsWithNext(*next)) break;
    total += MeasureItem(*next, *this, measure, canvas);
    owned = std::move(next);
    current = owned.get();
  }
  return total;
}

}  // namespace velor::navi
