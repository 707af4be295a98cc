// The updater's argument list: a sequence of NUL-terminated texts closed by
// an empty one, at most kArgCapacity bytes (one terminator per argument and
// the closing one included); arguments beyond that are not seen.
//
// navi32 passes an argument vector, so the program's list is argv[1..] with
// empty elements dropped (ArgsFromArgv). XArgSplit splits a command-line
// text the way the system does, for "-params:".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velor::updater {

inline constexpr std::size_t kArgCapacity = 4816;

// An argument list in the layout above.
using XArgList = std::string;

// Splits `text`: blanks (the C library's space class) separate arguments;
// an argument is a run of non-blanks (quotes inside it belong to it), or a
// text that begins with a double quote and ends at the next double quote
// followed by a blank or the end, or at the end when no such quote follows
// (the enclosing quotes are dropped, inner quotes stay; there are no
// backslash escapes). An empty quoted argument is ignored; a NUL ends the
// text. Writes as many
// arguments as fit in `capacity` bytes into `buffer` (which may be null when
// `capacity` is 0), closed by an empty text when there is room for it;
// *needed gets the bytes the whole list needs. Returns the number of
// arguments written.
int XArgSplit(std::string_view text, std::size_t* needed, std::size_t capacity, char* buffer);

// XArgSplit into a list of at most `capacity` bytes.
XArgList ArgSplitList(std::string_view text, std::size_t capacity = kArgCapacity);

// The program's list: argv[1..argc-1], empty ones dropped, capped as above.
XArgList ArgsFromArgv(int argc, const char* const* argv);
XArgList ArgsFromVector(const std::vector<std::string>& args);

// The arguments of a list, in order.
std::vector<std::string> ArgListItems(const XArgList& list);

// Match modes of XArgFind.
enum : int { kArgPrefix = 1, kArgCaseBlind = 2 };

// The first argument that `name` matches (mode kArgPrefix: as a prefix,
// else whole; kArgCaseBlind: ignoring ASCII case), or null; *value (may be
// null) points behind the name. The pointers stay valid while `list` lives
// unchanged.
const char* XArgFind(const XArgList& list, std::string_view name, int mode, const char** value);

// The on/off switch rule for `name` (found with mode 3): present with
// nothing behind the name, or "+", sets `bits` in *flags; "-" or absent
// clears them; any other character leaves them as they are.
void XArgSwitch(const XArgList& list, std::string_view name, std::uint32_t bits,
                std::uint32_t* flags);

}  // namespace velor::updater
