/*
 * Wraps one index handle so that a table can be read through a selected key, a search key and a
 * read mode. Open must succeed first, since the calls that need the handle return kDbIdfClosed
 * without it. The selected key and search key stay in the handle, so they carry over from one read
 * to the next.
 */
#include "record_object.h"

#include <algorithm>

#include "codes.h"
#include "env.h"
#include "idf_open.h"
#include "record_read.h"
#include "search_key.h"

namespace velor::engine {

RecordObject::RecordObject(const char* index_path, const char* data_path, const DbFileSpec& spec,
                           bool position_only)
    : index_path_(index_path ? index_path : ""),
      data_path_(data_path ? data_path : ""),
      spec_(spec) {
  // The caller's sort-sequence name is a borrowed pointer that may not outlive
  // this object, and the open does not read it, so it is not kept.
  spec_.sort_name = nullptr;
  if (!position_only) buffer_.assign(std::size_t{spec.record_length} + 5, 0);
  // At most eight keys of eight parts count; parts of 4 and 10 bytes make a key of 14.
  for (std::size_t k = 0; k < spec.key_count && k < 8; ++k) {
    std::size_t length = 0;
    for (std::int16_t i = 0; i < spec.keys[k].part_count && i < 8; ++i)
      length += spec.keys[k].parts[i].length;
    longest_key_ = std::max(longest_key_, length);
  }
}

RecordObject::~RecordObject() {
  if (handle_) dbCloseFile(handle_);
}

std::int32_t RecordObject::Open(std::uint32_t flags) {
  // A second call succeeds without looking at its flags; after a failed open the handle stays
  // null, so Open can be retried.
  if (handle_) return 0;
  handle_ =
      velor::engine::dbOpenFile(nullptr, index_path_.c_str(),
                                data_path_.empty() ? nullptr : data_path_.c_str(), &spec_, flags);
  return handle_ ? 0 : dbGetErrCode(nullptr);
}

std::int32_t RecordObject::SelectKey(std::int32_t key) {
  return handle_ ? dbSelectKey(handle_, key) : kDbIdfClosed;
}

std::int32_t RecordObject::SetKey(std::span<const std::uint8_t> bytes) {
  if (!handle_) return kDbIdfClosed;
  // An empty span may carry a null pointer, so this byte stands in, with length 0.
  static const std::uint8_t kNone = 0;
  return dbSetKeyOpaque(handle_, bytes.data() ? bytes.data() : &kNone,
                        static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), 96)));
}

std::int32_t RecordObject::SetKeyFormat(const char* format, ...) {
  if (!handle_) return kDbIdfClosed;
  va_list args;
  va_start(args, format);
  const std::int32_t code = dbVSetKey(handle_, format, args);
  va_end(args);
  return code;
}

std::int32_t RecordObject::Read(std::int32_t mode) {
  if (!handle_) return kDbIdfClosed;
  Clear();
  ReadBuffer target = buffer_.empty() ? ReadBuffer::None() : ReadBuffer::Of(buffer_);
  return dbReadRecord(handle_, mode, target, &length_, 0, 0);
}

// Also moves the cursor to this record's entry under the selected key, so a following Read can
// step on from there.
std::int32_t RecordObject::ReadAt(std::uint32_t position) {
  if (!handle_) return kDbIdfClosed;
  Clear();
  ReadBuffer target = buffer_.empty() ? ReadBuffer::None() : ReadBuffer::Of(buffer_);
  return dbReadPositionedRecord(handle_, position, target, &length_, 0, 0);
}

// Leaves the buffer alone: length_ may then describe another record than the bytes held.
std::int32_t RecordObject::Position(std::int32_t mode) {
  if (!handle_) return kDbIdfClosed;
  return dbReadRecord(handle_, mode, ReadBuffer::None(), &length_, 0, 0);
}

void RecordObject::Clear() {
  // Zeroes without resizing, because an empty buffer marks a position-only object.
  std::fill(buffer_.begin(), buffer_.end(), 0);
  length_ = 0;
}

}  // namespace velor::engine
