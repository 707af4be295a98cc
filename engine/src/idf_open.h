// Index handles: the verified open in the four access modes, the reopen that
// every file operation performs on a temporarily closed handle, the
// temporary close and the final close, and the creation of an index and data
// file pair from a specification.
//
// Paths: '\' is taken as '/'; the directory is everything up to the last '/'
// (kept with it), the name the rest, at most 20 characters (a longer one is
// refused, never cut). The data file lies in the index file's directory under
// the bare name stored in the header; both are found ignoring case when the
// exact name does not exist.
#pragma once

#include <cstdint>
#include <string>

#include "brix32.h"

namespace velor::engine {

struct DbEnvironment;
struct DbHandle;

// dbOpenFile: NULL env is the default one. Returns the handle, or NULL with
// the code in the environment: 17815 flags, 17777, 17797 no slot, 17785 no
// path, 17795 missing (or a name over 20 characters), 17790 / 17791 rights,
// 17792 too many open files, 17809 not an index file, 17794 damaged header,
// a file shorter than its page count x page size, or a file without a record
// file (type 4) for a specification whose records are keyed (also on reopens),
// 17811 specification differs, 17810 data-file type, 17800 no data file, or
// the data-file open's code. 17787 (locked or shared elsewhere) returns a
// handle that is not open yet, with last error 0; its next use opens it.
// A failure in the record file (17800, the data-file open's code) leaves
// that file's path for dbGetErrDtfPath.
DbHandle* dbOpenFile(DbEnvironment* env, const char* index_path, const char* data_path,
                     const DbFileSpec* spec, std::uint32_t flags);
// Frees the handle from any state (closing it first when open). NULL: 0.
std::int32_t dbCloseFile(DbHandle* handle);
// Closes the OS files, keeps the handle (slot, names, flags, selected key,
// search key, cursor). 0, or the data-file close's code. NULL: 0.
std::int32_t dbTempCloseFile(DbHandle* handle);
// Temporarily closes every open handle of the environment.
std::int32_t dbTempCloseAll(DbEnvironment* env);
// Temporarily closes the default environment's handle opened longest ago.
void dbCloseOldest();
// 1 when `path` names an existing file, else 0.
std::int32_t dbExistFile(const char* path);
// Writes the handle out (WriteOut of page_cache.h: held-back data blocks,
// pages, header) and the OS buffers of both files, under the lock. 0 for a
// handle that is not open.
std::int32_t dbFlushFile(DbHandle* handle);
// Fills *spec from the header ("spanish" names the sort sequence whenever a
// key collates). 17785 for NULL spec.
std::int32_t dbGetFileSpec(DbHandle* handle, DbFileSpec* spec);

// dbGetErrDtfPath: the path of the record file that the environment's last
// open of an index file (dbOpenFile, or a reopen on use) failed on; nullptr
// when it failed before reaching the record file, or succeeded. Valid until
// the next open in the environment. NULL env is the default one.
const char* dbGetErrDtfPath(DbEnvironment* env);

// Reopens a temporarily closed handle (requires: the handle was validated).
// 0 when open; else the open's code, also left as the last error.
std::int32_t EnsureOpen(DbHandle* handle);
// Validates and reopens, as every operation that touches the files does.
// Returns the environment, or nullptr with *code set when the reopen failed.
DbEnvironment* EnterFileOperation(DbHandle* handle, std::int32_t* code);

// Creation. Codes: 17777 (no environment), 17785 (no specification, a name
// over 20 characters), 17810 type, 17812 page size, 17813 / 17814 keys,
// 17808 sort sequence, the OS code of the create, 17784 short write.
std::int32_t dbCreateIdf(DbEnvironment* env, const char* index_path, const char* data_path,
                         std::int32_t dtf_type, const DbFileSpec* spec);
// Creates the data file unless it exists (type 0: the 1024-byte table; type
// 2: empty; type 4: nothing).
std::int32_t dbCreateDtf(DbEnvironment* env, const char* index_path, const char* data_path,
                         std::int32_t dtf_type);
std::int32_t dbCreateFiles(DbEnvironment* env, const char* index_path, const char* data_path,
                           std::int32_t dtf_type, const DbFileSpec* spec);
DbHandle* dbCreateOpen(DbEnvironment* env, const char* index_path, const char* data_path,
                       std::int32_t dtf_type, const DbFileSpec* spec, std::uint32_t flags);

// Splits `path` ('\' as '/') into directory (with its '/') and name.
void SplitIndexPath(const char* path, std::string* directory, std::string* name);

}  // namespace velor::engine
