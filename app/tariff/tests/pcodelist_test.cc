/*
 * Checks posting lists from the raw word records up to the list of codes a search shows. AddRecord
 * or Push fills a TPCodeList, Sort and then Dedupe turn it into an ordered set, and the set
 * operations combine two such lists in place. The posting size given at construction decides how
 * the bytes are read: three-byte postings pack chapter and heading into bits, while two-byte ones
 * hold them as plain bytes and keep a zero third byte. MakeResultList finally makes one entry of
 * each run of postings with the same chapter and heading. Expected values come from std::set or
 * from tables written by hand.
 */
#include "tariff/pcodelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/codelist.h"
#include "tariff/search.h"

namespace velor::tariff {
namespace {

// Reads through At, which leaves Current alone, so a list can be inspected without disturbing the
// position that Get sets.
std::vector<PostingItem> Items(const TPCodeList& list) {
  std::vector<PostingItem> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i));
  return out;
}

// A word record: 12 bytes of word, then the posting bytes.
std::vector<std::uint8_t> Record(const std::vector<std::uint8_t>& postings) {
  // The word's content is filler, as AddRecord starts reading postings at byte 12.
  std::vector<std::uint8_t> r(12 + postings.size(), 'W');
  std::copy(postings.begin(), postings.end(), r.begin() + 12);
  return r;
}

TEST(PCodeList, SetOperationsAgreeWithStdSet) {
  std::mt19937 rng(20261215);
  for (int postingSize : {3, 2}) {
    for (int round = 0; round < 200; ++round) {
      // Small value ranges make overlaps and repeats common.
      std::uniform_int_distribution<int> byte(0, round % 2 ? 3 : 255);
      // One round in five may reach 2000 postings and the others stay at 40 or fewer. Zero is
      // allowed, so empty operands can occur too.
      std::uniform_int_distribution<int> length(0, round % 5 == 0 ? 2000 : 40);
      std::vector<std::uint8_t> bytesA, bytesB;
      // The length is drawn once, in the initialiser, and multiplied by the posting size, so the
      // record holds whole postings.
      for (int i = length(rng) * postingSize; i > 0; --i) bytesA.push_back(byte(rng));
      for (int i = length(rng) * postingSize; i > 0; --i) bytesB.push_back(byte(rng));
      TPCodeList a(0, postingSize), b(0, postingSize);
      const auto recordA = Record(bytesA), recordB = Record(bytesB);
      a.AddRecord(recordA.data(), static_cast<int>(recordA.size()), 0);
      b.AddRecord(recordB.data(), static_cast<int>(recordB.size()), 0);
      const std::vector<PostingItem> itemsA = Items(a), itemsB = Items(b);
      const std::set<PostingItem> setA(itemsA.begin(), itemsA.end());
      const std::set<PostingItem> setB(itemsB.begin(), itemsB.end());
      for (const PostingItem& p : Items(a)) EXPECT_TRUE(postingSize == 3 || p[2] == 0);
      // Sorting comes first because it brings equal postings together. The result must match the
      // std::set both in content and in order, which the set operations below then start from.
      a.Sort();
      a.Dedupe();
      b.Sort();
      b.Dedupe();
      ASSERT_EQ(Items(a), std::vector<PostingItem>(setA.begin(), setA.end()));

      // Builds the expected result by membership tests alone: op 0 is the intersection, 1 the
      // union and 2 what is in A but not in B. Going through a std::set at the end restores the
      // order, which the union loses by appending B's extra items after A's.
      auto expect = [&](int op) {
        std::vector<PostingItem> out;
        for (const PostingItem& p : setA) {
          const bool inB = setB.count(p) > 0;
          if ((op == 0 && inB) || (op == 2 && !inB) || op == 1) out.push_back(p);
        }
        if (op == 1)
          for (const PostingItem& p : setB)
            if (!setA.count(p)) out.push_back(p);
        std::set<PostingItem> sorted(out.begin(), out.end());
        return std::vector<PostingItem>(sorted.begin(), sorted.end());
      };
      for (int op = 0; op < 3; ++op) {
        // The operation changes its own list, so each op works on a new copy and leaves a intact
        // for the next one. The returned number must equal the list's new count.
        TPCodeList c(0, postingSize);
        for (const PostingItem& p : Items(a)) c.Push(p);
        const int n = op == 0 ? c.Intersect(b) : op == 1 ? c.Union(b) : c.Difference(b);
        EXPECT_EQ(Items(c), expect(op)) << "op " << op << " size " << postingSize;
        EXPECT_EQ(n, c.Count());
      }
    }
  }
}

