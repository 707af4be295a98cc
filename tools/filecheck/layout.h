// The on-disk layout of index (IDF) and record (DTF) files, as the checker
// reads it. Everything else in the checker refers to this block.
//
// All integers are little-endian. Offsets are byte offsets in the file or in
// the page.
//
// IDF: a sequence of pages of one size (1024, 2048 or 4096); page n starts at
// n * page size. Page numbers are u16; 0 is the header page and means "none"
// in every link.
//
//   Header (845 bytes at offset 0 of page 0; the rest of page 0 is unused)
//     0   16  signature "QZL260491051195" and a NUL
//     16   2  unused, 0
//     18  21  data-file name: bare name, NUL-terminated
//     39   2  change counter
//     41 528  8 key descriptors of 66 bytes
//     569  1  key count 1..8
//     570 256 collation table (zero unless some key has flag bit1)
//     826  2  record length given at creation
//     828  4  record count
//     832  2  page size; 834 1 its base-2 logarithm
//     835  2  head of the list of set pages with free items
//     837  2  head of the free-page list; 839 2 its length
//     841  2  page count (header page included); 843 2 data-file type 0/2/4
//
//   Key descriptor (66 bytes)
//     0   40  8 parts of 5 bytes: u16 offset in the record, u8 length, u16 type
//     40   1  part count 1..8;  41 1 key length = sum of part lengths <= 96
//     42   1  flags: bit0 chained duplicates, bit1 collated text, bit2 counter
//     43   1  1 when bit0, else 0;  44 4 entry count (leaf items)
//     48   1  leaf pointer size (4 chained, 6 otherwise)
//     49   1  internal item size (key length + 2)
//     50   1  leaf item size (key length + pointer size)
//     51   1  height (0 empty, else 2..4);  52 2 root page
//     54   2  internal half-fill = capacity / 2 + 1
//     56   2  internal capacity = (page size - 4) / (key length + 2), made odd
//     58   2  leaf half-fill;  60 2 leaf capacity = (page size - 2) / leaf item, made odd
//     62   2  chained only: first chain item offset = (items - 1) / 8 + 5
//     64   2  chained only: chain items per set page = (page size * 8 - 39) / 113
//
//   Internal page: u16 child count n; u16 child 0; n-1 items {key, u16 child}.
//     Child i (i >= 1) holds the keys from key i up to key i+1.
//   Leaf page: u16 item count; items {key, pointer} in ascending key order.
//     Pointer of a plain key: {u32 data offset, u16 length}; of a chained key:
//     {u16 set page, u16 item} of the first chain item.
//   Set page: u16 next set page with free items; u16 free items; allocation
//     bitmap of (items - 1) / 8 + 1 bytes (bit j of byte b = item 8b + j);
//     items of 14 bytes from the first-item offset:
//     {u16 prev page, u16 prev item, u16 next page, u16 next item,
//      u32 data offset, u16 data length}, circular both ways per key value.
//   Free page: u16 next free page; the rest unused.
//
// DTF type 0: 256 x u32 allocation table (head of the free slots of each size
// class), then slots from 1024, back to back. A slot is an 8-byte header
// {u32 link, u16 data length, u8 size class of length + 8, u8 'A' or 'D'},
// the data and padding up to the class's slot size. A live slot has link 0.
// Positions name the data: slot offset + 8.
// DTF type 2: records {u16 length >= 1, data} back to back; positions name the
// data: length offset + 2. Type 4: no data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace filecheck::layout {

inline constexpr char kSignature[16] = "QZL260491051195";

// Header fields.
inline constexpr size_t kHeaderSize = 845;
inline constexpr size_t kSignatureOff = 0;
inline constexpr size_t kUnusedOff = 16;
inline constexpr size_t kDataNameOff = 18;
inline constexpr size_t kDataNameSize = 21;
inline constexpr size_t kCounterOff = 39;
inline constexpr size_t kKeysOff = 41;
inline constexpr size_t kKeyCountOff = 569;
inline constexpr size_t kCollationOff = 570;
inline constexpr size_t kRecordLengthOff = 826;
inline constexpr size_t kRecordCountOff = 828;
inline constexpr size_t kPageSizeOff = 832;
inline constexpr size_t kPageLog2Off = 834;
inline constexpr size_t kSetListOff = 835;
inline constexpr size_t kFreeListOff = 837;
inline constexpr size_t kFreeCountOff = 839;
inline constexpr size_t kPageCountOff = 841;
inline constexpr size_t kDataTypeOff = 843;
inline constexpr int kMaxKeys = 8;

