/*
 * Opens streams and descriptors by a case-blind name lookup, retrying once after the installed
 * hook has run. Both kinds resolve the path first and reuse it for the second try. The hook is a
 * single pointer shared by the whole process.
 */
#include "util/open_retry.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "path/path.h"
#include "fault/fault.h"

namespace velor::util {
namespace {

TooManyFilesHook g_too_many_files = nullptr;

bool TooManyFiles(int error) {
  return error == EMFILE || error == ENFILE;
}

// fopen's mode with "e" (close-on-exec) added.
std::string CloexecMode(const char* mode) {
  std::string m = mode ? mode : "r";
  // "rb" becomes "rbe"; a mode that already has an 'e' stays as it is.
  if (m.find('e') == std::string::npos) m += 'e';
  return m;
}

}  // namespace

void SetTooManyFilesHook(TooManyFilesHook hook) {
  g_too_many_files = hook;
}

std::string ResolveOpenPath(const char* path) {
  if (!path) return {};
  path::Resolved r = path::ResolveCase(path);
  return r.path;
}

std::FILE* OpenStream(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string resolved = ResolveOpenPath(path);
  std::string m = CloexecMode(mode);
  std::FILE* f = sys::Fopen(resolved.c_str(), m.c_str());
  // errno is tested right after the failed open, before another call can change it. The second
  // result is returned whatever it is, so the hook cannot run twice.
  if (!f && TooManyFiles(errno) && g_too_many_files) {
    g_too_many_files();
    f = sys::Fopen(resolved.c_str(), m.c_str());
  }
  return f;
}

std::FILE* OpenStreamShared(const char* path, const char* mode) {
  return OpenStream(path, mode);
}

int OpenFile(const char* path, int flags, mode_t mode) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // An exclusive create names exactly the file to create.
  bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
  // A case-blind match would turn the creation of "new.txt" beside "NEW.TXT" into an EEXIST
  // failure.
  std::string resolved = exclusive ? path::Normalize(path) : ResolveOpenPath(path);
  int fd = sys::Open(resolved.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0 && TooManyFiles(errno) && g_too_many_files) {
    g_too_many_files();
    fd = sys::Open(resolved.c_str(), flags | O_CLOEXEC, mode);
  }
  return fd;
}

int OpenFileShared(const char* path, int flags, mode_t mode) {
  return OpenFile(path, flags, mode);
}

}  // namespace velor::util
