// The data-file cache is invisible: what a cached slot returns and writes is
// what an uncached one does, failures included; a slot that may share its
// file with another writer reads the file every time.
#include "data_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "codes.h"
#include "dtf.h"
#include "dtf_format.h"
#include "dtf_io.h"
#include "env.h"
#include "handle.h"
#include "record_write.h"
#include "test_support.h"
#include "fault/fault.h"
#include "write_support.h"

namespace velor::engine {
namespace {

namespace fault = velor::fault;
using testing::TempDir;

TEST(DataCacheBlocks, TakeFindAndDropAgreeWithAModel) {
  // Eight blocks over three slots: evictions, drops and re-takes exercise
  // the index's probing and removal; the model keeps recency by a counter.
  DataCache cache(8 * kDataBlockSize);
  std::map<std::pair<int, std::uint32_t>, std::pair<std::uint8_t, long>>
      model;  // -> byte, last use
  std::mt19937 rng(7);
  long now = 0;
  for (int step = 0; step < 20000; ++step) {
    const int slot = static_cast<int>(rng() % 3);
    const std::uint32_t number = rng() % 24;
    const auto key = std::make_pair(slot, number);
    const unsigned what = rng() % 10;
    ++now;
    if (what < 5) {
      DataCache::Block* b = cache.Find(slot, number);
      auto it = model.find(key);
      ASSERT_EQ(b != nullptr, it != model.end()) << step;
      if (b) {
        ASSERT_EQ(b->data[5], it->second.first) << step;
        it->second.second = now;
      }
    } else if (what < 8) {
      if (model.count(key)) continue;
      if (model.size() == 8) {
        auto oldest = model.begin();
        for (auto it = model.begin(); it != model.end(); ++it)
          if (it->second.second < oldest->second.second) oldest = it;
        model.erase(oldest);
      }
      DataCache::Block* b = cache.Take(slot, number);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->valid, 0u);
      b->data[5] = static_cast<std::uint8_t>(step);
      model[key] = {static_cast<std::uint8_t>(step), now};
    } else if (what < 9) {
      cache.Drop(slot, number);
      model.erase(key);
    } else {
      cache.DropFrom(slot, number);
      for (auto it = model.begin(); it != model.end();)
        it = it->first.first == slot && it->first.second >= number ? model.erase(it) : ++it;
    }
  }
  for (const auto& [key, value] : model)
    EXPECT_NE(cache.Peek(key.first, key.second), nullptr) << key.first << "/" << key.second;
  DataCache none(kDataBlockSize - 1);
  EXPECT_EQ(none.Take(0, 0), nullptr) << "less than a block caches nothing";
}

// Two copies of one data file driven alike, each through an exclusive slot
// of its own environment: one with a data cache of a few blocks (far less
// than the file), one with none. Every result must agree.
class TwinSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(dbAllocEnv(&cached_env_, 8, 0), 0);
    ASSERT_EQ(dbAllocEnv(&plain_env_, 8, 0), 0);
    SetDataCacheBytes(cached_env_, 8 * kDataBlockSize);
    SetDataCacheBytes(plain_env_, 0);
    for (int i = 0; i < 2; ++i) {
      paths_[i] = dir_.File(i == 0 ? "cached.dtf" : "plain.dtf");
      testing::MakeType0(paths_[i]);
      ASSERT_EQ(dtfOpenFile(i == 0 ? cached_env_ : plain_env_, paths_[i].c_str(), &slots_[i], 9),
                0);
    }
  }
  void TearDown() override {
    fault::Reset();
    dbFreeEnv(cached_env_);
    dbFreeEnv(plain_env_);
  }

  TempDir dir_;
  DbEnvironment* cached_env_ = nullptr;
  DbEnvironment* plain_env_ = nullptr;
  std::string paths_[2];
  DtfSlot* slots_[2] = {};
};

