/*
 * Keeps one flock per folder for a run. Hold opens the folder, compares it with those already held
 * and then tries the lock without waiting; Release, also called by the destructor, closes the
 * descriptors, which drops the locks.
 */
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "log.h"
#include "winerror/winerror.h"

namespace velor::updater {

int FolderLocks::Hold(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return 0;
  }
  // Device and inode identify the folder, so a link or another spelling of its path counts as the
  // same one.
  for (const Held& h : held_) {
    if (h.dev == st.st_dev && h.ino == st.st_ino) {
      ::close(fd);  // a second description of the folder would meet this run's own lock
      return 0;
    }
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    if (!busy) return 0;
    const int code = static_cast<int>(winerror::kSharingViolation);
    XLogPrint(2, "Error. Otro actualizador esta trabajando en \"%s\". Codigo: %d.\r\n", folder.c_str(), code);
    return code;
  }
  held_.push_back({st.st_dev, st.st_ino, fd});
  return 0;
}

void FolderLocks::Release() {
  for (const Held& h : held_) ::close(h.fd);
  held_.clear();
}

}  // namespace velor::updater
