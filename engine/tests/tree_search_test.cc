// Tree positioning with a private cursor: modes 0..9 against an ordered
// model at heights 2, 3 and 4, chains, re-locate and damaged trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dtf.h"
#include "page_cache.h"
#include "search_support.h"

namespace velor::engine::testing {
namespace {

// Record counts that give the unique key heights 2, 3 and 4 at 1024-byte
// pages with half-full pages (capacity 9, half-fill 5).
struct Shape {
  int records;
  int unique_height;
};
constexpr Shape kShapes[] = {{20, 2}, {60, 3}, {260, 4}};

// What a mode 0..5 search should find, from the model: the data offset, or
// -1 for 17778.
std::int64_t Expected(const KeyModel& m, std::int32_t mode, const KeyBuffer& s, std::size_t len) {
  auto cmp = [&](const ModelEntry& e, std::size_t n) {
    return CompareKey(m.layout, s.data(), e.key.data(), n);
  };
  const std::size_t full = m.layout.key_length;
  auto lb = std::find_if(m.entries.begin(), m.entries.end(),
                         [&](const ModelEntry& e) { return cmp(e, full) <= 0; });
  auto ub = std::find_if(m.entries.begin(), m.entries.end(),
                         [&](const ModelEntry& e) { return cmp(e, full) < 0; });
  switch (mode) {
    case kModeEqual:
      return lb != m.entries.end() && cmp(*lb, full) == 0 ? std::int64_t{lb->offsets.front()} : -1;
    case kModePrefix:
      return lb != m.entries.end() && cmp(*lb, len) == 0 ? std::int64_t{lb->offsets.front()} : -1;
    case kModeGreaterEqual:
      return lb != m.entries.end() ? std::int64_t{lb->offsets.front()} : -1;
    case kModeGreater:
      return ub != m.entries.end() ? std::int64_t{ub->offsets.front()} : -1;
    case kModeFirst:
      return m.entries.front().offsets.front();
    default:
      return m.entries.back().offsets.back();
  }
}

// Probes around every stored value: the value, just above it and just below.
std::vector<KeyBuffer> Probes(const KeyModel& m) {
  std::vector<KeyBuffer> probes;
  KeyBuffer low{}, high;
  high.fill(0xFF);
  probes.push_back(low);
  probes.push_back(high);
  const std::size_t last = m.layout.key_length - 1;
  for (const ModelEntry& e : m.entries) {
    probes.push_back(e.key);
    KeyBuffer up = e.key, down = e.key;
    if (up[last] < 0xFF) ++up[last];
    if (down[last] > 0) --down[last];
    probes.push_back(up);
    probes.push_back(down);
  }
  return probes;
}

std::vector<std::uint32_t> WalkWith(DbHandle* h, std::size_t key, std::int32_t start,
                                    std::int32_t move, SearchKey s = {nullptr, 0}) {
  KeyBuffer none{};
  if (!s.bytes) s.bytes = &none;
  DbCursor c;
  std::vector<std::uint32_t> seen;
  std::int32_t code = SearchTree(h, c, key, start, s);
  while (code == 0 && seen.size() < 10000) {
    seen.push_back(+c.current.offset);
    code = MoveCursor(h, c, key, move, s);
  }
  EXPECT_TRUE(code == kDbNoMoreRecords || (seen.empty() && code == kDbNotFound)) << code;
  return seen;
}

class TreeSearchTest : public SearchTest {};

TEST_F(TreeSearchTest, LoaderBuildsTheHeightsAndTheCheckerAgrees) {
  for (const Shape& shape : kShapes) {
    LoadTable(shape.records, "h" + std::to_string(shape.records) + ".idf");
    ASSERT_EQ(loaded_.heights.size(), 4u);
    EXPECT_EQ(loaded_.heights[kUnique], shape.unique_height) << shape.records;
  }
  // Full pages give lower trees from the same records.
  LoadOptions full;
  full.leaf_fill = full.internal_fill = 9;
  LoadTable(260, "full.idf", full);
  EXPECT_EQ(loaded_.heights[kUnique], 3);
}

TEST_F(TreeSearchTest, ModesZeroToFiveMatchTheModel) {
  for (const Shape& shape : kShapes) {
    DbHandle* h = LoadTable(shape.records, "m" + std::to_string(shape.records) + ".idf");
    for (std::size_t k : {kUnique, kGroup, kNumber, kDate}) {
      const KeyModel m = Model(h, k);
      for (const KeyBuffer& probe : Probes(m)) {
        for (std::int32_t mode : {0, 2, 3, 4, 5}) {
          DbCursor c;
          const std::int32_t code = SearchTree(h, c, k, mode, {&probe, m.layout.key_length});
          const std::int64_t want = Expected(m, mode, probe, m.layout.key_length);
          ASSERT_EQ(code, want < 0 ? kDbNotFound : 0)
              << "n " << shape.records << " key " << k << " mode " << mode << " probe "
              << std::string(probe.begin(), probe.begin() + 8);
          if (want >= 0) {
            EXPECT_EQ(+c.current.offset, want) << "key " << k << " mode " << mode;
            EXPECT_TRUE(c.found && c.path_valid);
          }
        }
      }
      // Prefix searches on the text keys, at several lengths.
      if (k != kUnique && k != kGroup) continue;
      for (const ModelEntry& e : m.entries) {
        for (std::size_t len : {1, 3, 4, 5}) {
          DbCursor c;
          const std::int32_t code = SearchTree(h, c, k, kModePrefix, {&e.key, len});
          const std::int64_t want = Expected(m, kModePrefix, e.key, len);
          ASSERT_EQ(code, want < 0 ? kDbNotFound : 0) << "prefix " << len;
          if (want >= 0) {
            EXPECT_EQ(+c.current.offset, want);
          }
        }
      }
    }
  }
}

TEST_F(TreeSearchTest, WalksForwardAndBackwardAcrossEveryBorder) {
  for (const Shape& shape : kShapes) {
    DbHandle* h = LoadTable(shape.records, "w" + std::to_string(shape.records) + ".idf");
    for (std::size_t k : {kUnique, kGroup, kNumber, kDate}) {
      const std::vector<std::uint32_t> want = Model(h, k).Walk();
      ASSERT_EQ(want.size(), static_cast<std::size_t>(shape.records));
      EXPECT_EQ(WalkWith(h, k, kModeFirst, kModeNext), want) << "key " << k;
      EXPECT_EQ(WalkWith(h, k, kModeLast, kModePrevious),
                std::vector<std::uint32_t>(want.rbegin(), want.rend()))
          << "key " << k;
    }
  }
}

TEST_F(TreeSearchTest, ChainRules) {
  DbHandle* h = LoadTable(60);
  const KeyModel m = Model(h, kGroup);
  // A chain of three: mode 0 the first inserted, mode 8 the rest, then no more.
  auto three = std::find_if(m.entries.begin(), m.entries.end(),
                            [](const ModelEntry& e) { return e.offsets.size() == 3; });
  ASSERT_NE(three, m.entries.end());
  ASSERT_NE(three, m.entries.begin());
  SearchKey s{&three->key, m.layout.key_length};
  EXPECT_EQ(WalkWith(h, kGroup, kModeEqual, kModeNextEqual, s), three->offsets);
  // Lower case finds the chain through the collation.
  KeyBuffer lower = three->key;
  lower[0] = 'g';
  EXPECT_EQ(WalkWith(h, kGroup, kModeEqual, kModeNextEqual, {&lower, m.layout.key_length}),
            three->offsets);
  // Mode 5 reads the last value's last record; mode 7 from a chain's first
  // goes to the previous value's last.
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, s), 0);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModePrevious, s), 0);
  EXPECT_EQ(+c.current.offset, std::prev(three)->offsets.back());
  // Mode 3 skips the whole chain of an equal value.
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeGreater, s), 0);
  EXPECT_EQ(+c.current.offset, std::next(three)->offsets.front());
  // Mode 6 within a chain, then on to the next value.
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, s), 0);
  for (int i = 1; i < 3; ++i) {
    ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNext, s), 0);
    EXPECT_EQ(+c.current.offset, three->offsets[static_cast<std::size_t>(i)]);
  }
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNext, s), 0);
  EXPECT_EQ(+c.current.offset, std::next(three)->offsets.front());
  // A mode 8 that meets the next value fails; the next mode 6 still goes on
  // from the record the cursor stood on, not from where the path went.
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, s), 0);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNextEqual, s), 0);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNextEqual, s), 0);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNextEqual, s), kDbNoMoreRecords);
  EXPECT_EQ(+c.current.offset, three->offsets[2]);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNext, s), 0);
  EXPECT_EQ(+c.current.offset, std::next(three)->offsets.front());
  // Mode 9 with a prefix walks every value that has it.
  KeyBuffer prefix{};
  std::copy(three->key.begin(), three->key.begin() + 4, prefix.begin());
  std::vector<std::uint32_t> want;
  for (const ModelEntry& e : m.entries)
    if (CompareKey(m.layout, prefix.data(), e.key.data(), 4) == 0)
      want.insert(want.end(), e.offsets.begin(), e.offsets.end());
  EXPECT_EQ(WalkWith(h, kGroup, kModePrefix, kModeNextPrefix, {&prefix, 4}), want);
}

