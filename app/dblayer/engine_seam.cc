/*
 * Forwards the database layer's engine calls to the brix32 functions through virtual methods, so
 * that a subclass can take over single calls. Callers get the object from Engine(), which picks
 * the one set by SetEngine or else a shared real one. The methods keep no state of their own:
 * arguments and result codes pass through unchanged, apart from a few arguments that are fixed
 * here. The installed pointer is a plain global with no locking, so a swap belongs at a point
 * where no other thread is using the engine.
 */
#include "dblayer/engine_seam.h"

namespace velor::dblayer {
namespace {

// The session may close its tables while the process exits, after the
// statics of this file would be gone: the real engine object is never freed.
DbEngine& Real() {
  // Created on the first call that needs it, so code that runs during static initialization can
  // use it as well.
  static DbEngine* real = new DbEngine;
  return *real;
}

DbEngine* g_engine = nullptr;  // a test's engine, or nullptr for the real one

}  // namespace

DbEngine& Engine() {
  // The choice is made anew at each call, so a swap takes effect from the next Engine() call; a
  // reference obtained earlier still points at the old object.
  return g_engine ? *g_engine : Real();
}

DbEngine* SetEngine(DbEngine* engine) {
  // The old pointer is returned as stored, nullptr included, so passing it back to SetEngine
  // restores exactly the earlier state, also when swaps are nested.
  DbEngine* before = g_engine;
  g_engine = engine;
  return before;
}

std::int32_t DbEngine::AllocEnv(DbEnvironment** out, std::int32_t cache_pages) {
  return dbAllocEnv(out, cache_pages, 0);
}
void DbEngine::FreeEnv(DbEnvironment* env) {
  dbFreeEnv(env);
}
void DbEngine::SetMessageBoxHook(DbMessageBoxHook hook) {
  dbSetMessageBoxHook(hook);
}
std::int32_t DbEngine::GetErrCode(DbEnvironment* env) {
  return dbGetErrCode(env);
}
const char* DbEngine::FileErrMsg(std::int32_t code) {
  return THFileErrMsg(code);
}
const char* DbEngine::ErrMsg(DbEnvironment* env, std::int32_t code) {
  return dbGetErrMsg(env, code);
}
std::int32_t DbEngine::Access(const char* path, std::int32_t mode) {
  return c_access(path, mode);
}
std::int32_t DbEngine::ExistFile(const char* path) {
  return dbExistFile(path);
}

DbHandle* DbEngine::OpenFile(DbEnvironment* env, const char* path, const DbFileSpec* spec,
                             std::uint32_t flags) {
  // The third argument is fixed to nullptr, so callers of this layer can name a table by `path`
  // only.
  return dbOpenFile(env, path, nullptr, spec, flags);
}
std::int32_t DbEngine::CloseFile(DbHandle* handle) {
  return dbCloseFile(handle);
}
std::int32_t DbEngine::TempCloseFile(DbHandle* handle) {
  return dbTempCloseFile(handle);
}
std::int32_t DbEngine::LockFile(DbHandle* handle) {
  return dbLockFile(handle);
}
std::int32_t DbEngine::UnlockFile(DbHandle* handle) {
  return dbUnlockFile(handle);
}
const char* DbEngine::ErrDtfPath(DbEnvironment* env) {
  return dbGetErrDtfPath(env);
}
const char* DbEngine::IdfName(DbHandle* handle) {
  return dbIdfName(handle);
}
const char* DbEngine::DtfName(DbHandle* handle) {
  return dbDtfName(handle);
}
const char* DbEngine::PathName(DbHandle* handle) {
  return dbPathName(handle);
}

std::int32_t DbEngine::RecordCount(DbHandle* handle, std::uint32_t* count) {
  return dbRecordCount(handle, count);
}
std::int32_t DbEngine::SelectKey(DbHandle* handle, std::int32_t key) {
  return dbSelectKey(handle, key);
}
std::int32_t DbEngine::SetKeyOpaque(DbHandle* handle, const void* bytes, std::int32_t length) {
  return dbSetKeyOpaque(handle, bytes, length);
}
std::int32_t DbEngine::ReadRecord(DbHandle* handle, std::int32_t mode, void* buffer,
                                  std::uint16_t size, std::uint16_t* length, std::uint16_t offset,
                                  std::uint16_t count) {
  return dbReadRecord(handle, mode, buffer, size, length, offset, count);
}
std::int32_t DbEngine::ReadPositionedRecord(DbHandle* handle, std::uint32_t position, void* buffer,
                                            std::uint16_t size, std::uint16_t* length,
                                            std::uint16_t offset, std::uint16_t count) {
  return dbReadPositionedRecord(handle, position, buffer, size, length, offset, count);
}
std::int32_t DbEngine::CurrentRecordPosition(DbHandle* handle, std::uint32_t* position) {
  return dbCurrentRecordPosition(handle, position);
}

std::int32_t DbEngine::Ins(DbHandle* handle, void* bytes, std::uint16_t length) {
  return dbIns(handle, bytes, length);
}
std::int32_t DbEngine::Update(DbHandle* handle, void* bytes, std::uint16_t length) {
  return dbUpdate(handle, bytes, length);
}
std::int32_t DbEngine::Del(DbHandle* handle) {
  return dbDel(handle);
}
std::int32_t DbEngine::ClearIdfFile(DbHandle* handle) {
  return dbClearIdfFile(handle);
}
std::int32_t DbEngine::InsIDF(DbHandle* handle, const void* bytes, DtfPosition position) {
  // `position` is this method's own copy and the engine gets its address: whatever the engine did
  // to it would not reach the caller, and the address is valid only during the call.
  return dbInsIDF(handle, bytes, &position);
}

std::int32_t DbEngine::DtfOpen(DbEnvironment* env, const char* path, DtfSlot** out,
                               std::uint32_t flags) {
  return dtfOpenFile(env, path, out, flags);
}
std::int32_t DbEngine::DtfClose(DtfSlot* slot) {
  return dtfCloseFile(slot);
}
std::int32_t DbEngine::DtfStepFirst(DtfSlot* slot, DtfPosition* position, std::int32_t* deleted) {
  // With nullptr and 0 passed for the other arguments, a step reports only through its result
  // code, `position` and `deleted`. DtfStepNext does the same.
  return dtfFileStepFirst0(slot, nullptr, 0, position, deleted, nullptr);
}
std::int32_t DbEngine::DtfStepNext(DtfSlot* slot, DtfPosition* position, std::int32_t* deleted) {
  return dtfFileStepNext0(slot, nullptr, 0, position, deleted, nullptr);
}

}  // namespace velor::dblayer
