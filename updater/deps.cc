#include "deps.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "state.h"

namespace velor::updater {
namespace {

constexpr int kSyntax = 22;
constexpr int kNoMemory = 12;
constexpr int kNoOpenNode = -1;

bool Blank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Reads decimal digits at text[i] (at least one is there), saturating.
std::int32_t ReadNumber(std::string_view text, std::size_t& i) {
  std::int64_t value = 0;
  while (i < text.size() && Digit(text[i])) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;
    ++i;
  }
  return static_cast<std::int32_t>(value);
}

// The subtree of `node` (with its following siblings when `siblings`),
// node by node in pre-order, never leaving it.
XDependency* NextWithin(XDependency* node, const XDependency* root) {
  if (node->firstChild) return node->firstChild;
  for (XDependency* n = node; n && n != root; n = n->parent)
    if (n->next) return n->next;
  return nullptr;
}

enum class State { kApp, kBeforeModule, kAfterModule, kAfterLetters, kChildren };

// Links a closed node as the last child of its parent, or the last top-level
// node.
void LinkClosed(XDependency* node, XDependency** first) {
  XDependency** slot = node->parent ? &node->parent->firstChild : first;
  while (*slot) slot = &(*slot)->next;
  *slot = node;
}

// Frees an open node and its ancestors, none of which is linked yet; their
// closed children are.
void FreeOpen(XDependency* node) {
  while (node) {
    XDependency* parent = node->parent;
    node->parent = nullptr;
    node->next = nullptr;
    deps_free(node);
    node = parent;
  }
}

}  // namespace

int deps_parse(XDependency** first, std::string_view text) {
  *first = nullptr;
  XDependency* top = nullptr;      // closed top-level nodes
  XDependency* open = nullptr;     // the node being read; its parents are open too
  State state = State::kApp;
  std::size_t i = 0, n = text.size();
  int result = 0;
  // A node is opened by "{" at the top level or among children.
  auto open_node = [&](XDependency* parent) -> bool {
    XDependency* node = new (std::nothrow) XDependency;
    if (!node) return false;
    node->parent = parent;
    open = node;
    state = State::kApp;
    return true;
  };
  while (result == 0) {
    while (i < n && Blank(text[i])) ++i;
    if (!open) {
      // Between top-level nodes: only blanks and further nodes.
      if (i >= n) break;
      if (text[i] == '}') {
        result = kNoOpenNode;
      } else if (text[i] != '{') {
        result = kSyntax;
      } else {
        ++i;
        if (!open_node(nullptr)) result = kSyntax;
      }
      continue;
    }
    if (i >= n) {
      result = kSyntax;  // the value ends inside a node
      break;
    }
    char c = text[i];
    char after = i + 1 < n ? text[i + 1] : '\0';
    switch (state) {
      case State::kApp:
        if (!Digit(c)) {
          result = kSyntax;
          break;
        }
        open->app = ReadNumber(text, i);
        state = State::kBeforeModule;
        break;
      case State::kBeforeModule:
        if (c != '|') {
          result = kSyntax;
        } else if (Digit(after)) {
          ++i;
          open->module = ReadNumber(text, i);
          state = State::kAfterModule;
        } else {
          ++i;  // a lone "|": passed over
        }
        break;
      case State::kAfterModule:
        if (c != '|') {
          state = State::kChildren;
        } else if (i + 1 < n && Letter(after)) {
          ++i;
          while (i < n && Letter(text[i])) {
            if (text[i] == 'D')
              open->flags |= XCOMP_FLAG_D;
            else if (text[i] == 'X')
              open->flags |= XCOMP_FLAG_X;
            else
              result = kSyntax;
            if (result) break;
            ++i;
          }
          state = State::kAfterLetters;
        } else if (after == '|') {
          ++i;  // no letters; the second "|" opens the text
          state = State::kAfterLetters;
        } else {
          ++i;  // a lone "|": passed over
        }
        break;
      case State::kAfterLetters:
        if (c == '|') {
          std::size_t start = ++i;
          while (i < n && text[i] != '{' && text[i] != '}') ++i;
          if (i > start) {
            open->text = static_cast<char*>(std::malloc(i - start + 1));
            if (!open->text) {
              result = kNoMemory;
              break;
            }
            std::memcpy(open->text, text.data() + start, i - start);
            open->text[i - start] = '\0';
          }
        }
        state = State::kChildren;
        break;
      case State::kChildren:
        if (c == '{') {
          ++i;
          if (!open_node(open)) result = kSyntax;
        } else if (c == '}') {
          ++i;
          XDependency* done = open;
          open = done->parent;
          LinkClosed(done, &top);
          if (open) state = State::kChildren;
        } else {
          result = kSyntax;
        }
        break;
    }
  }
  if (result != 0) {
    FreeOpen(open);
    deps_free(top);
    return result;
  }
  *first = top;
  return 0;
}

