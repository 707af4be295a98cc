// A seeded mix of inserts, deletes, updates and reads compared with an
// in-memory model, on shared and exclusive handles with caches smaller and
// larger than the tree, checked by the file checker after every batch.
#include <gtest/gtest.h>

#include <random>

#include "write_support.h"

namespace velor::engine::testing {
namespace {

struct MixCase {
  const char* name;
  std::uint16_t page_size;
  bool tall;  // 96-byte keys (heights 3 and 4), else the tariff key lengths
  std::uint32_t flags;
  int cache_slots;
  int steps;
};

// Tall: a unique 96-byte text, a chained collated 96-byte text, a chained
// i32. Tariff: a unique 12-byte code, a chained 11-byte text, a unique
// counter.
DbFileSpec MixSpec(const MixCase& c) {
  if (c.tall)
    return MakeSpec(200, c.page_size, {{0, {{0, 96, 0}}}, {3, {{96, 96, 0}}}, {1, {{192, 4, 2}}}},
                    "spanish");
  return MakeSpec(40, c.page_size, {{0, {{0, 12, 0}}}, {1, {{12, 11, 0}}}, {4, {{24, 4, 2}}}});
}

class ModelMix : public WriteTest, public ::testing::WithParamInterface<MixCase> {
 protected:
  void SetUp() override {
    velor::fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(dbAllocEnv(&env_, GetParam().cache_slots, 0), 0);
  }

  Record MakeRecord(std::mt19937& rng) {
    const MixCase& c = GetParam();
    std::uniform_int_distribution<int> id(0, 3000), group(0, 40);
    if (c.tall) {
      const int g = group(rng);
      Record r = TextRecord(200, {{0, Numbered("K%06d", id(rng))},
                                  {96, Numbered(g % 2 ? "grp%03d" : "GRP%03d", g / 2)}});
      idf::Put32(r.data() + 192, static_cast<std::uint32_t>(group(rng) - 20));
      return r;
    }
    Record r =
        TextRecord(40, {{0, Numbered("%010d", id(rng) * 37)}, {12, Numbered("D%02d", group(rng))}});
    return r;  // the counter (offset 24) is 0: the engine numbers it
  }

  // Reads through each key compared with the model: first, last, an equal
  // search, and a few steps either way from a random record.
  void CheckReads(DbHandle* h, std::mt19937& rng) {
    idf::Header header(h->header.get());
    if (model_.size() == 0) return;
    for (std::size_t k = 0; k < header.key_count(); ++k) {
      const std::vector<std::uint32_t> order = model_.Expected(header, k);
      const KeyBuffer none{};
      DbCursor c{};
      ASSERT_EQ(SearchTree(h, c, k, kModeFirst, {&none, 0}), 0);
      EXPECT_EQ(c.current.offset, order.front());
      ASSERT_EQ(SearchTree(h, c, k, kModeLast, {&none, 0}), 0);
      EXPECT_EQ(c.current.offset, order.back());
      // An equal search finds the first record of that value.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, order.size() - 1)(rng);
      const KeyLayout layout = KeyLayout::From(header, k);
      KeyBuffer key;
      BuildKeyBytes(layout, model_.records().at(order[at]), key);
      ASSERT_EQ(SearchTree(h, c, k, kModeEqual, {&key, layout.key_length}), 0);
      std::size_t first = at;
      while (first > 0) {
        KeyBuffer before;
        BuildKeyBytes(layout, model_.records().at(order[first - 1]), before);
        if (CompareFull(layout, before.data(), key.data()) != 0) break;
        --first;
      }
      EXPECT_EQ(c.current.offset, order[first]) << "key " << k;
      // Forward and back from there.
      std::size_t i = first;
      for (int step = 0; step < 5; ++step) {
        const bool forward = (rng() & 1) != 0;
        std::int32_t code = MoveCursor(h, c, k, forward ? kModeNext : kModePrevious, {&none, 0});
        if (forward ? i + 1 == order.size() : i == 0) {
          EXPECT_EQ(code, kDbNoMoreRecords);
          break;
        }
        ASSERT_EQ(code, 0);
        i = forward ? i + 1 : i - 1;
        EXPECT_EQ(c.current.offset, order[i]) << "key " << k << " step " << step;
      }
    }
  }
};

TEST_P(ModelMix, SeededOperationsMatchTheModel) {
  const MixCase& tc = GetParam();
  DbHandle* h = Make(MixSpec(tc), tc.flags);
  std::mt19937 rng(1234);
  for (int step = 1; step <= tc.steps; ++step) {
    const int what = std::uniform_int_distribution<int>(0, 9)(rng);
    const std::vector<std::uint32_t> live = [&] {
      std::vector<std::uint32_t> v;
      for (const auto& [offset, r] : model_.records()) v.push_back(offset);
      return v;
    }();
    if (what < 6 || live.empty()) {
      Record r = MakeRecord(rng);
      std::int32_t code = Insert(h, r);
      ASSERT_TRUE(code == 0 || code == kDbDuplicate) << code;
      if (code == 0 && !tc.tall) {  // the counter went into the caller's bytes
        Record stored(40, 0);
        DtfPosition pos{h->cursor.current.offset, 0};
        ASSERT_EQ(h->ops.read(h->dtf, &pos, stored, 0, 0), 0);
        EXPECT_NE(idf::Get32(stored.data() + 24), 0u);
        model_.Replace(pos.offset, stored);
      }
    } else {
      const std::uint32_t victim =
          live[std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng)];
      if (what < 8) {
        ASSERT_EQ(Delete(h, victim), 0);
      } else {
        StandOn(h, victim);
        Record r = MakeRecord(rng);
        if (!tc.tall) std::memcpy(r.data() + 24, model_.records().at(victim).data() + 24, 4);
        std::int32_t code = dbUpdate(h, r.data(), static_cast<std::uint16_t>(r.size()));
        ASSERT_TRUE(code == 0 || code == kDbDuplicate) << code;
        if (code == 0) {
          model_.Remove(victim);
          model_.Add(h->cursor.current.offset, r);
        }
      }
    }
    if (step % 100 == 0) {
      ExpectMatchesModel(h);
      CheckReads(h, rng);
      if (HasFailure()) return;
    }
  }
  ExpectMatchesModel(h);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, ModelMix,
    ::testing::Values(MixCase{"TallExclusiveCache2", 1024, true, kExclusive, 2, 600},
                      MixCase{"TallSharedCache4", 1024, true, kShared, 4, 600},
                      MixCase{"TallExclusiveLargeCache", 1024, true, kExclusive, 2048, 1200},
                      MixCase{"TariffExclusiveCache4", 2048, false, kExclusive, 4, 1500},
                      MixCase{"TariffSharedLargeCache", 2048, false, kShared, 1024, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velor::engine::testing
