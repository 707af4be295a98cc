// A data-file slot: one open data file of an environment, shared by every
// open of the same resolved path with the same access flags.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "file.h"
#include "file_map.h"

namespace velor::engine {

struct DbEnvironment;

inline constexpr std::uint32_t kDtfSlotMarker = 0x37373737;

// Told of every write that a store, delete or rewrite makes, before it is
// made, so that an operation can be undone whole (the update layer keeps the
// log; nothing is told while no log is set).
class DtfWriteLog {
 public:
  virtual ~DtfWriteLog() = default;
  // `before` holds the bytes at `offset` that the coming write replaces.
  virtual void Replaced(std::uint64_t offset, std::span<const std::uint8_t> before) = 0;
  // The file is about to grow from `old_end`.
  virtual void Grew(std::uint64_t old_end) = 0;
};

struct DtfSlot {
  velor::engine::File file;       // the open data file
  std::string path;               // resolved absolute path; empty while free
  std::uint32_t use_count = 0;    // opens sharing the slot; 0 while free
  std::uint32_t flags = 0;        // access flags it was opened with
  std::uint32_t marker = 0;       // kDtfSlotMarker while in use
  DbEnvironment* env = nullptr;   // owning environment
  std::uint32_t scan_offset = 0;  // where the next scan step reads (0: current position)
  velor::engine::DtfWriteLog* write_log = nullptr;  // set by an operation that may undo

  // What the slot I/O (dtf_io.h) keeps of the file while nobody else can
  // change it: blocks in the environment's data cache and the file's end.
  bool cache_used = false;  // blocks may be cached or the end is known
  bool end_known = false;   // `end` is the file's length
  std::uint64_t end = 0;    // the file's length while end_known
  std::uint64_t read_end = 0;  // where the last read through the cache ended
  // Set while an exclusive read-write index handle uses the slot: its writes
  // stay in the data cache as dirty blocks until the handle's write-out.
  bool write_back = false;
  std::uint32_t dirty_blocks = 0;  // of this slot in the data cache
  // A file larger than the data cache is read through a map of it instead
  // (dtf_io.h); `map_refused` stops further tries once a map failed.
  velor::engine::FileMap map;
  bool map_refused = false;
};

}  // namespace velor::engine
