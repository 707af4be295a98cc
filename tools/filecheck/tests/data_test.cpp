// Record-file checks: the slot walk, slot headers and free lists of type 0,
// the record walk of type 2, and records no index reaches.
#include <gtest/gtest.h>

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

// Small's record file: live slots at 1024, 1056, 1088 (class 1, 32 bytes),
// a deleted one at 1120 heading table[1] (offset 4).
struct DataDamage {
  // Names the damage in the failure message.
  const char* what;
  std::function<Pair()> make;
  // Changes the record file only; the index image stays as built.
  std::function<void(Bytes&)> patch;
  Kind kind;
  // Where the fault must be reported, as a byte offset in the record file.
  uint64_t offset;
};

TEST(DataCheck, DamagesAreReportedWhereTheyLie) {
  // Within a slot, byte 4 starts the length, byte 6 is the class and byte 7 the status. Table
  // entry 255 lies at 255 * 4 = 1020, beyond the last class, 254. Offset 1040 falls inside the
  // slot at 1024, so it names no slot, and 1152 is the end of the last slot, 1120 + 32.
  const DataDamage damages[] = {
      {"shorter than the table", fixture::Small, [](Bytes& d) { d.resize(1000); }, Kind::kSlotWalk,
       0},
      {"status neither A nor D", fixture::Small, [](Bytes& d) { d[1056 + 7] = 'X'; },
       Kind::kSlotHeader, 1056},
      {"live slot with a link", fixture::Small, [](Bytes& d) { Put32(d, 1056, 8); },
       Kind::kSlotHeader, 1056},
      {"length 0 (a zero slot)", fixture::Small, [](Bytes& d) { Put16(d, 1056 + 4, 0); },
       Kind::kSlotHeader, 1056},
      {"class unlike the length", fixture::Small, [](Bytes& d) { d[1056 + 6] = 2; },
       Kind::kSlotHeader, 1056},
      {"bytes after the last slot", fixture::Small, [](Bytes& d) { d.resize(d.size() + 5); },
       Kind::kSlotWalk, 1152},
      {"last slot cut short", fixture::Small, [](Bytes& d) { d.resize(d.size() - 8); },
       Kind::kSlotWalk, 1120},
      {"entry 255", fixture::Small, [](Bytes& d) { Put32(d, 1020, 1024); }, Kind::kSlotList, 1020},
      {"head naming a live slot", fixture::Small, [](Bytes& d) { Put32(d, 4, 1056); },
       Kind::kSlotList, 4},
      {"head naming no slot", fixture::Small, [](Bytes& d) { Put32(d, 4, 1040); }, Kind::kSlotList,
       4},
      {"head in another class's table entry", fixture::Small,
       [](Bytes& d) {
         // Moves the deleted slot from table[1] to table[2], at offset 2 * 4 = 8. The slot is of
         // class 1, so the fault belongs to the entry that wrongly names it.
         Put32(d, 4, 0);
         Put32(d, 8, 1120);
       },
       Kind::kSlotList, 8},
      {"deleted slot linked to itself", fixture::Small, [](Bytes& d) { Put32(d, 1120, 1120); },
       Kind::kSlotList, 1120},
      {"deleted slot on no list", fixture::Small, [](Bytes& d) { Put32(d, 4, 0); },
       Kind::kLeakedDeletedSlot, 1120},
      {"live record no index reaches", fixture::Small,
       [](Bytes& d) { d[1120 + 7] = 'A', Put32(d, 4, 0); }, Kind::kNotIndexed, 1120},
      {"type 2: length 0", fixture::Typed, [](Bytes& d) { Put16(d, 16, 0); }, Kind::kSlotHeader,
       16},
      {"type 2: record past the end", fixture::Typed, [](Bytes& d) { d.resize(d.size() - 1); },
       Kind::kSlotWalk, 80},
      {"type 2: a lone byte at the end", fixture::Typed, [](Bytes& d) { d.push_back(1); },
       Kind::kSlotWalk, 96},
      {"type 2: record no index reaches", fixture::Typed,
       [](Bytes& d) {
         // A well-formed record of length 1, appended at 96 where the file used to end; its only
         // fault is that no index points to it.
         d.insert(d.end(), {1, 0, 'x'});
       },
       Kind::kNotIndexed, 96},
  };
  for (const DataDamage& dm : damages) {
    Pair p = dm.make();
    dm.patch(p.dtf);
    // TestOptions asks for every live record to be indexed, which the "no index reaches" rows
    // depend on.
    filecheck::Report r = filecheck::CheckImages(p.idf, p.dtf, filecheck::TestOptions());
    bool found = false;
    // One matching fault is enough, since a single damage may cause others. Record files have no
    // pages, hence -1, and "data" is the file name given to an in-memory record image.
    for (const auto& f : r.faults)
      found |= f.kind == dm.kind && f.page == -1 && f.offset == dm.offset && f.file == "data";
    EXPECT_TRUE(found) << dm.what << ": expected " << filecheck::KindName(dm.kind) << " at "
                       << dm.offset << ", got:\n"
                       << r.Text();
  }
}

// An unindexed record is a fault only on request.
TEST(DataCheck, UnindexedRecordsOnlyWithAllIndexed) {
  Pair p = fixture::Small();
  p.dtf[1120 + 7] = 'A';
  // Clears the list head as well, because table[1] would otherwise name a slot that is now live
  // and add a slot list fault.
  Put32(p.dtf, 4, 0);
  filecheck::Options o;
  EXPECT_TRUE(filecheck::CheckImages(p.idf, p.dtf, o).ok());
  o.all_indexed = true;
  EXPECT_EQ(filecheck::CheckImages(p.idf, p.dtf, o).Count(Kind::kNotIndexed), 1u);
}

// Covers both ends of the size range: 64504 + 8 header bytes fill a class 254 slot exactly,
// without padding.
TEST(DataCheck, LargestRecordAndEmptyFiles) {
  // One live record of 64504 bytes (class 254, slot 64512) and a fresh file.
  fixture::Dtf0 d;
  d.Live(Bytes(64504, 'x'));
  EXPECT_EQ(d.bytes().size(), 1024u + 64512u);
  EXPECT_EQ(d.bytes()[1024 + 6], 254);
  fixture::Idf x(1024, {fixture::KeySpec{{{0, 4, 0}}, 0}}, "BIG.DTF", 0, 64504);
  // The pointer names the data, not the slot: 1024 + 8 = 1032.
  x.Tree(0, {{fixture::Text("xxxx"), fixture::Pointer({1032, 64504})}}, 1, 9, 1);
  x.SetRecordCount(1);
  filecheck::Report r = filecheck::CheckImages(x.Build(), d.bytes(), filecheck::TestOptions());
  EXPECT_TRUE(r.ok()) << r.Text();

  fixture::Idf empty(1024, {fixture::KeySpec{{{0, 4, 0}}, 0}}, "NEW.DTF");
  // A fresh record file is just the allocation table: 1024 zero bytes, so no free lists and no
  // slots.
  r = filecheck::CheckImages(empty.Build(), Bytes(1024, 0), filecheck::TestOptions());
  EXPECT_TRUE(r.ok()) << r.Text();
}

}  // namespace
