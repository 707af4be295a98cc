// Sound index and record file pairs, each laid out by hand from the file
// layouts; tests damage them one patch at a time.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"

namespace fixture {

struct Pair {
  std::string name;
  Bytes idf;
  Bytes dtf;             // empty for data type 4
  std::string dtf_name;  // as the index header names it
};

// 1024-byte pages; one 8-byte text key over 3 records of 10 bytes (ALPHA,
// BRAVO, CHARLIE); height 2: root page 2 with one child, leaf page 1; page 3
// free. Type-0 record file with one deleted 10-byte slot after the three.
Pair Small();
// 2048-byte pages; key 1 a u16 counter at 0, key 2 a chained, collated
// 6-byte text at 2. Five records: "casa" x3 (as "casa", "CASA", "c" 160 "sa"
// folding together), "mesa", "ni" 164 "o". Key 1 tree pages 1 (leaf), 2 (root);
// key 2 pages 3 (leaf), 4 (root); set page 5.
Pair Chained();
// 1024-byte pages, one 96-byte text key "K000".."K049" (space padded), leaves
// of 5: leaves 1..10, internal pages 11 and 12, root 13 (height 3).
Pair Height3();
// As Height3 with 250 keys "K000".."K249": 50 leaves, 10 + 2 internal pages,
// root page 63 (height 4).
Pair Height4();
// 4096-byte pages; key 1 (i32 at 0, f32 at 4), key 2 a date at 8; six
// records of 14 bytes in a type-2 record file. Key 1 pages 1-2, key 2 pages 3-4.
Pair Typed();
// Data type 4: no record file; one u16 key over 3 entries.
Pair NoData();

std::vector<Pair> AllGood();

// A pair of `records` records at a fixed fill, for timing: 2048-byte pages,
// key 1 a unique 12-byte text (80 items a leaf, 80 children a page), key 2 a
// chained 4-byte text with 10 records per value (150 items a leaf).
Pair Scaled(int records);

}  // namespace fixture