TEST_F(TreeSearchTest, ChainEndingALeafMovesOnAcrossTheBorder) {
  // 24 records give 12 group values with chains of 1, 2, 3, 1, 2, 3, ...;
  // two leaves of 6 values put the border right after a chain of three.
  LoadOptions options;
  options.leaf_counts = {6, 6};
  records_ = TableRecords(24);
  DbFileSpec spec = MakeSpec(kRecordLength, 1024, {{3, {{96, 96, 0}}}}, "spanish");
  loaded_ = BulkLoad(env_, Path("border.idf"), spec, records_, options);
  EXPECT_FILES_SOUND({loaded_.index_path});
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  const KeyModel m = Model(h, 0);
  ASSERT_EQ(m.entries.size(), 12u);
  const ModelEntry& last = m.entries[5];  // the last value of the first leaf
  const ModelEntry& next = m.entries[6];
  ASSERT_EQ(last.offsets.size(), 3u);
  SearchKey s{&last.key, 96};
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, 0, kModeEqual, s), 0);
  EXPECT_EQ(c.path[1].index, 5);
  EXPECT_EQ(c.path[0].index, 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(MoveCursor(h, c, 0, kModeNext, s), 0);
  EXPECT_EQ(+c.current.offset, next.offsets.front());
  EXPECT_EQ(c.path[1].index, 0);
  EXPECT_EQ(c.path[0].index, 1);
  // And back: the previous value's last record, in the first leaf.
  ASSERT_EQ(MoveCursor(h, c, 0, kModePrevious, s), 0);
  EXPECT_EQ(+c.current.offset, last.offsets.back());
  EXPECT_EQ(c.path[0].index, 0);
  // Modes 2 and 3 at the leaf's end go on to the next leaf.
  KeyBuffer above = last.key;
  above[95] = 1;
  ASSERT_EQ(SearchTree(h, c, 0, kModeGreaterEqual, {&above, 96}), 0);
  EXPECT_EQ(+c.current.offset, next.offsets.front());
  ASSERT_EQ(SearchTree(h, c, 0, kModeGreater, s), 0);
  EXPECT_EQ(+c.current.offset, next.offsets.front());
}

