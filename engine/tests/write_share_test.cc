// Writes counted at the file layer, and two processes writing one file pair
// in network mode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "idf_lock.h"
#include "fault/fault.h"
#include "record_read.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {
namespace fault = velor::fault;

DbFileSpec OneKey() {
  return MakeSpec(32, 1024, {{0, {{0, 24, 0}}}});
}
Record Named(int i) {
  return TextRecord(32, {{0, Numbered("w%07d", i)}});
}

class WriteCountTest : public WriteTest {
 protected:
  void SetUp() override {
    fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(dbAllocEnv(&env_, 1024, 0), 0);  // more slots than the tree has pages
  }
};

// Every system call the file layer makes, of any kind.
int SystemCalls() {
  int calls = 0;
  for (int op = 0; op < static_cast<int>(fault::Op::kCount); ++op)
    calls += fault::Calls(static_cast<fault::Op>(op));
  return calls;
}

TEST_F(WriteCountTest, ExclusiveBuildWritesEverythingOnceAtWriteOut) {
  DbHandle* h = Make(OneKey(), kExclusive);
  const int n = 2000;
  fault::Reset();
  for (int i = 0; i < n; ++i) ASSERT_EQ(Insert(h, Named((i * 7919) % n)), 0);
  const idf::Header header(h->header.get());
  const int pages = header.page_count() - 1;
  // During the build the only system calls are the appends of the pages the
  // inserts reserve: records, the allocation table, pages and the header
  // wait in the caches.
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), pages);
  EXPECT_LE(SystemCalls(), pages + 2);
  EXPECT_LT(SystemCalls(), n / 10);
  // The count and the walks see what waits.
  std::uint32_t count = 0;
  ASSERT_EQ(dbRecordCount(h, &count), 0);
  EXPECT_EQ(count, static_cast<std::uint32_t>(n));
  EXPECT_EQ(WalkKey(h, 0).size(), static_cast<std::size_t>(n));
  fault::Reset();
  ASSERT_EQ(dbFlushFile(h), 0);
  // The write-out: the data file in runs of up to 16 blocks, each page in
  // use once, the header.
  const std::uint64_t blocks = (FileSize(Path("t.dtf")) + 4095) / 4096;
  const int runs = static_cast<int>((blocks + 15) / 16);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), runs + pages - header.free_count() + 1);
  fault::Reset();
  ExpectMatchesModel(h);
}

TEST_F(WriteCountTest, SharedHandleWritesOnlyWhatAnOperationChanged) {
  DbHandle* h = Make(OneKey(), kShared);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(Insert(h, Named(i * 2)), 0);
  ASSERT_EQ(idf::Header(h->header.get()).key(0).height(), 2);

  // An insert that splits nothing: the record, its leaf, the header, and any
  // page the reservation appends.
  std::uint64_t size = FileSize(path_);
  fault::Reset();
  ASSERT_EQ(Insert(h, Named(301)), 0);
  const int appended = static_cast<int>((FileSize(path_) - size) / 1024);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 1 + 1 + 1 + appended);

  // A delete that rebalances nothing: the record's slot header and the
  // allocation table, its leaf, the header.
  fault::Reset();
  ASSERT_EQ(Delete(h, WalkKey(h, 0)[150]), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 2 + 1 + 1);
  fault::Reset();
  ExpectMatchesModel(h);
}

// Two processes, each inserting its own keys into one shared file pair with
// the locks of network mode, interleaved.
std::uint8_t NoWait(std::int32_t /*phase*/, LockWaitInfo* info) {
  info->delay_ms = 1;
  info->attempts_allowed = 60000;
  return 1;
}

// Runs in each process: inserts its rows, waits for the other's, and reads
// them back. Returns 0 when all went well.
int Writer(const std::string& idf, int who, int rows, int ready_fd, int go_fd) {
  DbEnvironment* env = nullptr;
  if (dbAllocEnv(&env, 32, 0) != 0) return 1;
  dbSetLockWaitCallback(env, NoWait);
  DbHandle* h = dbOpenFile(env, idf.c_str(), nullptr, nullptr, kShared);
  if (!h) return 2;
  char c = 1;
  if (write(ready_fd, &c, 1) != 1 || read(go_fd, &c, 1) != 1) return 3;
  for (int i = 0; i < rows; ++i) {
    Record r = TextRecord(40, {{0, Numbered(who ? "b%06d" : "a%06d", i)}});
    idf::Put32(r.data() + 20, static_cast<std::uint32_t>(i % 10));
    if (std::int32_t code = dbIns(h, r.data(), 40); code != 0) return 10;
  }
  // The other process's rows, read back once it is done: every one of them
  // through both keys.
  for (int tries = 0;; ++tries) {
    if (LockIndex(h) != 0) return 4;
    const std::uint32_t count = idf::Header(h->header.get()).record_count();
    std::size_t other = 0;
    if (count == static_cast<std::uint32_t>(2 * rows)) {
      for (std::uint32_t offset : WalkKey(h, 0)) {
        Record r(40, 0);
        DtfPosition pos{offset, 0};
        if (h->ops.read(h->dtf, &pos, r, 0, 0) != 0) return 5;
        if (r[0] == (who ? 'a' : 'b')) ++other;
      }
      const bool both = WalkKey(h, 1).size() == 2u * rows;
      UnlockIndex(h);
      return other == static_cast<std::size_t>(rows) && both ? 0 : 6;
    }
    UnlockIndex(h);
    if (tries > 100000) return 7;
    usleep(1000);
  }
}

TEST_F(WriteTest, TwoProcessesShareOneFilePair) {
  path_ = Create(TwoKeySpec(1024), 0, "s.idf");
  const int rows = 2000;
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t pids[2];
  for (int who = 0; who < 2; ++who) {
    pids[who] = fork();
    if (pids[who] == 0) {
      NetworkMode = 1;
      _exit(Writer(path_, who, rows, ready[1], go[0]));
    }
  }
  char c;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_FILES_SOUND({path_});
  DbHandle* h = Open(path_, 5);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(idf::Header(h->header.get()).record_count(), 2u * rows);
  EXPECT_EQ(WalkKey(h, 0).size(), 2u * rows);
  EXPECT_EQ(WalkKey(h, 1).size(), 2u * rows);
}

}  // namespace
}  // namespace velor::engine::testing
