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

namespace registry_detail {
std::atomic<const void*> g_last[3] = {};

bool InSet(LiveKind kind, const void* object) {
  if (Set(kind).count(object) == 0) return false;
  g_last[static_cast<int>(kind)].store(object, std::memory_order_relaxed);
  return true;
}
}  // namespace registry_detail

void RegisterLive(LiveKind kind, const void* object) {
  Set(kind).insert(object);
}
void UnregisterLive(LiveKind kind, const void* object) {
  const void* expected = object;
  registry_detail::g_last[static_cast<int>(kind)].compare_exchange_strong(
      expected, nullptr, std::memory_order_relaxed);
  Set(kind).erase(object);
}

}  // namespace velor::engine
