/*
 * Checks QSort through C-style compare functions: against std::sort, with wide elements, with
 * degenerate counts and sizes, and for the order in which equal keys end up. CompareInt does the
 * actual comparison; CompareWide and CompareTagged hand it the keys of their elements. The random
 * inputs use fixed seeds, so a failure can be repeated with the same data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/routines.h"

namespace velor::foundation {
namespace {

int CompareInt(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // The difference x - y could overflow for values far apart, so the sign comes from comparisons:
  // -1, 0 or 1.
  return x < y ? -1 : x > y;
}

std::vector<int> Sorted(std::vector<int> v) {
  QSort(v.data(), v.size(), sizeof(int), CompareInt);
  return v;
}

TEST(QSort, AgreesWithStdSort) {
  std::mt19937 rng(7);
  std::vector<std::vector<int>> inputs;
  for (int n : {0, 1, 2, 3, 4, 5, 7, 16, 100, 1001}) {
    // Five shapes for each size: random values on both sides of zero, many duplicates from 0 to 2,
    // already sorted, reversed, and all equal.
    std::vector<int> random(n), few(n), sorted(n), reversed(n), equal(n, 42);
    for (int i = 0; i < n; ++i) {
      random[i] = static_cast<int>(rng() % 100000) - 50000;
      few[i] = static_cast<int>(rng() % 3);
      sorted[i] = i;
      reversed[i] = n - i;
    }
    inputs.insert(inputs.end(), {random, few, sorted, reversed, equal});
  }
  for (const auto& in : inputs) {
    std::vector<int> expected = in;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(in), expected) << "n=" << in.size();
  }
}

// 40-byte elements: the key in front, a payload that must travel with it
// (one full 32-byte piece and a last piece of 8).
struct Wide {
  int key;
  std::array<char, 36> payload;
};
static_assert(sizeof(Wide) == 40);

int CompareWide(const void* a, const void* b) {
  return CompareInt(&static_cast<const Wide*>(a)->key, &static_cast<const Wide*>(b)->key);
}

TEST(QSort, WideElementsMoveWhole) {
  std::mt19937 rng(3);
  std::vector<Wide> v(500);
  for (auto& w : v) {
    w.key = static_cast<int>(rng() % 1000);
    // The payload is computed from the key, so after the sort a byte left behind shows up as a
    // mismatch with its element's key.
    for (std::size_t i = 0; i < w.payload.size(); ++i)
      w.payload[i] = static_cast<char>((w.key * 31 + static_cast<int>(i)) & 0x7F);
  }
  QSort(v.data(), v.size(), sizeof(Wide), CompareWide);
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) {
      EXPECT_LE(v[k - 1].key, v[k].key);
    }
    for (std::size_t i = 0; i < v[k].payload.size(); ++i)
      ASSERT_EQ(v[k].payload[i], static_cast<char>((v[k].key * 31 + static_cast<int>(i)) & 0x7F));
  }
}

TEST(QSort, NothingForFewElementsOrSizeZero) {
  int one[] = {5};
  QSort(one, 1, sizeof(int), CompareInt);
  EXPECT_EQ(one[0], 5);
  int two[] = {2, 1};
  QSort(two, 0, sizeof(int), CompareInt);
  // The pair is out of order, so a 2 still in front shows that neither a count of 0 nor a size of
  // 0 moved anything.
  QSort(two, 2, 0, CompareInt);
  EXPECT_EQ(two[0], 2);
}

// Elements equal by key keep a fixed, non-stable order; list sorts inherit
// it. The tags show where each equal element ends up (traced by hand through
// the partition steps).
struct Tagged {
  int key;
  char tag;
};
int CompareTagged(const void* a, const void* b) {
  return CompareInt(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key);
}

std::string Order(std::vector<Tagged> v) {
  QSort(v.data(), v.size(), sizeof(Tagged), CompareTagged);
  std::string out;
  for (const Tagged& t : v) out += t.tag;
  return out;
}

TEST(QSort, PinnedOrderOfEqualElements) {
  EXPECT_EQ(Order({{1, 'a'}, {1, 'b'}}), "ab");
  EXPECT_EQ(Order({{1, 'a'}, {1, 'b'}, {1, 'c'}}), "bac");
  EXPECT_EQ(Order({{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}, {1, 'e'}}), "abcde");
  // The three 1s come out as f, b, d and the three 2s as e, c, a, where a stable sort would give
  // bdface.
  EXPECT_EQ(Order({{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}, {1, 'f'}}), "fbdeca");
}

}  // namespace
}  // namespace velor::foundation
