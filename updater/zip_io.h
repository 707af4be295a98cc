// minizip over our files: the file-access tables (by name, or over a
// descriptor that stays open, as the temporary download must) and the two
// opening calls that also say why an archive could not be opened.
#pragma once

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace velor::updater {

// Files opened by name through the fault seam: reading (others may read and
// write), an existing file read and written, or created / replaced.
void fill_fd_filefunc_by_name(zlib_filefunc64_def* table);
// The name handed to open is a pointer to an open descriptor (int*), which
// the table reads and writes at its own position; closing leaves it open.
void fill_fd_filefunc_over_fd(zlib_filefunc64_def* table);

// minizip's reader open with `table`, standing on the first entry, or null
// with *error: -1 when the file cannot be opened or its end record cannot
// be found or read, -103 when the record is inconsistent (disk numbers not
// 0, entry counts that differ, a central directory that does not fit before
// it) or lists no entries.
unzFile unzOpen2Ex(const void* name, zlib_filefunc64_def* table, int* error);

// minizip's writer open (append mode as zipOpen2_64), or null with *error
// -1 (open or read failure) or -103 (an archive to append to that is not
// one).
zipFile zipOpen2Ex(const void* name, int append, const char** globalComment,
                   zlib_filefunc64_def* table, int* error);

}  // namespace velor::updater
