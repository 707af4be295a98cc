// The component dependency tree given by "-deps:".
//
// A node stands for one application and module; selecting a node selects
// its whole subtree; a node marked D comes along only with its parent; a
// node marked X makes the updater ask navi32 to quit before its archive is
// installed. navi32 passes "{1|0|X{1|1}}". Grammar (blanks may stand before
// every token, not inside numbers or letters, not between a "|" and the
// module or letters behind it):
//
//   value   := node { node }
//   node    := "{" app "|" module [ "|" [ letters ] [ "|" text ] ] { node } "}"
//   app, module := decimal digits
//   letters := a run of "D" and "X"
//   text    := everything up to the next "{" or "}" (blanks kept); empty: none
//
// The parser also passes over a "|" that stands where the module or the
// letters could begin but is followed directly by neither. It works without
// recursion (a node's parent link is its stack), so no depth of nesting can
// exhaust the stack.
#pragma once

#include <cstdint>
#include <string_view>

namespace velor::updater {

struct XComponent;

struct XDependency {
  std::int32_t app = 0, module = 0;
  std::uint32_t flags = 0;             // XCOMP_FLAG_D, XCOMP_FLAG_X
  char* text = nullptr;                // owned dialog text, or null
  XComponent* component = nullptr;     // same app and module; not owned
  XDependency* parent = nullptr;       // null for top-level nodes
  XDependency* firstChild = nullptr;
  XDependency* next = nullptr;         // next sibling
};

// Parses `text` into a new tree (*first; null for an empty value): 0, 22 for
// a syntax error or a node that cannot be allocated, 12 when a text cannot
// be allocated, -1 for a "}" with no open node. On failure *first is null
// and nothing is left allocated.
int deps_parse(XDependency** first, std::string_view text);

// For each component in list order, the first node in pre-order with its
// app and module takes it (a later component with the same pair replaces an
// earlier one), and the component gains the node's D and X.
void deps_link(XComponent* components, XDependency* first);

// The first node in pre-order with that pair, or null.
XDependency* deps_find(XDependency* first, std::int32_t app, std::int32_t module);

// Pre-order successor: first child, else next sibling, else the next
// sibling of the nearest ancestor that has one, else null.
XDependency* deps_next(XDependency* node);

// The node's component has every bit of `mask` (no component: no bits).
bool deps_has_flags(const XDependency* node, std::uint32_t mask);
// Some proper ancestor has every bit of `mask`.
bool deps_ancestor_has_flags(const XDependency* node, std::uint32_t mask);
// Proper ancestors whose component has every bit of `mask` (mask 0: all).
int deps_count_ancestors(const XDependency* node, std::uint32_t mask);

// The component is available, not D, and no ancestor is available and
// selected.
bool deps_can_select(const XDependency* node);

// On the node's component: flags := (flags & ~clear) | set, except that
// XCOMP_SELECTED never goes on a component that is not available.
void deps_set_flags(XDependency* node, std::uint32_t set, std::uint32_t clear);
// deps_set_flags on the node and its descendants, depth first, then the same
// for each following sibling.
void deps_set_flags_tree(XDependency* node, std::uint32_t set, std::uint32_t clear);

// When selectable: XCOMP_SELECTED on the node and its whole subtree
// (available ones only), never on its following siblings.
void deps_select(XDependency* node);
// When selectable: clears XCOMP_SELECTED on the node only.
void deps_deselect(XDependency* node);
// deps_select on every node in pre-order.
void deps_auto_select(XDependency* first);

// Frees the nodes and their texts (first may be null).
void deps_free(XDependency* first);

}  // namespace velor::updater