TEST_F(TreeSearchTest, PrefixSearchAtALeafEnd) {
  // Stored AA.., ABX., AC..: AA ends the first leaf, so the search for AB
  // ends past it and moves on to ABX. (Leaves this small are below the
  // half-fill; the checker runs without the engine's fill rules.)
  DbFileSpec spec = MakeSpec(4, 1024, {{0, {{0, 4, 0}}}});
  LoadOptions options;
  options.leaf_counts = {1, 2};
  records_ = {Bytes("AA.."), Bytes("ABX."), Bytes("AC..")};
  loaded_ = BulkLoad(env_, Path("ab.idf"), spec, records_, options);
  filecheck::Options relaxed = filecheck::TestOptions();
  relaxed.engine_invariants = false;
  EXPECT_FILES_SOUND({loaded_.index_path}, relaxed);
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  struct Case {
    const char* key;
    std::size_t length;
    std::int32_t code;
    int record;
  };
  const Case cases[] = {
      {"AB", 2, 0, 1}, {"AD", 2, kDbNotFound, -1},  {"A", 1, 0, 0},
      {"AC", 2, 0, 2}, {"ABY", 3, kDbNotFound, -1}, {"B", 1, kDbNotFound, -1},
  };
  for (const Case& t : cases) {
    KeyBuffer k{};
    std::memcpy(k.data(), t.key, t.length);
    DbCursor c;
    ASSERT_EQ(SearchTree(h, c, 0, kModePrefix, {&k, +t.length}), t.code) << t.key;
    if (t.record >= 0) {
      EXPECT_EQ(+c.current.offset, +loaded_.positions[static_cast<std::size_t>(t.record)].offset)
          << t.key;
    }
  }
  // Mode 3 on the last key and mode 6 from the last record find nothing.
  KeyBuffer last{};
  std::memcpy(last.data(), "AC..", 4);
  DbCursor c;
  EXPECT_EQ(SearchTree(h, c, 0, kModeGreater, {&last, 4}), kDbNotFound);
  ASSERT_EQ(SearchTree(h, c, 0, kModeEqual, {&last, 4}), 0);
  EXPECT_EQ(MoveCursor(h, c, 0, kModeNext, {&last, 4}), kDbNoMoreRecords);
}

