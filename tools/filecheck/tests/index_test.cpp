// Index checks: sound pairs pass clean, and each damage is reported with
// its kind at the page and offset where it lies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "filecheck/filecheck.h"
#include "fixture.h"
#include "good_fixtures.h"

namespace {

using filecheck::Kind;
using fixture::Bytes;
using fixture::Pair;
using fixture::Put16;
using fixture::Put32;

filecheck::Report Check(const Pair& p, filecheck::Options o = filecheck::TestOptions()) {
  return filecheck::CheckImages(p.idf, p.dtf, o);
}

// Kind, page and offset must all match one fault. Further faults in the report don't matter, since
// one damage may well cause several.
bool Has(const filecheck::Report& r, Kind kind, int64_t page, uint64_t offset) {
  for (const auto& f : r.faults)
    if (f.kind == kind && f.page == page && f.offset == offset) return true;
  return false;
}

// The base for the damage tests: a fault found in a patched pair can be put down to the patch only
// if the unpatched pair has none.
TEST(IndexCheck, GoodFixturesPassClean) {
  for (const Pair& p : fixture::AllGood()) {
    filecheck::Report r = Check(p);
    EXPECT_TRUE(r.ok()) << p.name << ":\n" << r.Text();
  }
}

TEST(IndexCheck, GoodFixturesHaveTheirShapes) {
  filecheck::Options o = filecheck::TestOptions();
  // The shapes are read from the stats text, which is asked for here on top of the test options.
  o.stats = true;
  EXPECT_NE(Check(fixture::Height3(), o).stats.find("key 1: height 3, 50 entries"),
            std::string::npos);
  std::string s = Check(fixture::Height4(), o).stats;
  EXPECT_NE(s.find("key 1: height 4, 250 entries"), std::string::npos) << s;
  // Level 4 is the leaves: 250 keys at 5 a leaf make 50 pages, and 5 of a capacity of 9 is 55
  // percent, cut down.
  EXPECT_NE(s.find("level 4: 50 pages, fill 55%"), std::string::npos) << s;
  std::string c = Check(fixture::Chained(), o).stats;
  // The three "casa" spellings share one entry, so 5 chain items hang from 3 entries.
  EXPECT_NE(c.find("key 2: height 2, 3 entries, 5 chain items"), std::string::npos) << c;
  EXPECT_NE(c.find("free pages: 0, set pages: 1"), std::string::npos) << c;
  // 10 data bytes and the 8-byte slot header make 18, which falls in class 1.
  EXPECT_NE(Check(fixture::Small(), o).stats.find("class 1 (slot 32): 3 live, 1 deleted"),
            std::string::npos);
}

// One row of the damage table: make builds a sound pair, patch changes its bytes, and the last
// three fields are the fault that must be among those reported. page is 0 for faults in the index
// header, and offset counts from the start of the index file, even where the record file was
// patched.
struct IndexDamage {
  const char* what;
  std::function<Pair()> make;
  std::function<void(Pair&)> patch;
  Kind kind;
  int64_t page;
  uint64_t offset;
};

// Offsets of the fixtures (see good_fixtures.h).
constexpr size_t kKey1 = 41, kKey2 = 41 + 66;
// Page n starts at n * 1024 here. An item is 8 key bytes and a 6-byte pointer, whose record offset
// lies at item + 8 and length at item + 12.
constexpr size_t kSmallLeaf = 1024, kSmallRoot = 2048, kSmallItem = 14;
// The 22 is two 2-byte fields and an 18-byte bitmap for 144 items; item i then lies at kSetItems +
// 14 * i.
constexpr size_t kSet = 5 * 2048, kSetItems = kSet + 22;  // Chained's set page

// Height3's root separator "K025" becomes "K024~": still above every key of
// child 0 and not above child 1's first key, but no longer equal to it.
void LowerSeparator(Pair& p) {
  // Page 13 is the root and its first separator starts at offset 4, after the child count and
  // first child. Key byte 3 is the last digit and byte 4 the first padding space; '~' sorts above
  // a space, which keeps the result above "K024" and its padding.
  p.idf[13 * 1024 + 4 + 3] = '4';
  p.idf[13 * 1024 + 4 + 4] = '~';
}

TEST(IndexCheck, DamagesAreReportedWhereTheyLie) {
  // The patches use fixed offsets, so a change to a fixture's page numbers, key lengths or record
  // sizes must be carried over to the rows that use it. Header rows come first, then counts,
  // trees, free pages, positions, separators and fill, chains, and the typed keys.
  const IndexDamage damages[] = {
      {"signature", fixture::Small, [](Pair& p) { p.idf[3] = 'X'; }, Kind::kHeader, 0, 0},
      {"bytes 16-17", fixture::Small, [](Pair& p) { p.idf[17] = 1; }, Kind::kHeader, 0, 16},
      {"data-file name with a separator", fixture::Small,
       [](Pair& p) { std::copy_n("../S.DTF", 9, p.idf.begin() + 18); }, Kind::kHeader, 0, 18},
      {"data-file name without NUL", fixture::Small,
       [](Pair& p) { std::fill_n(p.idf.begin() + 18, 21, 'A'); }, Kind::kHeader, 0, 18},
      {"data-file name \"..\"", fixture::Small,
       [](Pair& p) { std::copy_n("..", 3, p.idf.begin() + 18); }, Kind::kHeader, 0, 18},
      {"key count 0", fixture::Small, [](Pair& p) { p.idf[569] = 0; }, Kind::kHeader, 0, 569},
      {"key count 9", fixture::Small, [](Pair& p) { p.idf[569] = 9; }, Kind::kHeader, 0, 569},
      {"page size", fixture::Small, [](Pair& p) { Put16(p.idf, 832, 1000); }, Kind::kHeader, 0, 832},
      {"page-size logarithm", fixture::Small, [](Pair& p) { p.idf[834] = 11; }, Kind::kHeader, 0,
       834},
      {"data type 3", fixture::Small, [](Pair& p) { Put16(p.idf, 843, 3); }, Kind::kHeader, 0, 843},
      {"collation table without a collated key", fixture::Small, [](Pair& p) { p.idf[700] = 1; },
       Kind::kHeader, 0, 700},
      {"page count against the length", fixture::Small, [](Pair& p) { Put16(p.idf, 841, 5); },
       Kind::kLength, 0, 841},
      {"file cut short", fixture::Small, [](Pair& p) { p.idf.resize(3000); }, Kind::kLength, 0, 841},
      {"part count 0", fixture::Small, [](Pair& p) { p.idf[kKey1 + 40] = 0; }, Kind::kKey, 0,
       kKey1 + 40},
      {"part type 7", fixture::Small, [](Pair& p) { Put16(p.idf, kKey1 + 3, 7); }, Kind::kKey, 0,
       kKey1 + 3},
      {"u16 part of length 4", fixture::Chained, [](Pair& p) { p.idf[kKey1 + 2] = 4; }, Kind::kKey,
       0, kKey1 + 2},
      {"part past the record length + 1", fixture::Small, [](Pair& p) { Put16(p.idf, kKey1, 4); },
       Kind::kKey, 0, kKey1},
      {"key length not the sum", fixture::Small, [](Pair& p) { p.idf[kKey1 + 41] = 9; }, Kind::kKey,
       0, kKey1 + 41},
      {"flags beyond bit 2", fixture::Small, [](Pair& p) { p.idf[kKey1 + 42] = 8; }, Kind::kKey, 0,
       kKey1 + 42},
      {"chained byte without bit0", fixture::Small, [](Pair& p) { p.idf[kKey1 + 43] = 1; },
       Kind::kKey, 0, kKey1 + 43},
      {"counter key over text", fixture::Small, [](Pair& p) { p.idf[kKey1 + 42] = 4; }, Kind::kKey,
       0, kKey1 + 42},
      {"leaf pointer size", fixture::Small, [](Pair& p) { p.idf[kKey1 + 48] = 4; }, Kind::kKey, 0,
       kKey1 + 48},
      {"internal item size", fixture::Small, [](Pair& p) { p.idf[kKey1 + 49] = 8; }, Kind::kKey, 0,
       kKey1 + 49},
      {"internal capacity left even", fixture::Height3,
       [](Pair& p) { Put16(p.idf, kKey1 + 56, 10); }, Kind::kKey, 0, kKey1 + 56},
      {"leaf half-fill", fixture::Small, [](Pair& p) { Put16(p.idf, kKey1 + 58, 1); }, Kind::kKey,
       0, kKey1 + 58},
      {"chain items per set page", fixture::Chained, [](Pair& p) { Put16(p.idf, kKey2 + 64, 72); },
       Kind::kKey, 0, kKey2 + 64},
      {"height 1", fixture::Small, [](Pair& p) { p.idf[kKey1 + 51] = 1; }, Kind::kKey, 0,
       kKey1 + 51},
      {"height 5", fixture::Small, [](Pair& p) { p.idf[kKey1 + 51] = 5; }, Kind::kKey, 0,
       kKey1 + 51},
      {"root 0 at height 2", fixture::Small, [](Pair& p) { Put16(p.idf, kKey1 + 52, 0); },
       Kind::kKey, 0, kKey1 + 52},
      {"entry count", fixture::Small, [](Pair& p) { Put32(p.idf, kKey1 + 44, 4); },
       Kind::kEntryCount, 0, kKey1 + 44},
      {"record count", fixture::Small, [](Pair& p) { Put32(p.idf, 828, 2); }, Kind::kRecordCount,
       0, 828},
      {"record count of a chained key", fixture::Chained, [](Pair& p) { Put32(p.idf, 828, 3); },
       Kind::kRecordCount, 0, 828},
      {"leaf keys out of order", fixture::Small,
       [](Pair& p) { std::copy_n("AAAA", 4, p.idf.begin() + kSmallLeaf + 2 + kSmallItem); },
       Kind::kOrder, 1, kSmallLeaf + 2 + kSmallItem},
      {"equal leaf keys", fixture::Small,
       [](Pair& p) { std::copy_n("ALPHA", 5, p.idf.begin() + kSmallLeaf + 2 + kSmallItem); },
       Kind::kOrder, 1, kSmallLeaf + 2 + kSmallItem},
      {"leaf count above capacity", fixture::Small, [](Pair& p) { Put16(p.idf, kSmallLeaf, 74); },
       Kind::kItemCount, 1, kSmallLeaf},
      {"child count 0", fixture::Small, [](Pair& p) { Put16(p.idf, kSmallRoot, 0); },
       Kind::kItemCount, 2, kSmallRoot},
      {"child link to page 0", fixture::Small, [](Pair& p) { Put16(p.idf, kSmallRoot + 2, 0); },
       Kind::kPageLink, 2, kSmallRoot + 2},
      {"child link past the end", fixture::Small, [](Pair& p) { Put16(p.idf, kSmallRoot + 2, 9); },
       Kind::kPageLink, 2, kSmallRoot + 2},
      {"free page linked to itself", fixture::Small,
       [](Pair& p) {
         // The free page becomes its own successor. The header's count goes up to 2 as well, to
         // agree with a list that names page 3 twice.
         Put16(p.idf, 3 * 1024, 3);
         Put16(p.idf, 839, 2);
       },
       Kind::kClaimedTwice, 3, 3 * 1024},
      {"free count", fixture::Small, [](Pair& p) { Put16(p.idf, 839, 2); }, Kind::kFreeList, 0, 839},
      {"leaked page", fixture::Small,
       [](Pair& p) {
         // Head and count are cleared together, so the header describes a proper empty list and
         // page 3 is left in neither a tree nor the free list.
         Put16(p.idf, 837, 0);
         Put16(p.idf, 839, 0);
       },
       Kind::kLeakedPage, 3, 3 * 1024},
      {"free list naming a tree page", fixture::Small, [](Pair& p) { Put16(p.idf, 837, 1); },
       Kind::kClaimedTwice, 1, 1024},
      {"position not aligned", fixture::Small,
       [](Pair& p) { Put32(p.idf, kSmallLeaf + 2 + 8, 1036); }, Kind::kPosition, 1,
       kSmallLeaf + 2},
      {"position length", fixture::Small, [](Pair& p) { Put16(p.idf, kSmallLeaf + 2 + 12, 9); },
       Kind::kPosition, 1, kSmallLeaf + 2},
      {"position of a deleted record", fixture::Small,
       [](Pair& p) { Put32(p.idf, kSmallLeaf + 2 + 8, 1024 + 3 * 32 + 8); }, Kind::kPosition, 1,
       kSmallLeaf + 2},
      {"position inside a slot", fixture::Small,
       [](Pair& p) { Put32(p.idf, kSmallLeaf + 2 + 8, 1024 + 16); }, Kind::kPosition, 1,
       kSmallLeaf + 2},
      {"one record indexed twice", fixture::Small,
       [](Pair& p) { Put32(p.idf, kSmallLeaf + 2 + kSmallItem + 8, 1032); }, Kind::kIndexedTwice, 1,
       kSmallLeaf + 2 + kSmallItem},
      {"record unlike its leaf key", fixture::Small, [](Pair& p) { p.dtf[1032] = 'a'; },
       Kind::kKeyBytes, 1, kSmallLeaf + 2},
      {"record shorter than the key", fixture::Small,
       [](Pair& p) {
         // The slot's length, its class and the index's length all change together, so that they
         // agree with one another and what remains is a 4-byte record under an 8-byte key.
         Put16(p.dtf, 1024 + 4, 4);
         p.dtf[1024 + 6] = 0;  // class of 4 + 8 bytes
         Put16(p.idf, kSmallLeaf + 2 + 12, 4);
       },
       Kind::kShortRecord, 1, kSmallLeaf + 2},
      {"separator unlike its subtree's first key", fixture::Height3,
       [](Pair& p) { LowerSeparator(p); }, Kind::kSeparator, 13, 13 * 1024 + 4},
      {"separator above its subtree's keys", fixture::Height3,
       [](Pair& p) { p.idf[13 * 1024 + 4 + 2] = '3'; }, Kind::kOrder, 6, 6 * 1024 + 2},
      {"order across a leaf border", fixture::Height3,
       [](Pair& p) {
         // The fifth item of leaf 1, at 102 bytes an item. The leaf stays in order within itself,
         // but K006 now stands before leaf 2's first key, K005, so the fault belongs to page 2.
         p.idf[1024 + 2 + 4 * 102 + 3] = '6';  // leaf 1's last key K004 becomes K006
         // The record changes too, or its bytes would no longer match the leaf key. Slots are 112
         // bytes and the data starts 8 into each.
         p.dtf[1024 + 4 * 112 + 8 + 3] = '6';
       },
       Kind::kOrder, 2, 2 * 1024 + 2},
      {"leaf below half-fill", fixture::Height3, [](Pair& p) { Put16(p.idf, 1024, 4); },
       Kind::kFill, 1, 1024},
      {"leaf emptied", fixture::Height3, [](Pair& p) { Put16(p.idf, 1024, 0); },
       Kind::kItemCount, 1, 1024},
      {"internal page below half-fill", fixture::Height3, [](Pair& p) { Put16(p.idf, 11 * 1024, 4); },
       Kind::kFill, 11, 11 * 1024},
      {"one-child root above height 2", fixture::Height3,
       [](Pair& p) { Put16(p.idf, 13 * 1024, 1); }, Kind::kRoot, 13, 13 * 1024},
      {"page reached twice in a tree", fixture::Height3,
       [](Pair& p) { Put16(p.idf, 12 * 1024 + 2, 1); }, Kind::kClaimedTwice, 1, 1024},
      {"a record twice in one key", fixture::Chained,
       [](Pair& p) { Put32(p.idf, 1 * 2048 + 2 + 4 * 8 + 2, 1024 + 3 * 32 + 8); },
       Kind::kIndexedTwice, 1, 2048 + 2 + 4 * 8},
      {"keys of one file index different records", fixture::Chained,
       [](Pair& p) { Put32(p.idf, 1 * 2048 + 2 + 4 * 8 + 2, 1024 + 3 * 32 + 8); },
       Kind::kKeysDiffer, 5, kSetItems + 14 * 2},
      {"chain previous link", fixture::Chained, [](Pair& p) { Put16(p.idf, kSetItems + 14 + 2, 2); },
       Kind::kChain, 5, kSetItems + 14},
      {"leaf names an unallocated item", fixture::Chained,
       [](Pair& p) { Put16(p.idf, 3 * 2048 + 2 + 6 + 2, 40); }, Kind::kChain, 3, 3 * 2048 + 2 + 6},
      {"allocated item in no chain", fixture::Chained, [](Pair& p) { p.idf[kSet + 4 + 1] |= 1; },
       Kind::kChain, 5, kSetItems + 14 * 8},
      {"set page free count", fixture::Chained, [](Pair& p) { Put16(p.idf, kSet + 2, 100); },
       Kind::kSetPage, 5, kSet + 2},
      {"set page with free items off the set list", fixture::Chained,
       [](Pair& p) { Put16(p.idf, 835, 0); }, Kind::kSetList, 5, kSet},
      {"set list naming a tree page", fixture::Chained, [](Pair& p) { Put16(p.idf, 835, 3); },
       Kind::kClaimedTwice, 3, 3 * 2048},
      {"chained record unlike its leaf key", fixture::Chained,
       [](Pair& p) { p.dtf[1024 + 2 * 32 + 8 + 2] = 'X'; }, Kind::kKeyBytes, 5, kSetItems + 14},
      {"type-2 position not at a record start", fixture::Typed,
       [](Pair& p) { Put32(p.idf, 4096 + 2 + 8, 3); }, Kind::kPosition, 1, 4096 + 2},
      {"date keys out of order", fixture::Typed,
       [](Pair& p) {
         // Swap the leaf's first two items (empty date, then "7001").
         size_t a = 3 * 4096 + 2;
         // An item is 12 bytes, a 6-byte date and its 6-byte pointer. Moving both together keeps
         // each key matched to its record, so only the order is wrong, seen at the second item.
         std::swap_ranges(p.idf.begin() + a, p.idf.begin() + a + 12, p.idf.begin() + a + 12);
       },
       Kind::kOrder, 3, 3 * 4096 + 2 + 12},
  };
  // Each row gets a newly built pair, so no patch carries over to the next row.
  for (const IndexDamage& d : damages) {
    Pair p = d.make();
    d.patch(p);
    // Check uses the default test options, so the rows on separators, fill and the one-child root
    // rely on the engine invariants being on; the next test turns them off.
    filecheck::Report r = Check(p);
    EXPECT_TRUE(Has(r, d.kind, d.page, d.offset))
        << d.what << ": expected " << filecheck::KindName(d.kind) << " at page " << d.page
        << " offset " << d.offset << ", got:\n"
        << r.Text();
  }
}

TEST(IndexCheck, EngineInvariantsCanBeTurnedOff) {
  // Same options as the other tests except for this one switch, so a difference in the counts
  // comes from it alone.
  filecheck::Options foreign = filecheck::TestOptions();
  foreign.engine_invariants = false;
  struct Row {
    const char* what;
    std::function<void(Pair&)> patch;
    Kind kind;
  };
  // All three patches are made for Height3: 11 is its first internal page, cut from 5 children to
  // 4, and 13 its root, cut from 2 children to 1.
  const Row rows[] = {
      {"separator", LowerSeparator, Kind::kSeparator},
      {"fill", [](Pair& p) { Put16(p.idf, 11 * 1024, 4); }, Kind::kFill},
      {"root", [](Pair& p) { Put16(p.idf, 13 * 1024, 1); }, Kind::kRoot},
  };
  for (const Row& row : rows) {
    Pair p = fixture::Height3();
    row.patch(p);
    // The first count proves that the patch does cause the fault; without it the zero below would
    // also hold for a patch that did nothing. Only the row's own kind is counted, because cutting
    // the root to one child also leaves page 12 without a parent.
    EXPECT_GT(Check(p).Count(row.kind), 0u) << row.what;
    EXPECT_EQ(Check(p, foreign).Count(row.kind), 0u) << row.what;
  }
  // An empty leaf is no fill question: it is damage for any writer.
  Pair emptied = fixture::Height3();
  // Leaf 1 now claims no items at all, where the fill row above only lowers a count.
  Put16(emptied.idf, 1024, 0);
  // Run with the invariants off, to show that the switch does not hide this kind.
  EXPECT_GT(Check(emptied, foreign).Count(Kind::kItemCount), 0u);
  EXPECT_EQ(Check(emptied).Count(Kind::kFill), 0u) << "reported once, as its count";
  // A separator that still bounds its subtree is sound for reads.
  Pair p = fixture::Height3();
  LowerSeparator(p);
  // Asks for no faults of any kind, which is stricter than the zero count for kSeparator above.
  // "K024~" still sends K024 to the left child and K025 to the right.
  EXPECT_TRUE(Check(p, foreign).ok()) << Check(p, foreign).Text();
}

TEST(IndexCheck, NaNIsItsOwnKindAndCausesNoOrderFault) {
  // The rows count from 0, so record 4 is the fifth row and the fifth item of leaf page 1. The
  // item after it has 256, so the new key is still below its successor.
  Pair p = fixture::Typed();
  // Record 4 (255, -1.0) becomes (0, NaN), in its record and its leaf item:
  // after (0, 1.5) only if the NaN compares equal, which is no order fault.
  Bytes key = fixture::Cat({fixture::I32(0), fixture::F32(std::nanf(""))});
  // Leaf items of key 1 are 14 bytes: 8 of key, then the pointer. Only the key bytes are replaced.
  std::copy(key.begin(), key.end(), p.idf.begin() + 4096 + 2 + 4 * 14);
  // A type-2 record here takes 2 length bytes and 14 of data, so record 4's data starts at 4 * 16
  // + 2 = 66. Writing the same bytes in both places keeps the leaf key equal to the record, NaN
  // bits included.
  std::copy(key.begin(), key.end(), p.dtf.begin() + 4 * 16 + 2);
  filecheck::Report r = Check(p);
  EXPECT_TRUE(Has(r, Kind::kNaN, 1, 4096 + 2 + 4 * 14)) << r.Text();
  EXPECT_EQ(r.Count(Kind::kOrder), 0u) << r.Text();
  // The NaN is the only fault: had the two copies differed, or a neighbour been blamed, the total
  // would be higher.
  EXPECT_EQ(r.faults.size(), 1u) << r.Text();
}

TEST(IndexCheck, BitmapBitsPastTheLastItem) {
  // 4096-byte pages hold 289 chain items in a 37-byte bitmap: 7 spare bits.
  fixture::Dtf0 d;
  // Equal text gives both records one key value, so they form a single chain of two items.
  fixture::Position a = d.Live(fixture::Text("same")), b = d.Live(fixture::Text("same"));
  // No record length is passed, so the constructor takes 4 from the key part.
  fixture::Idf x(4096, {fixture::KeySpec{{{0, 4, 0}}, 1}}, "DATA.DTF");
  // Page 3 is the first free one after the leaf, page 1, and the root, page 2, that Tree lays
  // below.
  x.UseSetPages({3});
  std::vector<fixture::LeafItem> items = {{fixture::Text("same"), x.Chain({a, b})}};
  x.Tree(0, items, 1, 9, 1);
  x.SetRecordCount(2);
  Pair p{"4096 chained", x.Build(), d.bytes(), "DATA.DTF"};
  // Checked before the patch, so that the fault looked for below can't come from the way this pair
  // was built.
  EXPECT_TRUE(Check(p).ok()) << Check(p).Text();
  // The bitmap starts at offset 4 and byte 36 is its last. Bit 0 there stands for item 288, the
  // last one; bit 7 would be item 36 * 8 + 7 = 295, which the page doesn't have.
  p.idf[3 * 4096 + 4 + 36] |= 0x80;
  filecheck::Report r = Check(p);
  EXPECT_TRUE(Has(r, Kind::kSetPage, 3, 3 * 4096 + 4 + 36)) << r.Text();
}

TEST(IndexCheck, HostileCountsAreBounded) {
  // Every count and link at its largest: the check ends, with faults capped.
  for (const Pair& good : fixture::AllGood()) {
    // A copy, because the loop variable is const and the images are overwritten in place.
    Pair p = good;
    // Starting at 1024 spares the header fields, the last of which ends at byte 845, so the
    // checker still gets a readable page size, key list and root. The rest of the index becomes
    // 0xFF, including the unused tail of page 0 when pages are larger than 1024. The bound off + 1
    // keeps Put16 inside the buffer.
    for (size_t off = 1024; off + 1 < p.idf.size(); off += 2) Put16(p.idf, off, 0xFFFF);
    filecheck::Report r = Check(p);
    EXPECT_FALSE(r.ok()) << p.name;
    // Goes through the kinds by number and counts the listed faults of each, so the limit is
    // tested for every kind separately and not for the report as a whole.
    for (int k = 0; k < filecheck::kKindCount; ++k) {
      size_t listed = 0;
      for (const auto& f : r.faults) listed += f.kind == static_cast<Kind>(k);
      EXPECT_LE(listed, static_cast<size_t>(filecheck::kMaxFaultsPerKind));
    }
  }
}

}  // namespace
