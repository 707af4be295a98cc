// brix32: the record-and-index database engine, as callers outside the
// library see it. Every function returns 0 for success, an engine code
// (17777..17832) or a Windows error number (1..17776) passed through from a
// file call, and leaves the same value as the environment's last error.
//
// Environments, index handles and data-file handles are opaque; they are made
// and freed only through these functions. Texts that the engine returns (error
// texts, names) are code page 850 and belong to the library.
//
// File locks and share modes are advisory on Linux: they keep out other users
// of this engine (in this process or another), not programs that open the
// files without it.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(BRIX32_EXPORTS)
#define BRIX32_API __attribute__((visibility("default")))
#else
#define BRIX32_API
#endif

typedef struct DbEnvironment DbEnvironment;  // owns handles, caches, last error
typedef struct DtfSlot DtfSlot;              // an open data file of an environment
typedef struct DbHandle DbHandle;            // an index file with its data file

// Where a record lives in its data file. `offset` is the file offset of the
// record's data; `length` is its length, 0 meaning "not known yet" (a read
// fills it in; a non-zero value must match the stored length).
#pragma pack(push, 1)
typedef struct DtfPosition {
  uint32_t offset;
  uint16_t length;
} DtfPosition;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(DtfPosition) == 6, "DtfPosition is 6 bytes in index pages");
#else
_Static_assert(sizeof(DtfPosition) == 6, "DtfPosition is 6 bytes in index pages");
#endif

// Access flags of dtfOpenFile (and of the index open): exactly one of
// exclusive/shared and exactly one of read-only/read-write.
#define DB_ACCESS_EXCLUSIVE 1u
#define DB_ACCESS_SHARED 2u
#define DB_ACCESS_READONLY 4u
#define DB_ACCESS_READWRITE 8u

// What a lock-wait callback is told while a locked index file is retried; the
// callback may change the last two fields.
typedef struct LockWaitInfo {
  const char* file_name;      // the index file name
  uint16_t attempt;           // 0 on phase 1, then 1, 2, ...
  uint16_t attempts_allowed;  // 500
  uint16_t delay_ms;          // 50
} LockWaitInfo;
// Phase 1 before the first retry, 2 after each failed retry, 3 at the end;
// non-zero to go on waiting.
typedef uint8_t (*DbLockWaitCallback)(int32_t phase, LockWaitInfo* info);

// The description of an index file that callers pass to open and create it.
// A native struct (never written to disk); only the first key_count keys and
// the first part_count parts of each are read.
typedef struct DbKeyPart {
  uint16_t offset;  // of the part in the record
  uint8_t length;
  uint16_t type;  // 0 text, 1 u16, 2 i32, 3 float, 4 double, 5 YYMMDD, 6 YYMM
} DbKeyPart;
typedef struct DbKeyDescriptor {
  int16_t part_count;  // 1..8
  int16_t flags;       // bit0 duplicates, bit1 collated text, bit2 counter key
  DbKeyPart parts[8];
} DbKeyDescriptor;
typedef struct DbFileSpec {
  uint16_t record_length;
  uint16_t record_length2;  // not read; dbGetFileSpec stores the record length here too
  uint16_t key_count;       // 1..8
  uint16_t page_size;       // 1024, 2048 or 4096
  const char* sort_name;    // sort-sequence name (at most 16 characters) or NULL
  DbKeyDescriptor keys[8];
  // Non-zero: the caller's records live in the record file and hold their
  // own keys at the parts' offsets (as dbIns stores them). An index that then
  // says it has no record file (type 4) is damaged, and so is a record read
  // whose key is not that of the index entry that led to it: 17794 for both.
  // 0 (a zeroed block) takes the file as it stands. Not stored in the file.
  uint16_t keyed_records;
} DbFileSpec;

// The text of `code` (0: the environment's last error): the engine text for
// 17777..17832, the system text for 1..17776 (NULL when it has none), NULL
// for 17833, "No hay mensaje de error." otherwise. Code page 850.
BRIX32_API const char* dbGetErrMsg(DbEnvironment* env, int32_t code);
// Stores the key that made the last insert fail in *detail (0 without an
// environment; NULL detail: not stored), clears it, returns the last error.
BRIX32_API int32_t dbGetErrorDetail(DbEnvironment* env, uint16_t* detail);
// Creates the default environment (`slots` 0 gives 32) that NULL stands for;
// freed at exit. 0 at once when it exists, 17777 when it cannot be made.
BRIX32_API int32_t dbStartup(int32_t slots, int32_t flag);
// Stores a value in the environment that the engine itself never reads.
BRIX32_API void dbSetUserData(DbEnvironment* env, uint32_t value);
// The page cache's slot count, hits and misses (each out may be NULL).
BRIX32_API void dbGetCacheStats(DbEnvironment* env, int32_t* slots, uint32_t* hits,
                                uint32_t* misses);
