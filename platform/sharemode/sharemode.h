// Windows share modes between descriptors of one file, in this process or
// another, emulated with open-file-description (OFD) locks.
//
// Layout: four marker bytes far beyond any real data, at kMarkerBase + k
// (2^32 + k), each held as an OFD read lock, so that any number of holders
// can carry the same marker:
//
//   k = 0  someone reads the file (every open does)
//   k = 1  someone writes it
//   k = 2  someone refuses other readers (does not share reading)
//   k = 3  someone refuses other writers (does not share writing)
//
// An open takes its own markers first, then asks (F_OFD_GETLK) whether a
// marker that refuses it is held elsewhere: of two opens racing each other,
// at least one sees the other. A refusal gives 32, as Windows does; the
// caller closes the descriptor, which drops its markers. The markers lie
// outside any whole-file lock range below 2^32, so they never meet the
// engine's record locks.
//
// Locks are advisory on Linux: the markers bind every descriptor that takes
// them (the engine's files, the updater's log and archives), nothing else.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace velor::sharemode {

// Where the markers start.
inline constexpr off_t kMarkerBase = off_t{1} << 32;

// What an open asks for itself and grants others.
struct Sharing {
  bool write_access;  // the descriptor writes (every open reads)
  bool share_read;    // others may read
  bool share_write;   // others may write
};

// Takes the markers of `sharing` on `fd` and checks them against the other
// holders: 0, 32 when another open refuses this one or this one refuses it,
// or the Windows number of a failed lock call. Lock calls go through the
// fault seam (fault::Op::kLock). requires: `fd` is open on a regular file.
std::uint32_t Take(int fd, Sharing sharing);

}  // namespace velor::sharemode
