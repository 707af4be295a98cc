// A run state holding a dependency tree and its components, made from the
// "-deps:" text and a list of which pairs the server offers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deps.h"
#include "state.h"

namespace velor::updater::testing {

// With available false the component exists but is not offered; an empty description becomes a
// name made from the pair, such as "C1.0".
struct Offered {
  int app, module;
  bool available = true;
  std::string description = "";
};

class ComponentTree {
 public:
  ComponentTree(const std::string& deps, const std::vector<Offered>& offered) {
    // Entries are put at the head, so walking backwards leaves the list in the order of `offered`.
    for (auto it = offered.rbegin(); it != offered.rend(); ++it) {
      auto* c = new XComponent;
      c->app = it->app;
      c->module = it->module;
      c->version = 1, c->update = 2, c->sub = 3;
      c->newVersion = 10, c->newUpdate = 1, c->newSub = 100;
      c->day = 5, c->month = 3, c->year = 2026;
      c->description = it->description.empty()
                           ? "C" + std::to_string(it->app) + "." + std::to_string(it->module)
                           : it->description;
      if (it->available) c->flags |= XCOMP_AVAILABLE;
      c->next = state.components;
      state.components = c;
    }
    EXPECT_EQ(0, deps_parse(&state.dependencies, deps));
    // Linking needs both the finished list and the parsed tree, so it comes last.
    deps_link(state.components, state.dependencies);
  }
  // The state holds plain pointers and frees neither list nor tree, so both are released here; a
  // model made on the state must not be used afterwards.
  ~ComponentTree() {
    while (XComponent* c = state.components) {
      state.components = c->next;
      delete c;
    }
    deps_free(state.dependencies);
  }
  XDependency* Node(int app, int module) { return deps_find(state.dependencies, app, module); }

  XUpdaterState state;
};

}  // namespace velor::updater::testing
