// The engine's one way to the disk. Every call returns 0 or the Windows error
// number of the failure (errno mapped by platform/winerror), and goes through
// the fault seam of the utility module, so tests can make any of them fail.
//
// - Reads and writes are pread/pwrite at a logical position kept here (the
//   data-file scan continues "from the current position"), retried on EINTR
//   and on partial transfers until done, an error, or the end of the file.
// - Descriptors are O_CLOEXEC; nothing is opened O_APPEND; a file grows only
//   by bytes really written, in pieces of at most 2048 bytes (never sparse),
//   so a full disk shows at the write that fills it.
// - Whole-file locks are open-file-description (OFD) locks over
//   [0, 0xFFFFFFFF), a write lock on a read-write descriptor and a read lock
//   on a read-only one, never blocking: a lock held elsewhere gives 33.
// - Windows share modes are emulated with the marker bytes of
//   platform/sharemode (OFD read locks at 2^32 + k, far beyond any data). An
//   open that would conflict gives 32. Access flags 5 and 6 read and share
//   reading; 9 reads and writes and shares nothing; 10 reads and writes and
//   shares both.
//
// Locks and share modes are advisory on Linux: they bind every descriptor
// opened through this layer, in this process or another, and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::engine {

// Largest piece in which a file grows.
inline constexpr std::size_t kZeroBlock = 2048;
// The whole-file lock range.
inline constexpr std::uint64_t kLockLength = 0xFFFFFFFFull;

enum class SeekFrom { kStart, kCurrent, kEnd };

// Whether `code` says another user refused the access (32 share, 33 lock).
bool IsRefused(std::uint32_t code);

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&&) = delete;
  File& operator=(File&& other) noexcept;

  // Opens the existing file `path` (already resolved) with the access and
  // sharing of the access `flags` (bit2 read-only, else read-write; bit1
  // shares reading and writing, bit2 shares reading, else nothing). With
  // `random_access` the kernel is told reads will be random. Too many open
  // files calls the too-many-open-files hook once and tries again. Anything
  // but a regular file (a folder, a FIFO, a device) gives 5, at once: the
  // open never waits for a FIFO's writer. Seam calls: one open, one fstat,
  // then locks.
  // requires: !is_open().
  std::uint32_t OpenExisting(const std::string& path, std::uint32_t flags, bool random_access);
  // Creates `path`, replacing any file of that name: read-write, no sharing.
  // A file that another descriptor holds is left untouched (32).
  std::uint32_t Create(const std::string& path);
  // Closes the descriptor (and with it its locks); 0 when not open.
  std::uint32_t Close();

  bool is_open() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  int fd() const { return fd_; }
  std::uint64_t position() const { return position_; }
  // Seek to `offset` from the start of an open file (nothing when closed).
  void MoveTo(std::uint64_t offset) {
    if (fd_ >= 0) position_ = offset;
  }

  // Reads up to `n` bytes at the position and advances it by what was read;
  // *done (may be null) gets the count, short only at the end of the file.
  std::uint32_t Read(void* buffer, std::size_t n, std::size_t* done);
  // Writes `n` bytes at the position and advances it; *done as for Read.
  std::uint32_t Write(const void* buffer, std::size_t n, std::size_t* done);
  // Moves the position; *result (may be null) gets the new one. A position
  // before the start gives 131 and leaves it unchanged.
  std::uint32_t Seek(std::int64_t offset, SeekFrom from, std::uint64_t* result);
  // Seek to `offset` from the start, then Read / Write.
  std::uint32_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* done);
  std::uint32_t WriteAt(std::uint64_t offset, const void* buffer, std::size_t n, std::size_t* done);
  // The file's length.
  std::uint32_t Size(std::uint64_t* size);
  // Sets the end of the file at `length`; the position moves there.
  std::uint32_t Truncate(std::uint64_t length);
  // Writes the file's buffers to the disk.
  std::uint32_t Flush();

  // Takes / releases the whole-file lock of this descriptor (never waits).
  // Taking it again through the same descriptor always succeeds.
  std::uint32_t Lock();
  std::uint32_t Unlock();
  // Asks through a second descriptor of the same file whether another user
  // could take an exclusive whole-file lock now (nothing is taken): *enforced
  // is true when a lock of this descriptor stands in the way.
  std::uint32_t ProbeLock(bool* enforced);

 private:
  std::uint32_t TakeShareMarkers(std::uint32_t flags);

  int fd_ = -1;
  bool writable_ = false;
  std::uint64_t position_ = 0;  // logical position of Read and Write
};

// Whether `path` names an existing file: 0, or the Windows number (2 when
// it does not exist).
std::uint32_t FileExists(const std::string& path);
// Whether the caller may read (write) `path`: 0, or the Windows number.
std::uint32_t FileReadable(const std::string& path);
std::uint32_t FileWritable(const std::string& path);

// The path to open for a path the system received: '\' taken as '/', the
// last component found ignoring ASCII case when the exact one does not exist,
// made absolute from the current directory with "." and ".." folded. Empty
// with *error = 206 when the result would exceed Linux's path limit.
std::string ResolveFilePath(const std::string& path, std::uint32_t* error);

}  // namespace velor::engine
