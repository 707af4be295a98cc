// The page header and footer of printed lists: each sheet starts with a
// title line (title left, date, time and page number right) over a rule,
// and keeps a rule and a text line at its foot. Both print in Arial 10 and
// put the canvas font back.
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/printer.h"
#include "ui/timer.h"

namespace velor::navi {

// The date and time as a Spanish system writes them: dd/mm/yyyy H:mm:ss.
std::string DateTimeToStr(const ui::DateTime& t);

// Draws the header at the top of `rect`; rect.top moves below the title
// line, its rule and two more line heights (h = height of "Wg" + external
// leading).
void PrintPageHeader(ui::Printer& printer, const char* title, ui::Rect& rect);
// Draws the footer at the bottom of `rect`: a rule 2 h above the bottom and
// `text` in the last line; rect.bottom moves to half a line above the rule.
void PrintPageFooter(ui::Printer& printer, const char* text, ui::Rect& rect);

}  // namespace velor::navi
