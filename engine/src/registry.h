// The registry of live engine objects. A pointer that enters an export is
// looked up here before anything reads through it, so a freed or foreign
// pointer is refused without touching its memory.
#pragma once

#include <atomic>

namespace velor::engine {

enum class LiveKind { kEnvironment, kHandle, kDtfSlot };

void RegisterLive(LiveKind kind, const void* object);
void UnregisterLive(LiveKind kind, const void* object);

namespace registry_detail {
// The object of each kind found live last: every operation checks its
// handle, environment and data file, mostly the same ones call after call.
// (Atomic only so that threads with environments of their own do not race
// on it; the sets themselves are not for concurrent changes.)
extern std::atomic<const void*> g_last[3];
// The look-up in the kind's set, remembering a live object as the last one.
bool InSet(LiveKind kind, const void* object);
}  // namespace registry_detail

inline bool IsLive(LiveKind kind, const void* object) {
  if (object == nullptr) return false;
  if (object == registry_detail::g_last[static_cast<int>(kind)].load(std::memory_order_relaxed))
    return true;
  return registry_detail::InSet(kind, object);
}

}  // namespace velor::engine