TEST_F(TreeSearchTest, ThePathDescribesWhereTheCursorStands) {
  DbHandle* h = LoadTable(260);
  const KeyModel m = Model(h, kUnique);
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, kUnique, kModeFirst, {&m.entries[0].key, 96}), 0);
  EXPECT_EQ(c.depth, 4);
  EXPECT_EQ(c.key_in_use, 0);
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(c.path[level].index, 0);
    EXPECT_GT(c.path[level].count, 0);
  }
  // A miss fills the path to the insertion point.
  KeyBuffer between = m.entries[7].key;
  between[95] = 1;
  EXPECT_EQ(SearchTree(h, c, kUnique, kModeEqual, {&between, 96}), kDbNotFound);
  EXPECT_FALSE(c.found);
  bool equal = true;
  DbCursor d;
  ASSERT_EQ(DescendTree(h, d, kUnique, Descent::kByKey, between, &equal), 0);
  EXPECT_FALSE(equal);
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(c.path[level].page, d.path[level].page);
    EXPECT_EQ(c.path[level].index, d.path[level].index);
  }
  // The entry before the insertion point is the value below the probe.
  ASSERT_TRUE(StepEntry(h, d, false) == Step::kMoved || d.path[3].index == 0);
  KeyBuffer got;
  if (d.path[3].index < d.path[3].count) {
    EntryKey(h, d, got);
    EXPECT_LE(CompareFull(m.layout, got.data(), between.data()), 0);
  }
}

