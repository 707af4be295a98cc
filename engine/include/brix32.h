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
} DbFileSpec;

// Progress callback of the data-file scan: phase 1 with the offset of a
// damaged record header, phase 2 with the offset where a valid header was
// found again, phase 3 (offset 0) when the search ran to the end.
typedef void (*DtfScanCallback)(int32_t phase, uint32_t offset);

// Creates an environment with `cache_slots` page-cache slots (0 or less, or
// above 4096: 32; odd: one more) and stores it in *out. NULL out: 0, nothing
// done. 17777 when memory runs out.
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