TEST(PCodeList, AddRecordTakesWholePostingsOfARecordInItsChapter) {
  // REF 0x02.. is chapter 1, 0xAA.. chapter 85.
  const struct {
    const char* what;
    int postingSize;
    std::vector<std::uint8_t> postings;
    int length;  // -1: the record's own
    // 0 means no restriction. Otherwise the first posting alone decides for the whole record, so a
    // record that mixes chapters 1 and 85 comes in complete for 1 and not at all for 85.
    int chapter;
    std::vector<PostingItem> added;
  } cases[] = {
      {"length below the word", 3, {}, 5, 0, {}},
      {"the word alone", 3, {}, -1, 0, {}},
      {"less than one posting", 3, {0x02, 0x04}, -1, 0, {}},
      {"a ragged tail is left out", 3, {0x02, 0x04, 0x01, 0xAA, 0x70}, -1, 0, {{0x02, 0x04, 0x01}}},
      {"a first posting in the chapter brings the whole record",
       3,
       {0x02, 0x04, 0x01, 0xAA, 0x70, 0x03},
       -1,
       1,
       {{0x02, 0x04, 0x01}, {0xAA, 0x70, 0x03}}},
      {"a first posting elsewhere brings nothing",
       3,
       {0x02, 0x04, 0x01, 0xAA, 0x70, 0x03},
       -1,
       85,
       {}},
      {"notes postings: chapter is the first byte",
       2,
       {85, 28, 1, 1, 9},
       -1,
       85,
       {{85, 28, 0}, {1, 1, 0}}},
      {"notes restriction elsewhere", 2, {85, 28}, -1, 42, {}},
  };
  for (const auto& c : cases) {
    TPCodeList list(0, c.postingSize);
    const auto record = Record(c.postings);
    list.AddRecord(record.data(), c.length < 0 ? static_cast<int>(record.size()) : c.length,
                   c.chapter);
    EXPECT_EQ(Items(list), c.added) << c.what;
  }
}

TEST(PCodeList, ChaptersHeadingsFilterAndGet) {
  TPCodeList refs(0, 3);
  // Chapter 85 heading 28 (0xAA 0x70), chapter 1 heading 64 (0x03 0x00),
  // chapter 85 heading 127 (0xAB 0xFC).
  for (PostingItem p : {PostingItem{0xAA, 0x70, 0x03}, PostingItem{0x03, 0x00, 0x07},
                        PostingItem{0xAB, 0xFC, 0xFF}})
    refs.Push(p);
  // The chapter is the upper seven bits of the first byte: 0xAA shifted right by one is 85. The
  // heading takes that byte's low bit as its 64 and the upper six bits of the second byte: 0xAA
  // 0x70 gives 0 + 28, 0x03 0x00 gives 64 + 0, and 0xAB 0xFC gives 64 + 63 = 127.
  EXPECT_EQ(refs.ChapterOf(refs.At(0)), 85);
  EXPECT_EQ(refs.HeadingOf(refs.At(0)), 28);
  EXPECT_EQ(refs.ChapterOf(refs.At(1)), 1);
  EXPECT_EQ(refs.HeadingOf(refs.At(1)), 64);
  EXPECT_EQ(refs.HeadingOf(refs.At(2)), 127);
  refs.FilterChapter(85);
  EXPECT_EQ(Items(refs), (std::vector<PostingItem>{{0xAA, 0x70, 0x03}, {0xAB, 0xFC, 0xFF}}));

  EXPECT_EQ(refs.Current(), -1);
  PostingItem item;
  refs.Get(1, item);
  EXPECT_EQ(item, (PostingItem{0xAB, 0xFC, 0xFF}));
  EXPECT_EQ(refs.Current(), 1);
  // Two items remain after the filter, so -1 and 2 are the nearest indexes outside the range. A
  // refused Get must also leave Current where the last good one put it.
  for (int bad : {-1, 2}) {
    try {
      refs.Get(bad, item);
      ADD_FAILURE() << bad;
    } catch (const foundation::Exception& e) {
      EXPECT_STREQ(e.what(), "TPCodeList.Get: Index out of bounds");
    }
  }
  EXPECT_EQ(refs.Current(), 1);
  refs.Clear();
  EXPECT_EQ(refs.Count(), 0);
  EXPECT_EQ(refs.Current(), -1);
}