// The whole file in one read (the byte-wise helper is slow on large files).
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes(testing::FileSize(path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

std::vector<std::uint8_t> RandomRecord(std::mt19937& rng) {
  // Mostly small records, some spanning several blocks.
  const std::size_t n = rng() % 10 == 0 ? 1 + rng() % 9000 : 1 + rng() % 200;
  std::vector<std::uint8_t> r(n);
  for (auto& b : r) b = static_cast<std::uint8_t>(rng());
  return r;
}

TEST_F(TwinSlots, SeededMixWithFailingWritesMatchesAnUncachedSlot) {
  std::mt19937 rng(2024);
  std::vector<DtfPosition> live;
  std::vector<DtfPosition> gone;
  enum class Op { kStore, kDelete, kRewrite, kReadGone, kRead, kCut };
  // A failure armed alike for both slots (the two make the same writes): the
  // first write fails, comes out short (3 bytes, or 8 with the cut after it
  // failing too, which leaves them at the end).
  enum class Arm { kNone, kFail, kShort, kShortNoCut };
  for (int step = 0; step < 1500; ++step) {
    const unsigned roll = rng() % 20;
    Arm arm = roll == 19 ? static_cast<Arm>(1 + rng() % 3) : Arm::kNone;
    Op op = roll < 6    ? Op::kStore
            : roll < 9  ? Op::kDelete
            : roll < 11 ? Op::kRewrite
            : roll < 12 ? Op::kReadGone
                        : Op::kRead;
    if (arm != Arm::kNone) op = rng() % 4 == 0 ? Op::kRewrite : Op::kStore;
    if (op != Op::kStore && live.empty()) op = Op::kStore;
    if (op == Op::kReadGone && gone.empty()) op = Op::kRead;
    // Now and then the last record's slot is cut off the file, as an
    // operation's undo cuts what it appended (only while no free list can
    // lead there).
    std::size_t last = 0;
    for (std::size_t j = 0; j < live.size(); ++j)
      if (live[j].offset > live[last].offset) last = j;
    const bool can_cut = !live.empty() && std::all_of(gone.begin(), gone.end(), [&](auto& q) {
      return q.offset < live[last].offset;
    });
    if (arm == Arm::kNone && can_cut && rng() % 25 == 0) op = Op::kCut;
    const int err = rng() % 2 ? EIO : ENOSPC;
    const std::vector<std::uint8_t> record = RandomRecord(rng);
    const std::size_t pick = live.empty() ? 0 : rng() % live.size();
    const std::size_t gone_pick = gone.empty() ? 0 : rng() % gone.size();
    const std::uint32_t offset = rng() % 300, count = rng() % 300;
    const bool length_known = rng() % 2;
    std::int32_t codes[2];
    DtfPosition positions[2] = {};
    std::vector<std::uint8_t> reads[2];
    for (int i = 0; i < 2; ++i) {
      fault::Reset();
      if (arm == Arm::kFail) fault::FailNth(fault::Op::kWrite, 1, err);
      if (arm == Arm::kShort || arm == Arm::kShortNoCut) {
        fault::ShortNth(fault::Op::kWrite, 1, arm == Arm::kShort ? 3 : 8);
        fault::ShortNth(fault::Op::kWrite, 2, 0);
      }
      if (arm == Arm::kShortNoCut) fault::FailNth(fault::Op::kTruncate, 1, EIO);
      DtfSlot* slot = slots_[i];
      DtfPosition p = op == Op::kReadGone ? gone[gone_pick]
                      : live.empty()      ? DtfPosition{}
                                          : live[pick];
      switch (op) {
        case Op::kStore:
          codes[i] = dtfPut(slot, &positions[i], record);
          break;
        case Op::kDelete:
          codes[i] = dtfDel(slot, &p);
          break;
        case Op::kRewrite: {
          std::vector<std::uint8_t> r(std::max<std::size_t>(p.length, record.size()), 0xA5);
          std::copy(record.begin(), record.end(), r.begin());
          codes[i] = dtfRewrite(slot, &p, r);
          break;
        }
        case Op::kCut: {
          // Read first, so that the blocks to be cut off are cached.
          DtfPosition q = live[last];
          std::vector<std::uint8_t> r(q.length);
          codes[i] = dtfGet(slot, &q, r, 0, 0);
          if (codes[i] == 0)
            codes[i] = static_cast<std::int32_t>(DtfCut(slot, live[last].offset - kDtfHeaderSize));
          break;
        }
        case Op::kReadGone:
        case Op::kRead:
          if (!length_known) p.length = 0;  // header first, then the data
          reads[i].resize(10000);           // more than any record here
          codes[i] = dtfGet(slot, &p, reads[i], offset, count);
          break;
      }
    }
    fault::Reset();
    ASSERT_EQ(codes[0], codes[1]) << "step " << step;
    ASSERT_EQ(std::uint32_t{positions[0].offset}, std::uint32_t{positions[1].offset})
        << "step " << step;
    ASSERT_EQ(reads[0], reads[1]) << "step " << step;
    if (op == Op::kStore && codes[0] == 0) live.push_back(positions[0]);
    if (op == Op::kCut) live.erase(live.begin() + static_cast<long>(last));
    if (op == Op::kDelete && codes[0] == 0) {
      gone.push_back(live[pick]);
      live.erase(live.begin() + static_cast<long>(pick));
    }
    if (step % 100 == 0 || arm != Arm::kNone || op == Op::kCut) {
      const std::vector<std::uint8_t> file = FileBytes(paths_[0]);
      ASSERT_TRUE(file == FileBytes(paths_[1])) << "step " << step;
      // The cached slot's bytes, table included, are the file's.
      for (int probe = 0; probe < 8; ++probe) {
        const std::uint64_t at = probe == 0 ? 0 : rng() % (file.size() + 3 * kDataBlockSize);
        const std::size_t n = probe == 0 ? kDtfTableSize : 1 + rng() % 10000;
        std::vector<std::uint8_t> got(n);
        std::size_t done = 0;
        ASSERT_EQ(DtfReadAt(slots_[0], at, got.data(), n, &done), 0u);
        got.resize(done);
        const std::size_t expect =
            at >= file.size() ? 0 : std::min<std::size_t>(n, file.size() - at);
        ASSERT_EQ(done, expect) << "step " << step << " at " << at;
        ASSERT_TRUE(std::equal(got.begin(), got.end(), file.begin() + static_cast<long>(at)))
            << "step " << step << " at " << at;
        EXPECT_EQ(slots_[0]->file.position(), at + done) << "a read moves the position";
      }
    }
  }
  EXPECT_GT(live.size(), 100u);
  EXPECT_FALSE(gone.empty());
}

// In network mode two shared slots of one file (here of two environments,
// as of two processes) keep nothing: each sees the other's changes, table
// and end included, at its next read or store.
TEST(FreshReads, SharedSlotsInNetworkModeReadTheFileEveryTime) {
  NetworkMode = 1;
  TempDir dir;
  const std::string path = dir.File("s.dtf");
  testing::MakeType0(path);
  DbEnvironment* envs[2] = {};
  DtfSlot* slots[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(dbAllocEnv(&envs[i], 8, 0), 0);
    ASSERT_EQ(dtfOpenFile(envs[i], path.c_str(), &slots[i], 10), 0);
    EXPECT_FALSE(DtfSlotCaches(slots[i]));
  }
  DtfSlot* writer = slots[0];
  DtfSlot* reader = slots[1];
  DtfPosition a{}, b{};
  ASSERT_EQ(dtfPut(writer, &a, testing::Bytes("first version")), 0);
  std::vector<std::uint8_t> buf(64);
  DtfPosition p = a;
  ASSERT_EQ(dtfGet(reader, &p, buf, 0, 0), 0);
  ASSERT_EQ(dtfRewrite(writer, &a, testing::Bytes("later version")), 0);
  ASSERT_EQ(dtfPut(writer, &b, testing::Bytes("appended")), 0);
  p = a;
  ASSERT_EQ(dtfGet(reader, &p, buf, 0, 0), 0);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 13), "later version");
  p = b;
  ASSERT_EQ(dtfGet(reader, &p, buf, 0, 0), 0);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 8), "appended");
  ASSERT_EQ(dtfDel(writer, &a), 0);
  p = a;
  EXPECT_EQ(dtfGet(reader, &p, buf, 0, 0), kDbRecordDeleted);
  // The reader's stores see the writer's table (the freed slot) and end.
  DtfPosition reused{}, after{};
  ASSERT_EQ(dtfPut(reader, &reused, testing::Bytes("third version")), 0);
  EXPECT_EQ(std::uint32_t{reused.offset}, std::uint32_t{a.offset});
  ASSERT_EQ(dtfPut(writer, &b, testing::Bytes("by the writer")), 0);
  ASSERT_EQ(dtfPut(reader, &after, testing::Bytes("a much longer record, by the reader")), 0);
  EXPECT_GT(std::uint32_t{after.offset}, std::uint32_t{b.offset});
  dbFreeEnv(envs[0]);
  dbFreeEnv(envs[1]);
  NetworkMode = 0;
}

