// minizip over our files: the file-access tables (by name, or over a
// descriptor that stays open, as the temporary download must) and the two
// opening calls that also say why an archive could not be opened.
#pragma once

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdint>

namespace velor::updater {

// What a table shares with its user (it is the table's opaque value, and
// outlives every file opened through the table).
struct ZipIo {
  // The Windows number of the last failed call of a file opened through
  // the table (0 none): minizip only says -1, this says why.
  int error = 0;
  // How long the next file opened through the table looks: reads and seeks
  // from the end stop here. unzOpen2Ex sets it for the reader's own open.
  std::uint64_t visibleEnd = UINT64_MAX;
};

// Files opened by name through the fault seam: reading (others may read and
// write), an existing file read and written, or created / replaced.
void fill_fd_filefunc_by_name(zlib_filefunc64_def* table, ZipIo* io);
// The name handed to open is a pointer to an open descriptor (int*), which
// the table reads and writes at its own position; closing leaves it open.
void fill_fd_filefunc_over_fd(zlib_filefunc64_def* table, ZipIo* io);

// minizip's reader open with `table` (filled above), standing on the first
// entry, or null with *error: -1 when its end record cannot be found, the
// Windows number when the file cannot be opened or read, -103 when the
// record is inconsistent (disk numbers not 0, entry counts that differ, a
// central directory that does not fit before it) or lists no entries. The
// end record is looked for over the whole longest comment (65,535 bytes)
// and the record itself; minizip, which looks over 65,535 bytes in all, is
// shown the archive as ending with its end record (it never reads the
// comment).
unzFile unzOpen2Ex(const void* name, zlib_filefunc64_def* table, int* error);

// minizip's writer open (append mode as zipOpen2_64), or null with *error
// the Windows number of the failure to open or read, -1 when there is none,
// or -103 (an archive to append to that is not one).
zipFile zipOpen2Ex(const void* name, int append, const char** globalComment,
                   zlib_filefunc64_def* table, int* error);

}  // namespace velor::updater
