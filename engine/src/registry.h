// The registry of live engine objects. A pointer that enters an export is
// looked up here before anything reads through it, so a freed or foreign
// pointer is refused without touching its memory.
#pragma once

namespace velor::engine {

enum class LiveKind { kEnvironment, kHandle, kDtfSlot };

void RegisterLive(LiveKind kind, const void* object);
void UnregisterLive(LiveKind kind, const void* object);
bool IsLive(LiveKind kind, const void* object);

}  // namespace velor::engine
