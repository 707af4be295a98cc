#include "registry.h"

#include <atomic>
#include <unordered_set>

namespace velor::engine {
namespace {
// Never destroyed: the exit routine that frees the default environment may
// run after static destructors.
std::unordered_set<const void*>& Set(LiveKind kind) {
  static auto* sets = new std::unordered_set<const void*>[3];
  return sets[static_cast<int>(kind)];
}
// The object of each kind found live last: every operation checks its
// handle, environment and data file, mostly the same ones call after call.
// (Atomic only so that threads with environments of their own do not race
// on it; the sets themselves are not for concurrent changes.)
std::atomic<const void*> g_last[3] = {};
}  // namespace

void RegisterLive(LiveKind kind, const void* object) {
  Set(kind).insert(object);
}
void UnregisterLive(LiveKind kind, const void* object) {
  const void* expected = object;
  g_last[static_cast<int>(kind)].compare_exchange_strong(expected, nullptr,
                                                         std::memory_order_relaxed);
  Set(kind).erase(object);
}
bool IsLive(LiveKind kind, const void* object) {
  if (object == nullptr) return false;
  std::atomic<const void*>& last = g_last[static_cast<int>(kind)];
  if (object == last.load(std::memory_order_relaxed)) return true;
  if (Set(kind).count(object) == 0) return false;
  last.store(object, std::memory_order_relaxed);
  return true;
}

}  // namespace velor::engine
