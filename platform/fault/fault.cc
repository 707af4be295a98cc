/*
 * Decides, for each wrapped system call, whether it runs as asked, fails with a chosen errno,
 * moves fewer bytes or ends the process. Arming fills a slot in a fixed rule table; each sys
 * wrapper then calls Check, which numbers the call and looks for a rule covering that number, and
 * acts on the Verdict before reaching the real call. Counters are kept per operation, so wrappers
 * that share an Op share its numbering. Rules, counters and the record of flushes last until
 * Reset.
 */
#include "fault/fault.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace velor {
namespace fault {
namespace {

// A rule keeps its slot after its last affected call; only Reset frees slots, so this bounds the
// rules armed between two Resets.
constexpr int kMaxRules = 16;

struct Rule {
  bool active = false;
  Op op = Op::kOpen;
  int first = 0;  // call number (since Reset) of the first affected call
  int times = 1;  // affected calls in a row; 0: every call from `first` on
  int error = 0;  // errno to fail with, or 0 for a short transfer
  std::size_t bytes = 0;
  bool kill = false;  // the call ends the process instead
};

// This library's copy of the seam.
Rule g_rules[kMaxRules];
// Atomic, so that calls from several threads each get a number of their own.
std::atomic<int> g_calls[static_cast<int>(Op::kCount)] = {};
// Not atomic: only Add and Reset write it, and they must not overlap wrapped calls.
bool g_armed = false;
std::atomic<bool> g_recording{false};
std::mutex g_flushed_lock;
std::vector<std::string> g_flushed;

void Add(Op op, int nth, int error, std::size_t bytes, int times, bool kill = false) {
  if (nth < 1) nth = 1;
  for (Rule& r : g_rules) {
    // Slots fill from the front, so table order is arming order, and Check lets the earliest armed
    // rule win.
    if (r.active) continue;
    r.active = true;
    r.op = op;
    // Turns "nth from now" into an absolute call number: after 3 writes, nth 2 gives 5.
    r.first = g_calls[static_cast<int>(op)] + nth;
    // 0 is kept, as it means every call from first on; a negative count becomes 1.
    r.times = times < 0 ? 1 : times;
    r.error = error;
    r.bytes = bytes;
    r.kill = kill;
    g_armed = true;
    return;
  }
}

}  // namespace

// The error must be non-zero, because Check takes a rule with error 0 for a short transfer.
void FailNth(Op op, int nth, int error, int times) {
  Add(op, nth, error, 0, times);
}
void ShortNth(Op op, int nth, std::size_t bytes, int times) {
  Add(op, nth, 0, bytes, times);
}

void KillNth(Op op, int nth) {
  Add(op, nth, 0, 0, 1, true);
}

void Reset() {
  for (Rule& r : g_rules) r = Rule{};
  for (std::atomic<int>& c : g_calls) c = 0;
  g_armed = false;
  g_recording = false;
  std::lock_guard<std::mutex> hold(g_flushed_lock);
  g_flushed.clear();
}

void RecordFlushes() { g_recording = true; }

std::vector<std::string> Flushed() {
  std::lock_guard<std::mutex> hold(g_flushed_lock);
  return g_flushed;
}

namespace {

// Must run while fd is still open, since the path is read from the process's descriptor table in
// /proc.
void NoteFlush(int fd) {
  if (!g_recording) return;
  char link[32], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, target, sizeof target);
  std::lock_guard<std::mutex> hold(g_flushed_lock);
  // readlink does not terminate its result, so the length comes from n; a failed lookup is
  // recorded as an empty path, which keeps one entry per flush.
  g_flushed.emplace_back(target, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

int Calls(Op op) {
  return g_calls[static_cast<int>(op)];
}

Verdict Check(Op op) {
  // fetch_add returns the count before this call, so adding 1 gives numbers that start at 1. It
  // comes before the armed test so that Calls also counts while nothing is armed.
  int call = g_calls[static_cast<int>(op)].fetch_add(1) + 1;
  Verdict v;
  if (!g_armed) return v;
  for (const Rule& r : g_rules) {
    if (!r.active || r.op != op || call < r.first) continue;
    // With first 5 and times 2, calls 5 and 6 match and call 7 goes on to the next rule.
    if (r.times != 0 && call >= r.first + r.times) continue;
    // SIGKILL cannot be caught, so no handler or destructor runs and the real call is not reached.
    if (r.kill) ::raise(SIGKILL);
    if (r.error != 0) {
      v.error = r.error;
    } else {
      v.limited = true;
      v.limit = r.bytes;
    }
    return v;
  }
  return v;
}

}  // namespace fault

namespace sys {
namespace {

// Fails the call with the armed errno; true when it was failed.
bool Failed(fault::Verdict v) {
  if (v.error == 0) return false;
  errno = v.error;
  return true;
}

// Only ever lowers the count: a limit of 2 turns 6 into 2 but leaves 1 as it is.
std::size_t Limit(fault::Verdict v, std::size_t count) {
  return v.limited && v.limit < count ? v.limit : count;
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  if (Failed(fault::Check(fault::Op::kOpen))) return -1;
  return ::open(path, flags, mode);
}
// An armed failure leaves the descriptor open, as the real close is skipped.
int Close(int fd) {
  if (Failed(fault::Check(fault::Op::kClose))) return -1;
  return ::close(fd);
}
ssize_t Read(int fd, void* buffer, std::size_t count) {
  auto v = fault::Check(fault::Op::kRead);
  if (Failed(v)) return -1;
  return ::read(fd, buffer, Limit(v, count));
}
ssize_t Write(int fd, const void* buffer, std::size_t count) {
  auto v = fault::Check(fault::Op::kWrite);
  if (Failed(v)) return -1;
  return ::write(fd, buffer, Limit(v, count));
}
// Counts as kRead together with Read, so a rule for the second read may hit either of them.
ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) {
  auto v = fault::Check(fault::Op::kRead);
  if (Failed(v)) return -1;
  return ::pread(fd, buffer, Limit(v, count), offset);
}
ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
  auto v = fault::Check(fault::Op::kWrite);
  if (Failed(v)) return -1;
  return ::pwrite(fd, buffer, Limit(v, count), offset);
}
int Stat(const char* path, struct stat* out) {
  if (Failed(fault::Check(fault::Op::kStat))) return -1;
  return ::stat(path, out);
}
int Fstat(int fd, struct stat* out) {
  if (Failed(fault::Check(fault::Op::kStat))) return -1;
  return ::fstat(fd, out);
}
int Mkdir(const char* path, mode_t mode) {
  if (Failed(fault::Check(fault::Op::kMkdir))) return -1;
  return ::mkdir(path, mode);
}
int Ftruncate(int fd, off_t length) {
  if (Failed(fault::Check(fault::Op::kTruncate))) return -1;
  return ::ftruncate(fd, length);
}
int Fsync(int fd) {
  if (Failed(fault::Check(fault::Op::kSync))) return -1;
  // Noted after the armed check, so an injected failure leaves no entry, but before the real
  // fsync, whose own result does not affect the record.
  fault::NoteFlush(fd);
  return ::fsync(fd);
}
int FcntlLock(int fd, int command, struct flock* lock) {
  if (Failed(fault::Check(fault::Op::kLock))) return -1;
  return ::fcntl(fd, command, lock);
}
int Unlink(const char* path) {
  if (Failed(fault::Check(fault::Op::kUnlink))) return -1;
  return ::unlink(path);
}
int Rename(const char* from, const char* to) {
  if (Failed(fault::Check(fault::Op::kRename))) return -1;
  return std::rename(from, to);
}
int Link(const char* from, const char* to) {
  if (Failed(fault::Check(fault::Op::kLink))) return -1;
  return ::link(from, to);
}
int Fchmod(int fd, mode_t mode) {
  if (Failed(fault::Check(fault::Op::kChmod))) return -1;
  return ::fchmod(fd, mode);
}
int Fchown(int fd, uid_t owner, gid_t group) {
  if (Failed(fault::Check(fault::Op::kChown))) return -1;
  return ::fchown(fd, owner, group);
}
// Shares kOpen and its numbering with Open.
std::FILE* Fopen(const char* path, const char* mode) {
  if (Failed(fault::Check(fault::Op::kOpen))) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace sys
}  // namespace velor
