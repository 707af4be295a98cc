// Reading a whole small file by name (the settings file, the news file):
// only a regular file is read, it is opened without blocking, and it is
// read up to a size limit, so a FIFO, a device or a huge file in its place
// can neither freeze the program nor exhaust its memory.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

namespace velor::foundation {

// The errno ReadSmallFile gives for a name that is neither a regular file
// nor a folder (a FIFO, a device, a socket).
inline constexpr int kNotRegularFile = ENODEV;

// Reads the whole file `path` into `bytes` (emptied on failure): 0, or why
// not, as an errno: ENOENT or ENOTDIR when there is no such file; EISDIR for
// a folder; kNotRegularFile for anything else that is not a regular file
// (refused before it is opened); EFBIG when it holds more than `limit`
// bytes; EIO when a read ends before the length the file had when opened;
// else the errno of the failing call. Links are followed. The calls go
// through the fault seam.
int ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes);

// Why ReadSmallFile refused, for a box (Windows-1252, no final stop): "es
// una carpeta", "no es un archivo normal", "es demasiado grande", else the
// system's text for the error.
std::string SmallFileErrorText(int error);

}  // namespace velor::foundation
