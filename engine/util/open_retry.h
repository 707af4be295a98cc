// The retrying opens: when the system reports too many open files (EMFILE or
// ENFILE) and a too-many-open-files hook is installed, the hook is called once
// (the engine installs one that closes the handle opened longest ago) and the
// open is tried once more. The "shared" forms are plain opens: Linux shares
// files by default.
//
// Paths accept '\' as an alias of '/'. When the exact name does not exist,
// the single entry of its folder that matches ignoring ASCII case is opened
// (data shipped from Windows); an exclusive create (O_CREAT|O_EXCL) always
// uses the exact name. Descriptors are opened with O_CLOEXEC, streams with
// "e". All go through the fault seam (fault::Op::kOpen).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace velor::util {

// Called once when an open fails for too many open files; starts empty.
using TooManyFilesHook = void (*)();
void SetTooManyFilesHook(TooManyFilesHook hook);

// The path to hand to the system for `path`: '\' turned into '/', and the
// last component resolved case-blind when the exact name does not exist.
std::string ResolveOpenPath(const char* path);

// fopen-style (mode as fopen's); null with errno on failure.
std::FILE* OpenStream(const char* path, const char* mode);
std::FILE* OpenStreamShared(const char* path, const char* mode);
// open-style (flags as open's); -1 with errno on failure.
int OpenFile(const char* path, int flags, mode_t mode = 0);
int OpenFileShared(const char* path, int flags, mode_t mode = 0);

}  // namespace velor::util