// A read that misses the cache takes its block in only when the access runs
// forward from the last read or comes back to a block missed recently; else
// it reads just the record, so a walk over far more records than the cache
// holds costs one read per record.
TEST(ReadPolicy, BlocksComeInOnAForwardRunOrASecondTouch) {
  NetworkMode = 0;
  TempDir dir;
  const std::string path = dir.File("p.dtf");
  testing::MakeType0(path);
  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 8, 0), 0);
  SetDataCacheBytes(env, 16 * kDataBlockSize);
  DtfSlot* slot = nullptr;
  ASSERT_EQ(dtfOpenFile(env, path.c_str(), &slot, 9), 0);
  std::vector<DtfPosition> at(200);
  for (auto& p : at) ASSERT_EQ(dtfPut(slot, &p, std::vector<std::uint8_t>(100, 7)), 0);
  DtfForget(slot);
  const int s = static_cast<int>(slot - env->dtf_slots.data());
  auto held = [&](int i) {
    return env->data_cache.Peek(s, static_cast<std::uint32_t>(at[i].offset / kDataBlockSize)) !=
           nullptr;
  };
  std::vector<std::uint8_t> buf(100);
  // Reads that each cost `calls` read calls, leaving the record's block held
  // or not.
  struct Step {
    int record;
    int calls;
    bool held_after;
    const char* what;
  };
  const Step steps[] = {
      {150, 1, false, "a far record: its bytes only"},
      {10, 1, false, "another far one, backwards"},
      {150, 1, true, "the first again: a second touch takes the block in"},
      {151, 0, true, "its neighbour is in the block"},
      {40, 1, false, "far again"},
      {41, 1, true, "the next record runs forward: its block comes in"},
      {42, 0, true, "and serves the records after it"},
  };
  for (const Step& step : steps) {
    fault::Reset();
    DtfPosition p = at[static_cast<std::size_t>(step.record)];
    ASSERT_EQ(dtfGet(slot, &p, buf, 0, 0), 0) << step.what;
    EXPECT_EQ(buf, std::vector<std::uint8_t>(100, 7)) << step.what;
    EXPECT_EQ(fault::Calls(fault::Op::kRead), step.calls) << step.what;
    EXPECT_EQ(held(step.record), step.held_after) << step.what;
  }
  dbFreeEnv(env);
}

