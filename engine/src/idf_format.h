// The index file (IDF) on disk. Every integer is little-endian; offsets are
// bytes from the start of the file or of the page.
//
// The file is a sequence of pages of one size (1024, 2048 or 4096 bytes).
// Page n starts at n << log2(page size). Page numbers are u16; page 0 holds
// the header and 0 also means "none" in every link.
//
// Header (845 bytes at offset 0 of page 0; the rest of page 0 is unused):
//   0  16  signature "QZL260491051195" and a NUL
//  16   2  unused (0)
//  18  21  data-file name: bare file name, NUL-terminated, at most 20 chars
//  39   2  change counter: +1 on every header write
//  41 528  8 key descriptors of 66 bytes (the first key-count are meaningful)
// 569   1  key count (1..8)
// 570 256  collation table (byte value -> weight); zero unless a key collates
// 826   2  record length given at creation (not enforced)
// 828   4  record count
// 832   2  page size
// 834   1  log2 of the page size (10, 11, 12)
// 835   2  head of the list of set pages with free chain items (0 none)
// 837   2  head of the free-page list (0 none)
// 839   2  pages on the free-page list
// 841   2  pages in the file, header page included
// 843   2  data-file type: 0 allocation table, 2 length-prefixed, 4 none
//
// Key descriptor (66 bytes):
//   0  40  8 key parts of 5 bytes: u16 offset in the record, u8 length,
//          u16 type (0 text 1..96, 1 u16 2, 2 i32 4, 3 float 4, 4 double 8,
//          5 YYMMDD 6, 6 YYMM 4)
//  40   1  part count (1..8)
//  41   1  key length = sum of the part lengths (at most 96)
//  42   1  flags: bit0 duplicates (chained), bit1 collated text, bit2 counter
//  43   1  1 when bit0 is set, else 0
//  44   4  entries in the key's tree
//  48   1  leaf pointer size: 4 chained, 6 otherwise
//  49   1  internal item size: key length + 2
//  50   1  leaf item size: key length + leaf pointer size
//  51   1  height, leaf level included (0 while empty)
//  52   2  root page
//  54   2  internal half-fill: internal capacity / 2 + 1
//  56   2  internal capacity: (page size - 4) / (key length + 2), made odd
//          by lowering an even value by one
//  58   2  leaf half-fill: leaf capacity / 2 + 1
//  60   2  leaf capacity: (page size - 2) / leaf item size, made odd
//  62   2  chained only: first chain item in a set page: (items - 1) / 8 + 5
//  64   2  chained only: chain items per set page: (page size * 8 - 39) / 113
//
// Internal page: u16 child count n (1..capacity), u16 child 0, then n - 1
// items of key bytes and a u16 child. Child 0 leads to keys below key 1,
// child i to keys from key i up to key i+1.
// Leaf page: u16 item count (0..capacity), then items of key bytes and the
// leaf pointer: {u32 data offset, u16 length} for a plain key, {u16 set page,
// u16 item} of the first chain item for a chained key.
// Set page: u16 next set page with free items, u16 free items, allocation
// bitmap of (items - 1) / 8 + 1 bytes (bit j of byte b: item 8b + j in use),
// then at the first-item offset the chain items of 14 bytes: u16 previous
// page, u16 previous item, u16 next page, u16 next item, u32 data offset, u16
// data length. A key value's items form a circular doubly linked list.
// Free page: u16 next free page (0 end); the rest unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velor::engine::idf {

// Little-endian access; never a cast onto the bytes.
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline constexpr char kSignature[16] = "QZL260491051195";
inline constexpr std::size_t kSignatureSize = 16;
inline constexpr std::size_t kMaxKeys = 8;
inline constexpr std::size_t kMaxParts = 8;
inline constexpr std::size_t kMaxKeyLength = 96;
inline constexpr std::size_t kMaxPartEnd = 2048;  // no part may end beyond this byte
inline constexpr std::size_t kMaxNameLength = 20;

