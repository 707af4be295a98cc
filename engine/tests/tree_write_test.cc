// Inserts and deletes through the trees: splits at every level, chains,
// borrowing, merging and root collapse, each batch checked by the
// independent file checker and against a model of the live records.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "free_pages.h"
#include "idf_format.h"
#include "node_edit.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {

// 1024-byte pages, 96-byte keys: capacity 9, half-fill 5 at both levels,
// so a few hundred records reach heights 3 and 4.
DbFileSpec TallSpec() {
  return MakeSpec(200, 1024, {{0, {{0, 96, 0}}}, {3, {{96, 96, 0}}}, {0, {{192, 4, 2}}}},
                  "spanish");
}

Record TallRecord(int id, int group) {
  Record r = TextRecord(
      200, {{0, Numbered("K%06d", id)}, {96, Numbered(group % 2 ? "g%04d" : "G%04d", group / 2)}});
  idf::Put32(r.data() + 192, static_cast<std::uint32_t>(id * 7 - 1000));
  return r;
}

class TreeWriteTest : public WriteTest {};

TEST_F(TreeWriteTest, FirstInsertPlantsARootWithOneLeafPerKey) {
  DbHandle* h = Make(TwoKeySpec(1024));
  Record r = TextRecord(40, {{0, "alpha"}});
  idf::Put32(r.data() + 20, 7);
  ASSERT_EQ(Insert(h, r), 0);
  idf::Header header(h->header.get());
  // Two pages per key plus one set page for the chained key, all reserved
  // beforehand and used.
  EXPECT_EQ(header.page_count(), 1 + 2 + 2 + 1);
  EXPECT_EQ(header.free_count(), 0);
  for (std::size_t k = 0; k < 2; ++k) {
    idf::KeyDesc key = header.key(k);
    EXPECT_EQ(key.height(), 2);
    EXPECT_EQ(key.entries(), 1u);
    HeldPage root, leaf;
    LoadPage(h, root, key.root());
    ASSERT_EQ(node::Count(root.bytes), 1);
    LoadPage(h, leaf, node::InternalChild(root.bytes, node::Shape::Of(key), 0));
    EXPECT_EQ(node::Count(leaf.bytes), 1);
  }
  EXPECT_TRUE(h->cursor.active);
  ExpectMatchesModel(h);
}

TEST_F(TreeWriteTest, LeafSplitGivesTwoHalves) {
  // 20-byte key on 1024 pages: leaf capacity 39 = 2m - 1 with m = 20.
  DbHandle* h = Make(MakeSpec(40, 1024, {{0, {{0, 20, 0}}}}));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Insert(h, TextRecord(40, {{0, Numbered("%05d", i)}})), 0);
  idf::KeyDesc key = idf::Header(h->header.get()).key(0);
  ASSERT_EQ(key.height(), 2);
  HeldPage root, leaf;
  LoadPage(h, root, key.root());
  ASSERT_EQ(node::Count(root.bytes), 2);
  for (int c = 0; c < 2; ++c) {
    LoadPage(h, leaf, node::InternalChild(root.bytes, node::Shape::Of(key), c));
    EXPECT_EQ(node::Count(leaf.bytes), 20);
  }
  ExpectMatchesModel(h);
}

// Insert orders, each checked after every batch and at heights 3 and 4.
struct OrderCase {
  const char* name;
  int count;
  std::uint32_t flags;
  int cache_slots;
};

class InsertOrders : public TreeWriteTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  void SetUp() override {
    velor::fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(dbAllocEnv(&env_, GetParam().cache_slots, 0), 0);
  }
};

std::vector<int> Order(const std::string& name, int n) {
  std::vector<int> ids(static_cast<std::size_t>(n));
  std::iota(ids.begin(), ids.end(), 0);
  if (name == "descending") std::reverse(ids.begin(), ids.end());
  if (name == "random") std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  return ids;
}

TEST_P(InsertOrders, EveryBatchIsSoundAndReachesTheModel) {
  const OrderCase& tc = GetParam();
  DbHandle* h = Make(TallSpec(), tc.flags);
  std::vector<int> ids = Order(tc.name, tc.count);
  int done = 0;
  for (int id : ids) {
    ASSERT_EQ(Insert(h, TallRecord(id, id % 37)), 0) << "id " << id;
    if (++done % 150 == 0) ExpectMatchesModel(h);
  }
  ExpectMatchesModel(h);
  idf::Header header(h->header.get());
  EXPECT_EQ(header.key(0).height(), 4);
  EXPECT_EQ(header.key(1).entries(), 19u);  // chained: one entry per value (collated)

  // Then delete in another order, checked as well, down to nothing.
  std::vector<int> gone =
      Order(tc.name == std::string("random") ? "ascending" : "random", tc.count);
  std::map<int, std::uint32_t> offset_of;
  for (const auto& [offset, record] : model_.records()) {
    offset_of[std::stoi(std::string(record.begin() + 1, record.begin() + 7))] = offset;
  }
  done = 0;
  for (int id : gone) {
    ASSERT_EQ(Delete(h, offset_of.at(id)), 0) << "id " << id;
    if (++done % 150 == 0) ExpectMatchesModel(h);
  }
  ExpectMatchesModel(h);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(header.key(k).height(), 0);
    EXPECT_EQ(header.key(k).entries(), 0u);
  }
  // The next insert builds new roots.
  ASSERT_EQ(Insert(h, TallRecord(5, 5)), 0);
  EXPECT_EQ(header.key(0).height(), 2);
  ExpectMatchesModel(h);
}

INSTANTIATE_TEST_SUITE_P(Orders, InsertOrders,
                         ::testing::Values(OrderCase{"ascending", 700, kExclusive, 64},
                                           OrderCase{"descending", 700, kExclusive, 64},
                                           OrderCase{"random", 700, kExclusive, 2048},
                                           OrderCase{"random", 400, kShared, 4},
                                           OrderCase{"random", 400, kExclusive, 2},
                                           OrderCase{"ascending", 300, kShared, 2}),
                         [](const auto& info) {
                           return std::string(info.param.name) +
                                  (info.param.flags == kShared ? "Shared" : "Exclusive") +
                                  std::to_string(info.param.cache_slots);
                         });

}  // namespace
}  // namespace velor::engine::testing
