// Replacing a whole file safely: the new bytes go to a temporary file in the
// same folder, flushed, then renamed over the old one, so a failure on the
// way leaves the old file whole. The calls go through the fault seam.
#pragma once

#include <string>
#include <string_view>

namespace velor::foundation {

// Writes `bytes` as the file `path`, keeping an old file's permission bits
// (a new file gets 0666 less the umask). 0 on success; otherwise the errno
// of the failing step, the temporary file removed, and `stage` (when given)
// set to "create" or "write".
int ReplaceFile(const std::string& path, std::string_view bytes, const char** stage = nullptr);

}  // namespace velor::foundation
