// "-deps:" values through the dependency tree: parse; components for every
// second node found (some available, some selected, from the input's
// bytes); link, auto-select, a select and deselect on every node; then the
// tree's invariants: every parent link right, walks that end, nothing
// unavailable selected; and free.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "deps.h"
#include "state.h"

using namespace velor::updater;

namespace {

// Every node's children point back at it; returns the node count.
std::size_t CheckLinks(const XDependency* first, const XDependency* parent, std::size_t limit) {
  std::size_t count = 0;
  // An explicit stack: the tree may be deep.
  struct Frame {
    const XDependency* node;
    const XDependency* parent;
  };
  std::vector<Frame> stack{{first, parent}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    for (const XDependency* n = f.node; n; n = n->next) {
      if (n->parent != f.parent) std::abort();
      if (++count > limit) std::abort();  // a loop
      if (n->firstChild) stack.push_back({n->firstChild, n});
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  XDependency* first = nullptr;
  int code = deps_parse(&first, text);
  if (code != 0) {
    if (first != nullptr || (code != 22 && code != 12 && code != -1)) std::abort();
    return 0;
  }
  // A node needs at least "{0|0}": a bound for every walk.
  std::size_t limit = size / 5 + 1;
  std::size_t nodes = CheckLinks(first, nullptr, limit);
  std::size_t walked = 0;
  for (XDependency* n = first; n; n = deps_next(n))
    if (++walked > nodes) std::abort();
  if (walked != nodes) std::abort();

  std::vector<XComponent> components;
  components.reserve(nodes);
  std::size_t i = 0;
  for (XDependency* n = first; n; n = deps_next(n), ++i) {
    if (i % 2) continue;
    XComponent c;
    c.app = n->app;
    c.module = n->module;
    std::uint8_t b = size ? data[i % size] : 0;
    c.flags = (b & 1) ? (XCOMP_AVAILABLE | ((b & 2) ? XCOMP_SELECTED : 0u)) : 0u;
    components.push_back(c);
  }
  for (std::size_t k = 0; k + 1 < components.size(); ++k) components[k].next = &components[k + 1];
  XComponent* list = components.empty() ? nullptr : components.data();
  deps_link(list, first);
  deps_auto_select(first);
  for (XDependency* n = first; n; n = deps_next(n)) {
    deps_deselect(n);
    deps_select(n);
    (void)deps_count_ancestors(n, 0);
  }
  if (first) deps_set_flags_tree(first, 0, XCOMP_CANCELLED);
  for (const XComponent& c : components)
    if ((c.flags & XCOMP_SELECTED) && !(c.flags & XCOMP_AVAILABLE)) std::abort();
  if (CheckLinks(first, nullptr, limit) != nodes) std::abort();
  deps_free(first);
  return 0;
}
