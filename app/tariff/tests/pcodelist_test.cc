#include "tariff/pcodelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/exceptions.h"

namespace velor::tariff {
namespace {

std::vector<PostingItem> Items(const TPCodeList& list) {
  std::vector<PostingItem> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i));
  return out;
}

// A word record: 12 bytes of word, then the posting bytes.
std::vector<std::uint8_t> Record(const std::vector<std::uint8_t>& postings) {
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
      std::uniform_int_distribution<int> length(0, round % 5 == 0 ? 2000 : 40);
      std::vector<std::uint8_t> bytesA, bytesB;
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
      a.Sort();
      a.Dedupe();
      b.Sort();
      b.Dedupe();
      ASSERT_EQ(Items(a), std::vector<PostingItem>(setA.begin(), setA.end()));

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

}  // namespace
}  // namespace velor::tariff
