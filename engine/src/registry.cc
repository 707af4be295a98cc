#include "registry.h"

#include <unordered_set>

namespace velor::engine {
namespace {
// Never destroyed: the exit routine that frees the default environment may
// run after static destructors.
std::unordered_set<const void*>& Set(LiveKind kind) {
  static auto* sets = new std::unordered_set<const void*>[3];
  return sets[static_cast<int>(kind)];
}
}  // namespace

void RegisterLive(LiveKind kind, const void* object) {
  Set(kind).insert(object);
}
void UnregisterLive(LiveKind kind, const void* object) {
  Set(kind).erase(object);
}
bool IsLive(LiveKind kind, const void* object) {
  return object != nullptr && Set(kind).count(object) != 0;
}

}  // namespace velor::engine