TEST_F(TreeSearchTest, RelocateFollowsTheRecordIntoAnyKey) {
  DbHandle* h = LoadTable(60);
  for (std::size_t k : {kUnique, kGroup, kNumber, kDate}) {
    const std::vector<std::uint32_t> walk = Model(h, k).Walk();
    for (std::size_t i = 0; i < walk.size(); ++i) {
      DbCursor c;
      c.current = {walk[i], 0};
      ASSERT_EQ(Relocate(h, c, k), 0) << "key " << k << " record " << i;
      EXPECT_TRUE(c.found && c.path_valid);
      EXPECT_EQ(+c.current.length, kRecordLength);
      // A move from an invalid path re-locates first.
      c.path_valid = false;
      const std::int32_t code = MoveCursor(h, c, k, kModeNext, {nullptr, 0});
      if (i + 1 < walk.size()) {
        ASSERT_EQ(code, 0);
        EXPECT_EQ(+c.current.offset, walk[i + 1]);
      } else {
        EXPECT_EQ(code, kDbNoMoreRecords);
      }
    }
  }
}

TEST_F(TreeSearchTest, RelocateOfARecordTheKeyDoesNotHold) {
  records_ = TableRecords(30);
  loaded_ = BulkLoad(env_, Path("r.idf"), TableSpec(), records_);
  // Two records in the data file that no key reaches: one with a new value
  // everywhere, one sharing a chained group value.
  DtfSlot* slot = nullptr;
  ASSERT_EQ(dtfOpenFile(env_, loaded_.data_path.c_str(), &slot, 9), 0);
  Record fresh = TableRecord(500, 30), twin = TableRecord(501, 30);
  std::memcpy(twin.data() + 96, records_[0].data() + 96, 96);
  DtfPosition fresh_at, twin_at;
  ASSERT_EQ(dtfPut(slot, &fresh_at, fresh), 0);
  ASSERT_EQ(dtfPut(slot, &twin_at, twin), 0);
  ASSERT_EQ(dtfDel(slot, &loaded_.positions[3]), 0);
  ASSERT_EQ(dtfCloseFile(slot), 0);
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  struct Case {
    const char* what;
    DtfPosition at;
    std::size_t key;
    std::int32_t code;
  };
  const Case cases[] = {
      {"no entry in a plain key", fresh_at, kUnique, kDbChainData},
      {"no entry in a chained key", fresh_at, kGroup, kDbChainData},
      {"value present, record not in its chain", twin_at, kGroup, kDbChainData},
      {"deleted record", loaded_.positions[3], kUnique, kDbRecordDeleted},
      {"changed length", {loaded_.positions[4].offset, 7}, kUnique, kDbRecordChanged},
  };
  for (const Case& c : cases) {
    DbCursor cursor;
    cursor.current = c.at;
    EXPECT_EQ(Relocate(h, cursor, c.key), c.code) << c.what;
    EXPECT_FALSE(cursor.found || cursor.path_valid) << c.what;
  }
}

TEST_F(TreeSearchTest, ADamagedChainEndsInChainDataNotAHang) {
  DbHandle* h = LoadTable(60);
  const KeyModel m = Model(h, kGroup);
  auto three = std::find_if(m.entries.begin(), m.entries.end(),
                            [](const ModelEntry& e) { return e.offsets.size() == 3; });
  ASSERT_NE(three, m.entries.end());
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, {&three->key, 96}), 0);
  ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNext, {&three->key, 96}), 0);
  const std::uint16_t page = c.chain_current_page, item = c.chain_current_item;
  ASSERT_EQ(dbCloseFile(h), 0);
  // The second item's next names itself: the chain never comes back.
  auto bytes = ReadBytes(loaded_.index_path);
  const std::size_t at = std::size_t{page} * 1024 + idf::ChainFirstOffset(72) + 14u * item;
  idf::Put16(&bytes[at + 4], page);
  idf::Put16(&bytes[at + 6], item);
  WriteBytes(loaded_.index_path, bytes);
  h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  DbCursor r;
  r.current = {three->offsets[2], 0};
  EXPECT_EQ(Relocate(h, r, kGroup), kDbChainData);
  // The records the chain still reaches re-locate as before.
  r.current = {three->offsets[1], 0};
  EXPECT_EQ(Relocate(h, r, kGroup), 0);
}

