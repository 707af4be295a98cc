// One insert, delete, update or clear of an index handle as a unit.
//
// While a unit runs, the index pages it changes stay out of the cache and
// the file: the unit is the environment's page stage (page_cache.h), so the
// tree code reads back its own changes and nothing else sees them. It is also
// the data file's write log (dtf_slot.h): every in-place data-file write
// (allocation table, slot header, record bytes) hands it the bytes it
// replaces, and every append the length before it.
//
// Commit on a shared handle writes the staged pages to the index file at
// once, then the header, keeping the bytes each write replaces. When one of
// those writes fails, the earlier ones are put back in reverse order (data
// file writes included), both files are cut to their lengths at the start,
// and the page write's fatal path follows. The same putting back runs before
// any other fatal diagnostic raised while the unit is open. So a shared file
// pair is left either as before the operation or with it complete.
//
// Commit on an exclusive handle keeps the write-back of the cache: staged
// pages enter the cache dirty, the header is kept pending (DeferHeader) and
// the data file's writes stay dirty in the data cache (an exclusive
// read-write handle's slot writes back); all of it reaches the files at the
// handle's next write-out (page_cache.h). A failure there is fatal and may
// leave the files torn.
//
// Rollback (a refused update, a failed store or reservation) puts both files,
// the header image and the cursor back as they were at the start, on either
// kind of handle. Not covered: a process killed in the middle of a commit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dtf_slot.h"
#include "handle.h"
#include "idf_format.h"
#include "page_cache.h"

namespace velor::engine {

class OperationUnit final : public PageStage, public DtfWriteLog {
 public:
  // Begins a unit on `handle`. requires: the handle is open and locked, and
  // no other unit runs in its environment.
  explicit OperationUnit(DbHandle* handle);
  // Rolls back when the unit was neither committed nor rolled back (an
  // unwinding fatal handler).
  ~OperationUnit() override;
  OperationUnit(const OperationUnit&) = delete;
  OperationUnit& operator=(const OperationUnit&) = delete;

  // Grows the index file by page `page` (its number = the page count before)
  // holding `bytes`. 0, the Windows number, or 17784 for a short write; the
  // caller then rolls back.
  std::int32_t AppendIndexPage(std::uint16_t page, const std::uint8_t* bytes);

  // Ends the unit writing what it changed (see above); the header is written
  // when it is dirty or `write_header` is set.
  void Commit(bool write_header);
  // Ends the unit putting everything back.
  void Rollback();

  // Marks the present state (header image, cursor, what is staged and
  // logged); ReturnToCheckpoint drops what came after it, putting back data
  // writes made since, and keeps the unit open. An update marks the pages it
  // reserved, so that a refused insert keeps them as a plain insert does.
  void Checkpoint();
  void ReturnToCheckpoint();

  // Whether the unit's handle is shared (its writes are undone on failure).
  bool shared() const { return shared_; }

  bool StagedGet(DbHandle* handle, WorkPage& work) override;
  const std::uint8_t* StagedView(DbHandle* handle, std::uint16_t page) override;
  std::uint8_t* StagedEdit(DbHandle* handle, std::uint16_t page) override;
  bool StagedPut(DbHandle* handle, const WorkPage& work) override;
  void Replaced(std::uint64_t offset, std::span<const std::uint8_t> before) override;
  void Grew(std::uint64_t old_end) override;

 private:
  struct Staged {
    std::uint16_t page;
    std::unique_ptr<std::uint8_t[]> bytes;  // page size bytes
  };
  // One in-place write, with what it replaced.
  struct Undo {
    bool index;  // index file, else data file
    std::uint64_t offset;
    std::vector<std::uint8_t> before;
  };

  Staged* FindStaged(std::uint16_t page);
  // A page buffer for the stage: a spare one, else a new one.
  std::unique_ptr<std::uint8_t[]> TakeBuffer();
  // Hands the staged pages' buffers back to the environment's spares, from
  // the `keep`-th on.
  void ReleaseStaged(std::size_t keep = 0);
  // Writes back what `u` replaced (best effort; the data file through its
  // slot, so the slot's cache follows).
  void PutBack(const Undo& u);
  void Detach();
  // Writes `page` through the undo log (shared commit); 0 or the write's code.
  std::int32_t WriteLogged(std::uint16_t page, const std::uint8_t* bytes);
  static void FatalRollback(void* unit);

  DbHandle* h_;
  bool shared_;
  bool open_ = true;  // neither committed nor rolled back
  std::uint32_t page_size_;
  std::uint8_t header_[idf::kHeaderSize];
  bool header_dirty_;
  std::uint16_t change_counter_;
  DbCursor cursor_;
  std::uint16_t start_pages_;  // page count at the start
  bool index_grew_ = false;
  bool data_grew_ = false;
  std::uint64_t data_start_length_ = 0;
  std::vector<Staged> staged_;
  std::vector<Undo> undo_;

  struct Mark {
    std::uint8_t header[idf::kHeaderSize];
    bool header_dirty;
    DbCursor cursor;
    std::size_t staged, undo;
    bool data_grew;
  };
  std::unique_ptr<Mark> mark_;
};

}  // namespace velor::engine
