// The handle of an open index file. The index layer opens, reopens and closes
// it; the frame allocates it, registers it, and validates it on every entry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "brix32.h"
#include "file.h"
#include "file_map.h"

namespace velor::engine {

struct DbEnvironment;
struct DtfSlot;

// The four data-file operations bound by the data-file type (0, 2, 4).
struct DtfOps {
  std::int32_t (*store)(DtfSlot* slot, DtfPosition* out, std::span<const std::uint8_t> data);
  std::int32_t (*remove)(DtfSlot* slot, const DtfPosition* position);
  std::int32_t (*read)(DtfSlot* slot, DtfPosition* position, std::span<std::uint8_t> dest,
                       std::uint32_t offset, std::uint32_t count);
  std::int32_t (*rewrite)(DtfSlot* slot, DtfPosition* position, std::span<const std::uint8_t> data);
};

// Where the handle stands in its selected key (the search code fills it).
struct DbCursor {
  struct Level {
    std::uint16_t page = 0;
    std::uint16_t index = 0;  // child followed, or the entry at the leaf
    std::uint16_t count = 0;  // items of that page
  };
  std::array<Level, 4> path{};
  std::uint8_t depth = 0;
  std::uint16_t chain_first_page = 0, chain_first_item = 0;
  std::uint16_t chain_current_page = 0, chain_current_item = 0;
  // The links of the chain's current item and the first item's back link,
  // as read when the cursor came to them; they hold with the path.
  std::uint16_t chain_next_page = 0, chain_next_item = 0;
  std::uint16_t chain_prev_page = 0, chain_prev_item = 0;
  std::uint16_t chain_first_prev_page = 0, chain_first_prev_item = 0;
  std::int32_t key_in_use = -1;
  bool found = false;
  bool path_valid = false;    // cleared on header write and on a changed reload
  std::uint32_t pending = 0;  // 0 normal, 1 before, 2 after, 3 nothing left
  DtfPosition current{0, 0};
  bool active = false;
};

struct DbHandle {
  std::unique_ptr<std::uint8_t[]> header;  // IdfHeader image; freed on temporary close
  std::string directory;                   // of the index file, ending in '/' (or empty)
  std::string file_name;                   // index file name
  std::uint32_t flags = 0;                 // access flags
  bool open = false;                       // the OS files are open
  velor::engine::File index_file;
  DtfSlot* dtf = nullptr;            // data-file slot (none for type 4)
  std::uint16_t change_counter = 0;  // header change counter last seen
  std::uint8_t selected_key = 0;
  std::array<std::uint8_t, 96> search_key{};
  std::uint8_t search_key_length = 0;
  velor::engine::DbCursor cursor;
  bool header_dirty = false;
  // An exclusive handle's header as its last operation left it (change
  // counter raised), not yet on page 0: the handle's next write-out writes
  // it, after the data blocks and the index pages.
  bool header_pending = false;
  std::array<std::uint8_t, 845> pending_header{};
  // An exclusive handle's index file length, known from its open on (nobody
  // else changes the file), so that reserving pages needs no status call.
  bool length_known = false;
  std::uint64_t length = 0;
  // An index file larger than the page cache, of an exclusive handle, is
  // read through a map of it (page_cache.h): the pages it holds
  // (`map_end`: the file's length when last looked at) and whether a map
  // failed (no further tries until the files are closed).
  velor::engine::FileMap index_map;
  std::uint64_t map_end = 0;
  bool map_refused = false;
  std::uint16_t lock_nesting = 0;
  std::uint16_t min_record_length = 0;  // largest end of any key part
  // The caller's specification said its records live in the record file
  // with their keys (DbFileSpec::keyed_records): kept for the reopens.
  bool keyed_records = false;
  std::uint32_t marker = 0;             // kHandleMarker while the handle exists
  int slot = -1;                        // index in the environment's handle slots
  DbEnvironment* env = nullptr;
  DbHandle* next_open = nullptr;  // open-handle list
  DbHandle* prev_open = nullptr;
  velor::engine::DtfOps ops{};  // by the data-file type
};

// Allocates a zeroed, marked handle of `env` in its lowest free slot and
// registers it; the environment's cache gets its first node with its first
// handle (EnsureCacheNode). nullptr with *code = 17777 (no memory) or 17797
// (no slot).
DbHandle* NewHandle(DbEnvironment* env, std::int32_t* code);
// Unregisters the handle, frees its slot and the handle. The caller has
// closed its files.
void FreeHandle(DbHandle* handle);

// Handle validation, first thing of every operation that takes a handle:
// NULL is fatal ("__dbFile: Handle incorrecto, fichero cerrado", 17825);
// an unknown pointer, a handle without environment or with a wrong marker is
// fatal ("__dbFile: Handle erróneo", 17825). Returns the handle's environment.
DbEnvironment* ValidateHandle(DbHandle* handle);

}  // namespace velor::engine
