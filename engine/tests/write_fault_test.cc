// Failing writes in the middle of an operation. For every write an
// operation makes (page writes, appends, data-file writes and cuts, counted
// at the file layer's fault seam), a child process runs the operation with
// that write failing; the parent then finds the files sound and every key
// reaching the records it reached before (a shared handle undoes the whole
// operation), or, on an exclusive handle, the fatal end and a checker that
// names what is left without crashing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "fatal.h"
#include "fault/fault.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {
namespace fault = velor::fault;

// 96-byte unique key (capacity 9, half-fill 5) and a chained i32.
DbFileSpec FaultSpec() {
  return MakeSpec(100, 1024, {{0, {{0, 96, 0}}}, {1, {{96, 4, 2}}}});
}
Record Row(const std::string& name, std::int32_t group, char fill = 0) {
  Record r = TextRecord(100, {{0, name}});
  if (fill) r[90] = static_cast<std::uint8_t>(fill);
  idf::Put32(r.data() + 96, static_cast<std::uint32_t>(group));
  return r;
}

struct Case {
  const char* name;
  int prepared;  // rows "r000".. inserted in ascending order first
  std::function<void(DbHandle*)> prepare;
  const char* stand_on;  // the row the cursor stands on for the operation, or null
  std::function<std::int32_t(DbHandle*)> op;
};

// Stands the handle's cursor on the row named `name`.
void Seek(DbHandle* h, const std::string& name) {
  KeyBuffer key{};
  std::memcpy(key.data(), name.data(), name.size());
  DbCursor c{};
  ASSERT_EQ(SearchTree(h, c, 0, kModeEqual, SearchKey{&key, 96}), 0) << name;
  c.active = true;
  h->cursor = c;
}

std::int32_t InsertRow(DbHandle* h, Record r) {
  return dbIns(h, r.data(), static_cast<std::uint16_t>(r.size()));
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"InsertIntoEmpty", 0, nullptr, nullptr,
       [](DbHandle* h) { return InsertRow(h, Row("first", 1)); }},
      {"InsertWithLeafAndRootSplit", 49, nullptr, nullptr,
       [](DbHandle* h) { return InsertRow(h, Row("r049", 3)); }},
      {"InsertAsChainAppend", 20, nullptr, nullptr,
       [](DbHandle* h) { return InsertRow(h, Row("chain-more", 4)); }},
      {"InsertIntoReusedSlot", 20,
       [](DbHandle* h) {
         Seek(h, "r005");
         ASSERT_EQ(dbDel(h), 0);
       },
       nullptr, [](DbHandle* h) { return InsertRow(h, Row("reuse", 2)); }},
      {"UpdateKeepingItsKey", 20, nullptr, "r007",
       [](DbHandle* h) {
         Record r = Row("r007", 7 % 5, 'U');
         return dbUpdate(h, r.data(), 100);
       }},
      {"UpdateMovingToAnotherLeaf", 30, nullptr, "r002",
       [](DbHandle* h) {
         Record r = Row("z-moved", 1);
         return dbUpdate(h, r.data(), 100);
       }},
      {"UpdateRefusedAsDuplicate", 20, nullptr, "r003",
       [](DbHandle* h) {
         Record r = Row("r010", 1);
         return dbUpdate(h, r.data(), 100);
       }},
      {"DeleteWithMerge", 49, nullptr, "r012", [](DbHandle* h) { return dbDel(h); }},
      {"Clear", 30, nullptr, nullptr, [](DbHandle* h) { return dbClearIdfFile(h); }},
  };
  return cases;
}

// What every key reaches, as record bytes in key order.
using Reach = std::vector<std::vector<Record>>;

class WriteFaultTest : public WriteTest, public ::testing::WithParamInterface<Case> {
 protected:
  std::string Idf() const { return Path("t.idf"); }
  std::string Dtf() const { return Path("t.dtf"); }

