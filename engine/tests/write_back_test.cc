// An exclusive read-write handle writes back whole: records, the allocation
// table, index pages and the header wait in the caches until the handle's
// write-out. What it leaves after the close is what a shared handle, which
// writes every operation at once, leaves for the same operations; a write-out
// that fails half-way ends the process and leaves a pair the checker calls
// damaged, or the pair as the last write-out left it.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>

#include "dtf_io.h"
#include "record_read.h"
#include "search_key.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {

constexpr std::uint16_t kLength = 48;

// A unique 12-byte code and a chained 4-byte group.
DbFileSpec Spec() {
  return MakeSpec(kLength, 1024, {{0, {{0, 12, 0}}}, {1, {{12, 4, 0}}}});
}

Record Row(int code, int group, int fill) {
  Record r = TextRecord(kLength, {{0, Numbered("c%010d", code)}, {12, Numbered("g%03d", group)}});
  for (std::size_t i = 16; i < kLength; ++i) r[i] = static_cast<std::uint8_t>(fill + i);
  return r;
}

// One table pair and its handle in an environment of its own.
struct Pair {
  DbEnvironment* env = nullptr;
  DbHandle* h = nullptr;
  std::string idf, dtf;
};

class WriteBackTest : public IdfTest {
 protected:
  void TearDown() override {
    for (Pair& p : pairs_)
      if (p.env) dbFreeEnv(p.env);
    IdfTest::TearDown();
  }
  Pair& Make(const std::string& name, std::uint32_t flags, int page_slots,
             std::size_t data_cache_blocks) {
    Pair& p = pairs_.emplace_back();
    EXPECT_EQ(dbAllocEnv(&p.env, page_slots, 0), 0);
    SetDataCacheBytes(p.env, data_cache_blocks * kDataBlockSize);
    // One name in a folder of its own: the header names its data file.
    std::filesystem::create_directory(Path(name));
    p.idf = Path(name + "/t.idf");
    p.dtf = Path(name + "/t.dtf");
    const DbFileSpec spec = Spec();
    EXPECT_EQ(dbCreateFiles(p.env, p.idf.c_str(), nullptr, 0, &spec), 0);
    p.h = dbOpenFile(p.env, p.idf.c_str(), nullptr, nullptr, flags);
    EXPECT_NE(p.h, nullptr);
    return p;
  }
  // Positions on the record of `code` in key 0.
  static std::int32_t Find(DbHandle* h, int code) {
    const std::string key = Numbered("c%010d", code);
    dbSelectKey(h, 0);
    dbSetKeyOpaque(h, key.data(), static_cast<std::int32_t>(key.size()));
    std::uint16_t length = 0;
    return dbReadRecord(h, 0, ReadBuffer::None(), &length, 0, 0);
  }
  // Seeded inserts, deletes and updates (some moving the keys), the same on
  // every handle given; the results must agree step by step.
  static void RunMix(std::vector<DbHandle*> handles, unsigned seed, int steps) {
    std::mt19937 rng(seed);
    std::vector<int> live;
    for (int step = 0; step < steps; ++step) {
      const unsigned what = rng() % 10;
      const int code = static_cast<int>(rng() % 5000);
      const int group = static_cast<int>(rng() % 40);
      std::vector<std::int32_t> results;
      if (what < 6 || live.size() < 10) {
        for (DbHandle* h : handles) {
          Record r = Row(code, group, step);
          results.push_back(dbIns(h, r.data(), kLength));
        }
        if (results[0] == 0) live.push_back(code);
      } else {
        const std::size_t pick = rng() % live.size();
        const int old = live[pick];
        const int moved = what == 9 ? code : old;
        for (DbHandle* h : handles) {
          std::int32_t r = Find(h, old);
          if (r == 0 && what < 8) {
            r = dbDel(h);
          } else if (r == 0) {
            Record row = Row(moved, group, step);
            r = dbUpdate(h, row.data(), kLength);
          }
          results.push_back(r);
        }
        if (results[0] == 0 && what < 8) {
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        } else if (results[0] == 0) {
          live[pick] = moved;
        }
      }
      for (std::size_t i = 1; i < results.size(); ++i)
        ASSERT_EQ(results[i], results[0]) << "step " << step;
    }
  }

  std::deque<Pair> pairs_;  // stable references
};

