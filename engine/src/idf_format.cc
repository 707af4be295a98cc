/*
 * Fills and checks the header bytes of an index file in place, through the borrowed KeyDesc and
 * Header views. Define computes a key's item sizes and capacities when a file is created;
 * HeaderLayoutValid has DerivedFieldsMatch recompute them for a header that already exists. Both
 * use the same formulas, so a formula that gives new values makes headers already on disk fail the
 * check.
 */
#include "idf_format.h"

#include <algorithm>

namespace velor::engine::idf {

void KeyDesc::Define(std::uint32_t page_size, std::uint8_t flags, const KeyPartValue* parts,
                     std::size_t count) {
  // Clearing first leaves unused parts, root, height and entries at 0, and the two chain fields
  // too when the key is plain.
  std::memset(p_, 0, kKeyDescSize);
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    set_part(i, parts[i]);
    length += parts[i].length;
  }
  const bool is_chained = (flags & kFlagChained) != 0;
  p_[kKdPartCount] = static_cast<std::uint8_t>(count);
  p_[kKdKeyLength] = static_cast<std::uint8_t>(length);
  p_[kKdFlags] = flags;
  p_[kKdChained] = is_chained ? 1 : 0;
  // For a chained key of 16 bytes on 1024-byte pages the leaf item is 16 + 4 = 20. Internal
  // capacity is 1020 / 18 = 56, made odd as 55, with half-fill 28; leaf capacity is 1022 / 20 =
  // 51, with half-fill 26.
  const std::uint32_t leaf_item = length + LeafPointerSize(is_chained);
  p_[kKdLeafPtrSize] = static_cast<std::uint8_t>(LeafPointerSize(is_chained));
  p_[kKdInternalItem] = static_cast<std::uint8_t>(length + 2);
  p_[kKdLeafItem] = static_cast<std::uint8_t>(leaf_item);
  const std::uint32_t internal_cap = InternalCapacity(page_size, length);
  const std::uint32_t leaf_cap = LeafCapacity(page_size, leaf_item);
  Put16(p_ + kKdInternalHalf, static_cast<std::uint16_t>(HalfFill(internal_cap)));
  Put16(p_ + kKdInternalCap, static_cast<std::uint16_t>(internal_cap));
  Put16(p_ + kKdLeafHalf, static_cast<std::uint16_t>(HalfFill(leaf_cap)));
  Put16(p_ + kKdLeafCap, static_cast<std::uint16_t>(leaf_cap));
  if (is_chained) {
    const std::uint32_t items = ChainItemsPerSetPage(page_size);
    Put16(p_ + kKdChainFirst, static_cast<std::uint16_t>(ChainFirstOffset(items)));
    Put16(p_ + kKdChainItems, static_cast<std::uint16_t>(items));
  }
}

bool KeyDesc::DerivedFieldsMatch(std::uint32_t page_size) const {
  const std::uint32_t length = key_length();
  const bool is_chained = chained();
  const std::uint32_t leaf_item = length + LeafPointerSize(is_chained);
  const std::uint32_t internal_cap = InternalCapacity(page_size, length);
  const std::uint32_t leaf_cap = LeafCapacity(page_size, leaf_item);
  if (leaf_pointer_size() != LeafPointerSize(is_chained) || internal_item_size() != length + 2 ||
      leaf_item_size() != leaf_item || internal_capacity() != internal_cap ||
      internal_half() != HalfFill(internal_cap) || leaf_capacity() != leaf_cap ||
      leaf_half() != HalfFill(leaf_cap))
    return false;
  // A plain key's chain fields are not compared.
  if (is_chained) {
    const std::uint32_t items = ChainItemsPerSetPage(page_size);
    if (chain_items() != items || chain_first() != ChainFirstOffset(items)) return false;
  }
  return true;
}

void Header::set_dtf_name(const char* name) {
  std::memset(p_ + kOffDtfName, 0, kDtfNameSize);
  // At most 20 of the 21 cleared bytes are copied, so the last one stays as the NUL; a longer name
  // is cut.
  std::size_t n = std::min(std::strlen(name), kMaxNameLength);
  std::memcpy(p_ + kOffDtfName, name, n);
}

bool IsBareFileName(const char* name) {
  if (name[0] == 0) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':') return false;
  return true;
}

bool HeaderLayoutValid(const std::uint8_t* bytes) {
  // The cast only satisfies the view's constructor; nothing is written.
  Header h(const_cast<std::uint8_t*>(bytes));
  const std::uint32_t page_size = h.page_size();
  if (!PageSizeValid(page_size) || h.page_log2() != PageLog2(page_size)) return false;
  const std::uint32_t pages = h.page_count();
  if (pages < 1) return false;
  // 0 means an empty list and passes, since there is at least one page.
  if (h.set_list() >= pages || h.free_list() >= pages || h.free_count() >= pages) return false;
  // The NUL must be found inside the field before IsBareFileName walks the name to its end.
  if (std::memchr(bytes + kOffDtfName, 0, kDtfNameSize) == nullptr) return false;
  if (!IsBareFileName(h.dtf_name())) return false;
  const std::size_t keys = h.key_count();
  if (keys < 1 || keys > kMaxKeys) return false;
  for (std::size_t k = 0; k < keys; ++k) {
    KeyDesc key = h.key(k);
    const std::size_t parts = key.part_count();
    if (parts < 1 || parts > kMaxParts) return false;
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < parts; ++i) {
      KeyPartValue part = key.part(i);
      if (part.type > kMaxPartType || !PartLengthFits(part.type, part.length)) return false;
      const std::uint32_t end = std::uint32_t{part.offset} + part.length;
      if (end > kMaxPartEnd || end - 1 > page_size) return false;
      length += part.length;
    }
    if (length != key.key_length() || length > kMaxKeyLength) return false;
    // kFlagChained is bit 0, so the masked flag is 0 or 1, just what the separate byte must hold.
    if ((key.flags() & ~7u) != 0 || key.chained_byte() != (key.flags() & kFlagChained))
      return false;
    if (!key.DerivedFieldsMatch(page_size)) return false;
    // Root 0, an empty tree, passes.
    if (key.root() >= pages) return false;
  }
  return true;
}

}  // namespace velor::engine::idf