// Header offsets.
inline constexpr std::size_t kOffSignature = 0;
inline constexpr std::size_t kOffDtfName = 18;
inline constexpr std::size_t kDtfNameSize = 21;
inline constexpr std::size_t kOffCounter = 39;
inline constexpr std::size_t kOffKeys = 41;
inline constexpr std::size_t kOffKeyCount = 569;
inline constexpr std::size_t kOffCollation = 570;
inline constexpr std::size_t kOffRecordLength = 826;
inline constexpr std::size_t kOffRecordCount = 828;
inline constexpr std::size_t kOffPageSize = 832;
inline constexpr std::size_t kOffLog2 = 834;
inline constexpr std::size_t kOffSetList = 835;
inline constexpr std::size_t kOffFreeList = 837;
inline constexpr std::size_t kOffFreeCount = 839;
inline constexpr std::size_t kOffPageCount = 841;
inline constexpr std::size_t kOffDtfType = 843;
inline constexpr std::size_t kHeaderSize = 845;

// Key descriptor offsets.
inline constexpr std::size_t kKeyDescSize = 66;
inline constexpr std::size_t kPartSize = 5;
inline constexpr std::size_t kKdParts = 0;
inline constexpr std::size_t kKdPartCount = 40;
inline constexpr std::size_t kKdKeyLength = 41;
inline constexpr std::size_t kKdFlags = 42;
inline constexpr std::size_t kKdChained = 43;
inline constexpr std::size_t kKdEntries = 44;
inline constexpr std::size_t kKdLeafPtrSize = 48;
inline constexpr std::size_t kKdInternalItem = 49;
inline constexpr std::size_t kKdLeafItem = 50;
inline constexpr std::size_t kKdHeight = 51;
inline constexpr std::size_t kKdRoot = 52;
inline constexpr std::size_t kKdInternalHalf = 54;
inline constexpr std::size_t kKdInternalCap = 56;
inline constexpr std::size_t kKdLeafHalf = 58;
inline constexpr std::size_t kKdLeafCap = 60;
inline constexpr std::size_t kKdChainFirst = 62;
inline constexpr std::size_t kKdChainItems = 64;

inline constexpr std::size_t kChainItemSize = 14;

static_assert(kOffDtfType + 2 == kHeaderSize && kHeaderSize == 845);
static_assert(kOffKeys + kMaxKeys * kKeyDescSize == kOffKeyCount);
static_assert(kKdChainItems + 2 == kKeyDescSize && kKeyDescSize == 66);
static_assert(kMaxParts * kPartSize == kKdPartCount && kPartSize == 5);
static_assert(kChainItemSize == 14);
static_assert(kOffCollation + 256 == kOffRecordLength);

inline constexpr std::uint8_t kFlagChained = 1;
inline constexpr std::uint8_t kFlagCollated = 2;
inline constexpr std::uint8_t kFlagCounter = 4;

// Part types and their lengths.
inline constexpr std::uint16_t kMaxPartType = 6;
// Whether `length` fits part `type` (type <= 6).
constexpr bool PartLengthFits(std::uint16_t type, std::uint32_t length) {
  switch (type) {
    case 0:
      return length >= 1 && length <= kMaxKeyLength;
    case 1:
      return length == 2;
    case 2:
    case 3:
    case 6:
      return length == 4;
    case 4:
      return length == 8;
    case 5:
      return length == 6;
    default:
      return false;
  }
}

// Page sizes.
constexpr bool PageSizeValid(std::uint32_t size) {
  return size == 1024 || size == 2048 || size == 4096;
}
constexpr std::uint8_t PageLog2(std::uint32_t size) {
  return size == 1024 ? 10 : size == 2048 ? 11 : 12;
}
// Header pages at creation: 1 for every allowed size.
constexpr std::uint16_t HeaderPages(std::uint32_t page_size) {
  return static_cast<std::uint16_t>(486 / page_size + 1);
}