// Non-zero: every data-file store and rewrite is read back and compared
// (a difference ends the process); 0 switches it off.
BRIX32_API void dbSetCheckData(DbEnvironment* env, int32_t on);

// Shows a fatal diagnostic before the engine ends the process: `ansi_text`
// (Windows-1252, lines broken by line feeds) and `title` ("Error"), valid
// during the call. The program installs one that opens its error box; the
// default writes the text to the standard error stream. NULL restores it.
typedef void (*DbMessageBoxHook)(const char* ansi_text, const char* title);
BRIX32_API void dbSetMessageBoxHook(DbMessageBoxHook hook);

// Progress callback of the data-file scan: phase 1 with the offset of a
// damaged record header, phase 2 with the offset where a valid header was
// found again, phase 3 (offset 0) when the search ran to the end.
typedef void (*DtfScanCallback)(int32_t phase, uint32_t offset);

// Creates an environment with `cache_slots` page-cache slots (0 or less, or
// above 4096: 32; odd: one more) and stores it in *out. NULL out: 0, nothing
// done. 17777 when memory runs out. A slot's page buffer is allocated when
// the slot is first used (the first with the first open file, whose open
// gives 17777 when it cannot be had; later ones are done without when memory
// runs out, the cache then keeping the slots it has filled).
BRIX32_API int32_t dbAllocEnv(DbEnvironment** out, int32_t cache_slots, int32_t reserved);
// Frees the environment with all it owns. NULL or an unknown pointer: nothing.
BRIX32_API void dbFreeEnv(DbEnvironment* env);
// The last result of the environment (NULL: the default environment).
BRIX32_API int32_t dbGetErrCode(DbEnvironment* env);

// The system text of a Windows error number in code page 850, in a buffer of
// the library that the next call overwrites; NULL for numbers without text.
BRIX32_API const char* THFileErrMsg(int32_t code);

// Opens the data file `path` ('\' accepted as '/'; the last component found
// ignoring case) with `flags`; the same file opened with the same flags in one
// environment shares one data-file handle.
BRIX32_API int32_t dtfOpenFile(DbEnvironment* env, const char* path, DtfSlot** out, uint32_t flags);
// Drops one use of the data-file handle; the last one closes the file.
BRIX32_API int32_t dtfCloseFile(DtfSlot* slot);
// Scan of a type-0 data file in file order, deleted records included (flagged
// in *deleted). With a buffer of `size` bytes, the buffer is zeroed and takes
// up to `size` bytes of the record. 17779 after the last record.
BRIX32_API int32_t dtfFileStepFirst0(DtfSlot* slot, void* buffer, uint32_t size,
                                     DtfPosition* position, int32_t* deleted,
                                     DtfScanCallback callback);
BRIX32_API int32_t dtfFileStepNext0(DtfSlot* slot, void* buffer, uint32_t size,
                                    DtfPosition* position, int32_t* deleted,
                                    DtfScanCallback callback);

// ---- Index files: open, create, close ----------------------------------
//
// Paths accept '\' as '/'; the last component is found ignoring case. An
// index file name (the part after the last '/') has at most 20 characters;
// a longer one is refused. The data file lies in the index file's directory
// under the name stored in the index header. A NULL environment is the
// default one. Every operation on a handle first reopens it when it was
// temporarily closed; a NULL or unknown handle ends the process (17825).

// Opens an index file and its data file with the access flags (exactly one
// of DB_ACCESS_EXCLUSIVE / DB_ACCESS_SHARED and one of DB_ACCESS_READONLY /
// DB_ACCESS_READWRITE). A shared handle writes every operation at once; an
// exclusive read-write one keeps its records, pages and header in the caches
// until it is written out (when a cache needs the room, dbFlushFile,
// dbUnlockFile, dbTempCloseFile, dbCloseFile), and leaves the same files. An
// index file shorter than its header's page count says is refused (17794). With `spec`, the file
// must match its page size and keys (17811), and with its `keyed_records` it
// must have a record file (17794, also on every reopen); the handle then
// checks each record it reads against the entry that led to it (see
// dbReadRecord). `data_path` is accepted and not used. Returns the handle, or
// NULL with the code left in the environment (dbGetErrCode). A file locked or
// opened without sharing elsewhere returns a handle that is not open yet
// (last error 0); its first operation opens it or reports 17787.
BRIX32_API DbHandle* dbOpenFile(DbEnvironment* env, const char* index_path, const char* data_path,
                                const DbFileSpec* spec, uint32_t flags);
