// The rows of the duties window's country list: one run list says what a
// row shows (texts, bold, colour, the rule under a heading), and both the
// painting and the measuring read it, so the measured width is the drawn one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::tariff {
class TVaskDer;
}

namespace velor::navi {

struct OriginRowRun {
  std::string text;            // ANSI
  bool bold = false;
  std::optional<ui::Color> color;  // nullopt: the canvas's colour (a selected row's highlight text)
  friend bool operator==(const OriginRowRun&, const OriginRowRun&) = default;
};

struct OriginRowLayout {
  std::vector<OriginRowRun> runs;  // drawn one after the other
  bool rule = false;               // a ui::clBtnShadow line along the row's last pixel line
  friend bool operator==(const OriginRowLayout&, const OriginRowLayout&) = default;
};

// The x offset of the first run from the row's left edge.
inline constexpr int kOriginRowIndent = 2;

// What the row of `entry` shows. `efta_rest` is, for the heading of group 1,
// the countries of the group that no entry names ("" when none).
OriginRowLayout OriginRowRuns(const tariff::TVaskDer& entry, bool selected,
                              const std::string& efta_rest);
// The runs from the row text: heading (kind 0, no countries shown), kind 2
// or 3, and whether the row is selected.
OriginRowLayout OriginRowRuns(const std::string& text, bool heading, bool marked, bool selected);

// Paints the row: `rect` filled with `brush`, the runs from rect.left + 2 at
// rect.top in `base` with their styles.
void DrawOriginRow(ui::Canvas& canvas, const ui::Font& base, ui::Color brush, const OriginRowLayout& row,
                   const ui::Rect& rect);
// The width DrawOriginRow covers from the row's left edge.
int MeasureOriginRow(ui::Canvas& canvas, const ui::Font& base, const OriginRowLayout& row);

}  // namespace velor::navi