TEST(PCodeList, WordRecordsAppendWholeAndInOrder) {
  // A word of many records, one a chapter, appended one after another.
  TPCodeList list(0, 3);
  std::vector<PostingItem> expected;
  for (int chapter = 1; chapter <= 97; ++chapter) {
    std::vector<std::uint8_t> postings;
    for (int k = 0; k < 1 + chapter % 7; ++k) {
      // Chapters up to 97 still fit the byte once shifted, 97 becoming 194. The number of postings
      // varies from 1 to 7, so records of different lengths follow one another.
      const PostingItem p{static_cast<std::uint8_t>(chapter << 1), static_cast<std::uint8_t>(k),
                          static_cast<std::uint8_t>(chapter)};
      postings.insert(postings.end(), p.begin(), p.end());
      expected.push_back(p);
    }
    const auto record = Record(postings);
    list.AddRecord(record.data(), static_cast<int>(record.size()), 0);
  }
  EXPECT_EQ(Items(list), expected);
}

TEST(PCodeList, RunsOfOneChapterAndHeading) {
  struct Case {
    const char* what;
    int postingSize;
    std::vector<PostingItem> items;
    std::vector<int> ends;  // RunEnd from each run's start
  };
  const Case cases[] = {
      {"one item", 3, {{0xAA, 0x70, 0x03}}, {1}},
      // 85/28 twice (the third byte and the low bits of the second differ),
      // then 85/92 (the low bit of the first byte), then 1/64.
      {"REF runs",
       3,
       {{0xAA, 0x70, 0x03}, {0xAA, 0x73, 0xFF}, {0xAB, 0x70, 0x03}, {0x03, 0x00, 0x07}},
       {2, 3, 4}},
      {"notes runs: the first two bytes", 2, {{85, 28, 0}, {85, 28, 0}, {85, 29, 0}}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPCodeList list(0, c.postingSize);
    for (const PostingItem& p : c.items) list.Push(p);
    std::vector<int> ends;
    // RunEnd gives the index just past the run, which is also the start of the next. It must be
    // greater than i, even for a run of one item, or this loop would not advance.
    for (int i = 0; i < list.Count(); i = list.RunEnd(i)) ends.push_back(list.RunEnd(i));
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(PCodeList, AResultListRebuiltInPlaceHoldsOnlyTheNewRuns) {
  // Lists of 3, 5, 0 and 2 runs, built one after another into one result
  // list, as a search rebuilds its own.
  const std::vector<std::vector<PostingItem>> hitSets = {
      {{0x02, 0x04, 1}, {0x02, 0x04, 2}, {0x02, 0x08, 1}, {0xAA, 0x70, 3}},
      {{0x02, 0x00, 1}, {0x02, 0x04, 1}, {0x04, 0x04, 1}, {0x04, 0x04, 9}, {0x06, 0x0C, 1},
       {0xC6, 0x00, 1}},
      {},
      {{0x10, 0x04, 1}, {0x12, 0x04, 1}},
  };
  // The number is the index in the hit list where the run starts. In the first set 0x02 0x04 fills
  // positions 0 and 1, so 0102 starts at 2 and 8528 at 3. Heading 0 yields the chapter alone, as
  // 0x02 0x00 gives 01.
  const std::vector<std::vector<std::pair<int, std::string>>> expected = {
      {{0, "0101"}, {2, "0102"}, {3, "8528"}},
      {{0, "01"}, {1, "0101"}, {2, "0201"}, {4, "0303"}, {5, "99"}},
      {},
      {{0, "0801"}, {1, "0901"}},
  };
  TSCodeList list;
  int changes = 0;
  list.OnChange = [&](foundation::XCustomList&) { ++changes; };
  for (std::size_t n = 0; n < hitSets.size(); ++n) {
    TPCodeList hits(0, 3);
    for (const PostingItem& p : hitSets[n]) hits.Push(p);
    // Current is moved off 0 so that its reset shows, also for the set without runs. The counter
    // is cleared after this, so it counts just the changes made by MakeResultList: 4 for the first
    // set and 1 for the empty one.
    list.Current = 1;
    changes = 0;
    MakeResultList(hits, list);
    EXPECT_EQ(list.Current, 0);
    EXPECT_EQ(changes, 1 + static_cast<int>(expected[n].size()));  // the clear, then each add
    std::vector<std::pair<int, std::string>> got;
    for (int i = 0; i < list.Count(); ++i)
      got.emplace_back(list.Item(i).Tag, CodeKeyToStr(list.Item(i).Key));
    EXPECT_EQ(got, expected[n]) << "hit set " << n;
  }
}

}  // namespace
}  // namespace velor::tariff
