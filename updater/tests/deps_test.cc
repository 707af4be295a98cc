/*
 * Checks the dependency tree from its "-deps:" text to the selection of components. The text is
 * parsed into nodes, each node is linked to the component with the same app and module, and
 * selection then works through the nodes on the components' flags. Nodes and components are
 * separate: a node may have no component, and a component no node. The tests cover malformed
 * values, very deep nesting, the walk order, and the rules by which availability, ancestors and
 * the D letter limit a selection.
 */
#include "deps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "state.h"

namespace velor::updater {
namespace {

// The tree as text: app/module, letters, 'text', (children); siblings
// separated by blanks. Checks every parent link on the way.
std::string Dump(const XDependency* first, const XDependency* parent = nullptr) {
  std::string out;
  for (const XDependency* n = first; n; n = n->next) {
    EXPECT_EQ(n->parent, parent) << n->app << "/" << n->module;
    if (!out.empty()) out += " ";
    out += std::to_string(n->app) + "/" + std::to_string(n->module);
    // Letters are written in a fixed order, so a value with "XD" dumps as "DX".
    if (n->flags & XCOMP_FLAG_D) out += "D";
    if (n->flags & XCOMP_FLAG_X) out += "X";
    // An empty text must be stored as null: "{1|0|X|}" dumps as "1/0X", without a pair of quotes.
    if (n->text) out += "'" + std::string(n->text) + "'";
    // One call per nesting level, which suits the small trees here; the test with 100000 levels
    // walks with deps_next instead.
    if (n->firstChild) out += "(" + Dump(n->firstChild, n) + ")";
  }
  return out;
}

// Frees the tree at the end of the scope; after a refused or empty value that means deps_free is
// given null.
struct Tree {
  XDependency* first = nullptr;
  ~Tree() { deps_free(first); }
};

// Malformed values give 22, a closing brace with nothing open gives -1. A text ends at a brace, so
// in "{1|0|X|a{b}}" the "{b" starts a child without a number and fails. Blanks may surround the
// first number but not follow the "|" before the second, and a number too large is held at
// 2147483647.
TEST(DepsParseTest, Values) {
  struct Case {
    const char* value;
    int code;
    const char* tree;
  } cases[] = {
      {"{1|0|X{1|1}}", 0, "1/0X(1/1)"},
      {"{1|0||Texto libre}", 0, "1/0'Texto libre'"},
      {"{1|0|XD|Aviso{2|0}}", 0, "1/0DX'Aviso'(2/0)"},
      {"{1|0||Aviso}", 0, "1/0'Aviso'"},
      {"{1|0|X|}", 0, "1/0X"},
      {"{1|0|||t}", 0, "1/0'|t'"},
      {"{1|0|D{2|0|X}{3|0}}", 0, "1/0D(2/0X 3/0)"},
      {"{1|0{2|0{3|0}}}", 0, "1/0(2/0(3/0))"},
      {" {1|0} {2|3}\t", 0, "1/0 2/3"},
      {"{ 1 |0 {2|0} }", 0, "1/0(2/0)"},
      {"{99999999999|0}", 0, "2147483647/0"},
      {"", 0, ""},
      // A lone "|" where the module or the letters could begin is passed over.
      {"{1|0| {2|0}}", 0, "1/0(2/0)"},
      {"{1||0}", 0, "1/0"},
      {"{1|0| |Aviso}", 22, ""},
      {"{1| 0}", 22, ""},
      {"{1|0|Z}", 22, ""},
      {"{1|0|x}", 22, ""},
      {"{1}", 22, ""},
      {"{1|0", 22, ""},
      {"{1|0|X|texto", 22, ""},
      {"{1|0}x", 22, ""},
      {"{|0}", 22, ""},
      {"{", 22, ""},
      {"{1|0|X|a{b}}", 22, ""},
      {"{1|0}}", -1, ""},
      {"}", -1, ""},
  };
  for (const Case& c : cases) {
    Tree t;
    // A pointer that is neither null nor valid: deps_parse must overwrite it on success, on
    // failure and for the empty value, without ever following it.
    t.first = reinterpret_cast<XDependency*>(1);
    EXPECT_EQ(deps_parse(&t.first, c.value), c.code) << c.value;
    if (c.code != 0) {
      EXPECT_EQ(t.first, nullptr) << c.value;
    }
    EXPECT_EQ(Dump(t.first), c.tree) << c.value;
  }
}

TEST(DepsParseTest, DeepNestingNeedsNoStack) {
  std::string value;
  for (int i = 0; i < 100000; ++i) value += "{1|" + std::to_string(i);
  XDependency* unclosed = nullptr;
  // At this point 100000 nodes are open and none is closed; the parse must fail and still hand
  // back null.
  EXPECT_EQ(deps_parse(&unclosed, value), 22);
  EXPECT_EQ(unclosed, nullptr);
  value += std::string(100000, '}');
  Tree t;
  ASSERT_EQ(deps_parse(&t.first, value), 0);
  int depth = 0;
  // Every node has a single child, so the number of nodes visited equals the depth.
  for (XDependency* n = t.first; n; n = deps_next(n)) ++depth;
  EXPECT_EQ(depth, 100000);
}

// Components for the tree: each pair with its flags, in list order.
class DepsSelectTest : public ::testing::Test {
 protected:
  void Build(const char* value, std::vector<XComponent> components) {
    // The vector owns the components, and both the next pointers and the nodes hold addresses of
    // its elements; it must not grow or shrink once they are linked.
    components_ = std::move(components);
    for (std::size_t i = 0; i + 1 < components_.size(); ++i) components_[i].next = &components_[i + 1];
    ASSERT_EQ(deps_parse(&tree_.first, value), 0);
    deps_link(components_.empty() ? nullptr : components_.data(), tree_.first);
  }
  XDependency* Node(int app, int module) { return deps_find(tree_.first, app, module); }
  std::uint32_t Flags(int app, int module) {
    XDependency* n = Node(app, module);
    // 0xDEAD stands for a missing node or component. Its bit 0x02 is clear, so Selected() answers
    // false in that case.
    return n && n->component ? n->component->flags : 0xDEAD;
  }
  bool Selected(int app, int module) { return (Flags(app, module) & XCOMP_SELECTED) != 0; }

