// The fault seam: tests make a chosen system call fail, or move fewer bytes,
// without permissions (tests run as root, so chmod cannot make a failure).
//
// A test arms "the n-th call of operation X (counted from arming) fails with
// errno E", optionally for several calls in a row, or "moves only k bytes".
// The wrappers in namespace `sys` below consult the seam and otherwise make
// the real call; the engine's file layer, the engine's utility module and
// the updater call them instead of the bare system calls. With nothing armed the check is one
// load of a flag.
//
// The seam is process-wide state of the library that holds it (each shared
// library linking this module has its own). The wrapped calls may come from
// several threads at once (each call still has its own number); arming and
// Reset must not overlap them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace velor {
namespace fault {

// The operations that can be made to fail.
enum class Op {
  kOpen,      // open(2), including the opens behind fopen-style wrappers
  kClose,     // close(2)
  kRead,      // read / pread
  kWrite,     // write / pwrite
  kStat,      // stat / fstat
  kMkdir,     // mkdir(2)
  kTruncate,  // ftruncate
  kSync,      // fsync / fdatasync
  kLock,      // fcntl record locks (F_OFD_SETLK and the like)
  kUnlink,    // unlink / remove
  kRename,    // rename
  kLink,      // link(2)
  kChmod,     // fchmod
  kChown,     // fchown
  kCount
};

// Arms one rule: the `nth` call of `op` from now (1 = the next one) fails with
// errno `error`; `times` calls in a row fail (0 = every call from then on).
// Several rules may be armed at once, each on its own operation or on the
// same one (the first matching rule wins for a call).
void FailNth(Op op, int nth, int error, int times = 1);

// Arms a short transfer: the `nth` call of `op` (kRead or kWrite) moves at
// most `bytes` bytes, `times` calls in a row (0 = every call from then on).
void ShortNth(Op op, int nth, std::size_t bytes, int times = 1);

// Arms a cut: the `nth` call of `op` ends the process with SIGKILL before it
// is made, as a power cut or a kill would stop a run at that point (for
// tests that run the code in a child process).
void KillNth(Op op, int nth);

// Removes every rule and resets the call counters.
void Reset();

// Calls of `op` seen since the last Reset (counted whether armed or not).
int Calls(Op op);

// Turns on the record of flushes until the next Reset: every sys::Fsync
// then notes the path of what it flushed (the descriptor's name as the
// kernel gives it, "<path> (deleted)" for a file that no folder names).
void RecordFlushes();
// The flushes recorded since RecordFlushes, in order.
std::vector<std::string> Flushed();

// What the wrapped call must do.
struct Verdict {
  int error = 0;          // non-zero: fail with this errno without calling
  std::size_t limit = 0;  // with `limited`: move at most this many bytes
  bool limited = false;
};

// Counts one call of `op` and returns what it must do. The wrappers call it;
// code that wraps a call of its own does the same.
Verdict Check(Op op);

// Frees the tests from calling Reset in every path: resets on construction
// and destruction.
class Scope {
 public:
  Scope() { Reset(); }
  ~Scope() { Reset(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace fault

// System calls through the seam. Each behaves as its namesake (result and
// errno); an armed failure returns -1 (null for Fopen) with errno set and
// makes no call. Read/Write/Pread/Pwrite make one call (no retry loop).
namespace sys {
int Open(const char* path, int flags, mode_t mode = 0);
int Close(int fd);
ssize_t Read(int fd, void* buffer, std::size_t count);
ssize_t Write(int fd, const void* buffer, std::size_t count);
ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset);
ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset);
int Stat(const char* path, struct stat* out);
int Fstat(int fd, struct stat* out);
int Mkdir(const char* path, mode_t mode);
int Ftruncate(int fd, off_t length);
int Fsync(int fd);
int FcntlLock(int fd, int command, struct flock* lock);
int Unlink(const char* path);
int Rename(const char* from, const char* to);
int Link(const char* from, const char* to);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
std::FILE* Fopen(const char* path, const char* mode);
}  // namespace sys

}  // namespace velor