TEST_F(TreeSearchTest, HeightsOutsideOneToFourAndEmptyFiles) {
  DbHandle* h = LoadTable(20);
  KeyBuffer probe{};
  for (std::uint8_t height : {0, 5, 200}) {
    // The height patched in the file, which the open accepts.
    ASSERT_EQ(dbCloseFile(h), 0);
    auto bytes = ReadBytes(loaded_.index_path);
    bytes[idf::kOffKeys + kUnique * idf::kKeyDescSize + idf::kKdHeight] = height;
    WriteBytes(loaded_.index_path, bytes);
    h = Open(loaded_.index_path);
    ASSERT_NE(h, nullptr);
    for (std::int32_t mode = 0; mode <= 5; ++mode) {
      DbCursor c;
      EXPECT_EQ(SearchTree(h, c, kUnique, mode, {&probe, 96}), kDbTreeTooDeep) << int{height};
      EXPECT_EQ(c.depth, 0);
    }
  }
  DbCursor c;
  EXPECT_EQ(SearchTree(h, c, kUnique, kModeNext, {&probe, 96}), kDbNotAllowed);
  EXPECT_EQ(MoveCursor(h, c, kUnique, kModeEqual, {&probe, 96}), kDbNotAllowed);

  std::string empty = Create(TableSpec(), 0, "empty.idf");
  DbHandle* e = Open(empty);
  ASSERT_NE(e, nullptr);
  for (std::int32_t mode = 0; mode <= 5; ++mode)
    EXPECT_EQ(SearchTree(e, c, kUnique, mode, {&probe, 96}), kDbNotFound);
  for (std::int32_t mode = 6; mode <= 9; ++mode)
    EXPECT_EQ(MoveCursor(e, c, kUnique, mode, {&probe, 96}), kDbNoMoreRecords);
}

TEST_F(TreeSearchTest, AWarmLookupReadsNoPage) {
  DbHandle* h = LoadTable(260);
  const KeyModel m = Model(h, kGroup);
  const KeyBuffer& key = m.entries[40].key;
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, {&key, 96}), 0);
  std::uint32_t hits = 0, misses = 0;
  dbGetCacheStats(env_, nullptr, &hits, &misses);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, {&key, 96}), 0);
  std::uint32_t hits2 = 0, misses2 = 0;
  dbGetCacheStats(env_, nullptr, &hits2, &misses2);
  EXPECT_EQ(misses2, misses);
  EXPECT_GT(hits2, hits);
}