// The path of the record file that the environment's last open of an index
// file (dbOpenFile, or the reopen of a temporarily closed handle) failed on:
// missing (17800), not a regular file, refused; NULL when that open failed
// on the index file itself, or succeeded. Valid until the next open.
BRIX32_API const char* dbGetErrDtfPath(DbEnvironment* env);
// Writes the handle out, closes its files and frees it, from any state.
// NULL: 0.
BRIX32_API int32_t dbCloseFile(DbHandle* handle);
// Closes the handle's OS files but keeps the handle with its selected key,
// search key and cursor; its next operation reopens it. NULL: 0.
BRIX32_API int32_t dbTempCloseFile(DbHandle* handle);
// Temporarily closes every open handle of the environment.
BRIX32_API int32_t dbTempCloseAll(DbEnvironment* env);
// Temporarily closes the default environment's handle opened longest ago
// (to free a file descriptor).
BRIX32_API void dbCloseOldest(void);
// Closes and frees every handle of the environment.
BRIX32_API void dbCloseAll(DbEnvironment* env);
// 1 when `path` names an existing file, else 0.
BRIX32_API int32_t dbExistFile(const char* path);
// Writes the handle out (for an exclusive read-write handle also the records
// and allocation table it holds back, then its pages and header) and flushes
// both files to the disk. 0 for a handle that is not open.
BRIX32_API int32_t dbFlushFile(DbHandle* handle);
// Fills *spec from the index header ("spanish" names the sort sequence of a
// file with a collated key). 17785 for NULL spec.
BRIX32_API int32_t dbGetFileSpec(DbHandle* handle, DbFileSpec* spec);

// Creates (or replaces) the index file from `spec`, one page, with no
// records. `dtf_type` 0 (record file), 2 or 4 (no data file); the data-file
// name is the file part of `data_path`, or the index name with ".dtf".
// 17810 type, 17812 page size, 17813 / 17814 keys, 17808 sort sequence,
// 17785 no spec or a name over 20 characters, 17784 short write.
BRIX32_API int32_t dbCreateIdf(DbEnvironment* env, const char* index_path, const char* data_path,
                               int32_t dtf_type, const DbFileSpec* spec);
// Creates the data file unless it exists (an existing one is kept).
BRIX32_API int32_t dbCreateDtf(DbEnvironment* env, const char* index_path, const char* data_path,
                               int32_t dtf_type);
// dbCreateIdf, then dbCreateDtf: the code of the first that fails.
BRIX32_API int32_t dbCreateFiles(DbEnvironment* env, const char* index_path,
                                 const char* data_path, int32_t dtf_type, const DbFileSpec* spec);
// dbCreateFiles, then dbOpenFile with `flags`; NULL with the code in the
// environment.
BRIX32_API DbHandle* dbCreateOpen(DbEnvironment* env, const char* index_path,
                                  const char* data_path, int32_t dtf_type, const DbFileSpec* spec,
                                  uint32_t flags);

// ---- Index files: network mode and locks --------------------------------
//
// Only handles opened with DB_ACCESS_SHARED lock, and only while the
// process's network mode is on. A lock covers the whole index file and keeps
// out other users of this engine; it is advisory (see the top of this file).

