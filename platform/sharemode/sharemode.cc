/*
 * Maps a sharing request to read locks on marker bytes, then probes the bytes whose holders would
 * clash with it. The helpers build one-byte lock records and query them for Take. A failed or
 * refused Take leaves the markers it already set in place until the descriptor is closed.
 */
#include "sharemode/sharemode.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "fault/fault.h"
#include "winerror/winerror.h"

namespace velor::sharemode {
namespace {

enum Marker : off_t { kReads = 0, kWrites = 1, kRefusesReaders = 2, kRefusesWriters = 3 };

struct flock MarkerLock(short type, Marker m) {
  struct flock lk;
  // OFD lock calls demand that l_pid be zero; otherwise fcntl fails with EINVAL.
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = kMarkerBase + m;
  lk.l_len = 1;
  return lk;
}

// Whether another open file description holds the marker byte.
// A query that fails counts as held: refusing is the safe answer.
bool HeldElsewhere(int fd, Marker m) {
  // The query asks for a write lock because a read lock would coexist with the markers and report
  // nothing.
  struct flock lk = MarkerLock(F_WRLCK, m);
  if (sys::FcntlLock(fd, F_OFD_GETLK, &lk) != 0) return true;
  return lk.l_type != F_UNLCK;
}

}  // namespace

std::uint32_t Take(int fd, Sharing s) {
  Marker mine[4];
  int count = 0;
  mine[count++] = kReads;
  if (s.write_access) mine[count++] = kWrites;
  if (!s.share_read) mine[count++] = kRefusesReaders;
  if (!s.share_write) mine[count++] = kRefusesWriters;
  for (int i = 0; i < count; ++i) {
    struct flock lk = MarkerLock(F_RDLCK, mine[i]);
    if (sys::FcntlLock(fd, F_OFD_SETLK, &lk) != 0) {
      int err = errno;
      return (err == EAGAIN || err == EACCES) ? winerror::kSharingViolation
                                              : winerror::FromErrno(err);
    }
  }
  // A reader that shares everything asks only about kRefusesReaders; write access and each refusal
  // add one query.
  bool conflict = HeldElsewhere(fd, kRefusesReaders) ||
                  (s.write_access && HeldElsewhere(fd, kRefusesWriters)) ||
                  (!s.share_read && HeldElsewhere(fd, kReads)) ||
                  (!s.share_write && HeldElsewhere(fd, kWrites));
  return conflict ? winerror::kSharingViolation : 0;
}

}  // namespace velor::sharemode
