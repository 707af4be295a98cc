// Removable media on Linux: the mount points that stand for the drives of a
// Windows machine when the program looks for an update disk.
//
// /proc/self/mountinfo has one mount per line; the fifth blank-separated
// field is the mount point, with blank, tab, newline and backslash written as
// three-digit octal escapes ("\040"). A mount counts as a medium when its
// point is /media/<a>, /media/<a>/<b>, /run/media/<a>/<b> or /mnt/<a>
// (components neither empty, "." nor "..").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velor::mounts {

// The media roots named by mountinfo text, each ending in '/', each once,
// sorted bytewise. Lines that do not parse are skipped.
std::vector<std::string> ParseMountInfo(std::string_view text);

// ParseMountInfo over this process's /proc/self/mountinfo (none when it
// cannot be read).
std::vector<std::string> MediaRoots();

}  // namespace velor::mounts