  void SetUp() override {
    WriteTest::SetUp();
    const Case& c = GetParam();
    DbHandle* h = Make(FaultSpec(), kExclusive, "t.idf");
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < c.prepared; ++i)
      ASSERT_EQ(InsertRow(h, Row(Numbered("r%03d", i), i % 5)), 0);
    if (c.prepare) c.prepare(h);
    ASSERT_EQ(dbCloseFile(h), 0);
    before_idf_ = ReadBytes(Idf());
    before_dtf_ = ReadBytes(Dtf());
    before_ = ReachOfFiles();
  }

  void Restore() {
    WriteBytes(Idf(), before_idf_);
    WriteBytes(Dtf(), before_dtf_);
  }

  Reach ReachOfFiles() {
    Reach reach;
    DbHandle* h = Open(Idf(), 5);
    EXPECT_NE(h, nullptr);
    if (!h) return reach;
    for (std::size_t k = 0; k < 2; ++k) {
      reach.emplace_back();
      for (std::uint32_t offset : WalkKey(h, k)) {
        Record r(100, 0);
        DtfPosition pos{offset, 0};
        EXPECT_EQ(h->ops.read(h->dtf, &pos, r, 0, 0), 0);
        reach.back().push_back(r);
      }
    }
    dbCloseFile(h);
    return reach;
  }

  // Runs the case's operation in a child on the files as prepared, with
  // `arm` run just before it; the child tells the write and cut counts and
  // the result through a pipe. Returns the child's exit status (-1 killed).
  struct Outcome {
    int status = -1;
    bool returned = false;
    std::int32_t code = 0;
    int writes = 0, cuts = 0;
  };
  Outcome RunChild(std::uint32_t flags, const std::function<void()>& arm) {
    Restore();
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      SetMessageBoxHook([](const char*, const char*) {});
      DbEnvironment* env = nullptr;
      dbAllocEnv(&env, 16, 0);
      DbHandle* h = dbOpenFile(env, Idf().c_str(), nullptr, nullptr, flags);
      if (!h) _exit(3);
      if (GetParam().stand_on) Seek(h, GetParam().stand_on);
      fault::Reset();
      arm();
      std::int32_t code = GetParam().op(h);
      if (flags & DB_ACCESS_EXCLUSIVE) dbFlushFile(h);  // the write-out
      std::int32_t report[3] = {code, fault::Calls(fault::Op::kWrite),
                                fault::Calls(fault::Op::kTruncate)};
      fault::Reset();
      if (write(fds[1], report, sizeof report) != sizeof report) _exit(4);
      _exit(0);
    }
    close(fds[1]);
    Outcome out;
    std::int32_t report[3];
    if (read(fds[0], report, sizeof report) == sizeof report) {
      out.returned = true;
      out.code = report[0];
      out.writes = report[1];
      out.cuts = report[2];
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }

  Record before_idf_, before_dtf_;
  Reach before_;
};

TEST_P(WriteFaultTest, SharedHandleIsLeftAsBeforeOrAfter) {
  // The operation's writes, counted without a fault; and the result after.
  Outcome clean = RunChild(kShared, [] {});
  ASSERT_TRUE(clean.returned) << "status " << clean.status;
  ASSERT_GT(clean.writes, 0);
  EXPECT_FILES_SOUND({Idf()});
  const Reach after = ReachOfFiles();
  const bool refused = clean.code != 0;

  struct Failure {
    fault::Op op;
    int nth;
    int error;
  };
  std::vector<Failure> failures;
  for (int n = 1; n <= clean.writes; ++n) {
    failures.push_back({fault::Op::kWrite, n, EIO});
    failures.push_back({fault::Op::kWrite, n, ENOSPC});
  }
  for (int n = 1; n <= clean.cuts; ++n) failures.push_back({fault::Op::kTruncate, n, EIO});

  for (const Failure& f : failures) {
    SCOPED_TRACE(::testing::Message() << (f.op == fault::Op::kWrite ? "write " : "cut ") << f.nth
                                      << (f.error == EIO ? " EIO" : " ENOSPC"));
    Outcome o = RunChild(kShared, [&] { fault::FailNth(f.op, f.nth, f.error); });
    // Either a returned code or the fatal end; never a success.
    if (o.returned)
      EXPECT_NE(o.code, 0);
    else
      EXPECT_EQ(o.status, kFatalStatus);
    EXPECT_FILES_SOUND({Idf()});
    const Reach now = ReachOfFiles();
    EXPECT_TRUE(now == before_ || (!refused && now == after));
    // Shared units put back every byte they changed.
    EXPECT_EQ(ReadBytes(Idf()), before_idf_);
    EXPECT_EQ(ReadBytes(Dtf()), before_dtf_);
  }
}

TEST_P(WriteFaultTest, ExclusiveHandleEndsFatallyAndTheCheckerNamesWhatIsLeft) {
  Outcome clean = RunChild(kExclusive, [] {});
  ASSERT_TRUE(clean.returned) << "status " << clean.status;
  for (int n = 1; n <= clean.writes; ++n) {
    SCOPED_TRACE(::testing::Message() << "write " << n);
    Outcome o = RunChild(kExclusive, [&] { fault::FailNth(fault::Op::kWrite, n, EIO); });
    if (o.returned)
      EXPECT_NE(o.code, 0);  // a data-file store or reservation: returned, not fatal
    else
      EXPECT_EQ(o.status, kFatalStatus);
    filecheck::Report r = filecheck::CheckIndex(Idf(), filecheck::TestOptions());
    (void)r.Text();  // torn files are allowed; reading them must be safe
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, WriteFaultTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velor::engine::testing
