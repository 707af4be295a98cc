#include "flush_set.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "fault/fault.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

// Flushes that wait on the disk side by side: a disk (and the file
// system's journal) serves several at once in about the time of one, so
// that many small files cost little more than one large one.
constexpr std::size_t kFlushers = 4;

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Opens `path` read-only (with `flags` added) and flushes it.
int FlushOne(const std::string& path, int flags) {
  int fd = sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return static_cast<int>(winerror::FromErrno(errno));
  int code = sys::Fsync(fd) == 0 ? 0 : static_cast<int>(winerror::FromErrno(errno, winerror::Op::Write));
  sys::Close(fd);
  return code;
}

}  // namespace

void FlushSet::StartWriteback(int fd, off_t from, off_t length) {
  ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
}

void FlushSet::AddFile(std::string path) { files_.push_back(std::move(path)); }

void FlushSet::AddParent(const std::string& path) {
  std::string p = WithoutSlash(path);
  std::size_t slash = p.rfind('/');
  if (slash != std::string::npos) AddFolder(slash == 0 ? "/" : p.substr(0, slash));
}

void FlushSet::AddFolder(std::string path) { folders_.insert(WithoutSlash(std::move(path))); }

int FlushSet::Flush() {
  struct Job {
    const std::string* path;
    int flags;
  };
  std::vector<Job> jobs;
  // A folder of the path may be a link (a component folder can be one).
  for (const std::string& f : files_) jobs.push_back({&f, O_NOFOLLOW});
  for (const std::string& d : folders_) jobs.push_back({&d, O_DIRECTORY});
  std::atomic<std::size_t> next{0};
  std::atomic<int> failure{0};
  auto work = [&] {
    for (std::size_t i; failure.load() == 0 && (i = next.fetch_add(1)) < jobs.size();) {
      int expected = 0;
      if (int code = FlushOne(*jobs[i].path, jobs[i].flags); code != 0)
        failure.compare_exchange_strong(expected, code);
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t n = 1; n < std::min(kFlushers, jobs.size()); ++n) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer at once: the same flushes
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return failure.load();
}

}  // namespace velor::updater
