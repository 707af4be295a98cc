// One updater at a time per folder: a run holds an exclusive lock on the
// root folder and on every folder it recovers or installs into, from the
// moment it first touches it until it ends (the system drops the locks of
// a killed run). A second run that finds one of them held stops before it
// changes or recovers anything there, so that it never undoes a live
// installation.
//
// The lock is a flock on the folder itself: nothing is created, so nothing
// can be left behind. Only updaters take it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velor::updater {

class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks() { Release(); }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Locks `folder` (an existing folder) unless this run holds it already
  // (by any name): 0; 32 when another run holds it, which is logged
  // "Error. Otro actualizador esta trabajando en \"%s\". Codigo: 32." at
  // level 2. A folder that cannot be opened or locked for another reason
  // (no read permission, a file system without locks) is not held, and 0
  // is returned: the run goes on as it would without the lock, and meets
  // the folder's real trouble where it uses it.
  int Hold(const std::string& folder);
  // Drops every lock.
  void Release();

 private:
  struct Held {
    dev_t dev;
    ino_t ino;
    int fd;
  };
  std::vector<Held> held_;
};

}  // namespace velor::updater
