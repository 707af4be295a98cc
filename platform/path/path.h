// Paths as the system receives them from settings, command lines and data
// files: '\' is accepted as an alias of '/', names are never lower-cased, and
// a last component that differs only in ASCII case from the one on disk is
// found (data shipped from Windows).
#pragma once

#include <string>
#include <string_view>

namespace velor::path {

// `p` with every '\' turned into '/'.
std::string Normalize(std::string_view p);

// `dir` and `name` joined by exactly one '/'; `name` alone when `dir` is empty,
// `name` itself when it is absolute. Both are normalised first.
std::string Join(std::string_view dir, std::string_view name);

// The folder part of `p` with its trailing '/', "" when there is none.
std::string DirName(std::string_view p);
// The last component of `p`.
std::string BaseName(std::string_view p);
// `dir` normalised and ending in '/' (unless empty).
std::string WithTrailingSlash(std::string_view dir);

// The absolute form of `p`, made lexically: '\' taken as '/', a relative
// path joined to the current directory, "." dropped, ".." removing the
// component before it, repeated and trailing separators dropped ("/" stays).
// Symbolic links are not followed and the disk is not asked. False (and
// `out` untouched) when `p` is empty, ".." climbs above the root, or the
// current directory cannot be read.
bool Absolute(std::string_view p, std::string* out);

// The running program's full path and its folder (ending in '/'), from
// /proc/self/exe.
std::string ProgramPath();
std::string ProgramDir();

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment, else
// from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), when it names an
// existing folder; else $HOME; else "/tmp". Ends in '/'.
std::string UserDocumentsDir();

// Result of resolving a path's last component against the disk.
enum class Match {
  kExact,      // the name exists as given
  kCaseBlind,  // exactly one entry of the folder matches ignoring ASCII case
  kNotFound,   // nothing matches (or the folder cannot be read)
  kAmbiguous,  // several entries match ignoring case and none exactly
};
struct Resolved {
  Match match;
  std::string path;  // the path to open: the matched name, or the normalised input
};

// Finds the entry to open for `p`: the exact name when it exists, otherwise
// the single entry of its folder whose name matches ignoring ASCII case.
// Only the last component is matched case-blind. A path holding a NUL is
// kNotFound.
Resolved ResolveCase(std::string_view p);

// `p` with each control byte (below 0x20, and 0x7F) written as "\xNN" with
// two upper-case hexadecimal digits, everything else as it is: a name from
// outside shown in a message or a log line cannot break its line.
std::string EscapeControlBytes(std::string_view p);

// The longest path a message shows whole; see ForMessage.
inline constexpr std::size_t kMessagePathLength = 120;

// `p` as a message shows it: each control byte (below 0x20, and 0x7F) as
// "\xNN" with two hexadecimal digits; then whole up to kMessagePathLength
// characters, else its start and its end with "..." between, that length in
// all, so a path of any length or content (one read from the settings file)
// keeps a box readable.
std::string ForMessage(std::string_view p);

}  // namespace velor::path