// Values derived from a key's length and flags.
constexpr std::uint32_t MakeOdd(std::uint32_t v) {
  return (v % 2 == 0 && v > 0) ? v - 1 : v;
}
constexpr std::uint32_t LeafPointerSize(bool chained) {
  return chained ? 4 : 6;
}
constexpr std::uint32_t InternalCapacity(std::uint32_t page_size, std::uint32_t key_length) {
  return MakeOdd((page_size - 4) / (key_length + 2));
}
constexpr std::uint32_t LeafCapacity(std::uint32_t page_size, std::uint32_t leaf_item) {
  return MakeOdd((page_size - 2) / leaf_item);
}
constexpr std::uint32_t HalfFill(std::uint32_t capacity) {
  return capacity / 2 + 1;
}
constexpr std::uint32_t ChainItemsPerSetPage(std::uint32_t page_size) {
  return (page_size * 8 - 39) / 113;
}
constexpr std::uint32_t ChainFirstOffset(std::uint32_t items) {
  return (items - 1) / 8 + 5;
}

// The worked values.
static_assert(InternalCapacity(1024, 20) == 45 && HalfFill(45) == 23);
static_assert(LeafCapacity(1024, 26) == 39 && HalfFill(39) == 20);
static_assert(ChainItemsPerSetPage(1024) == 72 && ChainFirstOffset(72) == 13);
static_assert(ChainItemsPerSetPage(2048) == 144 && ChainFirstOffset(144) == 22);
static_assert(InternalCapacity(4096, 96) == 41 && LeafCapacity(4096, 102) == 39);
// A whole set page fits its page at every size.
static_assert(ChainFirstOffset(ChainItemsPerSetPage(4096)) +
                  kChainItemSize * ChainItemsPerSetPage(4096) <=
              4096);

// A view of one stored key part.
struct KeyPartValue {
  std::uint16_t offset;
  std::uint8_t length;
  std::uint16_t type;
};

// A view of one key descriptor (66 bytes, borrowed).
class KeyDesc {
 public:
  explicit KeyDesc(std::uint8_t* p) : p_(p) {}
  KeyPartValue part(std::size_t i) const {
    const std::uint8_t* q = p_ + kKdParts + i * kPartSize;
    return {Get16(q), q[2], Get16(q + 3)};
  }
  void set_part(std::size_t i, KeyPartValue v) {
    std::uint8_t* q = p_ + kKdParts + i * kPartSize;
    Put16(q, v.offset);
    q[2] = v.length;
    Put16(q + 3, v.type);
  }
  std::uint8_t part_count() const { return p_[kKdPartCount]; }
  std::uint8_t key_length() const { return p_[kKdKeyLength]; }
  std::uint8_t flags() const { return p_[kKdFlags]; }
  bool chained() const { return (p_[kKdFlags] & kFlagChained) != 0; }
  std::uint8_t chained_byte() const { return p_[kKdChained]; }
  std::uint32_t entries() const { return Get32(p_ + kKdEntries); }
  std::uint8_t leaf_pointer_size() const { return p_[kKdLeafPtrSize]; }
  std::uint8_t internal_item_size() const { return p_[kKdInternalItem]; }
  std::uint8_t leaf_item_size() const { return p_[kKdLeafItem]; }
  std::uint8_t height() const { return p_[kKdHeight]; }
  std::uint16_t root() const { return Get16(p_ + kKdRoot); }
  std::uint16_t internal_half() const { return Get16(p_ + kKdInternalHalf); }
  std::uint16_t internal_capacity() const { return Get16(p_ + kKdInternalCap); }
  std::uint16_t leaf_half() const { return Get16(p_ + kKdLeafHalf); }
  std::uint16_t leaf_capacity() const { return Get16(p_ + kKdLeafCap); }
  std::uint16_t chain_first() const { return Get16(p_ + kKdChainFirst); }
  std::uint16_t chain_items() const { return Get16(p_ + kKdChainItems); }

