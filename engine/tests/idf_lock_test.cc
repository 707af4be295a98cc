// Whole-file locks, network mode, the wait callback and sharing between
// processes.
#include "idf_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "codes.h"
#include "filecheck/testing.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_support.h"
#include "page_cache.h"

namespace velor::engine::testing {
namespace {
namespace fault = velor::fault;

std::vector<int> g_phases;
std::vector<LockWaitInfo> g_infos;
int g_answer_at_phase1 = 1;
std::uint16_t g_attempts = 2;

// Stands in for an application's wait callback. It copies the request before changing it, so
// g_infos keeps what the engine proposed. At phase 1 it then sets a small number of attempts
// without delay, which keeps the tests fast, and its answer decides whether the engine waits at
// all.
std::uint8_t Recorder(std::int32_t phase, LockWaitInfo* info) {
  g_phases.push_back(phase);
  g_infos.push_back(*info);
  if (phase == 1) {
    info->attempts_allowed = g_attempts;
    info->delay_ms = 0;
    return static_cast<std::uint8_t>(g_answer_at_phase1);
  }
  return 1;
}

// Runs each test in network mode on a new two-key file. The callback is a plain function and keeps
// its records in globals, so these are cleared here or one test would see the calls of another.
class LockTest : public IdfTest {
 protected:
  void SetUp() override {
    IdfTest::SetUp();
    NetworkMode = 1;
    g_phases.clear();
    g_infos.clear();
    path_ = Create(TwoKeySpec());
  }
  // NetworkMode belongs to the whole process, so it is put to 0 for the tests that follow.
  void TearDown() override {
    IdfTest::TearDown();
    NetworkMode = 0;
  }
  std::string path_;
};

TEST_F(LockTest, NetworkModeFirstDecisionWins) {
  NetworkMode = -1;
  EXPECT_EQ(dbSetNetwork(0x100), 0x100);  // low byte 0: off
  EXPECT_EQ(NetworkMode, 0);
  // The return value echoes the argument even when the call changes nothing: it gives 1 here while
  // the mode stays 0 from the first decision.
  EXPECT_EQ(dbSetNetwork(1), 1);
  EXPECT_EQ(NetworkMode, 0);
  // A shared open forces it on.
  DbHandle* h = Open(path_, 6);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetworkMode, 1);
}

TEST_F(LockTest, ExclusiveReadOnlyWithNetworkOffNeverLocks) {
  NetworkMode = 0;
  DbHandle* h = Open(path_, 5);
  ASSERT_NE(h, nullptr);
  // Opening the file makes calls of its own, so the counters are cleared to count only what the
  // three operations below do.
  fault::Reset();
  EXPECT_EQ(dbLockFile(h), 0);
  EXPECT_EQ(dbUnlockFile(h), 0);
  EXPECT_EQ(dbFlushFile(h), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kLock), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kRead), 0);
  // The operations report success without taking anything, so the nesting count must stay 0 and no
  // unlock is owed.
  EXPECT_EQ(h->lock_nesting, 0);
  // Exclusive handles do not lock in network mode either.
  NetworkMode = 1;
  EXPECT_EQ(dbLockFile(h), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kLock), 0);
}

