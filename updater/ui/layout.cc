/*
 * Computes where controls go when a dialog changes size, working only on rectangles; moving real
 * windows is left to the `place` callback. Apply settles the edges first, then overlaps, then
 * stores the results. The order of Add calls matters: it decides which references see this pass's
 * result and which of two overlapping controls gives way. ControlMoved feeds outside moves back
 * into the initial rectangles, and running_ keeps the manager's own moves out of that path.
 */
#include "ui/layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "ui/confirm_model.h"

namespace velor::updater::gui {

using velor::ui::Rect;

namespace {

int Clamp(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

bool Horizontal(int code) {
  return code == kEdgeLeft || code == kEdgeRight || code == kEdgeHCentre;
}

bool KnownEdge(int code) {
  return code == kEdgeLeft || code == kEdgeTop || code == kEdgeRight || code == kEdgeBottom ||
         code == kEdgeHCentre || code == kEdgeVCentre;
}

long long Size(int code, const Rect& r) {
  return Horizontal(code) ? static_cast<long long>(r.right) - r.left
                          : static_cast<long long>(r.bottom) - r.top;
}

bool Meets(const Rect& a, const Rect& b) {
  if (a.Empty() || b.Empty()) return false;
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

int MulDiv(int v, int mul, int div) {
  const long long p = static_cast<long long>(v) * mul;
  // Rounds halves away from zero: 7 * 6 / 4 is 10.5 and gives 11, and with -7 it gives -11.
  return Clamp(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

}  // namespace

long long XRectEdge(int code, const Rect& r) {
  switch (code) {
    case kEdgeLeft: return r.left;
    case kEdgeTop: return r.top;
    case kEdgeRight: return r.right;
    case kEdgeBottom: return r.bottom;
    // The shift rounds down where a division would round toward zero: sides -3 and 0 give -2, not
    // -1.
    case kEdgeHCentre: return (static_cast<long long>(r.left) + r.right) >> 1;
    case kEdgeVCentre: return (static_cast<long long>(r.top) + r.bottom) >> 1;
    default: return 0;
  }
}

void XLayoutManager::Add(const XLayoutItem& item, const Rect& rect, bool visible,
                         bool clip_siblings) {
  rules_.push_back({item, rect, rect, visible, clip_siblings});
}

XLayoutRule* XLayoutManager::Find(int control) {
  for (XLayoutRule& r : rules_)
    if (r.item.control == control) return &r;
  return nullptr;
}

bool XLayoutManager::ControlMoved(int control, const Rect& now, bool moved, bool sized) {
  XLayoutRule* r = Find(control);
  if (!r || running_ || now == r->current) return false;
  Rect init = r->initial;
  // With only `moved` set, the initial size is kept even if a pass has since stretched the
  // control; with both flags set the result equals `now`.
  if (moved) init = init.MovedTo({now.left, now.top});
  if (sized) init = {init.left, init.top, init.left + now.Width(), init.top + now.Height()};
  r->initial = init;
  r->current = now;
  return true;
}

std::vector<Rect> XLayoutManager::Apply(
    const Rect& dialog_now, const std::function<void(int control, const Rect&)>& place) {
  // The destructor clears running_ on every way out, including an exception from `place`.
  struct Pass {
    bool& running;
    explicit Pass(bool& r) : running(r) { running = true; }
    ~Pass() { running = false; }
  } pass(running_);
  std::vector<Rect> out(rules_.size());
  // Left and top come first because modes 4 and 8 read v[0] and v[1].
  static constexpr int kCodes[4] = {kEdgeLeft, kEdgeTop, kEdgeRight, kEdgeBottom};
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    XLayoutRule& rule = rules_[i];
    long long v[4];
    for (int e = 0; e < 4; ++e) {
      const XLayoutEdge& spec = rule.item.edges[e];
      const long long initial = XRectEdge(kCodes[e], rule.initial);
      v[e] = initial;
      // The reference's rectangles, initial and now.
      Rect ref_init = dialog_initial_, ref_now = dialog_now;
      if (spec.ref != kLayoutDialog) {
        std::size_t k = 0;
        while (k < rules_.size() && rules_[k].item.control != spec.ref) ++k;
        if (k == rules_.size()) k = 0;
        ref_init = rules_[k].initial;
        // out[k] is still as the edge rules left it; overlaps are settled only after this loop.
        ref_now = k < i ? out[k] : rules_[k].current;
      }
      const int code = spec.ref_edge;
      switch (spec.mode) {
        case 1:
          if (KnownEdge(code)) v[e] = initial + XRectEdge(code, ref_now) - XRectEdge(code, ref_init);
          break;
        case 2:
          if (KnownEdge(code)) {
            const long long init_size = std::max<long long>(Size(code, ref_init), 1);
            // Multiplying before dividing keeps the fraction: an edge 50 into a width of 200 goes
            // to 50 * 300 / 200 = 75 when the width becomes 300.
            v[e] = XRectEdge(code, ref_now) +
                   (initial - XRectEdge(code, ref_init)) * Size(code, ref_now) / init_size;
          }
          break;
        case 4:
          if (kCodes[e] == kEdgeRight) v[e] = v[0] + rule.initial.Width();
          break;
        case 8:
          if (kCodes[e] == kEdgeBottom) v[e] = v[1] + rule.initial.Height();
          break;
        case 16:
        case 32:
        case 64:
        case 128:
          if (KnownEdge(code)) v[e] = XRectEdge(code, ref_now);
          break;
        default:
          break;
      }
    }
    out[i] = {Clamp(v[0]), Clamp(v[1]), Clamp(v[2]), Clamp(v[3])};
  }
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (!rules_[i].visible || rules_[i].clip_siblings) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (!rules_[j].visible || rules_[j].clip_siblings) continue;
      if (Meets(out[i], out[j])) {
        // An emptied rectangle meets nothing, so a later control may take the place this one lost.
        out[i] = {};
        break;
      }
    }
  }
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    Rect& r = out[i];
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    rules_[i].current = r;
  }
  // Runs after the rules have their new current rectangles and while running_ is still true, so
  // ControlMoved ignores reports caused by these moves.
  if (place)
    for (std::size_t i = 0; i < rules_.size(); ++i) place(rules_[i].item.control, out[i]);
  return out;
}

Rect DialogUnitsRect(int x, int y, int w, int h, int avg_width, int height) {
  // The far sides are converted, not the width and height, so controls that touch in dialog units
  // touch in pixels. With a character width of 6, x 7 and w 21 give 11 to 42, which is 31 pixels,
  // though 21 units alone round to 32.
  return {MulDiv(x, avg_width, 4), MulDiv(y, height, 8), MulDiv(x + w, avg_width, 4),
          MulDiv(y + h, height, 8)};
}

std::vector<XLayoutItem> ConfirmDialogRules() {
  const XLayoutEdge left{1, kEdgeLeft, kLayoutDialog}, top{1, kEdgeTop, kLayoutDialog},
      right{1, kEdgeRight, kLayoutDialog}, bottom{1, kEdgeBottom, kLayoutDialog},
      keep_width{4, kEdgeLeft, kLayoutDialog}, keep_height{8, kEdgeTop, kLayoutDialog};
  // Details come before the list and the line, and the line before the buttons, so that references
  // see this pass's rectangles. When the dialog grows by 20 in height, the details, line and
  // buttons move down 20 and the list, whose top stays, takes the extra height.
  return {
      {kIdIcon, {left, top, keep_width, keep_height}},
      {kIdText, {left, top, right, keep_height}},
      {kIdDetails, {left, bottom, right, bottom}},
      {kIdTreeList, {left, top, right, XLayoutEdge{1, kEdgeTop, kIdDetails}}},
      {kIdLine, {left, XLayoutEdge{1, kEdgeBottom, kIdDetails}, right, bottom}},
      {kIdAccept, {right, XLayoutEdge{1, kEdgeBottom, kIdLine}, keep_width, keep_height}},
      {kIdRefuse, {right, XLayoutEdge{1, kEdgeBottom, kIdLine}, keep_width, keep_height}},
  };
}

}  // namespace velor::updater::gui
