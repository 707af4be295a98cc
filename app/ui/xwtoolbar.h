// The layout of a button bar: its controls side by side from the left, each
// centred vertically, with gaps and bevel separators between groups.
#pragma once

#include <span>

#include "ui/geometry.h"

namespace velor::navi {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A child of a panel (a button bar, the paged list control) aligned to one
// of its edges, with the size it keeps across that edge (its height for top
// and bottom, its width for left and right): it takes that room from the
// area the panel's own contents go in.
struct AlignedChild {
  TAlign align = TAlign::alNone;
  ui::Size size;
};

// One entry of the bar, in order from the left.
struct ToolBarEntry {
  enum class Kind {
    Gap,        // no control: 14 pixels of room
    Control,    // any control: keeps its size, centred vertically
    Separator,  // a bevel: becomes a line 2 pixels wide, keeps top and height
  };
  Kind kind = Kind::Control;
  bool visible = true;  // an invisible control takes no room and is not moved
  ui::Rect bounds;      // in: the current bounds; out: where it goes
};

// Lays the entries out in `client` (the panel's client rectangle) less the
// room of its aligned children: x starts at the area's left + 4; a gap adds
// 14; a separator goes at x + 4 and adds 14; a control goes at x and adds its
// width + 4.
void ArrangeToolBar(const ui::Rect& client, std::span<const AlignedChild> aligned,
                    std::span<ToolBarEntry> entries);

}  // namespace velor::navi
