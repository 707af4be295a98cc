// Page and chain-item bookkeeping of the update code: the free-page list and
// the growth of the index file, and the chain items of chained keys in set
// pages (layouts in idf_format.h).
//
// Pages pass through GetPage / PutPage, so inside an operation unit
// (op_unit.h) every change is staged until the unit commits. Header fields
// that change mark the header dirty.
#pragma once

#include <cstdint>

#include "env.h"
#include "idf_format.h"
#include "idf_pages.h"

namespace velor::engine {

struct DbHandle;
class OperationUnit;

// One page held by the update code (buffers of the largest page size).
struct HeldPage {
  std::uint16_t number = 0;
  alignas(8) std::uint8_t bytes[kPageBufferSize];
  WorkPage work() { return WorkPage{number, bytes}; }
};

// Loads page `number` into `page`.
void LoadPage(DbHandle* h, HeldPage& page, std::uint16_t number);
// Stores `page` (staged inside a unit).
void StorePage(DbHandle* h, HeldPage& page);

// Page `number` to change in place: inside a unit its staged copy (so a
// change costs no copy of the page), else a copy loaded here. Store() puts
// the change; bytes() stay valid until then.
class PageEdit {
 public:
  PageEdit(DbHandle* h, std::uint16_t number);
  PageEdit(const PageEdit&) = delete;
  PageEdit& operator=(const PageEdit&) = delete;
  std::uint8_t* bytes() const { return bytes_; }
  void Store();

 private:
  DbHandle* h_;
  HeldPage held_;
  std::uint8_t* bytes_;
};

// Makes sure `n` pages are on the free-page list, appending the missing ones
// at the end of the index file, each a zeroed page holding the old list head.
// Codes: 0; 17816 when the file length is not page count x page size;
// kDbIndexFull (17784 to the caller) when the page count would pass 65535
// (nothing done); 17784 when a write came out short; the Windows number of a
// failed write. After a failure the caller rolls the unit back.
std::int32_t ReservePages(DbHandle* h, OperationUnit& unit, std::uint32_t n);

// Takes the head of the free-page list (fatal 17826 when it is empty) and
// returns its number; `page` is set to it, zeroed.
void NewPage(DbHandle* h, HeldPage& page);
// Puts page `page.number` at the head of the free-page list and stores it.
void FreePage(DbHandle* h, HeldPage& page);

// Takes a free chain item for key `key` (from the head of the set-page list,
// or item 0 of a new set page) and stores its set page; the item's bytes are
// left for the caller to fill (WriteChainItem). Fatal 17827 / 17828 when a
// listed set page has no free item.
idf::ChainRef GetFreeSetItem(DbHandle* h, idf::KeyDesc key);
// Frees chain item `ref`: clears its bit, raises the page's free count and
// lists the page again when it was full.
void FreeSetItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref);

// Reads / writes one chain item (links checked on read).
idf::ChainItem ReadChainItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref);
void WriteChainItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref, const idf::ChainItem& item);

}  // namespace velor::engine