void deps_link(XComponent* components, XDependency* first) {
  for (XComponent* c = components; c; c = c->next) {
    XDependency* node = deps_find(first, c->app, c->module);
    if (!node) continue;
    node->component = c;
    c->flags |= node->flags & (XCOMP_FLAG_D | XCOMP_FLAG_X);
  }
}

XDependency* deps_find(XDependency* first, std::int32_t app, std::int32_t module) {
  for (XDependency* n = first; n; n = deps_next(n))
    if (n->app == app && n->module == module) return n;
  return nullptr;
}

XDependency* deps_next(XDependency* node) {
  if (!node) return nullptr;
  return NextWithin(node, nullptr);
}

bool deps_has_flags(const XDependency* node, std::uint32_t mask) {
  return node && node->component && (node->component->flags & mask) == mask;
}

bool deps_ancestor_has_flags(const XDependency* node, std::uint32_t mask) {
  for (const XDependency* a = node ? node->parent : nullptr; a; a = a->parent)
    if (deps_has_flags(a, mask)) return true;
  return false;
}

int deps_count_ancestors(const XDependency* node, std::uint32_t mask) {
  int count = 0;
  for (const XDependency* a = node ? node->parent : nullptr; a; a = a->parent)
    if (mask == 0 || deps_has_flags(a, mask)) ++count;
  return count;
}

bool deps_can_select(const XDependency* node) {
  return deps_has_flags(node, XCOMP_AVAILABLE) && !deps_has_flags(node, XCOMP_FLAG_D) &&
         !deps_ancestor_has_flags(node, XCOMP_AVAILABLE | XCOMP_SELECTED);
}

void deps_set_flags(XDependency* node, std::uint32_t set, std::uint32_t clear) {
  if (!node || !node->component) return;
  XComponent* c = node->component;
  std::uint32_t flags = (c->flags & ~clear) | set;
  // Nothing unavailable stays or becomes selected.
  if (!(flags & XCOMP_AVAILABLE)) flags &= ~XCOMP_SELECTED;
  c->flags = flags;
}

void deps_set_flags_tree(XDependency* node, std::uint32_t set, std::uint32_t clear) {
  // The node's subtree and its following siblings' subtrees: everything in
  // pre-order from the node up to leaving its parent.
  const XDependency* stop = node ? node->parent : nullptr;
  for (XDependency* n = node; n; n = NextWithin(n, stop)) deps_set_flags(n, set, clear);
}

void deps_select(XDependency* node) {
  if (!deps_can_select(node)) return;
  deps_set_flags(node, XCOMP_SELECTED, 0);
  for (XDependency* n = node->firstChild; n; n = NextWithin(n, node))
    deps_set_flags(n, XCOMP_SELECTED, 0);
}

void deps_deselect(XDependency* node) {
  if (deps_can_select(node)) deps_set_flags(node, 0, XCOMP_SELECTED);
}

void deps_auto_select(XDependency* first) {
  for (XDependency* n = first; n; n = deps_next(n)) deps_select(n);
}

void deps_free(XDependency* first) {
  // Post-order without recursion: descend to a leaf, free it, go on with
  // its next sibling or back to its parent.
  XDependency* n = first;
  while (n) {
    if (n->firstChild) {
      n = n->firstChild;
      continue;
    }
    XDependency* up = n->parent;
    XDependency* next = n->next;
    if (up) up->firstChild = next;  // detach the leaf from its parent
    std::free(n->text);
    delete n;
    n = next ? next : up;
  }
}

}  // namespace velor::updater
