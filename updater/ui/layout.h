// The dialog layout manager as a pure computation: each edge of each
// control follows a rule when the dialog changes size.
//
// Edge codes (of a reference edge, and of the edge being computed):
//   1 left, 2 top, 4 right, 8 bottom, 16 horizontal centre, 32 vertical
//   centre (a centre is the sum of the two sides halved toward minus
//   infinity).
// Modes:
//   1  the initial edge moved by as much as the reference edge moved
//   2  proportional: the initial distance to the reference edge times the
//      reference's size now over its initial size (width for edges 1, 4, 16,
//      height for 2, 8, 32; an initial size of 0 or less counts as 1;
//      truncated toward zero), added to the reference edge now
//   4  right edge only: the new left plus the initial width
//   8  bottom edge only: the new top plus the initial height
//   16, 32, 64, 128  exactly the reference edge now
// Any other mode, 4 or 8 on another edge, or an unknown reference edge
// keeps the control's initial edge.
//
// A reference is the dialog (kLayoutDialog: its client rectangle now and
// when the manager was made) or a control by its id; an id with no rule
// falls back to the first rule. A control refers to the rectangle computed
// for it earlier in the same pass, or, for a rule further on, to the one
// from the pass before (its initial rectangle before the first pass).
// Arithmetic is 64-bit and each result is clamped to int.
//
// After the edges, each control that takes part in the overlap test
// (visible, without the clip-siblings mark) and whose rectangle meets the
// rectangle of an earlier one that takes part, as settled in this pass,
// collapses to an empty rectangle at 0,0. An inverted rectangle is empty:
// it meets nothing and is applied as zero size at its left and top.
//
// A control moved or sized by anyone but the manager keeps its new place:
// its initial rectangle is updated (ControlMoved) and the dialog laid out
// again, so later passes start from there.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "ui/geometry.h"

namespace velor::updater::gui {

inline constexpr int kLayoutDialog = -1;

enum : int { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8, kEdgeHCentre = 16,
             kEdgeVCentre = 32 };

struct XLayoutEdge {
  int mode = 1;
  int ref_edge = kEdgeLeft;
  int ref = kLayoutDialog;  // kLayoutDialog or a control id
};

// One control's rule: its four edges in the order left, top, right, bottom.
struct XLayoutItem {
  int control = 0;
  std::array<XLayoutEdge, 4> edges;
};

struct XLayoutRule {
  XLayoutItem item;
  velor::ui::Rect initial;  // client coordinates when added (or moved by program)
  velor::ui::Rect current;  // last computed (the initial one before any pass)
  bool visible = true;
  bool clip_siblings = false;  // kept out of the overlap test
};

class XLayoutManager {
 public:
  // The dialog's client rectangle now.
  explicit XLayoutManager(const velor::ui::Rect& dialog_client) : dialog_initial_(dialog_client) {}

  void Add(const XLayoutItem& item, const velor::ui::Rect& rect, bool visible = true,
           bool clip_siblings = false);
  std::vector<XLayoutRule>& Rules() { return rules_; }
  const std::vector<XLayoutRule>& Rules() const { return rules_; }
  // The rule of `control`, nullptr when it has none.
  XLayoutRule* Find(int control);

  // `control` now has the rectangle `now`, after a move (`moved`) and/or a
  // size change (`sized`) made by someone else. Outside a layout pass and
  // when `now` differs from its current rectangle, its initial rectangle
  // moves to the new top-left keeping its size (moved) and/or keeps its
  // top-left taking the new size (sized), `now` becomes its current one,
  // and the result is true: the dialog is to be laid out again. Otherwise
  // (during a pass, a control without a rule, no change) nothing happens.
  bool ControlMoved(int control, const velor::ui::Rect& now, bool moved, bool sized);

  // True while a layout pass runs (the controls' own moves are then the
  // manager's).
  bool Running() const { return running_; }

  // The layout pass for the dialog's client rectangle `dialog_now`: the
  // rectangle each control is to take, in rule order (also kept as each
  // rule's current one). `place`, when given, moves each control to its
  // rectangle inside the pass.
  std::vector<velor::ui::Rect> Apply(
      const velor::ui::Rect& dialog_now,
      const std::function<void(int control, const velor::ui::Rect&)>& place = nullptr);

 private:
  velor::ui::Rect dialog_initial_;
  std::vector<XLayoutRule> rules_;
  bool running_ = false;
};

// The edge `code` of `r` (0 for an unknown code).
long long XRectEdge(int code, const velor::ui::Rect& r);

// Dialog units to pixels: x * avg_width / 4 and y * height / 8, rounded.
velor::ui::Rect DialogUnitsRect(int x, int y, int w, int h, int avg_width, int height);

// The rules of dialog 113, one per control, in the order they are added.
std::vector<XLayoutItem> ConfirmDialogRules();

}  // namespace velor::updater::gui
