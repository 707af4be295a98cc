/*
 * Turns raw page bytes into checked counts, links, keys and record positions. The view
 * constructors test a page's counters against limits taken from the key and header, and the
 * accessors test the index and links they are asked for. A failed test goes to PageDamaged, which
 * does not return, so callers need no error path. Links are judged by the page count in the
 * handle's header buffer, so a header must be loaded first.
 */
#include "idf_pages.h"

#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "handle.h"
#include "oem_text.h"

namespace velor::engine::idf {
namespace {

Header HeaderOf(const PageContext& ctx) {
  return Header(ctx.handle->header.get());
}

}  // namespace

void PageDamaged(const PageContext& ctx, const char* what) {
  DbFatal(ctx.handle->env, kDbIdfDamaged, OEM_TEXT("%s: página %d: %s\n"),
          ctx.handle->file_name.c_str(), static_cast<int>(ctx.page), what);
}

std::uint16_t CheckedPageLink(const PageContext& ctx, std::uint16_t link, const char* what) {
  // With a page count of 8, links 1 to 7 pass, while 0 and 8 are fatal. Callers for which 0 means
  // the end of a list must test for it first.
  if (link < 1 || link >= HeaderOf(ctx).page_count()) PageDamaged(ctx, what);
  return link;
}

std::uint16_t CheckedFreeHead(DbHandle* handle) {
  Header h(handle->header.get());
  // Page 0 stands in the message because the link comes from the header, not from a list page.
  PageContext ctx{handle, 0};
  if (h.free_count() == 0) return 0;
  return CheckedPageLink(ctx, h.free_list(), OEM_TEXT("lista de páginas libres rota"));
}

InternalView::InternalView(const PageContext& ctx, KeyDesc key, std::uint8_t* page)
    : ctx_(ctx),
      page_(page),
      count_(Get16(page)),
      capacity_(key.internal_capacity()),
      key_length_(key.key_length()) {
  // A count of 1 is accepted: one child and no key.
  if (count_ < 1 || count_ > capacity_) PageDamaged(ctx_, OEM_TEXT("número de hijos incorrecto"));
}

std::uint16_t InternalView::child(std::uint16_t i) const {
  if (i >= count_) PageDamaged(ctx_, OEM_TEXT("hijo fuera de la página"));
  // Child 0 stands alone at offset 2, and each later child follows its key. With 10-byte keys an
  // item takes 12 bytes, so child 1 is at 14 and child 2 at 4 + 12 + 10 = 26.
  const std::uint8_t* p =
      i == 0 ? page_ + 2 : page_ + 4 + std::size_t{key_length_ + 2u} * (i - 1) + key_length_;
  return CheckedPageLink(ctx_, Get16(p), "hijo fuera del archivo");
}

std::uint8_t* InternalView::key(std::uint16_t i) const {
  // Child 0 has no key, so indexes start at 1; with 10-byte keys, key 2 is at 4 + 12 = 16.
  if (i < 1 || i >= count_) PageDamaged(ctx_, OEM_TEXT("clave fuera de la página"));
  return page_ + 4 + std::size_t{key_length_ + 2u} * (i - 1);
}

LeafView::LeafView(const PageContext& ctx, KeyDesc key, std::uint8_t* page)
    : ctx_(ctx),
      page_(page),
      count_(Get16(page)),
      capacity_(key.leaf_capacity()),
      key_length_(key.key_length()),
      item_size_(key.leaf_item_size()) {
  if (count_ > capacity_) PageDamaged(ctx_, OEM_TEXT("número de elementos incorrecto"));
  // Every leaf hangs under an internal page, and a tree whose last entry
  // goes is taken down whole: a leaf with no items is damage, never a miss.
  if (count_ == 0) PageDamaged(ctx_, OEM_TEXT("hoja sin elementos"));
}

std::uint8_t* LeafView::key(std::uint16_t i) const {
  if (i >= count_) PageDamaged(ctx_, OEM_TEXT("elemento fuera de la página"));
  return page_ + 2 + std::size_t{item_size_} * i;
}

DtfPosition LeafView::position(std::uint16_t i) const {
  // key(i) does the bounds check. The bytes after the key are a 4-byte and a 2-byte value here,
  // but two 2-byte values in chain(), so the caller must know which kind of key it has.
  const std::uint8_t* p = key(i) + key_length_;
  return DtfPosition{Get32(p), Get16(p + 4)};
}

ChainRef LeafView::chain(std::uint16_t i) const {
  const std::uint8_t* p = key(i) + key_length_;
  ChainRef ref{Get16(p), Get16(p + 2)};
  CheckedPageLink(ctx_, ref.page, "cadena fuera del archivo");
  // The target page is not loaded, so its item limit is worked out from the page size.
  if (ref.item >= ChainItemsPerSetPage(HeaderOf(ctx_).page_size()))
    PageDamaged(ctx_, "elemento de cadena incorrecto");
  return ref;
}

SetPageView::SetPageView(const PageContext& ctx, KeyDesc key, std::uint8_t* page)
    : ctx_(ctx),
      page_(page),
      next_(Get16(page)),
      free_(Get16(page + 2)),
      items_(key.chain_items()),
      first_(key.chain_first()) {
  // Summed as size_t because 16-bit arithmetic could wrap and let an oversized layout pass.
  if (items_ == 0 ||
      std::size_t{first_} + std::size_t{items_} * kChainItemSize > HeaderOf(ctx_).page_size())
    PageDamaged(ctx_, "clave sin cadenas");
  if (free_ > items_) PageDamaged(ctx_, OEM_TEXT("número de libres incorrecto"));
  if (next_ != 0)
    CheckedPageLink(ctx_, next_, OEM_TEXT("siguiente página de cadenas fuera del archivo"));
}

bool SetPageView::in_use(std::uint16_t item) const {
  if (item >= items_) PageDamaged(ctx_, "elemento de cadena incorrecto");
  // The bitmap starts at byte 4, lowest bit first: item 10 is bit 2 of byte 5.
  return (page_[4 + item / 8] >> (item % 8)) & 1;
}

std::uint8_t* SetPageView::item_bytes(std::uint16_t item) const {
  if (item >= items_) PageDamaged(ctx_, "elemento de cadena incorrecto");
  return page_ + first_ + std::size_t{kChainItemSize} * item;
}

ChainItem SetPageView::item(std::uint16_t item) const {
  const std::uint8_t* p = item_bytes(item);
  ChainItem c{
      {Get16(p), Get16(p + 2)}, {Get16(p + 4), Get16(p + 6)}, {Get32(p + 8), Get16(p + 12)}};
  // Unlike a set page's next link, a page of 0 is damage here, so neither link can mark an end
  // with it.
  CheckedPageLink(ctx_, c.prev.page, "cadena fuera del archivo");
  CheckedPageLink(ctx_, c.next.page, "cadena fuera del archivo");
  if (c.prev.item >= items_ || c.next.item >= items_)
    PageDamaged(ctx_, "elemento de cadena incorrecto");
  return c;
}

std::uint16_t FreePageNext(const PageContext& ctx, const std::uint8_t* page) {
  // The first two bytes of a free page hold its link, and 0 ends the list.
  std::uint16_t next = Get16(page);
  if (next != 0) CheckedPageLink(ctx, next, OEM_TEXT("lista de páginas libres rota"));
  return next;
}

}  // namespace velor::engine::idf
