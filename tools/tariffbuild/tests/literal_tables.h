// The tariff tables as the program expects them, written out by hand (not
// derived from the table definitions, so the two are checked against each
// other).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "brix32.h"
#include "tariff/tables.h"

namespace velor::tariffbuild {

using tariff::TariffTable;

struct KeyRow {
  int flags, offset, length;
};
struct SpecRow {
  TariffTable table;
  const char* index;
  const char* data;
  int record_length;
  bool spanish;
  std::vector<KeyRow> keys;
};

inline const std::vector<SpecRow> kTables = {
    {TariffTable::kFileI, "FILE-I.IDF", "FILE-I.DTF", 14, false, {{0, 0, 11}, {0, 11, 3}}},
    {TariffTable::kFileS, "FILE-S.IDF", "FILE-S.DTF", 12, true, {{3, 0, 12}}},
    {TariffTable::kFileV, "FILE-V.IDF", "FILE-V.DTF", 30, true, {{2, 0, 20}}},
    {TariffTable::kFileSX, "FILE-SX.IDF", "NEX.DTF", 12, true, {{3, 0, 12}}},
    {TariffTable::kFileN, "FILE-N.IDF", "FILE-N.DTF", 50, false, {{0, 0, 5}}},
    {TariffTable::kFileE, "FILE-E.IDF", "FILE-E.DTF", 30, false, {{1, 0, 12}}},
    {TariffTable::kFileH, "FILE-H.IDF", "FILE-H.DTF", 24, false, {{1, 0, 16}}},
    {TariffTable::kFileEA, "FILE-EA.IDF", "FILE-EA.DTF", 6, false, {{1, 0, 6}}},
    {TariffTable::kCFileN, "CFILE-N.IDF", "CVELOR.DTF", 50, false, {{0, 0, 5}}},
    {TariffTable::kFileD, "FILE-D.IDF", "FILE-D.DTF", 30, false, {{0, 0, 11}, {0, 11, 3}}},
    {TariffTable::kCFileD, "CFILE-D.IDF", "CVELOR.DTF", 30, false, {{0, 0, 11}}},
    {TariffTable::kFileP,
     "FILE-P.IDF",
     "FILE-P.DTF",
     148,
     true,
     {{3, 0, 1}, {3, 6, 2}, {0, 9, 3}, {2, 13, 64}}},
    {TariffTable::kFileM, "FILE-M.IDF", "FILE-M.DTF", 10, false, {{1, 3, 7}}},
    {TariffTable::kFileNX, "FILE-NX.IDF", "NEX.DTF", 50, false, {{0, 0, 5}}},
};

// Expects an engine description (built or read back from a header) to hold
// the row's record length, page size 2048 and keys, each one text part.
inline void ExpectSpecOfRow(const DbFileSpec& spec, const SpecRow& row) {
  EXPECT_EQ(spec.record_length, row.record_length);
  EXPECT_EQ(spec.page_size, 2048);
  ASSERT_EQ(spec.key_count, row.keys.size());
  for (std::size_t k = 0; k < row.keys.size(); ++k) {
    EXPECT_EQ(spec.keys[k].part_count, 1);
    EXPECT_EQ(spec.keys[k].flags, row.keys[k].flags) << "key " << k;
    EXPECT_EQ(spec.keys[k].parts[0].offset, row.keys[k].offset) << "key " << k;
    EXPECT_EQ(spec.keys[k].parts[0].length, row.keys[k].length) << "key " << k;
    EXPECT_EQ(spec.keys[k].parts[0].type, 0) << "key " << k;
  }
}

}  // namespace velor::tariffbuild