// Random tables at every page size and fill: searches from random probes,
// walks of modes 8 and 9 from them, and random runs of moves, each against
// the model.
TEST_F(TreeSearchTest, SeededRandomTablesMatchTheModel) {
  std::mt19937 rng(20261215);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // A small alphabet with lower case and accented letters that fold under
  // the collation, so that values repeat and chains form.
  const std::uint8_t letters[] = {'A', 'B', 'C', 'a', 'b', 160, 164, 'N', '0'};
  for (int round = 0; round < 8; ++round) {
    const std::uint16_t page_size = static_cast<std::uint16_t>(1024 << pick(0, 2));
    const std::uint8_t text_length = static_cast<std::uint8_t>(std::array{4, 12, 40}[pick(0, 2)]);
    const bool collated = pick(0, 1) == 1;
    const std::int16_t flags = static_cast<std::int16_t>(1 | (collated ? 2 : 0));
    const DbFileSpec spec = MakeSpec(static_cast<std::uint16_t>(text_length + 4), page_size,
                                     {{flags, {{0, text_length, 0}}}, {0, {{text_length, 4, 2}}}},
                                     collated ? "spanish" : nullptr);
    const int n = pick(1, 400);
    records_.clear();
    std::vector<int> ids(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ids[static_cast<std::size_t>(i)] = i - n / 2;
    std::shuffle(ids.begin(), ids.end(), rng);
    for (int i = 0; i < n; ++i) {
      Record r(text_length + 4u, 0);
      const int used = pick(1, 3);
      for (int b = 0; b < used; ++b) r[static_cast<std::size_t>(b)] = letters[pick(0, 8)];
      idf::Put32(r.data() + text_length,
                 static_cast<std::uint32_t>(ids[static_cast<std::size_t>(i)]));
      records_.push_back(r);
    }
    LoadOptions options;
    options.leaf_fill = pick(0, 200);
    options.internal_fill = pick(0, 200);
    const std::string name = "rand" + std::to_string(round) + ".idf";
    loaded_ = BulkLoad(env_, Path(name), spec, records_, options);
    ASSERT_FILES_SOUND({loaded_.index_path});
    DbHandle* h = Open(loaded_.index_path);
    ASSERT_NE(h, nullptr);
    for (std::size_t k : {0u, 1u}) {
      const KeyModel m = Model(h, k);
      const std::vector<std::uint32_t> walk = m.Walk();
      ASSERT_EQ(walk.size(), static_cast<std::size_t>(n));
      for (int probe_round = 0; probe_round < 60; ++probe_round) {
        KeyBuffer probe{};
        std::size_t len = m.layout.key_length;
        if (k == 0) {
          len = static_cast<std::size_t>(pick(0, 3));
          for (std::size_t b = 0; b < len; ++b) probe[b] = letters[pick(0, 8)];
        } else {
          idf::Put32(probe.data(), static_cast<std::uint32_t>(pick(-n, n)));
        }
        const SearchKey s{&probe, len};
        for (std::int32_t mode = 0; mode <= 5; ++mode) {
          if (mode == kModePrefix && k != 0) continue;
          DbCursor c;
          const std::int32_t code = SearchTree(h, c, k, mode, s);
          const std::int64_t want = Expected(m, mode, probe, len);
          ASSERT_EQ(code, want < 0 ? kDbNotFound : 0) << "round " << round << " mode " << mode;
          if (want < 0) continue;
          ASSERT_EQ(+c.current.offset, want) << "round " << round << " mode " << mode;
          // A run of random moves from there, against the walk.
          auto at =
              static_cast<std::size_t>(std::find(walk.begin(), walk.end(), want) - walk.begin());
          for (int step = 0; step < 12; ++step) {
            const bool forward = pick(0, 1) == 1;
            const std::int32_t moved = MoveCursor(h, c, k, forward ? kModeNext : kModePrevious, s);
            const bool possible = forward ? at + 1 < walk.size() : at > 0;
            ASSERT_EQ(moved, possible ? 0 : kDbNoMoreRecords) << "round " << round;
            if (!possible) break;
            at = forward ? at + 1 : at - 1;
            ASSERT_EQ(+c.current.offset, walk[at]) << "round " << round << " step " << step;
          }
        }
        // Modes 8 and 9 from the probe: the equal value's chain, and every
        // value from the first with the prefix while it lasts.
        std::vector<std::uint32_t> equal_chain, prefixed;
        auto lb = std::find_if(m.entries.begin(), m.entries.end(), [&](const ModelEntry& e) {
          return CompareFull(m.layout, probe.data(), e.key.data()) <= 0;
        });
        if (lb != m.entries.end() && CompareFull(m.layout, probe.data(), lb->key.data()) == 0)
          equal_chain = lb->offsets;
        for (auto e = lb;
             e != m.entries.end() && CompareKey(m.layout, probe.data(), e->key.data(), len) == 0;
             ++e)
          prefixed.insert(prefixed.end(), e->offsets.begin(), e->offsets.end());
        EXPECT_EQ(WalkWith(h, k, kModeEqual, kModeNextEqual, s), equal_chain) << "round " << round;
        if (k == 0) {
          EXPECT_EQ(WalkWith(h, k, kModePrefix, kModeNextPrefix, s), prefixed) << "round " << round;
        }
      }
    }
    ASSERT_EQ(dbCloseFile(h), 0);
  }
}

}  // namespace
}  // namespace velor::engine::testing