// An update whose store is refused after the old record left the data file
// (the new one too long for any slot) puts the old one back through the
// operation's undo. No write failed, so the cache was kept all along: the
// undo's writes must reach it, or the handle would read the record deleted.
class UndoThroughTheCache : public testing::WriteTest {};

TEST_F(UndoThroughTheCache, RefusedUpdateLeavesTheOldRecordReadable) {
  DbHandle* h = Make(testing::TwoKeySpec(), testing::kExclusive);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(DtfSlotCaches(h->dtf));
  testing::Record old = testing::TextRecord(40, {{0, "kept"}, {20, "\x01"}});
  ASSERT_EQ(Insert(h, old), 0);
  const DtfPosition at = h->cursor.current;
  std::vector<std::uint8_t> buf(200);
  DtfPosition p = at;
  ASSERT_EQ(h->ops.read(h->dtf, &p, buf, 0, 0), 0);  // now cached
  testing::Record too_long(kDtfMaxRecord + 1, 0);
  std::memcpy(too_long.data(), old.data(), old.size());
  EXPECT_EQ(dbUpdate(h, too_long.data(), static_cast<std::uint16_t>(too_long.size())),
            kDbRecordTooLarge);
  p = at;
  ASSERT_EQ(h->ops.read(h->dtf, &p, buf, 0, 0), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 40), old);
  ExpectMatchesModel(h);
}

}  // namespace
}  // namespace velor::engine