// Key descriptor fields, relative to the descriptor.
inline constexpr size_t kKeyDescSize = 66;
inline constexpr size_t kPartSize = 5;
inline constexpr int kMaxParts = 8;
inline constexpr size_t kPartCountOff = 40;
inline constexpr size_t kKeyLengthOff = 41;
inline constexpr size_t kFlagsOff = 42;
inline constexpr size_t kChainedOff = 43;
inline constexpr size_t kEntryCountOff = 44;
inline constexpr size_t kLeafPtrSizeOff = 48;
inline constexpr size_t kInternalItemOff = 49;
inline constexpr size_t kLeafItemOff = 50;
inline constexpr size_t kHeightOff = 51;
inline constexpr size_t kRootOff = 52;
inline constexpr size_t kInternalHalfOff = 54;
inline constexpr size_t kInternalCapOff = 56;
inline constexpr size_t kLeafHalfOff = 58;
inline constexpr size_t kLeafCapOff = 60;
inline constexpr size_t kFirstChainItemOff = 62;
inline constexpr size_t kChainItemsOff = 64;
inline constexpr int kMaxKeyLength = 96;
inline constexpr int kMaxPartEnd = 2048;
inline constexpr int kMaxHeight = 4;
// Page numbers are 16-bit: no index is longer than 65535 pages of the
// largest size.
inline constexpr uint64_t kMaxIdfSize = 65535ull * 4096;

inline constexpr uint8_t kFlagChained = 1;
inline constexpr uint8_t kFlagCollated = 2;
inline constexpr uint8_t kFlagCounter = 4;

enum PartType : uint16_t {
  kText = 0,
  kU16 = 1,
  kI32 = 2,
  kF32 = 3,
  kF64 = 4,
  kDate = 5,
  kYearMonth = 6,
};

inline constexpr size_t kChainItemSize = 14;

// Record files.
inline constexpr size_t kDtfTableSize = 1024;
inline constexpr size_t kSlotHeaderSize = 8;
inline constexpr int kMaxRecordLength = 64504;
inline constexpr uint8_t kLive = 'A';
inline constexpr uint8_t kDeleted = 'D';
// A position is a 32-bit offset and a 16-bit length: no record ends further.
inline constexpr uint64_t kMaxDtfSize = 0xFFFFFFFFull + 0xFFFFull;

enum DataType : uint16_t { kDtfTable = 0, kDtfPrefixed = 2, kDtfNone = 4 };

// Derived geometry, by the formulas above.
constexpr int MakeOdd(int n) {
  return n % 2 == 0 ? n - 1 : n;
}
constexpr int InternalCapacity(int page_size, int key_length) {
  return MakeOdd((page_size - 4) / (key_length + 2));
}
constexpr int LeafCapacity(int page_size, int leaf_item) {
  return MakeOdd((page_size - 2) / leaf_item);
}
constexpr int HalfFill(int capacity) {
  return capacity / 2 + 1;
}
constexpr int ChainItemsPerPage(int page_size) {
  return (page_size * 8 - 39) / 113;
}
constexpr int FirstChainItemOffset(int page_size) {
  return (ChainItemsPerPage(page_size) - 1) / 8 + 5;
}
constexpr int BitmapSize(int page_size) {
  return (ChainItemsPerPage(page_size) - 1) / 8 + 1;
}

// Size class of n = data length + 8 (1..64512); -1 outside that range.
constexpr int SizeClass(uint32_t n) {
  if (n < 1 || n > 64512) return -1;
  uint32_t b = n - 1;
  if (b < 1024) return static_cast<int>(b / 16);
  if (b < 2048) return static_cast<int>(b / 32 + 32);
  if (b < 4096) return static_cast<int>(b / 64 + 64);
  if (b < 8192) return static_cast<int>(b / 128 + 96);
  if (b < 16384) return static_cast<int>(b / 256 + 128);
  if (b < 32768) return static_cast<int>((b - 16384) / 512 + 192);
  return static_cast<int>((b - 32768) / 1024 + 224);
}

// Slot size of class c (0..254).
constexpr uint32_t SlotSize(int c) {
  if (c <= 63) return static_cast<uint32_t>(c + 1) * 16;
  if (c <= 95) return static_cast<uint32_t>(c - 63) * 32 + 1024;
  if (c <= 127) return static_cast<uint32_t>(c - 95) * 64 + 2048;
  if (c <= 159) return static_cast<uint32_t>(c - 127) * 128 + 4096;
  if (c <= 191) return static_cast<uint32_t>(c - 159) * 256 + 8192;
  if (c <= 223) return static_cast<uint32_t>(c - 191) * 512 + 16384;
  return static_cast<uint32_t>(c - 223) * 1024 + 32768;
}

static_assert(InternalCapacity(1024, 20) == 45 && HalfFill(45) == 23);
static_assert(LeafCapacity(1024, 26) == 39 && HalfFill(39) == 20);
static_assert(ChainItemsPerPage(1024) == 72 && FirstChainItemOffset(1024) == 13);
static_assert(ChainItemsPerPage(2048) == 144 && FirstChainItemOffset(2048) == 22);
static_assert(SizeClass(1016 + 8) == 63 && SlotSize(63) == 1024);
static_assert(SizeClass(1017 + 8) == 64 && SlotSize(64) == 1056);
static_assert(SizeClass(64504 + 8) == 254 && SlotSize(254) == 64512);

// Little-endian reads; the caller has checked the bounds.
inline uint16_t U16(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline uint32_t U32(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}

}  // namespace filecheck::layout
