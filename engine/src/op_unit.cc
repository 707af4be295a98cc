/*
 * Carries one index operation through to a commit or back to its starting state. The constructor
 * saves the header image, cursor and counters and hooks the unit in as page stage and write log;
 * changed index pages then collect in staged_ and replaced data-file bytes in undo_. A shared
 * commit adds the old index bytes to the same log as it writes, so one backward walk can put back
 * both files. An exclusive commit passes the pages to the cache instead. Either ending goes
 * through Detach, which unhooks the unit.
 */
#include "op_unit.h"

#include <algorithm>
#include <cstring>

#include "codes.h"
#include "dtf_io.h"
#include "env.h"
#include "fatal.h"
#include "page_cache.h"

namespace velor::engine {

OperationUnit::OperationUnit(DbHandle* handle)
    : h_(handle),
      shared_((handle->flags & DB_ACCESS_EXCLUSIVE) == 0),
      page_size_(PageSize(handle)),
      header_dirty_(handle->header_dirty),
      change_counter_(handle->change_counter),
      cursor_(handle->cursor),
      start_pages_(idf::Header(handle->header.get()).page_count()) {
  std::memcpy(header_, h_->header.get(), idf::kHeaderSize);
  staged_.reserve(8);
  h_->env->page_stage = this;
  if (h_->dtf) h_->dtf->write_log = this;
  // Only a shared unit asks for the fatal callback; an exclusive one that is still open is rolled
  // back by its destructor.
  if (shared_) SetFatalCleanup(&OperationUnit::FatalRollback, this);
}

OperationUnit::~OperationUnit() {
  if (open_) Rollback();
  ReleaseStaged();
}

void OperationUnit::ReleaseStaged(std::size_t keep) {
  auto& spares = h_->env->spare_stage_pages;
  for (std::size_t i = keep; i < staged_.size(); ++i)
    if (spares.size() < kSpareStagePages) spares.push_back(std::move(staged_[i].bytes));
  if (keep < staged_.size()) staged_.resize(keep);
}

void OperationUnit::FatalRollback(void* unit) {
  auto* u = static_cast<OperationUnit*>(unit);
  if (u->open_) u->Rollback();
}

void OperationUnit::Detach() {
  open_ = false;
  // Each hook is cleared only while it still points here; Commit has already dropped the page
  // stage by the time it gets to this call.
  if (h_->env->page_stage == this) h_->env->page_stage = nullptr;
  if (h_->dtf && h_->dtf->write_log == this) h_->dtf->write_log = nullptr;
  if (shared_) SetFatalCleanup(nullptr, nullptr);
}

OperationUnit::Staged* OperationUnit::FindStaged(std::uint16_t page) {
  for (Staged& s : staged_)
    if (s.page == page) return &s;
  return nullptr;
}

bool OperationUnit::StagedGet(DbHandle* handle, WorkPage& work) {
  if (handle != h_) return false;
  Staged* s = FindStaged(work.page);
  if (!s) return false;
  std::memcpy(work.data, s->bytes.get(), page_size_);
  return true;
}

const std::uint8_t* OperationUnit::StagedView(DbHandle* handle, std::uint16_t page) {
  if (handle != h_) return nullptr;
  Staged* s = FindStaged(page);
  return s ? s->bytes.get() : nullptr;
}

std::unique_ptr<std::uint8_t[]> OperationUnit::TakeBuffer() {
  auto& spares = h_->env->spare_stage_pages;
  if (spares.empty()) return std::make_unique<std::uint8_t[]>(kPageBufferSize);
  std::unique_ptr<std::uint8_t[]> bytes = std::move(spares.back());
  spares.pop_back();
  return bytes;
}

std::uint8_t* OperationUnit::StagedEdit(DbHandle* handle, std::uint16_t page) {
  if (handle != h_) return nullptr;
  if (Staged* s = FindStaged(page)) return s->bytes.get();
  std::unique_ptr<std::uint8_t[]> bytes = TakeBuffer();
  WorkPage work{page, bytes.get()};
  GetPage(h_, work);  // not staged yet: from the cache or the file
  staged_.push_back({page, std::move(bytes)});
  // The pointer is to the heap buffer, not into staged_, so it stays good when later pages make
  // the vector grow.
  return staged_.back().bytes.get();
}

bool OperationUnit::StagedPut(DbHandle* handle, const WorkPage& work) {
  if (handle != h_) return false;
  Staged* s = FindStaged(work.page);
  if (!s) {
    staged_.push_back({work.page, TakeBuffer()});
    s = &staged_.back();
  }
  std::memcpy(s->bytes.get(), work.data, page_size_);
  return true;
}

void OperationUnit::Replaced(std::uint64_t offset, std::span<const std::uint8_t> before) {
  undo_.push_back({false, offset, std::vector<std::uint8_t>(before.begin(), before.end())});
}

void OperationUnit::Grew(std::uint64_t old_end) {
  // Only the first growth counts: if the file grows from 1000 to 1100 and then to 1200 bytes, the
  // length to cut back to stays 1000.
  if (data_grew_) return;
  data_grew_ = true;
  data_start_length_ = old_end;
}

std::int32_t OperationUnit::AppendIndexPage(std::uint16_t page, const std::uint8_t* bytes) {
  // Set before the write, so that Rollback also cuts off a page that was only partly written.
  index_grew_ = true;
  return TryWritePage(h_, page, bytes);
}

std::int32_t OperationUnit::WriteLogged(std::uint16_t page, const std::uint8_t* bytes) {
  // Pages from start_pages_ on did not exist when the unit began; Rollback truncates them away, so
  // they need no undo entry.
  if (page < start_pages_) {
    Undo u{true, std::uint64_t{page} * page_size_, std::vector<std::uint8_t>(page_size_)};
    if (!PeekCachedPage(h_, page, u.before.data())) {
      std::size_t done = 0;
      std::uint32_t code = h_->index_file.ReadAt(u.offset, u.before.data(), page_size_, &done);
      if (code != 0) return static_cast<std::int32_t>(code);
      // After a short read only the bytes that were there are kept, so putting them back writes no
      // filler.
      u.before.resize(done);
    }
    // Logged before the write, so a write that fails halfway is put back too.
    undo_.push_back(std::move(u));
  }
  return TryWritePage(h_, page, bytes);
}

void OperationUnit::Commit(bool write_header) {
  // The stage must be out of the way before pages go to the cache.
  h_->env->page_stage = nullptr;
  if (!shared_) {
    for (Staged& s : staged_) CachePage(h_, WorkPage{s.page, s.bytes.get()}, true);
    Detach();
    if (h_->header_dirty || write_header) DeferHeader(h_);
    return;
  }
  for (Staged& s : staged_) {
    if (std::int32_t code = WriteLogged(s.page, s.bytes.get()); code != 0) {
      Rollback();
      PageWriteFailed(h_, s.page, code);
    }
  }
  if (h_->header_dirty || write_header) {
    // Page 0's bytes are logged first so that a failed header write puts
    // them back too.
    Undo u{true, 0, std::vector<std::uint8_t>(page_size_)};
    std::size_t done = 0;
    std::uint32_t read = h_->index_file.ReadAt(0, u.before.data(), page_size_, &done);
    u.before.resize(done);
    std::int32_t code = static_cast<std::int32_t>(read);
    if (code == 0) {
      undo_.push_back(std::move(u));
      code = TryWriteHeader(h_);
    }
    if (code != 0) {
      Rollback();
      PageWriteFailed(h_, 0, code);
    }
  }
  // Everything is on disk: the cache now takes the new pages, clean.
  for (Staged& s : staged_) CachePage(h_, WorkPage{s.page, s.bytes.get()}, false);
  Detach();
}

void OperationUnit::PutBack(const Undo& u) {
  std::size_t done = 0;
  if (u.index)
    h_->index_file.WriteAt(u.offset, u.before.data(), u.before.size(), &done);
  else
    DtfWriteAt(h_->dtf, u.offset, u.before.data(), u.before.size(), &done);
}

void OperationUnit::Checkpoint() {
  mark_ = std::make_unique<Mark>();
  std::memcpy(mark_->header, h_->header.get(), idf::kHeaderSize);
  mark_->header_dirty = h_->header_dirty;
  mark_->cursor = h_->cursor;
  mark_->staged = staged_.size();
  mark_->undo = undo_.size();
  mark_->data_grew = data_grew_;
}

void OperationUnit::ReturnToCheckpoint() {
  if (!mark_) return;
  // Newest first: if one place went from A to B to C, the log holds A then B, and putting back B
  // and then A ends at A.
  while (undo_.size() > mark_->undo) {
    Undo& u = undo_.back();
    PutBack(u);
    undo_.pop_back();
  }
  // If the data file had already grown before the mark, data_start_length_ lies before that growth
  // too, and cutting there would remove bytes the mark is meant to keep.
  if (data_grew_ && !mark_->data_grew && h_->dtf) {
    DtfCut(h_->dtf, data_start_length_);
    data_grew_ = false;
  }
  // Pages staged before the mark may have changed since: the update marks
  // before it stages anything, so everything staged goes.
  ReleaseStaged(std::min(staged_.size(), mark_->staged));
  std::memcpy(h_->header.get(), mark_->header, idf::kHeaderSize);
  h_->header_dirty = mark_->header_dirty;
  h_->cursor = mark_->cursor;
}

void OperationUnit::Rollback() {
  if (!open_) return;
  // Detaching first clears open_, so a second call does nothing, and takes the unit off the write
  // log, so the writes below cannot add to undo_ while it is being walked.
  Detach();
  // Best effort: a write that fails here leaves what it could not restore.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) PutBack(*it);
  if (index_grew_) {
    h_->length_known = false;  // the cut may fail
    ForgetIndexMap(h_);
    // With 12 pages at the start and a page size of 1024, the file is cut to 12288 bytes, which
    // keeps pages 0 to 11; what is held for page 12 and up is dropped next.
    h_->index_file.Truncate(std::uint64_t{start_pages_} * page_size_);
    ForgetPagesFrom(h_, start_pages_);
  }
  if (data_grew_ && h_->dtf) DtfCut(h_->dtf, data_start_length_);
  std::memcpy(h_->header.get(), header_, idf::kHeaderSize);
  h_->header_dirty = header_dirty_;
  h_->change_counter = change_counter_;
  h_->cursor = cursor_;
  ReleaseStaged();
  undo_.clear();
}

}  // namespace velor::engine
