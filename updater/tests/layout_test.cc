/*
 * Drives an XLayoutManager with rules and rectangles and checks where a dialog's controls land
 * once the dialog changes size. A test builds the manager from the dialog's initial rectangle,
 * adds controls with their rules, then calls Apply with the new dialog rectangle and compares the
 * returned rectangles, which stand in the order of Add. That order matters, since a rule may refer
 * to another control and a later control gives way to an earlier one it overlaps. The last test
 * does the same with the confirm dialog's own rules.
 */
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "ui/confirm_model.h"
#include "ui/dialog_templates.h"

namespace velor::updater::gui {
namespace {

using velor::ui::Rect;

// Left and top follow the dialog's left and top (which stay where they are).
XLayoutItem Still(int control) {
  // Edges are indexed 0 left, 1 top, 2 right, 3 bottom. Right and bottom also hang on the dialog's
  // left and top, so a larger dialog leaves the control's size unchanged.
  XLayoutItem item{control, {}};
  item.edges[0] = {1, kEdgeLeft, kLayoutDialog};
  item.edges[1] = {1, kEdgeTop, kLayoutDialog};
  item.edges[2] = {1, kEdgeLeft, kLayoutDialog};
  item.edges[3] = {1, kEdgeTop, kLayoutDialog};
  return item;
}

// The control starts at {10, 20, 30, 40}. Mode 1 keeps the distance to the reference: 10 - 100 =
// -90, then 201 - 90 = 111. Mode 2 scales it by new over initial size: 10 * 201 / 100 = 20, and to
// the right -90 * 201 / 100 = -180, giving 201 - 180 = 21. The vertical centre goes from 50 to 75,
// so the top goes from 20 to 45.
TEST(LayoutTest, EdgeFromModeAndReference) {
  struct Case {
    const char* shows;
    int edge;  // 0 left .. 3 bottom
    XLayoutEdge spec;
    Rect dialog_initial, dialog_now;
    int value;
  } cases[] = {
      {"1: keeps the distance to the right", 0, {1, kEdgeRight}, {0, 0, 100, 100}, {0, 0, 201, 151}, 111},
      {"1: to the bottom", 3, {1, kEdgeBottom}, {0, 0, 100, 100}, {0, 0, 201, 151}, 91},
      {"1: to the vertical centre", 1, {1, kEdgeVCentre}, {0, 0, 100, 100}, {0, 0, 201, 151}, 45},
      {"2: proportional, truncated", 0, {2, kEdgeLeft}, {0, 0, 100, 100}, {0, 0, 201, 151}, 20},
      {"2: negative distance truncates toward zero", 0, {2, kEdgeRight}, {0, 0, 100, 100},
       {0, 0, 201, 151}, 21},
      {"2: heights for a vertical edge", 1, {2, kEdgeTop}, {0, 0, 100, 100}, {0, 0, 201, 151}, 30},
      {"2: an initial size of 0 counts as 1", 0, {2, kEdgeLeft}, {0, 0, 0, 0}, {0, 0, 3, 3}, 30},
      {"2: a negative initial size counts as 1", 0, {2, kEdgeLeft}, {0, 0, -5, -5}, {0, 0, 2, 2}, 20},
      {"4: right = new left + initial width", 2, {4, kEdgeLeft}, {0, 0, 100, 100}, {0, 0, 201, 151}, 30},
      {"8: bottom = new top + initial height", 3, {8, kEdgeTop}, {0, 0, 100, 100}, {0, 0, 201, 151}, 40},
      {"4 on another edge keeps the initial edge", 0, {4, kEdgeRight}, {0, 0, 100, 100}, {0, 0, 201, 151}, 10},
      {"8 on another edge keeps the initial edge", 2, {8, kEdgeRight}, {0, 0, 100, 100}, {0, 0, 201, 151}, 30},
      {"16: exactly the reference edge", 2, {16, kEdgeRight}, {0, 0, 100, 100}, {0, 0, 201, 151}, 201},
      {"128: the same", 3, {128, kEdgeBottom}, {0, 0, 100, 100}, {0, 0, 201, 151}, 151},
      {"an unknown mode keeps the initial edge", 2, {3, kEdgeRight}, {0, 0, 100, 100}, {0, 0, 201, 151}, 30},
      {"an unknown reference edge keeps it too", 2, {1, 64}, {0, 0, 100, 100}, {0, 0, 201, 151}, 30},
      {"64-bit intermediates, clamped", 2, {2, kEdgeRight}, {0, 0, 1, 1}, {0, 0, INT_MAX, 1}, INT_MAX},
  };
  for (const Case& c : cases) {
    XLayoutManager m(c.dialog_initial);
    XLayoutItem item{7, {}};
    // Edges not under test keep their initial values (an unknown mode).
    for (XLayoutEdge& e : item.edges) e = {0, kEdgeLeft, kLayoutDialog};
    item.edges[c.edge] = c.spec;
    // Hidden, so that the overlap step takes no part and the edge arithmetic is seen alone.
    m.Add(item, {10, 20, 30, 40}, /*visible=*/false);
    const Rect r = m.Apply(c.dialog_now)[0];
    const int got[4] = {r.left, r.top, r.right, r.bottom};
    EXPECT_EQ(c.value, got[c.edge]) << c.shows;
  }
}

TEST(LayoutTest, EdgesOfARectangle) {
  const Rect r{-3, -7, 0, 2};
  EXPECT_EQ(-3, XRectEdge(kEdgeLeft, r));
  EXPECT_EQ(-7, XRectEdge(kEdgeTop, r));
  EXPECT_EQ(0, XRectEdge(kEdgeRight, r));
  EXPECT_EQ(2, XRectEdge(kEdgeBottom, r));
  // The centre is the halved sum of both edges, rounded down: (-3 + 0) / 2 gives -2, where plain
  // integer division would give -1.
  EXPECT_EQ(-2, XRectEdge(kEdgeHCentre, r)) << "-1.5 floors";
  EXPECT_EQ(-3, XRectEdge(kEdgeVCentre, r)) << "-2.5 floors";
  EXPECT_EQ(0, XRectEdge(3, r));
}

TEST(LayoutTest, ReferencesInRuleOrder) {
  const Rect dialog{0, 0, 100, 100};
  XLayoutManager m(dialog);
  // A's left follows B's right; B is added after A, so A sees B's
  // rectangle of the pass before (its initial one at first).
  XLayoutItem a = Still(1);
  a.edges[0] = {1, kEdgeRight, 2};
  a.edges[2] = {4, kEdgeLeft};
  XLayoutItem b = Still(2);
  b.edges[2] = {1, kEdgeRight, kLayoutDialog};
  // C refers to a control that has no rule: the first rule stands in.
  XLayoutItem c = Still(3);
  c.edges[1] = {1, kEdgeBottom, 99};
  c.edges[3] = {8, kEdgeTop};
  m.Add(a, {60, 0, 70, 10}, false);
  m.Add(b, {0, 20, 50, 30}, false);
  m.Add(c, {0, 40, 10, 50}, false);
  // B's right keeps its distance of 50 from the dialog's right and goes from 50 to 100, but A was
  // worked out before B in this pass and still measured from 50.
  auto first = m.Apply({0, 0, 150, 100});
  EXPECT_EQ((Rect{60, 0, 70, 10}), first[0]) << "B's initial rectangle";
  EXPECT_EQ((Rect{0, 20, 100, 30}), first[1]);
  EXPECT_EQ((Rect{0, 40, 10, 50}), first[2]) << "follows A's bottom, which stayed";
  // Applying the same size again changes A: it now reads B's right as 100 and lands at 100 + 10 =
  // 110.
  auto second = m.Apply({0, 0, 150, 100});
  EXPECT_EQ((Rect{110, 0, 120, 10}), second[0]) << "B's rectangle of the first pass";
}

TEST(LayoutTest, OverlapCollapsesLaterControls) {
  struct Case {
    const char* shows;
    bool visible, clip;
    bool collapses;
  } cases[] = {
      {"visible controls that meet: the later one collapses", true, false, true},
      {"a hidden control takes no part", false, false, false},
      {"a clip-siblings control takes no part", true, true, false},
  };
  for (const Case& c : cases) {
    XLayoutManager m({0, 0, 100, 100});
    m.Add(Still(1), {0, 0, 50, 50});
    m.Add(Still(2), {40, 40, 90, 90}, c.visible, c.clip);
    auto out = m.Apply({0, 0, 100, 100});
    const Rect kept{40, 40, 90, 90};
    EXPECT_EQ(c.collapses ? Rect{} : kept, out[1]) << c.shows;
    EXPECT_EQ((Rect{0, 0, 50, 50}), out[0]) << c.shows;
  }
  // The test uses rectangles as settled in the pass: B collapsed, so C,
  // where B was, stays; an inverted rectangle meets nothing.
  XLayoutManager m({0, 0, 100, 100});
  m.Add(Still(1), {0, 0, 50, 50});
  m.Add(Still(2), {40, 40, 90, 90});
  // Overlaps the rectangle given for control 2 but not control 1, so it stays only because control
  // 2 has already collapsed.
  m.Add(Still(3), {60, 60, 95, 95});
  XLayoutItem inverted = Still(4);
  // Right becomes 0 while left is 20. The result has right raised to left, and it is not collapsed
  // although {20, 20, 30, 30} lies inside control 1.
  inverted.edges[2] = {16, kEdgeLeft};  // right := the dialog's left (0)
  m.Add(inverted, {20, 20, 30, 30});
  auto out = m.Apply({0, 0, 100, 100});
  EXPECT_EQ(Rect{}, out[1]);
  EXPECT_EQ((Rect{60, 60, 95, 95}), out[2]);
  EXPECT_EQ((Rect{20, 20, 20, 30}), out[3]) << "zero width at its left";
}

TEST(LayoutTest, AControlMovedByProgramKeepsItsPlace) {
  XLayoutManager m({0, 0, 100, 100});
  XLayoutItem item = Still(1);
  item.edges[0] = {1, kEdgeRight};  // follows the dialog's right edge
  item.edges[2] = {4, kEdgeLeft};
  m.Add(item, {80, 10, 90, 20});
  EXPECT_FALSE(m.ControlMoved(2, {0, 0, 5, 5}, true, true)) << "no rule for it";
  EXPECT_FALSE(m.ControlMoved(1, {80, 10, 90, 20}, true, false)) << "where the manager put it";

  EXPECT_TRUE(m.ControlMoved(1, {50, 30, 60, 40}, /*moved=*/true, /*sized=*/false));
  EXPECT_EQ((Rect{50, 30, 60, 40}), m.Apply({0, 0, 100, 100})[0]);
  // The taken-over left of 50 lies 50 short of the dialog's right at 100, so a right of 120 gives
  // 120 - 50 = 70.
  EXPECT_EQ((Rect{70, 30, 80, 40}), m.Apply({0, 0, 120, 100})[0]) << "follows from there";

  // Moved while the dialog is 20 wider: the new top-left becomes the
  // initial one, so at this width the rule puts the control 20 further on.
  EXPECT_TRUE(m.ControlMoved(1, {70, 50, 95, 65}, /*moved=*/true, /*sized=*/false));
  EXPECT_EQ((Rect{90, 50, 100, 60}), m.Apply({0, 0, 120, 100})[0])
      << "the new top-left with the initial size, laid out for the wider dialog";
  // Just the size is taken, 25 by 15, so the initial rectangle becomes {70, 50, 95, 65}. At width
  // 120 its left is 90, and at 100 it shows as it is.
  EXPECT_TRUE(m.ControlMoved(1, {90, 50, 115, 65}, /*moved=*/false, /*sized=*/true));
  EXPECT_EQ((Rect{90, 50, 115, 65}), m.Apply({0, 0, 120, 100})[0]) << "the new size kept";
  EXPECT_EQ((Rect{70, 50, 95, 65}), m.Apply({0, 0, 100, 100})[0]);
}

TEST(LayoutTest, ThePassPlacesControlsAndIgnoresItsOwnMoves) {
  XLayoutManager m({0, 0, 100, 100});
  XLayoutItem a = Still(1), b = Still(2);
  b.edges[0] = {1, kEdgeRight};
  b.edges[2] = {1, kEdgeRight};
  m.Add(a, {0, 0, 10, 10});
  m.Add(b, {80, 0, 90, 10});
  std::vector<std::pair<int, Rect>> placed;
  EXPECT_FALSE(m.Running());
  // Placing a window can itself report a move. If that were taken for a move by the program, it
  // would overwrite the initial rectangle that later passes measure from.
  m.Apply({0, 0, 150, 100}, [&](int control, const Rect& r) {
    EXPECT_TRUE(m.Running());
    EXPECT_FALSE(m.ControlMoved(control, {1, 1, 2, 2}, true, true))
        << "a move inside the pass is the manager's own";
    placed.emplace_back(control, r);
  });
  EXPECT_FALSE(m.Running());
  EXPECT_EQ((std::vector<std::pair<int, Rect>>{{1, {0, 0, 10, 10}}, {2, {130, 0, 140, 10}}}),
            placed);
  EXPECT_EQ((Rect{80, 0, 90, 10}), m.Rules()[1].initial) << "untouched by the pass";
}

// Pixel rectangles from the confirm dialog's template and a manager loaded with its rules. The
// client member has to stay ahead of manager, which is built from it, as members are initialised
// in declaration order.
struct Dialog113 {
  static constexpr int kAvg = 6, kHeight = 14;  // MS Sans Serif 8 on the test font
  Rect client = DialogUnitsRect(0, 0, kConfirmWidth, kConfirmHeight, kAvg, kHeight);
  XLayoutManager manager{client};
  std::map<int, Rect> initial;
  Dialog113() {
    for (const DialogControl& c : kConfirmControls)
      initial[c.id] = DialogUnitsRect(c.x, c.y, c.w, c.h, kAvg, kHeight);
    // The map yields an empty rectangle for an id it does not hold, so the control table has to be
    // read in first.
    for (const XLayoutItem& item : ConfirmDialogRules()) manager.Add(item, initial[item.control]);
  }
  // Takes the change in width and height, not the new size. The result carries no ids, so entry i
  // is matched with rule i.
  std::map<int, Rect> Apply(int dw, int dh) {
    auto out = manager.Apply({0, 0, client.right + dw, client.bottom + dh});
    std::map<int, Rect> by_id;
    for (std::size_t i = 0; i < out.size(); ++i) by_id[manager.Rules()[i].item.control] = out[i];
    return by_id;
  }
};

Rect Moved(Rect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

TEST(LayoutTest, SelectionDialogGrowsShrinksAndRestores) {
  Dialog113 d;
  EXPECT_EQ((Rect{0, 0, 474, 464}), d.client);
  auto grown = d.Apply(100, 80);
  const Rect tree = d.initial[kIdTreeList];
  EXPECT_EQ((Rect{tree.left, tree.top, tree.right + 100, tree.bottom + 80}), grown[kIdTreeList]);
  EXPECT_EQ(Moved(d.initial[kIdDetails], 0, 80).Height(), grown[kIdDetails].Height());
  EXPECT_EQ((Rect{d.initial[kIdDetails].left, d.initial[kIdDetails].top + 80,
                  d.initial[kIdDetails].right + 100, d.initial[kIdDetails].bottom + 80}),
            grown[kIdDetails]);
  EXPECT_EQ(Moved(d.initial[kIdAccept], 100, 80), grown[kIdAccept]);
  EXPECT_EQ(Moved(d.initial[kIdRefuse], 100, 80), grown[kIdRefuse]);
  EXPECT_EQ(d.initial[kIdIcon], grown[kIdIcon]);
  // Shrunk until the tree would pass above its top: it collapses, and the
  // details box that now meets the text collapses too; nothing overlaps.
  auto shrunk = d.Apply(0, -220);
  EXPECT_TRUE(shrunk[kIdTreeList].Empty());
  EXPECT_EQ(Rect{}, shrunk[kIdDetails]);
  for (auto& [a, ra] : shrunk)
    for (auto& [b, rb] : shrunk)
      if (a < b && !ra.Empty() && !rb.Empty()) {
        EXPECT_FALSE(std::max(ra.left, rb.left) < std::min(ra.right, rb.right) &&
                     std::max(ra.top, rb.top) < std::min(ra.bottom, rb.bottom))
            << a << " meets " << b;
      }
  // The pass measures from the initial rectangles, not from the collapsed ones, so the original
  // size brings back the original layout exactly.
  auto restored = d.Apply(0, 0);
  for (auto& [id, r] : restored) EXPECT_EQ(d.initial[id], r) << id;
}

}  // namespace
}  // namespace velor::updater::gui
