// Damage made on copies of the sample so that an index leads to another
// record: two keys of an index leaf exchanged (their record positions stay),
// or two records of a record file exchanged. The layouts read are those of
// the engine's index and record files: the index header's page size at 832
// and key descriptors from 41 (key length at +41, leaf item size at +50,
// height at +51, root page at +52); internal pages {u16 count, u16 child 0,
// ...}; leaves {u16 count, items {key, record position}}; a record file's
// records each after an 8-byte header {u32 link, u16 length, u8 class, u8
// status 'A' live}, from offset 1032 on 8-byte boundaries.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velor::navi::qt::test {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline unsigned Get16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Exchanges the first two keys of the first leaf of key 0 of `index`.
inline void ExchangeFirstLeafKeys(const std::filesystem::path& index) {
  std::string b = ReadFileBytes(index);
  const std::size_t page = Get16(b, 832), key = 41;
  const std::size_t length = static_cast<unsigned char>(b[key + 41]);
  const std::size_t item = static_cast<unsigned char>(b[key + 50]);
  const int height = static_cast<unsigned char>(b[key + 51]);
  std::size_t at = Get16(b, key + 52);
  for (int level = 1; level < height; ++level) at = Get16(b, at * page + 2);
  const std::size_t leaf = at * page;
  ASSERT_GE(Get16(b, leaf), 2u) << index;
  std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(leaf + 2),
                   b.begin() + static_cast<std::ptrdiff_t>(leaf + 2 + length),
                   b.begin() + static_cast<std::ptrdiff_t>(leaf + 2 + item));
  WriteFileBytes(index, b);
}

// The data offset of the live record of `b` that holds `text` at its byte
// `at`, or 0.
inline std::size_t RecordHolding(const std::string& b, std::size_t at, const std::string& text) {
  for (std::size_t found = b.find(text); found != std::string::npos;
       found = b.find(text, found + 1)) {
    if (found < at + 1032) continue;
    const std::size_t start = found - at;
    if (start % 8 == 0 && b[start - 1] == 'A') return start;
  }
  return 0;
}

// Exchanges the records of `data` that hold `a` and `b` at their byte `at`;
// both must have the same length.
inline void ExchangeRecords(const std::filesystem::path& data, std::size_t at,
                            const std::string& a, const std::string& b) {
  std::string bytes = ReadFileBytes(data);
  const std::size_t first = RecordHolding(bytes, at, a), second = RecordHolding(bytes, at, b);
  ASSERT_NE(first, 0u) << a;
  ASSERT_NE(second, 0u) << b;
  const std::size_t length = Get16(bytes, first - 4);
  ASSERT_EQ(Get16(bytes, second - 4), length) << a << " and " << b;
  std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                   bytes.begin() + static_cast<std::ptrdiff_t>(first + length),
                   bytes.begin() + static_cast<std::ptrdiff_t>(second));
  WriteFileBytes(data, bytes);
}

}  // namespace velor::navi::qt::test
