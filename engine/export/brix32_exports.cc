// libbrix32.so: the documented entry points, each a thin forward to the
// engine's static library. Nothing else leaves the library (hidden visibility).
#include "brix32.h"
#include "codes.h"
#include "dtf.h"
#include "env.h"
#include "fatal.h"
#include "handle.h"
#include "idf_lock.h"
#include "idf_open.h"
#include "record_write.h"
#include "util/cruntime.h"
#include "util/rsbuf.h"

namespace e = velor::engine;
namespace u = velor::util;

// The opaque types of the interface are the engine's own structures.
namespace {
// The cast changes the type and nothing else: the global DbEnvironment and the one in
// velor::engine are separate types to the compiler. A null pointer stays null and nothing is
// checked here, so each forward passes on exactly what the caller gave.
e::DbEnvironment* Env(DbEnvironment* env) {
  return reinterpret_cast<e::DbEnvironment*>(env);
}
e::DtfSlot* Slot(DtfSlot* slot) {
  return reinterpret_cast<e::DtfSlot*>(slot);
}
e::DbHandle* Handle(DbHandle* handle) {
  return reinterpret_cast<e::DbHandle*>(handle);
}
// Reverse of Handle(), for the functions that return a handle. A null from the engine reaches the
// caller as null.
DbHandle* Out(e::DbHandle* handle) {
  return reinterpret_cast<DbHandle*>(handle);
}
}  // namespace

