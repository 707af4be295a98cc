/*
 * Cuts the room of the edge-aligned children off the client rectangle, then walks the entries once
 * with a running x and writes each new rectangle back into its entry.
 */
#include "ui/xwtoolbar.h"

namespace velor::navi {

void ArrangeToolBar(const ui::Rect& client, std::span<const AlignedChild> aligned,
                    std::span<ToolBarEntry> entries) {
  ui::Rect area = client;
  for (const AlignedChild& child : aligned) {
    switch (child.align) {
      case TAlign::alTop:
        area.top += child.size.height;
        break;
      case TAlign::alBottom:
        area.bottom -= child.size.height;
        break;
      case TAlign::alLeft:
        area.left += child.size.width;
        break;
      case TAlign::alRight:
        area.right -= child.size.width;
        break;
      case TAlign::alNone:
      case TAlign::alClient:
        break;
    }
  }

  int x = area.left + 4;
  for (ToolBarEntry& entry : entries) {
    if (entry.kind == ToolBarEntry::Kind::Gap) {
      x += 14;
      continue;
    }
    if (!entry.visible) continue;
    ui::Rect& r = entry.bounds;
    if (entry.kind == ToolBarEntry::Kind::Separator) {
      // With x at 10 the line spans 14 to 16 and the next entry starts at 24, which leaves 8
      // pixels after it.
      r = {x + 4, r.top, x + 6, r.bottom};
      x += 14;
      continue;
    }
    r = r.MovedTo({x, area.top + (area.Height() - r.Height()) / 2});
    x += r.Width() + 4;
  }
}

}  // namespace velor::navi
