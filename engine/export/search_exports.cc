// libbrix32.so: key selection, search keys and record reads, forwarded to
// the engine. Only here does a buffer size of 0 mean "no bound": the engine's
// own read takes the buffer's real extent.
#include <cstdarg>

#include "brix32.h"
#include "handle.h"
#include "record_read.h"
#include "search_key.h"

namespace e = velor::engine;

namespace {

// The unnamed namespace gives these helpers internal linkage, so an Env() here does not clash with
// the one in the other export source.
e::DbHandle* H(DbHandle* handle) {
  return reinterpret_cast<e::DbHandle*>(handle);
}
e::DbEnvironment* Env(DbEnvironment* env) {
  return reinterpret_cast<e::DbEnvironment*>(env);
}

// The caller's buffer: NULL positions only; size 0 reads without a bound.
e::ReadBuffer Buffer(void* buffer, uint16_t size) {
  // The null test has to come first: a null buffer with size 0 must give None, not an unbounded
  // read to a null address.
  if (!buffer) return e::ReadBuffer::None();
  // Without this case a size of 0 would reach Of() as an empty extent. With it, the caller vouches
  // that the buffer holds all that is read.
  if (size == 0) return e::ReadBuffer::Unbounded(buffer);
  // A size of 512 becomes an extent of 512 bytes; 65535 is the largest bound that 16 bits can
  // express.
  return e::ReadBuffer::Of({static_cast<uint8_t*>(buffer), size});
}

}  // namespace

extern "C" {

int32_t dbSelectKey(DbHandle* handle, int32_t key) {
  return e::dbSelectKey(H(handle), key);
}
int32_t dbSetKeyOpaque(DbHandle* handle, const void* bytes, int32_t length) {
  return e::dbSetKeyOpaque(H(handle), bytes, length);
}
int32_t dbSetKeyDouble(DbHandle* handle, double value) {
  return e::dbSetKeyDouble(H(handle), value);
}
int32_t dbSetKeyInt(DbHandle* handle, int32_t value) {
  return e::dbSetKeyInt(H(handle), value);
}
// Long means 32 bits here, whatever the platform's long is. The parameter matches dbSetKeyInt, yet
// each forwards to its own engine function.
int32_t dbSetKeyLong(DbHandle* handle, int32_t value) {
  return e::dbSetKeyLong(H(handle), value);
}
// The value is unsigned, so a caller's -1 arrives as 65535.
int32_t dbSetKeyShort(DbHandle* handle, uint16_t value) {
  return e::dbSetKeyShort(H(handle), value);
}
int32_t dbSetKeyString(DbHandle* handle, const char* text) {
  return e::dbSetKeyString(H(handle), text);
}
int32_t dbSetKeyRecord(DbHandle* handle, const void* record) {
  return e::dbSetKeyRecord(H(handle), record);
}
// After the call the caller's va_list is indeterminate, so it must be ended with va_end and not
// read again.
int32_t dbVSetKey(DbHandle* handle, const char* format, va_list args) {
  return e::dbVSetKey(H(handle), format, args);
}
// C++ cannot pass on an ellipsis, so the arguments are packed into a va_list for the engine's
// dbVSetKey. Default promotions apply: a uint16_t travels as int and a float as double.
int32_t dbSetKey(DbHandle* handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is held in a variable because va_end must run in this function before it returns.
  const int32_t code = e::dbVSetKey(H(handle), format, args);
  va_end(args);
  return code;
}
int32_t dbRegisterSortSeq(DbEnvironment* env, const char* name, const uint8_t* table) {
  return e::dbRegisterSortSeq(Env(env), name, table);
}

int32_t dbReadRecord(DbHandle* handle, int32_t mode, void* buffer, uint16_t size, uint16_t* length,
                     uint16_t offset, uint16_t count) {
  return e::dbReadRecord(H(handle), mode, Buffer(buffer, size), length, offset, count);
}
int32_t dbReadPositionedRecord(DbHandle* handle, uint32_t position, void* buffer, uint16_t size,
                               uint16_t* length, uint16_t offset, uint16_t count) {
  return e::dbReadPositionedRecord(H(handle), position, Buffer(buffer, size), length, offset,
                                   count);
}
int32_t dbRecordCount(DbHandle* handle, uint32_t* count) {
  return e::dbRecordCount(H(handle), count);
}
int32_t dbCurrentRecordPosition(DbHandle* handle, uint32_t* position) {
  return e::dbCurrentRecordPosition(H(handle), position);
}
// Key and value come with the read itself. There is no offset or count, so a part of a record
// cannot be requested this way.
int32_t dbReadByLong(DbHandle* handle, int32_t mode, void* buffer, uint16_t size, uint16_t* length,
                     int32_t key, int32_t value) {
  return e::dbReadByLong(H(handle), mode, Buffer(buffer, size), length, key, value);
}
int32_t dbReadByShort(DbHandle* handle, int32_t mode, void* buffer, uint16_t size, uint16_t* length,
                      int32_t key, uint16_t value) {
  return e::dbReadByShort(H(handle), mode, Buffer(buffer, size), length, key, value);
}
int32_t dbReadByFormat(DbHandle* handle, int32_t mode, void* buffer, uint16_t size,
                       uint16_t* length, int32_t key, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Same va_list pattern as dbSetKey, with the buffer translated by the same NULL and size 0 rules
  // as the other reads.
  const int32_t code =
      e::dbVReadByFormat(H(handle), mode, Buffer(buffer, size), length, key, format, args);
  va_end(args);
  return code;
}
const char* dbIdfName(DbHandle* handle) {
  return e::dbIdfName(H(handle));
}
const char* dbDtfName(DbHandle* handle) {
  return e::dbDtfName(H(handle));
}
const char* dbPathName(DbHandle* handle) {
  return e::dbPathName(H(handle));
}

}  // extern "C"
