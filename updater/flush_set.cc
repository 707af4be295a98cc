#include "flush_set.h"

#include <fcntl.h>

#include <cerrno>

#include "fault/fault.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Opens `path` (`flags` added to a read-only open) and flushes it.
int FlushOne(const std::string& path, int flags) {
  int fd = sys::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags);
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
  for (const std::string& f : files_)
    if (int code = FlushOne(f, 0); code != 0) return code;
  for (const std::string& d : folders_)
    if (int code = FlushOne(d, O_DIRECTORY); code != 0) return code;
  return 0;
}

}  // namespace velor::updater
