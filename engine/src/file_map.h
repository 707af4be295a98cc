// A read-only shared memory map of an open file, read under a guard: a page
// of the map that the file no longer holds (someone else cut the file) does
// not end the process with SIGBUS. The first map installs one process-wide
// SIGBUS handler; a fault inside a registered map replaces the map's pages
// from the faulting one on with zero pages and marks the map cut, so the copy
// that touched them finishes and Copy reports it. Faults elsewhere go to the
// handler that was there before (or the default action).
//
// The map may reach past the end of the file: the file's own writes through
// its descriptor show through the map as soon as they are made, so a file
// that grows stays readable without a new map up to the map's length. The
// caller reads only bytes it knows the file holds.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velor::engine {

class FileMap {
 public:
  FileMap() = default;
  ~FileMap() { Unmap(); }
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // Maps the first `length` bytes of `fd` (replacing any map held). False,
  // with nothing mapped, when the map cannot be made (no address space, no
  // free guard entry, length 0 or beyond what a pointer reaches).
  bool Map(int fd, std::uint64_t length);
  void Unmap();
  bool mapped() const { return base_ != nullptr; }
  // Bytes mapped (0 when nothing is).
  std::uint64_t length() const { return length_; }

  // Copies [offset, offset + n) into `out`. False when the file turned out
  // to be cut under the map: the map is then gone and `out` holds zeros
  // where the file ended. requires: mapped(), offset + n <= length().
  bool Copy(std::uint64_t offset, void* out, std::size_t n);
  // The mapped bytes at `offset`, to read in place (requires: mapped(),
  // offset < length()). A read through the pointer is guarded as a Copy is;
  // Intact must be asked after it, and the bytes read count only when it
  // says yes.
  const std::uint8_t* At(std::uint64_t offset) const { return base_ + offset; }
  // False when the file turned out to be cut under the map since it was
  // made: the map is then gone (what was read through At holds zeros where
  // the file ended). False too when nothing is mapped.
  bool Intact() {
    // The handler runs inside the reads before; its mark must be read after
    // them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!cut_) return false;
    if (!cut_->load(std::memory_order_acquire)) return true;
    Unmap();
    return false;
  }
  // A hint that the bytes at `offset` will be read soon (never faults).
  void Prefetch(std::uint64_t offset) const {
    if (offset < length_) __builtin_prefetch(base_ + offset);
  }

 private:
  std::uint8_t* base_ = nullptr;
  std::uint64_t length_ = 0;
  int guard_ = -1;  // its entry in the guard table
  const std::atomic<bool>* cut_ = nullptr;  // its entry's cut mark
};

}  // namespace velor::engine
