// Checked views of loaded index pages (layouts in idf_format.h): the only way
// the tree code reads a page. A view checks what it hands out before use;
// a count or link outside its bounds is a damaged file and takes the fatal
// path with 17794 and a message that begins with the index file name and
// names the page. No view ever reads or writes outside its page.
//
// Views borrow the page bytes (a work page of kPageBufferSize bytes); they
// stay valid while that work page holds the page.
#pragma once

#include <cstdint>

#include "brix32.h"
#include "idf_format.h"

namespace velor::engine {

struct DbHandle;

namespace idf {

// What a view needs to judge a page: the handle (for the file name, the page
// size and the page count), the page number and the key it belongs to.
struct PageContext {
  DbHandle* handle;
  std::uint16_t page;
};

// Ends the process: 17794, "<index file>: página <n>: <what>".
[[noreturn]] void PageDamaged(const PageContext& ctx, const char* what);

// A page number read from a page or the header: must be in 1..page count - 1.
std::uint16_t CheckedPageLink(const PageContext& ctx, std::uint16_t link, const char* what);

// The head of the free-page list, checked: with a free count above 0 the head
// must be a page in 1..page count - 1 (fatal otherwise); 0 when the list is
// empty.
std::uint16_t CheckedFreeHead(DbHandle* handle);

class InternalView {
 public:
  // requires: `key` is a key of the handle's header; checks the child count.
  InternalView(const PageContext& ctx, KeyDesc key, std::uint8_t* page);
  std::uint16_t count() const { return count_; }
  // Child i (0..count-1), checked.
  std::uint16_t child(std::uint16_t i) const;
  // Key bytes of item i (1..count-1).
  std::uint8_t* key(std::uint16_t i) const;
  std::uint16_t capacity() const { return capacity_; }
  std::uint8_t* bytes() const { return page_; }

 private:
  PageContext ctx_;
  std::uint8_t* page_;
  std::uint16_t count_;
  std::uint16_t capacity_;
  std::uint16_t key_length_;
};

// The leaf pointer of a chained key.
struct ChainRef {
  std::uint16_t page;
  std::uint16_t item;
};

class LeafView {
 public:
  // Checks the item count: 1..leaf capacity. Leaves hang under an internal
  // page (height 2 or more) and an emptied tree is freed whole, so a leaf
  // with no items only comes of damage.
  LeafView(const PageContext& ctx, KeyDesc key, std::uint8_t* page);
  std::uint16_t count() const { return count_; }
  std::uint8_t* key(std::uint16_t i) const;  // requires: i < count
  // Plain key: the record position of item i.
  DtfPosition position(std::uint16_t i) const;
  // Chained key: the first chain item of item i, checked.
  ChainRef chain(std::uint16_t i) const;
  std::uint16_t capacity() const { return capacity_; }
  std::uint8_t* bytes() const { return page_; }

 private:
  PageContext ctx_;
  std::uint8_t* page_;
  std::uint16_t count_;
  std::uint16_t capacity_;
  std::uint16_t key_length_;
  std::uint16_t item_size_;
};

struct ChainItem {
  ChainRef prev;
  ChainRef next;
  DtfPosition data;
};

class SetPageView {
 public:
  // Checks the free count (<= items per set page) and the next link.
  SetPageView(const PageContext& ctx, KeyDesc key, std::uint8_t* page);
  std::uint16_t next() const { return next_; }  // 0 or a checked page
  std::uint16_t free_count() const { return free_; }
  std::uint16_t items() const { return items_; }
  bool in_use(std::uint16_t item) const;
  // Chain item `item` (checked below items) with its links checked.
  ChainItem item(std::uint16_t item) const;
  std::uint8_t* item_bytes(std::uint16_t item) const;
  std::uint8_t* bytes() const { return page_; }

 private:
  PageContext ctx_;
  std::uint8_t* page_;
  std::uint16_t next_;
  std::uint16_t free_;
  std::uint16_t items_;
  std::uint16_t first_;
};

// A free page's link to the next free page (0 or checked).
std::uint16_t FreePageNext(const PageContext& ctx, const std::uint8_t* page);

}  // namespace idf
}  // namespace velor::engine