// Sets the network mode (low byte: 0 off, 1 on) while it is still undecided;
// the first decision counts, except that a shared open turns it on. Returns
// `mode`.
BRIX32_API int32_t dbSetNetwork(int32_t mode);
// One more lock level on the handle's index file (the first takes the lock,
// retried per the wait callback, and reloads the header). 0 or 17787.
BRIX32_API int32_t dbLockFile(DbHandle* handle);
// One lock level less; the last releases the lock. An exclusive handle,
// which takes no lock, is written out instead (as dbFlushFile, without the
// flush to the disk).
BRIX32_API int32_t dbUnlockFile(DbHandle* handle);
// Locks every open handle of the environment; at the first failure releases
// one level of every open handle and returns that code.
BRIX32_API int32_t dbLockAll(DbEnvironment* env);
// Releases one lock level of every open handle of the environment.
BRIX32_API int32_t dbUnlockAll(DbEnvironment* env);
// Installs the lock-wait callback and switches it on (NULL: removed). Without
// one, a locked file is retried 500 times 50 ms apart.
BRIX32_API void dbSetLockWaitCallback(DbEnvironment* env, DbLockWaitCallback callback);
// Switches an installed callback on or off (off: a locked file fails at once).
BRIX32_API void dbSetLockWaitEnabled(DbEnvironment* env, int32_t on);
// Non-zero: after each lock, checks that the file system enforces it; when it
// does not, the process ends with status 2.
BRIX32_API void dbSetCheckLocks(DbEnvironment* env, int32_t on);

// ---- Keys and reads (defined by the search code) ------------------------
//
// Read modes of dbReadRecord: 0 equal, 1 first with the search key as prefix,
// 2 first greater or equal, 3 first greater, 4 first, 5 last, 6 next,
// 7 previous, 8 next while equal to the search key, 9 next while the search
// key is its prefix, 10 the current record again.

// Selects the key (0..key count - 1) that reads follow; 17786 otherwise.
BRIX32_API int32_t dbSelectKey(DbHandle* handle, int32_t key);
// Sets the search key to `length` raw bytes (cut at 96). NULL bytes or a
// negative length ends the process (17813).
BRIX32_API int32_t dbSetKeyOpaque(DbHandle* handle, const void* bytes, int32_t length);
// Typed setters: the value's bytes at the start of the search key, the later
// bytes left as they were; the search key length becomes the value's size.
BRIX32_API int32_t dbSetKeyDouble(DbHandle* handle, double value);
BRIX32_API int32_t dbSetKeyInt(DbHandle* handle, int32_t value);
BRIX32_API int32_t dbSetKeyLong(DbHandle* handle, int32_t value);
BRIX32_API int32_t dbSetKeyShort(DbHandle* handle, uint16_t value);
// The text without its NUL as the search key (as dbSetKeyOpaque).
BRIX32_API int32_t dbSetKeyString(DbHandle* handle, const char* text);
// The selected key's bytes built from a whole record (NULL: nothing changes).
BRIX32_API int32_t dbSetKeyRecord(DbHandle* handle, const void* record);
// The text formatted by the engine's formatter (at most 96 characters) as the
// search key.
BRIX32_API int32_t dbSetKey(DbHandle* handle, const char* format, ...);
BRIX32_API int32_t dbVSetKey(DbHandle* handle, const char* format, va_list args);
// Registers a 256-byte collation table under `name` (case-blind; an existing
// name gets the new table) for files created later. 17807 for a third name.
BRIX32_API int32_t dbRegisterSortSeq(DbEnvironment* env, const char* name,
                                     const uint8_t* table);

// Positions the cursor by `mode` in the selected key and reads the record:
// with a buffer and `size` > 0, zeroes `size` bytes and copies `count` bytes
// (0: to the end) from `offset` (past the end: from the start); a record
// part larger than `size` ends the process (17832); size 0 sets no bound.
// Stores the record's full length in *length (when not NULL). NULL buffer:
// positions only. 17778 / 17779 nothing there, 17781 no current record.
// On a handle opened with `keyed_records`, a read that copies the record's
// key bytes compares them with the key of the index entry it stands on: a
// record of another key is damage (17794; the copied bytes are zeroed and no
// record is current).
BRIX32_API int32_t dbReadRecord(DbHandle* handle, int32_t mode, void* buffer, uint16_t size,
                                uint16_t* length, uint16_t offset, uint16_t count);
// Reads the record at data-file offset `position` as dbReadRecord does, then
// makes it current in the selected key (17782 deleted, 17818 not indexed).
BRIX32_API int32_t dbReadPositionedRecord(DbHandle* handle, uint32_t position, void* buffer,
                                          uint16_t size, uint16_t* length, uint16_t offset,
                                          uint16_t count);
// The number of records in *count.
BRIX32_API int32_t dbRecordCount(DbHandle* handle, uint32_t* count);
// The data-file offset of the current record in *position (when not NULL);
// 17781 without a current record.
BRIX32_API int32_t dbCurrentRecordPosition(DbHandle* handle, uint32_t* position);
// Select `key`, set a 4-byte, 2-byte or formatted search key, then
// dbReadRecord(mode, buffer, size, length, 0, 0).
BRIX32_API int32_t dbReadByLong(DbHandle* handle, int32_t mode, void* buffer, uint16_t size,
                                uint16_t* length, int32_t key, int32_t value);
