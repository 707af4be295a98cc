// The index file codec: offsets, derived values and the header checks.
#include "idf_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sort_seq.h"

namespace velor::engine::idf {
namespace {

TEST(IdfCodec, DerivedValuesAtEveryPageSize) {
  // A half-fill is half the capacity rounded up, so 45 gives 23 and 39 gives 20.
  struct Case {
    std::uint32_t page, key_length;
    bool chained;
    std::uint32_t internal_cap, internal_half, leaf_cap, leaf_half, chain_items, chain_first;
  };
  // For the first row, internal items take 20 + 2 = 22 bytes, and 45 of them use 990 of the 1024.
  // Leaf items take 20 + 6 = 26 bytes, and 39 of them use 1014.
  const Case cases[] = {
      // The worked values: 20-byte plain key, 1024-byte pages.
      {1024, 20, false, 45, 23, 39, 20, 0, 0},
      // 96-byte plain key on 4096-byte pages: 41 kept, 40 lowered to 39.
      {4096, 96, false, 41, 21, 39, 20, 0, 0},
      // Chained keys: 72 items at 13 (1024), 144 at 22 (2048), 289 at 41 (4096).
      {1024, 4, true, 169, 85, 127, 64, 72, 13},
      {2048, 4, true, 339, 170, 255, 128, 144, 22},
      {4096, 10, true, 341, 171, 291, 146, 289, 41},
      {2048, 1, false, 681, 341, 291, 146, 0, 0},
  };
  for (const Case& c : cases) {
    std::uint8_t bytes[kKeyDescSize];
    // The descriptor starts full of EE, so a field that Define forgets to write shows up as
    // garbage. With a zeroed buffer the checks for height 0 and root 0 would pass by luck.
    std::memset(bytes, 0xEE, sizeof bytes);
    KeyDesc key(bytes);
    KeyPartValue part{3, static_cast<std::uint8_t>(c.key_length), 0};
    key.Define(c.page, c.chained ? kFlagChained : 0, &part, 1);
    SCOPED_TRACE(::testing::Message() << c.page << "/" << c.key_length << "/" << c.chained);
    EXPECT_EQ(key.internal_capacity(), c.internal_cap);
    EXPECT_EQ(key.internal_half(), c.internal_half);
    EXPECT_EQ(key.leaf_capacity(), c.leaf_cap);
    EXPECT_EQ(key.leaf_half(), c.leaf_half);
    EXPECT_EQ(key.chain_items(), c.chain_items);
    EXPECT_EQ(key.chain_first(), c.chain_first);
    EXPECT_EQ(key.leaf_pointer_size(), c.chained ? 4 : 6);
    EXPECT_EQ(key.internal_item_size(), c.key_length + 2);
    EXPECT_EQ(key.chained_byte(), c.chained ? 1 : 0);
    EXPECT_EQ(key.height(), 0);
    EXPECT_EQ(key.root(), 0);
    // The page size is passed in because the descriptor does not hold it. What Define writes must
    // satisfy this check.
    EXPECT_TRUE(key.DerivedFieldsMatch(c.page));
    // Capacities are odd, so one that would come out even is lowered by one.
    EXPECT_EQ(c.internal_cap % 2, 1u);
    EXPECT_EQ(c.leaf_cap % 2, 1u);
  }
  EXPECT_EQ(HeaderPages(1024), 1);
  EXPECT_EQ(HeaderPages(2048), 1);
  EXPECT_EQ(HeaderPages(4096), 1);
}

TEST(IdfCodec, FieldsSitAtTheirOffsetsLittleEndian) {
  std::vector<std::uint8_t> bytes(kHeaderSize, 0);
  Header h(bytes.data());
  h.set_signature();
  h.set_dtf_name("datos.dtf");
  // The multi-byte values in this test mostly have a different digit in each byte, so a swapped or
  // shifted byte cannot go unnoticed.
  h.set_change_counter(0x0102);
  h.set_key_count(3);
  h.set_record_length(0x0304);
  h.set_record_count(0x05060708);
  h.set_page_size(2048);
  h.set_set_list(0x090A);
  h.set_free_list(0x0B0C);
  h.set_free_count(0x0D0E);
  h.set_page_count(0x0F10);
  h.set_dtf_type(2);
  KeyPartValue parts[2] = {{0x1122, 7, 0}, {0x3344, 4, 2}};
  h.key(1).Define(2048, kFlagChained | kFlagCollated, parts, 2);
  h.key(1).set_root(0x5566);
  h.key(1).set_entries(0x778899AA);
  h.key(1).set_height(3);

  // The comparison covers 16 bytes, the 15 characters and the NUL that follows them. The checks
  // read raw bytes instead of calling the getters, so a wrong offset used by both setter and
  // getter cannot hide itself.
  EXPECT_EQ(std::memcmp(bytes.data(), "QZL260491051195\0", 16), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[18])), "datos.dtf");
  EXPECT_EQ(bytes[39], 0x02);
  EXPECT_EQ(bytes[40], 0x01);
  EXPECT_EQ(bytes[569], 3);
  EXPECT_EQ(bytes[826], 0x04);
  EXPECT_EQ(bytes[827], 0x03);
  EXPECT_EQ(bytes[828], 0x08);
  EXPECT_EQ(bytes[831], 0x05);
  EXPECT_EQ(bytes[832], 0x00);
  EXPECT_EQ(bytes[833], 0x08);
  // This byte is the base 2 logarithm of the page size: 2 to the power 11 is 2048.
  EXPECT_EQ(bytes[834], 11);
  EXPECT_EQ(bytes[835], 0x0A);
  EXPECT_EQ(bytes[837], 0x0C);
  EXPECT_EQ(bytes[839], 0x0E);
  EXPECT_EQ(bytes[841], 0x10);
  EXPECT_EQ(bytes[842], 0x0F);
  EXPECT_EQ(bytes[843], 2);
  // The descriptors start at byte 41 and take 66 bytes each, so the second one starts at 107.
  const std::uint8_t* k = &bytes[41 + 66];
  // Each part takes 5 bytes, so the second part starts 5 bytes into the descriptor.
  const std::uint8_t part1[5] = {0x44, 0x33, 4, 2, 0};
  EXPECT_EQ(std::memcmp(k + 5, part1, 5), 0);
  EXPECT_EQ(k[0], 0x22);
  EXPECT_EQ(k[1], 0x11);
  EXPECT_EQ(k[2], 7);
  EXPECT_EQ(k[40], 2);
  // The key length is the sum of its parts, 7 + 4 = 11.
  EXPECT_EQ(k[41], 11);
  EXPECT_EQ(k[42], 3);
  EXPECT_EQ(k[43], 1);
  EXPECT_EQ(k[44], 0xAA);
  EXPECT_EQ(k[47], 0x77);
  EXPECT_EQ(k[48], 4);
  // Item sizes follow from the key length: 11 + 2 = 13 in an internal page and 11 + 4 = 15 in a
  // leaf, where a chained key has a 4-byte pointer.
  EXPECT_EQ(k[49], 13);
  EXPECT_EQ(k[50], 15);
  EXPECT_EQ(k[51], 3);
  EXPECT_EQ(k[52], 0x66);
  EXPECT_EQ(k[53], 0x55);
  EXPECT_EQ(k[64] | (k[65] << 8), 144);
  EXPECT_EQ(k[62] | (k[63] << 8), 22);
  EXPECT_EQ(h.key(1).part(1).offset, 0x3344);
  EXPECT_EQ(h.record_count(), 0x05060708u);
}