TEST_F(LockTest, NestingAndRelease) {
  DbHandle* a = Open(path_, 10);
  DbHandle* b = Open(path_, 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  dbSetLockWaitCallback(env_, Recorder);
  // Answering 0 at phase 1 makes b give up at once. The engine's own proposal of 500 attempts 50
  // ms apart would hold each refused lock for about 25 seconds.
  g_answer_at_phase1 = 0;
  EXPECT_EQ(dbLockFile(a), 0);
  EXPECT_EQ(dbLockFile(a), 0);
  EXPECT_EQ(a->lock_nesting, 2);
  // This takes the count from 2 to 1. The lock on the file is given up only when the count reaches
  // 0, so b is still refused below.
  EXPECT_EQ(dbUnlockFile(a), 0);
  EXPECT_EQ(dbLockFile(b), kDbAccessDenied);  // still held
  EXPECT_EQ(dbGetErrCode(env_), kDbAccessDenied);
  EXPECT_EQ(dbUnlockFile(a), 0);
  EXPECT_EQ(a->lock_nesting, 0);
  EXPECT_EQ(dbLockFile(b), 0);
  EXPECT_EQ(dbUnlockFile(b), 0);
  EXPECT_EQ(dbUnlockFile(b), 0);  // nothing held: nothing done
  // A temporary close releases every level.
  dbLockFile(a);
  dbLockFile(a);
  dbLockFile(a);
  EXPECT_EQ(dbTempCloseFile(a), 0);
  EXPECT_EQ(a->lock_nesting, 0);
  // That b gets the lock shows that the temporary close released the file itself and did not
  // merely reset the count of three levels.
  EXPECT_EQ(dbLockFile(b), 0);
  dbUnlockFile(b);
  // A failed OS unlock keeps its level.
  EXPECT_EQ(dbLockFile(a), 0);  // reopens
  // Unlocking goes through the same kLock operation as locking, so the next such call is the
  // unlock below. The level may be dropped only after the system has released the lock, so that
  // the caller can try again, as the second unlock does.
  fault::FailNth(fault::Op::kLock, 1, EIO);
  EXPECT_NE(dbUnlockFile(a), 0);
  EXPECT_EQ(a->lock_nesting, 1);
  EXPECT_EQ(dbUnlockFile(a), 0);
  EXPECT_EQ(a->lock_nesting, 0);
  // dbLockAll takes every handle; a failure releases one level on all.
  EXPECT_EQ(dbLockAll(env_), kDbAccessDenied);  // a holds, b is refused
  EXPECT_EQ(a->lock_nesting, 0);
  EXPECT_EQ(b->lock_nesting, 0);
  dbCloseFile(b);
  EXPECT_EQ(dbLockAll(env_), 0);
  EXPECT_EQ(a->lock_nesting, 1);
  EXPECT_EQ(dbUnlockAll(env_), 0);
  EXPECT_EQ(a->lock_nesting, 0);
}

TEST_F(LockTest, WaitCallbackPhasesAndFields) {
  DbHandle* a = Open(path_, 10);
  DbHandle* b = Open(path_, 10);
  ASSERT_EQ(dbLockFile(a), 0);
  struct Case {
    bool install, enabled;
    int answer;
    std::vector<int> phases;
    const char* what;
  };
  // Phase 1 asks whether to wait, phase 2 comes once for each attempt and phase 3 closes the wait.
  // Two allowed attempts therefore record 1, 2, 2, 3.
  const Case cases[] = {
      {true, true, 0, {1, 3}, "gives up at phase 1: no sleep, phase 3 still called"},
      {true, true, 1, {1, 2, 2, 3}, "two attempts without delay"},
      {true, false, 1, {}, "installed but off: gives up uncalled"},
  };
  for (const Case& c : cases) {
    g_phases.clear();
    g_infos.clear();
    g_answer_at_phase1 = c.answer;
    // The callback is installed before the switch is set, so the switch has the last word in the
    // third case.
    dbSetLockWaitCallback(env_, c.install ? Recorder : nullptr);
    dbSetLockWaitEnabled(env_, c.enabled);
    EXPECT_EQ(dbLockFile(b), kDbAccessDenied) << c.what;
    EXPECT_EQ(g_phases, c.phases) << c.what;
    EXPECT_EQ(b->lock_nesting, 0) << c.what;
  }
  // Phase 1 is told attempt 0, 500 attempts 50 ms apart and the file name.
  g_infos.clear();
  g_answer_at_phase1 = 0;
  // The last case left the waiting switched off, and the two records expected below show that
  // Recorder is called again after this installation.
  dbSetLockWaitCallback(env_, Recorder);
  dbLockFile(b);
  ASSERT_EQ(g_infos.size(), 2u);
  EXPECT_STREQ(g_infos[0].file_name, "a.idf");
  EXPECT_EQ(g_infos[0].attempt, 0);
  EXPECT_EQ(g_infos[0].attempts_allowed, 500);
  EXPECT_EQ(g_infos[0].delay_ms, 50);
  g_infos.clear();
  g_answer_at_phase1 = 1;
  dbLockFile(b);
  ASSERT_EQ(g_infos.size(), 4u);
  // The attempt number is 0 at phase 1 and counts from 1 in phase 2.
  EXPECT_EQ(g_infos[1].attempt, 1);
  EXPECT_EQ(g_infos[2].attempt, 2);
}

TEST_F(LockTest, FirstSharedOpenRunsWithTheCallbackOff) {
  DbHandle* a = Open(path_, 10);
  // This lock is what the open of b runs into.
  ASSERT_EQ(dbLockFile(a), 0);
  dbSetLockWaitCallback(env_, Recorder);
  // The waiting is off during the open, so it must end without a call to Recorder, which the empty
  // g_phases confirms.
  dbSetLockWaitEnabled(env_, false);
  DbHandle* b = Open(path_, 10);
  ASSERT_NE(b, nullptr);  // 17787: returned not open, last error 0
  EXPECT_FALSE(b->open);
  EXPECT_EQ(dbGetErrCode(env_), 0);
  EXPECT_TRUE(g_phases.empty());
  EXPECT_TRUE(env_->lock_wait_enabled);  // switched on again
  dbUnlockFile(a);
  EXPECT_EQ(dbLockFile(b), 0);  // the reopen on use
  EXPECT_TRUE(b->open);
}

TEST_F(LockTest, LockSupportTest) {
  DbHandle* a = Open(path_, 10);
  dbSetCheckLocks(env_, true);
  EXPECT_EQ(dbLockFile(a), 0);
  EXPECT_EQ(dbUnlockFile(a), 0);
  // With the check on, the first kLock call takes the lock and the second asks about it. Failing
  // only the second leaves a lock that seems to work but cannot be confirmed, and the process ends
  // with status 2, not with the 34 of an invalid handle.
  EXPECT_EXIT(
      {
        fault::FailNth(fault::Op::kLock, 2, EIO);  // the probe's query
        dbLockFile(a);
      },
      ::testing::ExitedWithCode(2), "__dbLockFile: a.idf, No soporta bloqueos!");
}

TEST_F(LockTest, ReloadAfterAnotherWriterDropsPages) {
  DbHandle* a = Open(path_, 10);
  DbHandle* b = Open(path_, 10);
  // Give the file a second page so that b caches it.
  auto bytes = ReadBytes(path_);
  // Two pages of 1024 bytes make 2048. The page count in the header has to be raised along with
  // the size, so that page 1 counts as part of the file.
  bytes.resize(2048, 0);
  idf::Header(bytes.data()).set_page_count(2);
  WriteBytes(path_, bytes);
  ASSERT_EQ(dbLockFile(b), 0);
  WorkPage& w = env_->work_pages[0];
  w.page = 1;
  GetPage(b, w);
  // A page read for the first time goes to the probation list, so a count of 1 shows that it is
  // cached.
  EXPECT_EQ(env_->probation_list.count, 1);
  dbUnlockFile(b);
  ASSERT_EQ(dbLockFile(a), 0);
  // Writing the header is what announces a change: it moves the change counter, and b compares
  // that counter with its own copy when it next takes the lock.
  WriteHeader(a);
  dbUnlockFile(a);
  // The flag is set by hand so that the reload has something to clear. A cursor path refers to
  // pages that another writer may have changed, so it must not survive.
  b->cursor.path_valid = true;
  ASSERT_EQ(dbLockFile(b), 0);
  EXPECT_EQ(b->change_counter, a->change_counter);
  EXPECT_FALSE(b->cursor.path_valid);
  EXPECT_EQ(env_->probation_list.count, 0);
  dbUnlockFile(b);
}

TEST_F(LockTest, ShareMatrix) {
  struct Case {
    std::uint32_t first, second;
    bool opens;
  };
  // In these pairs 5 and 6 go together in either combination, 10 goes only with 10, and 9 goes
  // with nothing, whichever handle comes first.
  const Case cases[] = {{5, 5, true},   {5, 6, true},   {6, 6, true},   {10, 10, true},
                        {9, 5, false},  {9, 6, false},  {9, 9, false},  {9, 10, false},
                        {5, 9, false},  {10, 9, false}, {5, 10, false}, {6, 10, false},
                        {10, 5, false}, {10, 6, false}};
  for (const Case& c : cases) {
    DbHandle* a = Open(path_, c.first);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->open);
    DbHandle* b = Open(path_, c.second);
    ASSERT_NE(b, nullptr) << c.first << "+" << c.second;
    EXPECT_EQ(b->open, c.opens) << c.first << "+" << c.second;
    if (!c.opens) {
      // A refused open still returns a handle. Locking it tries the open again, which meets the
      // same conflict while a is open and now reports the error.
      EXPECT_EQ(dbLockFile(b), kDbAccessDenied) << c.first << "+" << c.second;
    }
    dbCloseFile(b);
    dbCloseFile(a);
  }
}