extern "C" {

// The cast is on the address of the caller's variable, so the engine stores its own pointer
// straight into it and no copy back is needed afterwards. This relies on both pointer types having
// the same representation.
int32_t dbAllocEnv(DbEnvironment** out, int32_t cache_slots, int32_t reserved) {
  return e::dbAllocEnv(reinterpret_cast<e::DbEnvironment**>(out), cache_slots, reserved);
}
void dbFreeEnv(DbEnvironment* env) {
  e::dbFreeEnv(Env(env));
}
int32_t dbGetErrCode(DbEnvironment* env) {
  return e::dbGetErrCode(Env(env));
}
const char* THFileErrMsg(int32_t code) {
  // The e:: qualifier is essential here. The argument is a plain integer, so an unqualified call
  // would find this exported function of the same name and recurse without end.
  return e::THFileErrMsg(code);
}

// No copy of the text is made at this layer, so the caller holds the engine's own pointer and its
// lifetime is the engine's to decide.
const char* dbGetErrMsg(DbEnvironment* env, int32_t code) {
  return e::dbGetErrMsg(Env(env), code);
}
int32_t dbGetErrorDetail(DbEnvironment* env, uint16_t* detail) {
  return e::dbGetErrorDetail(Env(env), detail);
}
int32_t dbStartup(int32_t slots, int32_t flag) {
  return e::dbStartup(slots, flag);
}
// The value is 32 bits wide, so a pointer in a 64-bit process does not fit. An index or a table
// key does.
void dbSetUserData(DbEnvironment* env, uint32_t value) {
  e::dbSetUserData(Env(env), value);
}
void dbGetCacheStats(DbEnvironment* env, int32_t* slots, uint32_t* hits, uint32_t* misses) {
  e::dbGetCacheStats(Env(env), slots, hits, misses);
}
void dbSetCheckData(DbEnvironment* env, int32_t on) {
  // The interface has no bool, so flags come as int32_t and any nonzero value, 2 or -1 as well as
  // 1, turns the check on.
  e::dbSetCheckData(Env(env), on != 0);
}
// The hook is set without an environment, so a caller cannot tie it to one of several.
void dbSetMessageBoxHook(DbMessageBoxHook hook) {
  e::SetMessageBoxHook(hook);
}

// The return value is taken up by the handle, so no error code comes back from the call;
// dbGetErrCode on the same environment is the way to ask for one. The spec goes through without a
// cast because the engine works on the interface's own DbFileSpec, so a change to that structure
// affects callers and engine alike.
DbHandle* dbOpenFile(DbEnvironment* env, const char* index_path, const char* data_path,
                     const DbFileSpec* spec, uint32_t flags) {
  return Out(e::dbOpenFile(Env(env), index_path, data_path, spec, flags));
}
const char* dbGetErrDtfPath(DbEnvironment* env) {
  return e::dbGetErrDtfPath(Env(env));
}
int32_t dbCloseFile(DbHandle* handle) {
  return e::dbCloseFile(Handle(handle));
}
int32_t dbTempCloseFile(DbHandle* handle) {
  return e::dbTempCloseFile(Handle(handle));
}
int32_t dbTempCloseAll(DbEnvironment* env) {
  return e::dbTempCloseAll(Env(env));
}
// Unlike dbCloseAll, this takes no environment, so the caller has no way to say whose file is
// meant.
void dbCloseOldest(void) {
  e::dbCloseOldest();
}
void dbCloseAll(DbEnvironment* env) {
  e::dbCloseAll(Env(env));
}
int32_t dbExistFile(const char* path) {
  return e::dbExistFile(path);
}
int32_t dbFlushFile(DbHandle* handle) {
  return e::dbFlushFile(Handle(handle));
}
int32_t dbGetFileSpec(DbHandle* handle, DbFileSpec* spec) {
  return e::dbGetFileSpec(Handle(handle), spec);
}
int32_t dbCreateIdf(DbEnvironment* env, const char* index_path, const char* data_path,
                    int32_t dtf_type, const DbFileSpec* spec) {
  return e::dbCreateIdf(Env(env), index_path, data_path, dtf_type, spec);
}
int32_t dbCreateDtf(DbEnvironment* env, const char* index_path, const char* data_path,
                    int32_t dtf_type) {
  return e::dbCreateDtf(Env(env), index_path, data_path, dtf_type);
}
int32_t dbCreateFiles(DbEnvironment* env, const char* index_path, const char* data_path,
                      int32_t dtf_type, const DbFileSpec* spec) {
  return e::dbCreateFiles(Env(env), index_path, data_path, dtf_type, spec);
}
// Takes the arguments of dbCreateFiles plus the open flags, and returns a handle as dbOpenFile
// does instead of a code.
DbHandle* dbCreateOpen(DbEnvironment* env, const char* index_path, const char* data_path,
                       int32_t dtf_type, const DbFileSpec* spec, uint32_t flags) {
  return Out(e::dbCreateOpen(Env(env), index_path, data_path, dtf_type, spec, flags));
}

int32_t dbSetNetwork(int32_t mode) {
  return e::dbSetNetwork(mode);
}
int32_t dbLockFile(DbHandle* handle) {
  return e::dbLockFile(Handle(handle));
}
int32_t dbUnlockFile(DbHandle* handle) {
  return e::dbUnlockFile(Handle(handle));
}
int32_t dbLockAll(DbEnvironment* env) {
  return e::dbLockAll(Env(env));
}
int32_t dbUnlockAll(DbEnvironment* env) {
  return e::dbUnlockAll(Env(env));
}
// The callback passes through unwrapped, so the engine calls the caller's function directly. It is
// set separately from the on/off switch below, and neither forward touches the other setting.
void dbSetLockWaitCallback(DbEnvironment* env, DbLockWaitCallback callback) {
  e::dbSetLockWaitCallback(Env(env), callback);
}
void dbSetLockWaitEnabled(DbEnvironment* env, int32_t on) {
  e::dbSetLockWaitEnabled(Env(env), on != 0);
}
void dbSetCheckLocks(DbEnvironment* env, int32_t on) {
  e::dbSetCheckLocks(Env(env), on != 0);
}

// Works like dbAllocEnv: the engine writes the slot pointer directly into the caller's variable.
// That pointer is the one to pass to the other dtf functions, which take a slot and not a
// DbHandle.
int32_t dtfOpenFile(DbEnvironment* env, const char* path, DtfSlot** out, uint32_t flags) {
  return e::dtfOpenFile(Env(env), path, reinterpret_cast<e::DtfSlot**>(out), flags);
}
int32_t dtfCloseFile(DtfSlot* slot) {
  return e::dtfCloseFile(Slot(slot));
}
// The size is 32 bits here, against 16 bits in the record calls, and is forwarded unchanged: a 0
// gets no special meaning at this layer.
int32_t dtfFileStepFirst0(DtfSlot* slot, void* buffer, uint32_t size, DtfPosition* position,
                          int32_t* deleted, DtfScanCallback callback) {
  return e::dtfFileStepFirst0(Slot(slot), buffer, size, position, deleted, callback);
}
int32_t dtfFileStepNext0(DtfSlot* slot, void* buffer, uint32_t size, DtfPosition* position,
                         int32_t* deleted, DtfScanCallback callback) {
  return e::dtfFileStepNext0(Slot(slot), buffer, size, position, deleted, callback);
}

// The record is not const because the engine's function takes a writable pointer, so callers
// should not pass read-only memory. The length is 16 bits, which limits one call to 65535 bytes.
int32_t dbIns(DbHandle* handle, void* record, uint16_t length) {
  return e::dbIns(Handle(handle), static_cast<std::uint8_t*>(record), length);
}
// Here the record is const and comes without a length, and the caller supplies the position.
// Nothing at this layer tells the engine how long the record is.
int32_t dbInsIDF(DbHandle* handle, const void* record, const DtfPosition* position) {
  return e::dbInsIDF(Handle(handle), static_cast<const std::uint8_t*>(record), position);
}
int32_t dbUpdate(DbHandle* handle, void* record, uint16_t length) {
  return e::dbUpdate(Handle(handle), static_cast<std::uint8_t*>(record), length);
}
int32_t dbUpdateInPlace(DbHandle* handle, void* record, uint16_t length) {
  return e::dbUpdateInPlace(Handle(handle), static_cast<std::uint8_t*>(record), length);
}
int32_t dbDel(DbHandle* handle) {
  return e::dbDel(Handle(handle));
}
int32_t dbClearIdfFile(DbHandle* handle) {
  return e::dbClearIdfFile(Handle(handle));
}
int32_t dbNextCounterLong(DbHandle* handle, int32_t key, int32_t* value) {
  return e::dbNextCounterLong(Handle(handle), key, value);
}
// The result is stored in 2 bytes, while dbNextCounterLong stores 4, so the variable behind the
// pointer must match the function chosen.
int32_t dbNextCounterShort(DbHandle* handle, int32_t key, uint16_t* value) {
  return e::dbNextCounterShort(Handle(handle), key, value);
}

int32_t rsbufcount(const char* text, char separator, int32_t* used_length) {
  return u::rsbufcount(text, separator, used_length);
}
// The sub-separator comes before the separator. Both are plain char, so swapping them compiles
// without a warning; rsbufset keeps the same order.
int32_t rsbufget(const char* text, int32_t field, int32_t sub, char sub_separator, char separator,
                 const char** start, int32_t* length) {
  return u::rsbufget(text, field, sub, sub_separator, separator, start, length);
}
int32_t rsbufset(char* text, int32_t capacity, int32_t subs_per_field, int32_t field, int32_t sub,
                 char sub_separator, char separator, const char* value, int32_t value_length) {
  return u::rsbufset(text, capacity, subs_per_field, field, sub, sub_separator, separator, value,
                     value_length);
}

int32_t c_access(const char* path, int32_t mode) {
  return u::c_access(path, mode);
}
int32_t c_atoi(const char* text) {
  return u::c_atoi(text);
}
int32_t c_chdir(const char* path) {
  return u::c_chdir(path);
}
int32_t c_fclose(FILE* stream) {
  return u::c_fclose(stream);
}
FILE* c_fopen(const char* path, const char* mode) {
  return u::c_fopen(path, mode);
}
size_t c_fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  return u::c_fwrite(data, size, count, stream);
}
char* c_getcwd(char* buffer, int32_t size) {
  return u::c_getcwd(buffer, size);
}
int32_t c_getdisk(void) {
  return u::c_getdisk();
}
int32_t c_memcmp(const void* a, const void* b, size_t count) {
  return u::c_memcmp(a, b, count);
}
void c_qsort(void* items, size_t count, size_t width, int (*compare)(const void*, const void*)) {
  u::c_qsort(items, count, width, compare);
}
int32_t c_setdisk(int32_t drive) {
  return u::c_setdisk(drive);
}
// The result is a C long, 8 bytes on 64-bit Linux and 4 on 32-bit, unlike the fixed-width results
// around it. Storing it in an int32_t can drop the upper half.
long c_strtol(const char* text, char** end, int32_t base) {
  return u::c_strtol(text, end, base);
}

}  // extern "C"