  void set_entries(std::uint32_t v) { Put32(p_ + kKdEntries, v); }
  void set_height(std::uint8_t v) { p_[kKdHeight] = v; }
  void set_root(std::uint16_t v) { Put16(p_ + kKdRoot, v); }

  // Writes parts, counts, flags and every derived field for `page_size`;
  // height, root and entries become 0. requires: the parts are valid.
  void Define(std::uint32_t page_size, std::uint8_t flags, const KeyPartValue* parts,
              std::size_t count);
  // Whether every derived field equals its formula for `page_size`.
  bool DerivedFieldsMatch(std::uint32_t page_size) const;

  std::uint8_t* bytes() const { return p_; }

 private:
  std::uint8_t* p_;
};

// A view of the 845 header bytes (borrowed).
class Header {
 public:
  explicit Header(std::uint8_t* p) : p_(p) {}
  bool signature_ok() const { return std::memcmp(p_, kSignature, kSignatureSize) == 0; }
  void set_signature() { std::memcpy(p_, kSignature, kSignatureSize); }
  // The data-file name; requires: it has its NUL (ValidateHeader).
  const char* dtf_name() const { return reinterpret_cast<const char*>(p_ + kOffDtfName); }
  void set_dtf_name(const char* name);
  std::uint16_t change_counter() const { return Get16(p_ + kOffCounter); }
  void set_change_counter(std::uint16_t v) { Put16(p_ + kOffCounter, v); }
  KeyDesc key(std::size_t i) const { return KeyDesc(p_ + kOffKeys + i * kKeyDescSize); }
  std::uint8_t key_count() const { return p_[kOffKeyCount]; }
  void set_key_count(std::uint8_t v) { p_[kOffKeyCount] = v; }
  std::uint8_t* collation() const { return p_ + kOffCollation; }
  std::uint16_t record_length() const { return Get16(p_ + kOffRecordLength); }
  void set_record_length(std::uint16_t v) { Put16(p_ + kOffRecordLength, v); }
  std::uint32_t record_count() const { return Get32(p_ + kOffRecordCount); }
  void set_record_count(std::uint32_t v) { Put32(p_ + kOffRecordCount, v); }
  std::uint16_t page_size() const { return Get16(p_ + kOffPageSize); }
  std::uint8_t page_log2() const { return p_[kOffLog2]; }
  void set_page_size(std::uint16_t v) {
    Put16(p_ + kOffPageSize, v);
    p_[kOffLog2] = PageLog2(v);
  }
  std::uint16_t set_list() const { return Get16(p_ + kOffSetList); }
  void set_set_list(std::uint16_t v) { Put16(p_ + kOffSetList, v); }
  std::uint16_t free_list() const { return Get16(p_ + kOffFreeList); }
  void set_free_list(std::uint16_t v) { Put16(p_ + kOffFreeList, v); }
  std::uint16_t free_count() const { return Get16(p_ + kOffFreeCount); }
  void set_free_count(std::uint16_t v) { Put16(p_ + kOffFreeCount, v); }
  std::uint16_t page_count() const { return Get16(p_ + kOffPageCount); }
  void set_page_count(std::uint16_t v) { Put16(p_ + kOffPageCount, v); }
  std::uint16_t dtf_type() const { return Get16(p_ + kOffDtfType); }
  void set_dtf_type(std::uint16_t v) { Put16(p_ + kOffDtfType, v); }

  std::uint8_t* bytes() const { return p_; }

 private:
  std::uint8_t* p_;
};

// Whether `name` is a bare file name: not empty, no '/', '\\' or ':', not
// "." or "..".
bool IsBareFileName(const char* name);

// The checks every header passes on open and reload, beyond the signature
// and the data-file type: key and part counts, part types and lengths, key
// lengths, part ends, flags, derived fields, page size and its logarithm,
// page count, roots, list heads and free count below the page count, a bare
// NUL-terminated data-file name. True when all hold.
bool HeaderLayoutValid(const std::uint8_t* header);

}  // namespace velor::engine::idf
