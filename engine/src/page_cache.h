// Index pages between the files and the tree code: page input and output,
// the environment's two-list page cache, and the header's write and reload.
//
// Cache policy: a page read once enters the probation list; a hit there
// promotes it to the head of the protected list, whose tail then drops back
// to the head of the probation list once the protected list holds its
// maximum (half the slots). A new page takes a free node while the probation
// list is below its maximum, else the probation list's tail (written first
// when dirty). Nodes are keyed by handle and page: two handles of one file
// never share a node. The header never enters the cache.
//
// Writes: a shared handle writes every put page to the file at once; an
// exclusive handle's pages stay dirty in the cache until evicted, dropped or
// flushed. Evicting a dirty page of an exclusive handle writes the whole
// handle out (its data blocks, every dirty page, its pending header), so
// the file shows one of its states between operations. Every page I/O failure is fatal (status 34) with the index file's
// name, the page and the system text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "env.h"

namespace velor::engine {

struct DbHandle;

// An operation's private copy of the pages it changes. While installed as
// the environment's page stage, GetPage asks it first and PutPage hands it
// every page (nothing reaches the cache or the file) until the operation
// commits or drops them.
class PageStage {
 public:
  virtual ~PageStage() = default;
  // True when the stage holds `work.page` of `handle` (copied into work.data).
  virtual bool StagedGet(DbHandle* handle, WorkPage& work) = 0;
  // The stage's bytes of page `page` of `handle` (valid until its next put),
  // or nullptr when it does not hold the page.
  virtual const std::uint8_t* StagedView(DbHandle* handle, std::uint16_t page) = 0;
  // The stage's bytes of page `page` of `handle` to change in place, staged
  // first (from the cache or the file) when it does not hold the page yet;
  // nullptr when the stage is not `handle`'s.
  virtual std::uint8_t* StagedEdit(DbHandle* handle, std::uint16_t page) = 0;
  // True when the stage took the page.
  virtual bool StagedPut(DbHandle* handle, const WorkPage& work) = 0;
};

// The handle's page size (from its loaded header).
std::uint32_t PageSize(const DbHandle* handle);

// Reads / writes page `page` of the handle's index file (page size bytes).
// An index file larger than the page cache, of an exclusive handle (nobody
// else writes the file), is read through a map of it: a miss then
// costs no system call. Pages the file does not hold are read from the file
// itself, so that they take the read's fatal path; so are pages of a map the
// file was cut under.
void ReadPage(DbHandle* handle, std::uint16_t page, std::uint8_t* dest);
void WritePage(DbHandle* handle, std::uint16_t page, const std::uint8_t* src);
// Drops the map of the handle's index file (its files close, or the file was
// cut).
void ForgetIndexMap(DbHandle* handle);
// WritePage without the fatal path: 0, the Windows number, or 17784 when the
// write came out short (*done bytes written).
std::int32_t TryWritePage(DbHandle* handle, std::uint16_t page, const std::uint8_t* src);
// The fatal path of a failed page write (`code` from TryWritePage).
[[noreturn]] void PageWriteFailed(DbHandle* handle, std::uint16_t page, std::int32_t code);

// Loads page `work.page` into `work.data`, from the cache or the file.
void GetPage(DbHandle* handle, WorkPage& work);
// Page `page` as GetPage loads it, for reading only: the cached bytes
// themselves (valid until the next page operation of the environment), read
// from the file straight into the node that takes them on a miss, or the
// bytes an operation staged for it. With `keys_in_order`, it is pointed at
// the node's CacheNode::keys_in_order (valid as the bytes are), or set to
// nullptr for a staged page.
const std::uint8_t* ViewPage(DbHandle* handle, std::uint16_t page,
                             std::uint8_t** keys_in_order = nullptr);
// The bytes of page `page` for the operation under way to change in place:
// its stage's copy (valid until the operation ends). nullptr when no
// operation stages the handle's pages: then the page is loaded, changed and
// put.
std::uint8_t* EditPage(DbHandle* handle, std::uint16_t page);
// Stores `work.data` as page `work.page`: written at once for a shared
// handle, kept dirty in the cache for an exclusive one.
void PutPage(DbHandle* handle, const WorkPage& work);
// Copies page `page` of the handle into `dest` when the cache holds it,
// without touching the lists or the counters.
bool PeekCachedPage(DbHandle* handle, std::uint16_t page, std::uint8_t* dest);
// Puts `work` into the cache as PutPage does, without writing it: the node
// is marked `dirty` as given.
void CachePage(DbHandle* handle, const WorkPage& work, bool dirty);
// Frees the handle's nodes of pages `first` and above, unwritten (pages cut
// off the file).
void ForgetPagesFrom(DbHandle* handle, std::uint16_t first);
// Frees every node of the handle, writing dirty ones first unless
// `write_dirty` is false (the clear of an index drops them unwritten).
void DropPages(DbHandle* handle, bool write_dirty = true);
// Writes every dirty node of the handle and keeps the nodes.
void FlushPages(DbHandle* handle);
// Writes the handle out: the dirty blocks of its data file (an exclusive
// read-write handle's, dtf_io.h), its dirty pages, then its header (dirty:
// WriteHeader; pending: as it was left). Everything stays cached, clean.
// Each failure takes its fatal path.
void WriteOut(DbHandle* handle);

// Reads the first 845 bytes of the index file into `dest`; the failures of a
// page-0 read are fatal as for ReadPage.
void ReadHeaderBytes(DbHandle* handle, std::uint8_t* dest);
// ReadHeaderBytes for an open or a reload: a file too short to hold the 845
// bytes is refused with 17794 instead of ending the process.
std::int32_t ReadHeaderIfPresent(DbHandle* handle, std::uint8_t* dest);
// Whether the index file holds every page the header `header` counts: 17794
// when it is shorter than page count x page size (a copy cut short), the
// file's own code when its length cannot be had, else 0. A longer file
// passes; the page reservation refuses to grow it (17816).
std::int32_t CheckIndexLength(DbHandle* handle, const std::uint8_t* header,
                              std::uint64_t* length = nullptr);
// Raises both change counters, clears the header-dirty and path-valid flags
// and writes the header as page 0 (zero-filled after the 845 bytes).
void WriteHeader(DbHandle* handle);
// WriteHeader without the fatal path: the code of TryWritePage. The counters
// and flags change either way.
std::int32_t TryWriteHeader(DbHandle* handle);
// What WriteHeader does on an exclusive handle at the end of an operation:
// the counters and flags change as there, and the header is kept as pending
// for the handle's next write-out instead of written (page_cache.h's
// write-out points: eviction of one of its dirty pages, flush, unlock,
// temporary close, close).
void DeferHeader(DbHandle* handle);
// Reads the header afresh: a header that fails the layout checks, or one that
// counts more pages than the file holds, gives 17794 and changes nothing. A changed counter drops the handle's pages and clears
// the cursor's path-valid flag. 0 otherwise.
std::int32_t ReloadHeader(DbHandle* handle);

}  // namespace velor::engine
