// Data-file (DTF) formats. All integers little-endian.
//
// Type 0: records with an allocation table.
//   offset 0, 1024 bytes: allocation table, 256 x u32; entry c is the file
//     offset of the first free slot of size class c (0 = none).
//   offset 1024 on: slots back to back. A slot is an 8-byte record header,
//     the record data, and zero padding up to the slot size of its class.
//   A new type-0 file is exactly 1024 zero bytes.
//
//   Record header (8 bytes at the start of a slot):
//     0  u32 link    0 for a live record; for a deleted one the offset of the
//                    next free slot of the same class (0 = end of the list)
//     4  u16 length  data length, 1..64504
//     6  u8  class   size class of length + 8
//     7  u8  status  'A' live, 'D' deleted
//   Valid when the status is 'A' with link 0 or 'D' with any link, the length
//   is not 0 and the class matches the length; else the file is damaged
//   (17806).
//
//   Size classes, for n = length + 8 (1..64512) and b = n - 1:
//     b 0..1023      class b/16            slot n rounded up to 16
//     b 1024..2047   class b/32 + 32       32
//     b 2048..4095   class b/64 + 64       64
//     b 4096..8191   class b/128 + 96      128
//     b 8192..16383  class b/256 + 128     256
//     b 16384..32767 class (b-16384)/512 + 192   512
//     b 32768..64511 class (b-32768)/1024 + 224  1024
//   Class 255 never occurs; the largest slot is 64512 bytes. A freed slot is
//   reused only by a record of its own class, never split or merged; deleted
//   slots of a class form a last-in-first-out list headed in the table.
//
//   A record's position is {slot offset + 8, length}: an acceptable type-0
//   position is at least 1032 and a multiple of 8.
//
// Type 2: no table; records appended as {u16 length, data}; nothing is ever
//   deleted or reused. A position is {length-field offset + 2, length}.
//
// Type 4: no data file at all.
#pragma once

#include <cstdint>

namespace velor::engine {

inline constexpr std::uint32_t kDtfTableSize = 1024;
inline constexpr int kDtfClasses = 256;
inline constexpr std::uint32_t kDtfHeaderSize = 8;
inline constexpr std::uint32_t kDtfMaxRecord = 64504;
inline constexpr std::uint32_t kDtfMaxSlot = 64512;
inline constexpr std::uint32_t kDtfFirstPosition = kDtfTableSize + kDtfHeaderSize;  // 1032
inline constexpr std::uint8_t kDtfLive = 'A';
inline constexpr std::uint8_t kDtfDeleted = 'D';
inline constexpr std::uint32_t kType2LengthSize = 2;

// Data-file types recorded in the index header.
inline constexpr int kDtfTypeTable = 0;
inline constexpr int kDtfTypePrefixed = 2;
inline constexpr int kDtfTypeNone = 4;

// The size class of a slot holding n = length + 8 bytes (1..64512).
constexpr int SizeClass(std::uint32_t n) {
  std::uint32_t b = n - 1;
  if (b < 1024) return static_cast<int>(b / 16);
  if (b < 2048) return static_cast<int>(b / 32 + 32);
  if (b < 4096) return static_cast<int>(b / 64 + 64);
  if (b < 8192) return static_cast<int>(b / 128 + 96);
  if (b < 16384) return static_cast<int>(b / 256 + 128);
  if (b < 32768) return static_cast<int>((b - 16384) / 512 + 192);
  return static_cast<int>((b - 32768) / 1024 + 224);
}

// The slot size of class c (0..254).
constexpr std::uint32_t SlotSize(int c) {
  auto u = static_cast<std::uint32_t>(c);
  if (c <= 63) return (u + 1) * 16;
  if (c <= 95) return (u - 63) * 32 + 1024;
  if (c <= 127) return (u - 95) * 64 + 2048;
  if (c <= 159) return (u - 127) * 128 + 4096;
  if (c <= 191) return (u - 159) * 256 + 8192;
  if (c <= 223) return (u - 191) * 512 + 16384;
  return (u - 223) * 1024 + 32768;
}

struct DtfRecordHeader {
  std::uint32_t link = 0;
  std::uint16_t length = 0;
  std::uint8_t size_class = 0;
  std::uint8_t status = 0;
};

inline void EncodeRecordHeader(const DtfRecordHeader& h, std::uint8_t out[8]) {
  out[0] = static_cast<std::uint8_t>(h.link);
  out[1] = static_cast<std::uint8_t>(h.link >> 8);
  out[2] = static_cast<std::uint8_t>(h.link >> 16);
  out[3] = static_cast<std::uint8_t>(h.link >> 24);
  out[4] = static_cast<std::uint8_t>(h.length);
  out[5] = static_cast<std::uint8_t>(h.length >> 8);
  out[6] = h.size_class;
  out[7] = h.status;
}

inline DtfRecordHeader DecodeRecordHeader(const std::uint8_t in[8]) {
  DtfRecordHeader h;
  h.link = static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
  h.length = static_cast<std::uint16_t>(in[4] | in[5] << 8);
  h.size_class = in[6];
  h.status = in[7];
  return h;
}

constexpr bool RecordHeaderValid(const DtfRecordHeader& h) {
  if (h.length == 0 || h.length > kDtfMaxRecord) return false;
  if (h.size_class != SizeClass(h.length + kDtfHeaderSize)) return false;
  return (h.status == kDtfLive && h.link == 0) || h.status == kDtfDeleted;
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace velor::engine