TEST_F(WriteBackTest, AfterTheCloseTheFilesAreThoseASharedHandleWrites) {
  struct Caches {
    int page_slots;
    std::size_t data_blocks;
    const char* what;
  };
  const Caches cases[] = {
      {1024, 64, "everything fits: one write-out at the close"},
      {8, 2, "small caches: write-outs forced by evictions, mid-operation too"},
  };
  int round = 0;
  for (const Caches& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string n = std::to_string(round++);
    Pair& shared = Make("s" + n, DB_ACCESS_SHARED | DB_ACCESS_READWRITE, c.page_slots,
                        c.data_blocks);
    Pair& exclusive = Make("e" + n, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE, c.page_slots,
                           c.data_blocks);
    RunMix({shared.h, exclusive.h}, 7, 1500);
    if (HasFatalFailure()) return;
    // The open handle sees everything it did.
    for (std::size_t k = 0; k < 2; ++k)
      EXPECT_EQ(WalkKey(exclusive.h, k), WalkKey(shared.h, k)) << "key " << k;
    std::uint32_t a = 0, b = 0;
    ASSERT_EQ(dbRecordCount(shared.h, &a), 0);
    ASSERT_EQ(dbRecordCount(exclusive.h, &b), 0);
    EXPECT_EQ(a, b);
    std::vector<std::uint32_t> walks[2];
    for (std::size_t k = 0; k < 2; ++k) walks[k] = WalkKey(shared.h, k);

    ASSERT_EQ(dbCloseFile(shared.h), 0);
    ASSERT_EQ(dbCloseFile(exclusive.h), 0);
    EXPECT_EQ(ReadBytes(exclusive.idf), ReadBytes(shared.idf));
    EXPECT_EQ(ReadBytes(exclusive.dtf), ReadBytes(shared.dtf));
    EXPECT_FILES_SOUND({exclusive.idf});
    EXPECT_FILES_SOUND({shared.idf});
    // Reopened, every record reads back.
    DbHandle* again = dbOpenFile(exclusive.env, exclusive.idf.c_str(), nullptr, nullptr, 5);
    ASSERT_NE(again, nullptr);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(WalkKey(again, k), walks[k]) << "key " << k;
      std::uint8_t buf[kLength];
      for (std::uint32_t offset : walks[k]) {
        DtfPosition at{offset, 0};
        ASSERT_EQ(again->ops.read(again->dtf, &at, std::span<std::uint8_t>(buf), 0, 0), 0);
      }
    }
    dbCloseFile(again);
  }
}

// The write-out's k-th write fails in a child, for every k: the process
// ends on the fatal path, and the pair is either the one the last write-out
// left or one the checker names as damaged. The run in which nothing fails
// gives the new state.
TEST_F(WriteBackTest, AFailedWriteOutEndsTheProcessAndLeavesADamagedOrTheLastPair) {
  Pair& p = Make("w", DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE, 1024, 64);
  RunMix({p.h}, 3, 300);
  ASSERT_EQ(dbFlushFile(p.h), 0);
  const auto last_idf = ReadBytes(p.idf), last_dtf = ReadBytes(p.dtf);
  ASSERT_FILES_SOUND({p.idf});
  RunMix({p.h}, 4, 300);  // waiting in the caches now, but for appended pages
  const auto before_idf = ReadBytes(p.idf);
  ASSERT_EQ(ReadBytes(p.dtf), last_dtf);

  auto run = [&](int failing_write) {
    WriteBytes(p.idf, before_idf);
    WriteBytes(p.dtf, last_dtf);
    return RunWithFailingWrite(failing_write, [&] { return dbFlushFile(p.h) == 0 ? 0 : 1; });
  };
  int failed = 0;
  for (int k = 1;; ++k) {
    const int status = run(k);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;
    ASSERT_EQ(WEXITSTATUS(status), 34) << "write " << k;
    ++failed;
    // The pages reserved meanwhile were appended at once; past the last
    // write-out's page count they change nothing it left.
    auto idf = ReadBytes(p.idf);
    const bool last = idf.size() >= last_idf.size() &&
                      std::equal(last_idf.begin(), last_idf.end(), idf.begin()) &&
                      ReadBytes(p.dtf) == last_dtf;
    if (!last) {
      filecheck::Report report = filecheck::CheckIndex(p.idf, filecheck::TestOptions());
      EXPECT_FALSE(report.ok()) << "failing write " << k;
    }
    ASSERT_LT(k, 1000);
  }
  // Data blocks, pages and the header: several writes, each of which failed
  // once.
  EXPECT_GT(failed, 3);
  EXPECT_FILES_SOUND({p.idf});
}

}  // namespace
}  // namespace velor::engine::testing