  static XComponent C(int app, int module, std::uint32_t flags = XCOMP_AVAILABLE) {
    XComponent c;
    c.app = app;
    c.module = module;
    c.flags = flags;
    return c;
  }

  Tree tree_;
  std::vector<XComponent> components_;
};

// The pair 1/1 occurs twice on both sides. Both components match the first node in pre-order and
// take its D, but the node keeps the later one; the second node stays without a component, and its
// X reaches nobody. The pair 5/5 has no node and keeps its flags.
TEST_F(DepsSelectTest, LinkGivesLettersAndTheLaterOfTwoEqualPairsWins) {
  Build("{1|0|X{1|1|D}}{1|1|X}", {C(1, 0, 0), C(1, 1, 0), C(1, 1, 0), C(5, 5, 0)});
  EXPECT_EQ(Node(1, 0)->component, &components_[0]);
  EXPECT_EQ(Node(1, 1)->component, &components_[2]) << "the later component replaces";
  EXPECT_EQ(components_[0].flags, XCOMP_FLAG_X);
  EXPECT_EQ(components_[1].flags, XCOMP_FLAG_D);
  EXPECT_EQ(components_[2].flags, XCOMP_FLAG_D) << "the first node in pre-order only";
  EXPECT_EQ(components_[3].flags, 0u);
  EXPECT_EQ(tree_.first->next->component, nullptr);
}

// While the parent is selected the child is locked, so deselecting it changes nothing. Deselecting
// the parent leaves the child selected but free again.
TEST_F(DepsSelectTest, ASelectedParentBringsItsChildAndDeselectsAlone) {
  Build("{1|0|X{1|1}}", {C(1, 0), C(1, 1)});
  EXPECT_TRUE(deps_can_select(Node(1, 0)));
  EXPECT_TRUE(deps_can_select(Node(1, 1)));
  deps_select(Node(1, 0));
  EXPECT_TRUE(Selected(1, 0));
  EXPECT_TRUE(Selected(1, 1));
  EXPECT_FALSE(deps_can_select(Node(1, 1)));
  deps_deselect(Node(1, 1));
  EXPECT_TRUE(Selected(1, 1)) << "not selectable: no change";
  deps_deselect(Node(1, 0));
  EXPECT_FALSE(Selected(1, 0));
  EXPECT_TRUE(Selected(1, 1)) << "the child keeps its state";
  EXPECT_TRUE(deps_can_select(Node(1, 1)));
}

// 2/0 is unavailable, yet 3/0 is still held by 1/0 above it: the search for a selected ancestor
// does not stop at the direct parent.
TEST_F(DepsSelectTest, AncestorsCountAtAnyDepth) {
  Build("{1|0{2|0{3|0}}}", {C(1, 0, XCOMP_AVAILABLE | XCOMP_SELECTED), C(2, 0, 0), C(3, 0)});
  EXPECT_FALSE(deps_can_select(Node(3, 0))) << "the grandparent is available and selected";
  EXPECT_TRUE(deps_ancestor_has_flags(Node(3, 0), XCOMP_SELECTED));
  // A mask of 0 counts every ancestor; with XCOMP_AVAILABLE 2/0 drops out and 1 remains.
  EXPECT_EQ(deps_count_ancestors(Node(3, 0), 0), 2);
  EXPECT_EQ(deps_count_ancestors(Node(3, 0), XCOMP_AVAILABLE), 1);
  EXPECT_FALSE(deps_can_select(Node(2, 0))) << "unavailable";
  components_[0].flags = XCOMP_AVAILABLE;
  EXPECT_TRUE(deps_can_select(Node(3, 0)));
}

TEST_F(DepsSelectTest, SelectMarksTheSubtreeOnlyNeverFollowingSiblings) {
  Build("{1|0{2|0}{4|0}}{3|0}", {C(1, 0), C(2, 0), C(3, 0), C(4, 0)});
  deps_select(Node(2, 0));
  EXPECT_TRUE(Selected(2, 0));
  EXPECT_FALSE(Selected(4, 0));
  EXPECT_FALSE(Selected(1, 0));
  // Takes in 2/0 and 4/0 below it and must stop there, although 3/0 comes next in pre-order.
  deps_select(Node(1, 0));
  EXPECT_TRUE(Selected(4, 0));
  EXPECT_FALSE(Selected(3, 0));
}

TEST_F(DepsSelectTest, AutoSelectOverUnavailableNodesAndDChildren) {
  struct Case {
    const char* tree;
    std::vector<XComponent> components;
    std::vector<std::pair<int, bool>> selected;  // app (module 0) -> selected
  };
  const Case cases[] = {
      // An unavailable middle node: its D child still comes with the top.
      {"{1|0{2|0{3|0|D}}{4|0|D}}",
       {C(1, 0), C(2, 0, 0), C(3, 0), C(4, 0)},
       {{1, true}, {2, false}, {3, true}, {4, true}}},
      // An unavailable top: a D child stays out, a plain child goes in alone.
      {"{1|0{2|0|D}{3|0}}", {C(1, 0, 0), C(2, 0), C(3, 0)}, {{1, false}, {2, false}, {3, true}}},
      // A node without a component: never selectable, its child is.
      {"{9|0{1|0}}", {C(1, 0)}, {{1, true}}},
  };
  for (const Case& c : cases) {
    Tree fresh;
    // Hands the previous round's tree to `fresh`, which frees it when the round ends, and leaves
    // tree_ empty for Build.
    std::swap(tree_.first, fresh.first);
    Build(c.tree, c.components);
    deps_auto_select(tree_.first);
    for (auto [app, selected] : c.selected) EXPECT_EQ(Selected(app, 0), selected) << c.tree << " " << app;
    // The first two trees have no 9/0, so deps_can_select is given null; in the third the node
    // exists without a component. Both must give false.
    EXPECT_FALSE(deps_can_select(Node(9, 0)));
  }
}

// The second argument of deps_set_flags is the bits to set, the third those to clear. Selecting an
// unavailable component has no effect, setting both bits together works, and clearing
// XCOMP_AVAILABLE takes XCOMP_SELECTED with it. XCOMP_CANCELLED has no such tie.
TEST_F(DepsSelectTest, SelectedNeverStaysOnAnUnavailableComponent) {
  Build("{1|0{2|0}}{3|0}", {C(1, 0, 0), C(2, 0, 0), C(3, 0)});
  deps_set_flags(Node(1, 0), XCOMP_SELECTED, 0);
  EXPECT_EQ(Flags(1, 0), 0u);
  deps_set_flags(Node(1, 0), XCOMP_SELECTED | XCOMP_AVAILABLE, 0);
  EXPECT_EQ(Flags(1, 0), XCOMP_SELECTED | XCOMP_AVAILABLE);
  deps_set_flags(Node(1, 0), 0, XCOMP_AVAILABLE);
  EXPECT_EQ(Flags(1, 0), 0u);
  // The tree form covers the node, its subtree and its following siblings.
  deps_set_flags_tree(Node(1, 0), XCOMP_CANCELLED, 0);
  EXPECT_EQ(Flags(1, 0), XCOMP_CANCELLED);
  EXPECT_EQ(Flags(2, 0), XCOMP_CANCELLED);
  EXPECT_EQ(Flags(3, 0), XCOMP_CANCELLED | XCOMP_AVAILABLE);
  deps_set_flags_tree(Node(2, 0), 0, XCOMP_CANCELLED);
  EXPECT_EQ(Flags(1, 0), XCOMP_CANCELLED) << "the parent of the start is not touched";
  EXPECT_EQ(Flags(2, 0), 0u);
}

// After a leaf the walk climbs until it finds a following sibling: from 3/0 through 2/0 to 4/0,
// then through 1/0 to 5/0.
TEST(DepsWalkTest, PreOrder) {
  Tree t;
  ASSERT_EQ(deps_parse(&t.first, "{1|0{2|0{3|0}}{4|0}}{5|0}"), 0);
  std::string order;
  for (XDependency* n = t.first; n; n = deps_next(n)) order += std::to_string(n->app);
  EXPECT_EQ(order, "12345");
  EXPECT_EQ(deps_next(nullptr), nullptr);
  // 4/0 exists, but both numbers of the pair must match.
  EXPECT_EQ(deps_find(t.first, 4, 1), nullptr);
}

}  // namespace
}  // namespace velor::updater
