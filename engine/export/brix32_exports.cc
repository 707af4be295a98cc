// libbrix32.so: the documented entry points, each a thin forward to the
// engine's static library. Nothing else leaves the library (hidden visibility).
#include "brix32.h"
#include "codes.h"
#include "dtf.h"
#include "env.h"
#include "util/cruntime.h"
#include "util/rsbuf.h"

namespace e = velor::engine;
namespace u = velor::util;

// The opaque types of the interface are the engine's own structures.
namespace {
e::DbEnvironment* Env(DbEnvironment* env) {
  return reinterpret_cast<e::DbEnvironment*>(env);
}
e::DtfSlot* Slot(DtfSlot* slot) {
  return reinterpret_cast<e::DtfSlot*>(slot);
}
}  // namespace

extern "C" {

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
  return e::THFileErrMsg(code);
}

int32_t dtfOpenFile(DbEnvironment* env, const char* path, DtfSlot** out, uint32_t flags) {
  return e::dtfOpenFile(Env(env), path, reinterpret_cast<e::DtfSlot**>(out), flags);
}
int32_t dtfCloseFile(DtfSlot* slot) {
  return e::dtfCloseFile(Slot(slot));
}
int32_t dtfFileStepFirst0(DtfSlot* slot, void* buffer, uint32_t size, DtfPosition* position,
                          int32_t* deleted, DtfScanCallback callback) {
  return e::dtfFileStepFirst0(Slot(slot), buffer, size, position, deleted, callback);
}
int32_t dtfFileStepNext0(DtfSlot* slot, void* buffer, uint32_t size, DtfPosition* position,
                         int32_t* deleted, DtfScanCallback callback) {
  return e::dtfFileStepNext0(Slot(slot), buffer, size, position, deleted, callback);
}

int32_t rsbufcount(const char* text, char separator, int32_t* used_length) {
  return u::rsbufcount(text, separator, used_length);
}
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
long c_strtol(const char* text, char** end, int32_t base) {
  return u::c_strtol(text, end, base);
}

}  // extern "C"
