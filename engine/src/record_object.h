// A record object: one index handle of the default environment with its own
// record buffer, for code that reads a table record by record. Nothing in the
// system uses it; it is kept as part of the library.
//
// The buffer holds the record length + 5 bytes and is zeroed before every
// read; a position-only object has none and its reads only position.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "brix32.h"

namespace velor::engine {

struct DbHandle;

class RecordObject {
 public:
  // Copies the paths and the file description; opens nothing yet.
  RecordObject(const char* index_path, const char* data_path, const DbFileSpec& spec,
               bool position_only = false);
  ~RecordObject();  // closes the handle
  RecordObject(const RecordObject&) = delete;
  RecordObject& operator=(const RecordObject&) = delete;

  // dbOpenFile on the default environment with the file description: 0, or the
  // default environment's last error.
  std::int32_t Open(std::uint32_t flags);
  std::int32_t SelectKey(std::int32_t key);
  // The search key from bytes (cut at 96) or formatted.
  std::int32_t SetKey(std::span<const std::uint8_t> bytes);
  std::int32_t SetKeyFormat(const char* format, ...);
  // Reads by mode / at a data offset into the zeroed buffer.
  std::int32_t Read(std::int32_t mode);
  std::int32_t ReadAt(std::uint32_t position);
  // Positions by mode without reading.
  std::int32_t Position(std::int32_t mode);
  void Clear();

  // The buffer (empty for a position-only object) and the last record's
  // length.
  std::span<const std::uint8_t> buffer() const { return buffer_; }
  std::uint16_t length() const { return length_; }
  std::size_t longest_key() const { return longest_key_; }
  DbHandle* handle() const { return handle_; }
  const std::string& index_path() const { return index_path_; }
  const std::string& data_path() const { return data_path_; }

 private:
  DbHandle* handle_ = nullptr;
  std::vector<std::uint8_t> buffer_;  // record length + 5, or empty
  std::string index_path_;
  std::string data_path_;
  DbFileSpec spec_;
  std::size_t longest_key_ = 0;  // the longest key of the file description
  std::uint16_t length_ = 0;
};

}  // namespace velor::engine
