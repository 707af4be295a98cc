// Temporary files: the first free name <dir><prefix><n>.<ext> for n = 1..1024,
// created exclusively (O_CREAT|O_EXCL|O_CLOEXEC, mode 0600).
#pragma once

#include <string>

namespace velor::util {

// Creates the temporary file and returns its open read-write descriptor, or -1
// with the code recorded (SetLibError).
// - `prefix` defaults to "tmp" and is cut to 4 characters, `extension`
//   defaults to "tmp" and is cut to 3, `directory` is cut to 252 characters
//   (null or empty: the current directory); '\' counts as '/';
// - a missing directory is created with mode 0700 (failure: 15022); a
//   directory whose status cannot be read gives 15023, one that is not a
//   directory 15024;
// - a name that appears between the existence test and the create moves on to
//   the next number; the create refused for rights (EACCES, EPERM, EROFS)
//   gives 15003, any other failure of the create 15011; all 1024 names taken
//   gives 15025;
// - on success `out_path` (may be null) receives the file's full path.
int TmpCreat(std::string* out_path, const char* directory, const char* prefix,
             const char* extension);

// Creates the temporary file as TmpCreat does and closes it at once. Returns
// 0 or the recorded code.
int TmpCreatClose(std::string* out_path, const char* directory, const char* prefix,
                  const char* extension);

}  // namespace velor::util
