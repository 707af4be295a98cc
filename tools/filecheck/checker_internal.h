// Pieces of the checker shared by its source files; not part of the API.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "filecheck/filecheck.h"
#include "filecheck/keycompare.h"

namespace filecheck::detail {

// Collects faults into a report, keeping at most kMaxFaultsPerKind of each.
class Sink {
 public:
  explicit Sink(Report& report) : report_(report) {}
  void Add(Kind kind, const std::string& file, int64_t page, uint64_t offset, std::string text);
  Report& report() { return report_; }

 private:
  Report& report_;
  std::array<int, kKindCount> listed_{};
};

// One slot (type 0) or record (type 2) that the record walk found.
struct Slot {
  uint32_t data = 0;    // offset of the data: the position's offset
  uint16_t length = 0;  // data length
  uint8_t size_class = 0;
  uint8_t status = 0;  // 'A' or 'D'; 'A' for type 2
  uint32_t link = 0;   // next free slot of the class, for 'D'
};

// The bytes of a record file: an image in memory, or an open file read a
// stretch at a time, so that a record file of any size is checked in a
// fixed amount of memory besides what the walk finds in it.
class DataBytes {
 public:
  DataBytes() = default;
  explicit DataBytes(std::span<const uint8_t> image) : image_(image), size_(image.size()) {}
  // Reads `fd` (not owned; open while this is used), a file of `size` bytes.
  DataBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}

  uint64_t size() const { return size_; }
  // The `n` bytes at `offset`, valid until the next call. requires: offset + n
  // <= size() and n <= kMaxStretch. Empty when the file cannot be read there.
  std::span<const uint8_t> Read(uint64_t offset, size_t n) const;

  // Longest stretch one call may ask for: a slot of the largest size class.
  static constexpr size_t kMaxStretch = 64 * 1024;

 private:
  std::span<const uint8_t> image_;
  int fd_ = -1;
  uint64_t size_ = 0;
  // What was read last from the file, at window_at_.
  mutable std::vector<uint8_t> window_;
  mutable uint64_t window_at_ = 0;
};

// A record file as the checker has read and walked it.
struct DataFile {
  std::string name;
  int type = 0;
  DataBytes bytes;
  std::vector<Slot> slots;  // in file order
  uint64_t walked_to = 0;   // slots are known below this offset
  bool walk_complete = false;
  mutable size_t last_found = 0;  // FindRecord tries the slot after it first
};

// Walks and checks a record file of type 0 or 2, filling `data`.
void CheckData(DataFile& data, Sink& sink, std::string* stats);

// A live record at data offset `offset` with position length `length`:
// returns nullptr and sets `record`, or returns why there is none.
const char* FindRecord(const DataFile& data, uint32_t offset, uint16_t length,
                       std::span<const uint8_t>& record, std::string& detail);

// One record reference of an index: a leaf item or a chain item.
struct RecordRef {
  uint32_t offset = 0;
  uint16_t length = 0;
  int key = 0;
  int64_t page = 0;                   // where the reference lies in the index
  uint64_t where = 0;                 // absolute offset of the leaf item or chain item
  const uint8_t* leaf_key = nullptr;  // the leaf item's key bytes
};

// What one index file's check hands on to the checks across files.
struct IndexResult {
  std::string name;
  std::vector<RecordRef> records;  // of key 0 (all keys index the same records), by offset
  bool records_known = false;      // some key was walked
};

// Checks one index image; `data` is its record file or nullptr when it has
// none or it could not be read. `bytes` may be the file's start only (the
// pages its header counts); `file_size` is the whole file's length.
IndexResult CheckIndexImage(const std::string& name, std::span<const uint8_t> bytes,
                            uint64_t file_size, const DataFile* data, const Options& options,
                            Sink& sink, std::string* stats);

// The data-file name and type of an index header, when the header is long
// enough, carries a bare name and a type of 0 or 2 or 4; else false.
bool ReadDataName(std::span<const uint8_t> bytes, std::string& name, int& type);

// Checks across the index files that share one record file.
void CheckShared(const DataFile& data, const std::vector<IndexResult>& indexes,
                 const Options& options, Sink& sink);

}  // namespace filecheck::detail