BRIX32_API int32_t dbReadByShort(DbHandle* handle, int32_t mode, void* buffer, uint16_t size,
                                 uint16_t* length, int32_t key, uint16_t value);
BRIX32_API int32_t dbReadByFormat(DbHandle* handle, int32_t mode, void* buffer, uint16_t size,
                                  uint16_t* length, int32_t key, const char* format, ...);
// The index file name, the data-file name from the header ("{???}" when the
// handle is not valid, or its reopen failed), and the index file's directory
// ending in '/' ("" when not valid). The texts live until the handle is
// closed or temporarily closed.
BRIX32_API const char* dbIdfName(DbHandle* handle);
BRIX32_API const char* dbDtfName(DbHandle* handle);
BRIX32_API const char* dbPathName(DbHandle* handle);

// ---- Record writes (defined by the update code) -------------------------
//
// A read-only handle refuses every write with 17785. On a shared handle each
// write either completes or leaves both files as they were.

// Stores the record in the data file and inserts its keys; it becomes the
// current record. 17780 duplicate key, 17788 record shorter than its keys,
// 17785 for a handle without a data file. A counter key of value 0 gets the
// next value, written into `record`.
BRIX32_API int32_t dbIns(DbHandle* handle, void* record, uint16_t length);
// Inserts the keys of the record already stored at *position (its length
// from position->length); NULL record: read from the data file. NULL
// position: 17785.
BRIX32_API int32_t dbInsIDF(DbHandle* handle, const void* record, const DtfPosition* position);
// Replaces the current record (17781 without one): delete, then insert. A
// refused insert keeps the old record and returns the insert's code.
BRIX32_API int32_t dbUpdate(DbHandle* handle, void* record, uint16_t length);
// As dbUpdate; a record of the same length and unchanged keys is rewritten
// in place.
BRIX32_API int32_t dbUpdateInPlace(DbHandle* handle, void* record, uint16_t length);
// Deletes the current record (17781 without one; 0 on an empty file); the
// cursor then stands beside it.
BRIX32_API int32_t dbDel(DbHandle* handle);
// Empties the index file (one page, no records); the data file is untouched.
BRIX32_API int32_t dbClearIdfFile(DbHandle* handle);
// The value the key's counter part would take next in *value (the key has
// one part, of type 2 for Long, 1 for Short; else 17785).
BRIX32_API int32_t dbNextCounterLong(DbHandle* handle, int32_t key, int32_t* value);
BRIX32_API int32_t dbNextCounterShort(DbHandle* handle, int32_t key, uint16_t* value);

// Delimited field buffers: fields separated by `separator`, sub-fields by
// `sub_separator` (note the order in get and set).
BRIX32_API int32_t rsbufcount(const char* text, char separator, int32_t* used_length);
BRIX32_API int32_t rsbufget(const char* text, int32_t field, int32_t sub, char sub_separator,
                            char separator, const char** start, int32_t* length);
BRIX32_API int32_t rsbufset(char* text, int32_t capacity, int32_t subs_per_field, int32_t field,
                            int32_t sub, char sub_separator, char separator, const char* value,
                            int32_t value_length);

// Forwards of runtime routines for the main program. Paths accept '\' as '/'.
BRIX32_API int32_t c_access(const char* path, int32_t mode);
BRIX32_API int32_t c_atoi(const char* text);
BRIX32_API int32_t c_chdir(const char* path);
BRIX32_API int32_t c_fclose(FILE* stream);
BRIX32_API FILE* c_fopen(const char* path, const char* mode);
BRIX32_API size_t c_fwrite(const void* data, size_t size, size_t count, FILE* stream);
BRIX32_API char* c_getcwd(char* buffer, int32_t size);
BRIX32_API int32_t c_getdisk(void);
BRIX32_API int32_t c_memcmp(const void* a, const void* b, size_t count);
BRIX32_API void c_qsort(void* items, size_t count, size_t width,
                        int (*compare)(const void*, const void*));
BRIX32_API int32_t c_setdisk(int32_t drive);
BRIX32_API long c_strtol(const char* text, char** end, int32_t base);

#ifdef __cplusplus
}
#endif
