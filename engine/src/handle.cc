/*
 * Creates, retires and checks DbHandle objects through two records: the live registry, which tells
 * whether a pointer may be read at all, and the environment's slot array. NewHandle enters a
 * handle in both and FreeHandle takes it out of both. ValidateHandle leads from a handle to its
 * environment, looking the pointer up before it reads a field.
 */
#include "handle.h"

#include <new>

#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "oem_text.h"
#include "registry.h"

namespace velor::engine {

DbHandle* NewHandle(DbEnvironment* env, std::int32_t* code) {
  *code = 0;
  int slot = -1;
  for (int i = 0; i < kMaxHandles; ++i) {
    if (env->handles[static_cast<std::size_t>(i)] == nullptr) {
      slot = i;
      break;
    }
  }
  if (AllocationFails()) {
    *code = kDbNoMemory;
    return nullptr;
  }
  auto* h = new (std::nothrow) DbHandle();
  if (!h) {
    *code = kDbNoMemory;
    return nullptr;
  }
  // A full slot array is reported only after the allocation, so when both fail the caller gets
  // kDbNoMemory.
  if (slot < 0) {
    delete h;
    *code = kDbTooManyIdf;
    return nullptr;
  }
  // The handle's pages pass through the cache, which needs a node.
  if (EnsureCacheNode(env) != 0) {
    delete h;
    *code = kDbNoMemory;
    return nullptr;
  }
  h->marker = kHandleMarker;
  h->env = env;
  h->slot = slot;
  env->handles[static_cast<std::size_t>(slot)] = h;
  RegisterLive(LiveKind::kHandle, h);
  return h;
}

void FreeHandle(DbHandle* handle) {
  if (!IsLive(LiveKind::kHandle, handle)) return;
  UnregisterLive(LiveKind::kHandle, handle);
  DbEnvironment* env = handle->env;
  // The environment must be live before its slots are touched, and the slot is cleared only while
  // it still holds this handle.
  if (IsLive(LiveKind::kEnvironment, env) && handle->slot >= 0 && handle->slot < kMaxHandles &&
      env->handles[static_cast<std::size_t>(handle->slot)] == handle)
    env->handles[static_cast<std::size_t>(handle->slot)] = nullptr;
  handle->marker = 0;
  delete handle;
}

DbEnvironment* ValidateHandle(DbHandle* handle) {
  if (handle == nullptr)
    DbFatal(DefaultEnv(), kDbBadHandle, "__dbFile: Handle incorrecto, fichero cerrado");
  if (!IsLive(LiveKind::kHandle, handle))
    DbFatal(DefaultEnv(), kDbBadHandle, OEM_TEXT("__dbFile: Handle erróneo"));
  // Reading the handle here relies on DbFatal not returning.
  DbEnvironment* env = handle->env;
  if (handle->marker != kHandleMarker || !IsLive(LiveKind::kEnvironment, env))
    DbFatal(IsLive(LiveKind::kEnvironment, env) ? env : DefaultEnv(), kDbBadHandle,
            OEM_TEXT("__dbFile: Handle erróneo"));
  return env;
}

}  // namespace velor::engine
