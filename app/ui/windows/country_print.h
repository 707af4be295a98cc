// The country look-up's printout: the rows shown, four columns a line, with
// the list's header and footer on every sheet.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/font.h"

namespace velor::navi {

class TPrintEx;

struct CountryPrintout {
  std::array<std::string, 4> titles;        // the header's section texts
  std::array<int, 4> widths{};              // the header's section widths (screen pixels)
  std::vector<std::array<std::string, 4>> rows;  // name, two-letter code, code, origin text
  std::string origin;      // the origin chosen, "" for "TODOS"
  std::string app_title;   // the application's title
  std::string footer;      // the product's printout footer line
};

// The scale from screen to printer pixels: printer "W" over screen "W",
// at least 1 (a narrower printer "W" would collapse the columns).
int CountryPrintScale(int printer_w, int screen_w);

// Prints `list` on the job's whole page in `font`; `screen_w` is the width
// of "W" on the list's canvas. Requires: the job is printing.
void PrintCountryList(TPrintEx& job, const ui::Font& font, int screen_w,
                      const CountryPrintout& list);

}  // namespace velor::navi