TEST(IdfCodec, SpanishTableFoldsTheListedLetters) {
  auto t = SpanishTable();
  EXPECT_EQ(t['a'], 'A');
  EXPECT_EQ(t['z'], 'Z');
  EXPECT_EQ(t['A'], 'A');
  EXPECT_EQ(t['0'], '0');
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  // Accented letters of both cases fold to the plain capital, and both forms of ñ fold to N, so
  // they compare equal to N under this table.
  const std::pair<int, char> folds[] = {
      {131, 'A'}, {132, 'A'}, {133, 'A'}, {142, 'A'}, {160, 'A'}, {130, 'E'}, {136, 'E'},
      {137, 'E'}, {138, 'E'}, {144, 'E'}, {139, 'I'}, {140, 'I'}, {141, 'I'}, {161, 'I'},
      {147, 'O'}, {148, 'O'}, {149, 'O'}, {153, 'O'}, {162, 'O'}, {129, 'U'}, {150, 'U'},
      {151, 'U'}, {154, 'U'}, {163, 'U'}, {164, 'N'}, {165, 'N'}};
  int folded = 0;
  for (auto [code, to] : folds) {
    EXPECT_EQ(t[static_cast<std::size_t>(code)], to) << code;
  }
  // The list above proves the wanted folds. Counting all changed entries proves that there are no
  // others.
  for (int i = 0; i < 256; ++i)
    if (t[static_cast<std::size_t>(i)] != i) ++folded;
  EXPECT_EQ(folded, 26 + 26);  // a..z and the 26 accented letters, nothing else
}

}  // namespace
}  // namespace velor::engine::idf
