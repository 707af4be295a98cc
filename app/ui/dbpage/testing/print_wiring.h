// The page's print events as the texts window wires them: the list header
// "Listado de Partidas", the deployment's footer and the per-item progress
// (for the listing tests, the Qt smoke test and the benchmark).
#pragma once

#include <functional>

#include "ui/dbpage/dbpage_print.h"
#include "ui/footertext.h"
#include "ui/objpage/objpage.h"
#include "ui/print/dbhead.h"

namespace velor::navi::testing {

// `on_item` (optional) sees every item the page reports, after the helper.
inline void WireListingEvents(TObjectPage& page,
                              std::function<void(const TObjectPageItem&)> on_item = nullptr) {
  page.OnPrintHeader = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageHeader(printer, "Listado de Partidas", r);
  };
  page.OnPrintFooter = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageFooter(printer, FooterText().c_str(), r);
  };
  page.OnPrintItem = [on_item](TObjectPage&, ui::Printer& printer, TObjectPageItem& item) {
    PrintItemProgress(printer, item);
    if (on_item && printer.Printing()) on_item(item);
  };
}

}  // namespace velor::navi::testing