// A child process holds the lock; the parent's operation is refused, then
// succeeds after the unlock; the child's header write makes the parent drop
// its pages.
TEST_F(LockTest, TwoProcesses) {
  // A second page, on the free list, that both processes read.
  auto bytes = ReadBytes(path_);
  bytes.resize(2048, 0);
  idf::Header(bytes.data()).set_page_count(2);
  idf::Header(bytes.data()).set_free_list(1);
  idf::Header(bytes.data()).set_free_count(1);
  WriteBytes(path_, bytes);
  // The pipes give the two processes their turns. The child sends L when it holds the lock and has
  // written, the parent answers g once it has been refused, and the child sends U after the
  // unlock. No step depends on timing.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  DbHandle* mine = Open(path_, 10);
  ASSERT_NE(mine, nullptr);
  // Reads through the page cache of the handle's environment, so the byte may come from memory and
  // not from the file. The test relies on that difference.
  auto page1_byte = [&](DbHandle* h) {
    WorkPage& w = h->env->work_pages[0];
    w.page = 1;
    GetPage(h, w);
    return w.data[100];
  };
  ASSERT_EQ(dbLockFile(mine), 0);
  // Byte 100 is 0 now and becomes 5A in the child. If the parent kept its cached page it would
  // still see 0 at the end.
  EXPECT_EQ(page1_byte(mine), 0);  // now cached
  ASSERT_EQ(dbUnlockFile(mine), 0);
  g_answer_at_phase1 = 1;
  g_attempts = 2;
  dbSetLockWaitCallback(env_, Recorder);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c;
    // The child makes its own environment and handle and does not use the inherited ones, so the
    // two sides share nothing but the file.
    DbEnvironment* env = nullptr;
    dbAllocEnv(&env, 4, 0);
    DbHandle* h = dbOpenFile(env, path_.c_str(), nullptr, nullptr, 10);
    if (!h || dbLockFile(h) != 0) _exit(3);
    WorkPage& w = env->work_pages[0];
    w.page = 1;
    GetPage(h, w);
    w.data[100] = 0x5A;
    PutPage(h, w);  // shared: written at once
    WriteHeader(h);
    if (write(to_parent[1], "L", 1) != 1) _exit(4);
    if (read(to_child[0], &c, 1) != 1) _exit(5);
    if (dbUnlockFile(h) != 0) _exit(6);
    if (write(to_parent[1], "U", 1) != 1) _exit(7);
    // The child leaves by _exit so that it runs neither the rest of the test nor the exit routines
    // copied from the parent. The statuses 3 to 7 name the step that failed.
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  // The child waits for the g byte and so certainly still holds the lock here.
  EXPECT_EQ(dbLockFile(mine), kDbAccessDenied);
  EXPECT_EQ(g_phases, (std::vector<int>{1, 2, 2, 3}));
  // The refused lock did not reload the header, so this is still the counter from before the
  // child's write.
  const std::uint16_t before = mine->change_counter;
  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  EXPECT_EQ(dbLockFile(mine), 0);
  // One header write moves the counter by exactly one.
  EXPECT_EQ(mine->change_counter, before + 1);
  // The reload dropped the cached page: the other process's write is read.
  EXPECT_EQ(page1_byte(mine), 0x5A);
  EXPECT_EQ(dbUnlockFile(mine), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FILES_SOUND({path_});
}

}  // namespace
}  // namespace velor::engine::testing
