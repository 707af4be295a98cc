/*
 * Creates a numbered temporary file, preparing its directory first. The loop relies on the
 * exclusive create to claim a name; the earlier existence test only skips names already taken.
 * Failures record a library code and return -1, which TmpCreatClose turns into the code itself.
 */
#include "util/tmpfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "path/path.h"
#include "fault/fault.h"
#include "util/format.h"
#include "util/fullpath.h"
#include "util/libmsg.h"

namespace velor::util {
namespace {

constexpr int kMaxNumber = 1024;

int Failure(int code) {
  SetLibError(code);
  return -1;
}

std::string Part(const char* given, std::size_t limit) {
  std::string s = given && *given ? given : "tmp";
  return s.substr(0, limit);
}

}  // namespace

int TmpCreat(std::string* out_path, const char* directory, const char* prefix,
             const char* extension) {
  std::string pre = Part(prefix, 4), ext = Part(extension, 3);
  std::string dir = directory ? path::Normalize(std::string(directory).substr(0, 252)) : "";
  if (!dir.empty()) {
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st;
    // Any error but ENOENT counts as existing, so mkdir is not tried and the second status call
    // reports the failure.
    bool exists = sys::Stat(dir.c_str(), &st) == 0 || errno != ENOENT;
    // EEXIST means that the directory appeared in the meantime, which is just as good.
    if (!exists && sys::Mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return Failure(kLibTmpMkdirFailed);
    if (sys::Stat(dir.c_str(), &st) != 0) return Failure(kLibTmpNoPath);
    if (!S_ISDIR(st.st_mode)) return Failure(kLibTmpNotDir);
    if (dir.back() != '/') dir += '/';
  }
  for (int i = 1; i <= kMaxNumber; ++i) {
    std::string name = FormatString("%s%s%d.%s", dir.c_str(), pre.c_str(), i, ext.c_str());
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
    if (::lstat(name.c_str(), &st) == 0) continue;
    int fd = sys::Open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // If the full path cannot be formed, the caller gets the name as built.
      if (out_path) {
        std::string full;
        *out_path = FullPath(name.c_str(), &full) ? full : name;
      }
      return fd;
    }
    // A name taken since the test above: on to the next number.
    if (errno == EEXIST) continue;
    if (errno == EACCES || errno == EPERM || errno == EROFS) return Failure(kLibNoWriteRights);
    return Failure(kLibCreateError);
  }
  return Failure(kLibTmpTooMany);
}

int TmpCreatClose(std::string* out_path, const char* directory, const char* prefix,
                  const char* extension) {
  int fd = TmpCreat(out_path, directory, prefix, extension);
  if (fd < 0) return GetLibError();
  ::close(fd);
  return 0;
}

}  // namespace velor::util
