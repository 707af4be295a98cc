/*
 * Hands out and takes back index pages and chain items, keeping both on linked lists whose heads
 * are in the handle's header. ReservePages fills the free-page list by growing the file, and
 * NewPage and FreePage pop and push at its head. GetFreeSetItem and FreeSetItem do the same for
 * items, using a bitmap in each set page and listing just the pages that have room. Since NewPage
 * is fatal on an empty list, pages must be reserved before an update takes them.
 */
#include "free_pages.h"

#include <cstring>

#include "codes.h"
#include "fatal.h"
#include "handle.h"
#include "oem_text.h"
#include "op_unit.h"
#include "page_cache.h"

namespace velor::engine {
namespace {

idf::Header HeaderOf(DbHandle* h) {
  return idf::Header(h->header.get());
}

constexpr std::uint32_t kMaxPageCount = 0xFFFF;

}  // namespace

void LoadPage(DbHandle* h, HeldPage& page, std::uint16_t number) {
  page.number = number;
  WorkPage w = page.work();
  GetPage(h, w);
}

void StorePage(DbHandle* h, HeldPage& page) {
  PutPage(h, page.work());
}

// EditPage gives the staged copy or null; on null the page is loaded into held_, and bytes_ points
// there.
PageEdit::PageEdit(DbHandle* h, std::uint16_t number) : h_(h), bytes_(EditPage(h, number)) {
  if (bytes_) return;
  LoadPage(h, held_, number);
  bytes_ = held_.bytes;
}

void PageEdit::Store() {
  // The pointer tells the two cases apart: a staged page was already changed in place, so only the
  // private copy has to be put.
  if (bytes_ == held_.bytes) StorePage(h_, held_);
}

std::int32_t ReservePages(DbHandle* h, OperationUnit& unit, std::uint32_t n) {
  idf::Header header = HeaderOf(h);
  if (header.free_count() >= n) return 0;
  const std::uint32_t missing = n - header.free_count();
  const std::uint32_t page_size = header.page_size();
  std::uint64_t length = h->length;
  if (!h->length_known) {
    if (std::uint32_t code = h->index_file.Size(&length); code != 0)
      return static_cast<std::int32_t>(code);
    h->length = length;
    // The length is remembered only under exclusive access; otherwise it is asked for again at the
    // next call that has to grow the file.
    h->length_known = (h->flags & DB_ACCESS_EXCLUSIVE) != 0;
  }
  if (length != std::uint64_t{header.page_count()} * page_size) return kDbGarbage;
  // Tested before the first append, so a refusal leaves the file as it was: 65530 pages plus 5
  // still fit, plus 6 do not.
  if (header.page_count() + missing > kMaxPageCount) return kDbIndexFull;
  std::uint8_t bytes[kPageBufferSize];
  for (std::uint32_t i = 0; i < missing; ++i) {
    const std::uint16_t page = header.page_count();
    std::memset(bytes, 0, page_size);
    // Each new page links to the old head. With 10 pages and an empty list, two missing pages
    // become page 10 holding 0 and page 11 holding 10; the head ends at 11 and the page count at
    // 12.
    idf::Put16(bytes, header.free_count() ? header.free_list() : 0);
    if (std::int32_t code = unit.AppendIndexPage(page, bytes); code != 0) return code;
    h->length += page_size;
    // The page is taken soon (NewPage reads its link): cached, it is not read back.
    CachePage(h, WorkPage{page, bytes}, false);
    // The header moves on only after the append succeeded, so the next round links to a page that
    // was really added.
    header.set_free_list(page);
    header.set_free_count(static_cast<std::uint16_t>(header.free_count() + 1));
    header.set_page_count(static_cast<std::uint16_t>(page + 1));
    h->header_dirty = true;
  }
  return 0;
}

void NewPage(DbHandle* h, HeldPage& page) {
  idf::Header header = HeaderOf(h);
  if (header.free_count() == 0)
    DbFatal(h->env, kDbNoPages, OEM_TEXT("%s: dbNewPage: No hay páginas\n"), h->file_name.c_str());
  const std::uint16_t head = idf::CheckedFreeHead(h);
  LoadPage(h, page, head);
  // The link has to be read before the buffer is zeroed below. The zeroed page is not stored here;
  // that is left to the caller.
  const std::uint16_t next = idf::FreePageNext(idf::PageContext{h, head}, page.bytes);
  const std::uint16_t count = static_cast<std::uint16_t>(header.free_count() - 1);
  header.set_free_count(count);
  header.set_free_list(count == 0 ? 0 : next);
  h->header_dirty = true;
  std::memset(page.bytes, 0, kPageBufferSize);
}

void FreePage(DbHandle* h, HeldPage& page) {
  idf::Header header = HeaderOf(h);
  std::memset(page.bytes, 0, kPageBufferSize);
  // The old head is written into the page before the header names this page; the other way round
  // the page would link to itself.
  idf::Put16(page.bytes, header.free_count() ? header.free_list() : 0);
  StorePage(h, page);
  header.set_free_list(page.number);
  header.set_free_count(static_cast<std::uint16_t>(header.free_count() + 1));
  h->header_dirty = true;
}

// A set page holds the next link at byte 0, its count of free items at byte 2 and the in-use
// bitmap from byte 4. A new page starts with item 0 taken, hence items - 1 free and a bitmap byte
// of 1.
idf::ChainRef GetFreeSetItem(DbHandle* h, idf::KeyDesc key) {
  idf::Header header = HeaderOf(h);
  HeldPage page;
  const std::uint16_t items = key.chain_items();
  if (header.set_list() == 0) {
    NewPage(h, page);
    idf::Put16(page.bytes, 0);
    idf::Put16(page.bytes + 2, static_cast<std::uint16_t>(items - 1));
    page.bytes[4] = 1;
    StorePage(h, page);
    header.set_set_list(page.number);
    h->header_dirty = true;
    return idf::ChainRef{page.number, 0};
  }
  const idf::PageContext ctx{h, header.set_list()};
  const std::uint16_t head = idf::CheckedPageLink(ctx, header.set_list(), "lista de cadenas rota");
  PageEdit edit(h, head);
  std::uint8_t* const set = edit.bytes();
  idf::SetPageView view(ctx, key, set);
  // Only bits of existing items count: the last bitmap byte may cover
  // numbers past the page's items.
  const std::uint16_t bytes = static_cast<std::uint16_t>((items - 1) / 8 + 1);
  std::uint16_t b = 0;
  while (b < bytes && set[4 + b] == 0xFF) ++b;
  if (b == bytes)
    DbFatal(h->env, kDbNoSetByte, "%s: GetFreeSetItem: no encontrado byte\n", h->file_name.c_str());
  // Valid items run from 0 to items - 1, so items itself means none found. With 20 items the
  // bitmap has 3 bytes: if byte 1 is 0x07, bit 3 gives item 11, while in byte 2 the bits for 20 to
  // 23 are passed over.
  std::uint16_t item = items;
  for (int bit = 0; bit < 8; ++bit) {
    const std::uint16_t candidate = static_cast<std::uint16_t>(b * 8 + bit);
    if (candidate < items && !(set[4 + b] & (1u << bit))) {
      item = candidate;
      break;
    }
  }
  if (item == items)
    DbFatal(h->env, kDbNoSetBit, "%s: GetFreeSetItem: no encontrado bit\n", h->file_name.c_str());
  set[4 + b] = static_cast<std::uint8_t>(set[4 + b] | (1u << (item % 8)));
  const std::uint16_t free = static_cast<std::uint16_t>(view.free_count() - 1);
  idf::Put16(set + 2, free);
  // A page that just became full leaves the list. Its successor becomes the head before the link
  // is cleared, or the rest of the list would be lost.
  if (free == 0) {
    header.set_set_list(view.next());
    idf::Put16(set, 0);
    h->header_dirty = true;
  }
  edit.Store();
  return idf::ChainRef{head, item};
}

void FreeSetItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref) {
  idf::Header header = HeaderOf(h);
  HeldPage page;
  LoadPage(h, page, ref.page);
  idf::SetPageView view(idf::PageContext{h, ref.page}, key, page.bytes);
  // Checked before any change, because freeing an item twice would raise the free count without a
  // bit to match it.
  if (!view.in_use(ref.item))
    idf::PageDamaged(idf::PageContext{h, ref.page}, "elemento de cadena ya libre");
  page.bytes[4 + ref.item / 8] =
      static_cast<std::uint8_t>(page.bytes[4 + ref.item / 8] & ~(1u << (ref.item % 8)));
  std::memset(view.item_bytes(ref.item), 0, idf::kChainItemSize);
  const std::uint16_t free = view.free_count();
  idf::Put16(page.bytes + 2, static_cast<std::uint16_t>(free + 1));
  // The count from before the increment decides: 0 means the page was full and off the list, so it
  // goes back at the head. A page with free items is listed already, and adding it again would
  // corrupt the links.
  if (free == 0) {
    idf::Put16(page.bytes, header.set_list());
    header.set_set_list(ref.page);
    h->header_dirty = true;
  }
  StorePage(h, page);
}

idf::ChainItem ReadChainItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref) {
  // Only read: the page where it lies (cached or staged).
  std::uint8_t* bytes = const_cast<std::uint8_t*>(ViewPage(h, ref.page));
  return idf::SetPageView(idf::PageContext{h, ref.page}, key, bytes).item(ref.item);
}

// Overwrites the 14 bytes of links, offset and length in place. The bitmap and free count stay as
// they are, so the item should already have been taken with GetFreeSetItem.
void WriteChainItem(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref, const idf::ChainItem& item) {
  PageEdit page(h, ref.page);
  idf::SetPageView view(idf::PageContext{h, ref.page}, key, page.bytes());
  std::uint8_t* p = view.item_bytes(ref.item);
  idf::Put16(p, item.prev.page);
  idf::Put16(p + 2, item.prev.item);
  idf::Put16(p + 4, item.next.page);
  idf::Put16(p + 6, item.next.item);
  idf::Put32(p + 8, item.data.offset);
  idf::Put16(p + 12, item.data.length);
  page.Store();
}

}  // namespace velor::engine
