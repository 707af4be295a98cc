// The Linux file layer: share modes, whole-file locks, positional I/O with
// its retries, growth by zero blocks, errno as Windows numbers.
#include "file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "brix32.h"
#include "test_support.h"
#include "fault/fault.h"

namespace velor::engine {
namespace {

using testing::TempDir;
namespace fault = velor::fault;

// The access modes that the loops below combine. Both share-mode loops try each as the first open
// against each as the second, 16 ordered pairs in all.
constexpr std::uint32_t kFlags[] = {5, 6, 9, 10};

// Whether a second open with `second` may join a first one with `first`,
// as Windows share modes decide it.
bool ShareAllows(std::uint32_t first, std::uint32_t second) {
  struct Mode {
    bool read, write, share_read, share_write;
  };
  // The read-only test comes first and settles the mode by itself, so 5 and 6 end up with the same
  // sharing. A mode that matches neither flag, such as 9, reads and writes and shares nothing.
  auto mode = [](std::uint32_t f) {
    if (f & DB_ACCESS_READONLY) return Mode{true, false, true, false};
    if (f & DB_ACCESS_SHARED) return Mode{true, true, true, true};
    return Mode{true, true, false, false};
  };
  Mode a = mode(first), b = mode(second);
  // Sharing must hold in both directions: the first open has to permit what the second wants, and
  // the second has to tolerate what the first already has. With 10 then 6, the first shares
  // reading and the new open does not write, but the new open does not share writing while the
  // first one writes, so the answer is false.
  return (!b.read || a.share_read) && (!b.write || a.share_write) && (!a.read || b.share_read) &&
         (!a.write || b.share_write);
}

// ShareAllows supplies the expected codes for the tests between descriptors and between processes,
// so its own answers are pinned by hand here. A slip in the model would otherwise shift the
// expectations of both.
TEST(ShareModes, TheMatrixIsTheExpectedOne) {
  // The matrix spelled out: read-only opens share each other; 10 shares only
  // with 10; 9 shares with nothing.
  EXPECT_TRUE(ShareAllows(5, 5));
  EXPECT_TRUE(ShareAllows(5, 6));
  EXPECT_TRUE(ShareAllows(6, 6));
  EXPECT_TRUE(ShareAllows(10, 10));
  EXPECT_FALSE(ShareAllows(5, 10));
  EXPECT_FALSE(ShareAllows(10, 6));
  for (std::uint32_t f : kFlags) {
    EXPECT_FALSE(ShareAllows(9, f));
    EXPECT_FALSE(ShareAllows(f, 9));
  }
}

// Two descriptors in one process must conflict just as strangers do, so the markers have to belong
// to the open file and not to the process.
TEST(ShareModes, BetweenDescriptorsOfOneProcess) {
  TempDir dir;
  std::string path = dir.File("a.dtf");
  testing::MakeType0(path);
  for (std::uint32_t first : kFlags) {
    for (std::uint32_t second : kFlags) {
      // Declared inside the inner loop so that each pair starts with both files closed. An open
      // left over from the pair before, say one with 9, would turn the next expected 0 into 32.
      File a, b;
      ASSERT_EQ(a.OpenExisting(path, first, false), 0u);
      std::uint32_t code = b.OpenExisting(path, second, false);
      // 32 is the Windows sharing violation. The refused File must also stay closed, which the
      // next check covers.
      EXPECT_EQ(code, ShareAllows(first, second) ? 0u : 32u) << first << " then " << second;
      EXPECT_EQ(b.is_open(), code == 0);
    }
  }
  // Once the first descriptor is closed, its markers are gone.
  File a, b;
  ASSERT_EQ(a.OpenExisting(path, 9, false), 0u);
  a.Close();
  EXPECT_EQ(b.OpenExisting(path, 9, false), 0u);
}

// The parent keeps its file open while a forked child tries the second mode on the same path. The
// child makes no gtest checks of its own; it sends its code through a pipe and the parent compares
// it.
TEST(ShareModes, BetweenProcesses) {
  TempDir dir;
  std::string path = dir.File("a.dtf");
  testing::MakeType0(path);
  for (std::uint32_t first : kFlags) {
    File a;
    ASSERT_EQ(a.OpenExisting(path, first, false), 0u);
    for (std::uint32_t second : kFlags) {
      int result_pipe[2];
      ASSERT_EQ(pipe(result_pipe), 0);
      pid_t child = fork();
      if (child == 0) {
        // A fresh open of the path, not the inherited descriptor of the parent, so the share check
        // runs as for an unrelated program.
        File b;
        std::uint32_t code = b.OpenExisting(path, second, false);
        (void)!write(result_pipe[1], &code, sizeof code);
        // Leaves at once, without running destructors. Returning instead would let the child carry
        // on with the rest of the test as a second copy of the parent.
        _exit(0);
      }
      // 99 is neither of the two expected codes, so a value that was not filled in cannot pass for
      // an answer.
      std::uint32_t code = 99;
      ASSERT_EQ(read(result_pipe[0], &code, sizeof code), static_cast<ssize_t>(sizeof code));
      waitpid(child, nullptr, 0);
      close(result_pipe[0]);
      close(result_pipe[1]);
      EXPECT_EQ(code, ShareAllows(first, second) ? 0u : 32u) << first << " then " << second;
    }
  }
}

TEST(ShareModes, CreateReplacesOnlyAFileNobodyHolds) {
  TempDir dir;
  std::string path = dir.File("a.idf");
  testing::WriteBytes(path, testing::Bytes("old contents"));
  File reader;
  ASSERT_EQ(reader.OpenExisting(path, 5, false), 0u);
  File created;
  // The refusal has to come before the file is emptied. Opening with truncation first and checking
  // the share mode afterwards would return 32 with the old contents already gone.
  EXPECT_EQ(created.Create(path), 32u);
  EXPECT_EQ(testing::ReadBytes(path), testing::Bytes("old contents")) << "not truncated";
  reader.Close();
  ASSERT_EQ(created.Create(path), 0u);
  EXPECT_EQ(testing::FileSize(path), 0u);
  File again;
  EXPECT_EQ(again.OpenExisting(path, 6, false), 32u) << "created without sharing";
  created.Close();
  ASSERT_EQ(again.Create(dir.File("new.idf")), 0u);
  EXPECT_EQ(testing::FileSize(dir.File("new.idf")), 0u);
}

// Only a regular file opens: a folder, a FIFO (which must not hold the open
// until a writer comes) and a device are refused with 5 in every mode.
TEST(ShareModes, OnlyARegularFileIsAFile) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.idf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {{"folder", dir.path()}, {"FIFO", fifo}, {"device", "/dev/null"}};
  for (const Case& c : cases) {
    for (std::uint32_t flags : kFlags) {
      SCOPED_TRACE(::testing::Message() << c.what << ", flags " << flags);
      File f;
      EXPECT_EQ(testing::OpenNotWaiting(c.path, [&] { return f.OpenExisting(c.path, flags, false); }),
                5u);
      EXPECT_FALSE(f.is_open());
    }
  }
  // A regular file opened so is an ordinary, blocking descriptor.
  const std::string plain = dir.File("plain.idf");
  testing::WriteBytes(plain, {1, 2, 3});
  File f;
  ASSERT_EQ(f.OpenExisting(plain, 5, false), 0u);
  // An open that must not wait on a FIFO can use O_NONBLOCK, but the flag may not remain set on
  // the descriptor handed out.
  EXPECT_EQ(fcntl(f.fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(Locks, WholeFileLocksConflictBetweenDescriptors) {
  TempDir dir;
  std::string path = dir.File("a.idf");
  testing::MakeType0(path);
  File a, b;
  // Mode 10 is used twice because it is the one writing mode that lets a second writer in; with 9
  // the second open would already fail with 32.
  ASSERT_EQ(a.OpenExisting(path, 10, false), 0u);
  ASSERT_EQ(b.OpenExisting(path, 10, false), 0u);
  // Starts as true so that the false expected below must have been written by the probe.
  bool enforced = true;
  ASSERT_EQ(a.ProbeLock(&enforced), 0u);
  EXPECT_FALSE(enforced) << "nobody holds the lock yet";
  ASSERT_EQ(a.Lock(), 0u);
  // Locking again does not nest: after these two calls a single Unlock is enough for b to get the
  // lock.
  EXPECT_EQ(a.Lock(), 0u) << "the same descriptor locks again";
  // 33 is the Windows lock violation, distinct from the 32 of a refused open.
  EXPECT_EQ(b.Lock(), 33u);
  // Here a itself holds the lock. A descriptor does not conflict with its own lock, so the probe
  // has to look from another one to report true.
  ASSERT_EQ(a.ProbeLock(&enforced), 0u);
  EXPECT_TRUE(enforced) << "a second descriptor sees the lock";
  ASSERT_EQ(a.Unlock(), 0u);
  EXPECT_EQ(b.Lock(), 0u);
  EXPECT_EQ(a.Lock(), 33u);
  b.Close();  // closing releases
  EXPECT_EQ(a.Lock(), 0u);
}

TEST(Locks, ReadOnlyDescriptorsTakeReadLocks) {
  TempDir dir;
  std::string path = dir.File("a.idf");
  testing::MakeType0(path);
  File r1, r2, w;
  ASSERT_EQ(r1.OpenExisting(path, 6, false), 0u);
  ASSERT_EQ(r2.OpenExisting(path, 6, false), 0u);
  EXPECT_EQ(r1.Lock(), 0u);
  EXPECT_EQ(r2.Lock(), 0u) << "readers share";
  bool enforced = false;
  // Another reader could still lock here, as r2 just did, so true means that an exclusive lock
  // would be refused.
  ASSERT_EQ(r1.ProbeLock(&enforced), 0u);
  EXPECT_TRUE(enforced) << "a writer would be kept out";
  // The whole-file lock does not reach the share markers beyond 2^32.
  File shared;
  // Both readers must go first, since mode 10 cannot join an open 6 and would get 32.
  r1.Close();
  r2.Close();
  ASSERT_EQ(w.OpenExisting(path, 10, false), 0u);
  ASSERT_EQ(w.Lock(), 0u);
  // Opening succeeds although w has locked the whole file. If that lock covered the share markers
  // too, this open would fail instead of only the Lock after it.
  EXPECT_EQ(shared.OpenExisting(path, 10, false), 0u);
  EXPECT_EQ(shared.Lock(), 33u);
}

TEST(Locks, FailuresComeFromTheSeam) {
  fault::Scope scope;
  TempDir dir;
  std::string path = dir.File("a.idf");
  testing::MakeType0(path);
  File a;
  ASSERT_EQ(a.OpenExisting(path, 10, false), 0u);
  // An injected EAGAIN gives the same 33 as a real conflict. ENOLCK only has to give some failure,
  // and the last call shows that a failed attempt does not keep the descriptor from locking later.
  fault::FailNth(fault::Op::kLock, 1, EAGAIN);
  EXPECT_EQ(a.Lock(), 33u);
  fault::FailNth(fault::Op::kLock, 1, ENOLCK);
  EXPECT_NE(a.Lock(), 0u);
  EXPECT_EQ(a.Lock(), 0u);
}

TEST(Io, ReadAndWriteKeepALogicalPosition) {
  TempDir dir;
  std::string path = dir.File("a.dat");
  testing::WriteBytes(path, testing::Bytes("0123456789"));
  File f;
  ASSERT_EQ(f.OpenExisting(path, 9, false), 0u);
  char buf[4] = {};
  std::size_t done = 0;
  ASSERT_EQ(f.Read(buf, 3, &done), 0u);
  EXPECT_EQ(std::string(buf, done), "012");
  EXPECT_EQ(f.position(), 3u);
  std::uint64_t at = 0;
  // The read left the position at 3, so two further is 5. The write then replaces bytes 5 and 6
  // and moves it to 7, which gives "01234ab789" at the end.
  ASSERT_EQ(f.Seek(2, SeekFrom::kCurrent, &at), 0u);
  EXPECT_EQ(at, 5u);
  ASSERT_EQ(f.Write("ab", 2, &done), 0u);
  EXPECT_EQ(f.position(), 7u);
  ASSERT_EQ(f.Seek(-1, SeekFrom::kEnd, &at), 0u);
  EXPECT_EQ(at, 9u);
  ASSERT_EQ(f.Read(buf, 4, &done), 0u);
  EXPECT_EQ(done, 1u) << "short only at the end of the file";
  // The position is 10 after reading the last byte, so this would land at -10. The seek is refused
  // with 131 and the position stays where it was.
  EXPECT_EQ(f.Seek(-20, SeekFrom::kCurrent, &at), 131u);
  EXPECT_EQ(f.position(), 10u);
  EXPECT_EQ(testing::ReadBytes(path), testing::Bytes("01234ab789"));
  // No O_APPEND and O_CLOEXEC on the descriptor.
  int fl = fcntl(f.fd(), F_GETFL);
  EXPECT_EQ(fl & O_APPEND, 0);
  EXPECT_NE(fcntl(f.fd(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(Io, InterruptedAndPartialTransfersAreRetried) {
  fault::Scope scope;
  TempDir dir;
  std::string path = dir.File("a.dat");
  testing::WriteBytes(path, std::vector<std::uint8_t>(100, 7));
  File f;
  ASSERT_EQ(f.OpenExisting(path, 9, false), 0u);
  std::uint8_t buf[100];
  std::size_t done = 0;
  // The first call is interrupted and a later one comes back short. ReadAt has to go on until all
  // 100 bytes are in, and done must hold the total, not the size of the last piece.
  fault::FailNth(fault::Op::kRead, 1, EINTR);
  fault::ShortNth(fault::Op::kRead, 2, 10, 3);
  ASSERT_EQ(f.ReadAt(0, buf, 100, &done), 0u);
  EXPECT_EQ(done, 100u);
  fault::Reset();
  // The file holds sevens, so any byte that the resumed write skipped would show up as a 7 among
  // the nines.
  std::vector<std::uint8_t> data(100, 9);
  fault::FailNth(fault::Op::kWrite, 1, EINTR);
  fault::ShortNth(fault::Op::kWrite, 2, 30);
  ASSERT_EQ(f.WriteAt(0, data.data(), data.size(), &done), 0u);
  EXPECT_EQ(done, 100u);
  EXPECT_EQ(testing::ReadBytes(path), data);
}

TEST(Io, ErrorsBecomeWindowsNumbers) {
  fault::Scope scope;
  TempDir dir;
  std::string path = dir.File("a.dat");
  testing::WriteBytes(path, std::vector<std::uint8_t>(16));
  File f;
  ASSERT_EQ(f.OpenExisting(path, 9, false), 0u);
  std::uint8_t buf[8];
  std::size_t done = 0;
  struct Case {
    fault::Op op;
    int err;
    std::uint32_t code;
  };
  // The number depends on the operation as well as on errno: EIO becomes 30 for a read, 29 for a
  // write and 31 for a size query. A full disk and an exhausted quota both become 112.
  const Case cases[] = {
      {fault::Op::kRead, EIO, 30},      {fault::Op::kWrite, EIO, 29},
      {fault::Op::kWrite, ENOSPC, 112}, {fault::Op::kWrite, EDQUOT, 112},
      {fault::Op::kRead, EBADF, 6},     {fault::Op::kStat, EIO, 31},
  };
  for (const Case& c : cases) {
    fault::FailNth(c.op, 1, c.err);
    std::uint32_t code = 0;
    std::uint64_t size = 0;
    if (c.op == fault::Op::kRead) code = f.ReadAt(0, buf, 8, &done);
    if (c.op == fault::Op::kWrite) code = f.WriteAt(0, buf, 8, &done);
    if (c.op == fault::Op::kStat) code = f.Size(&size);
    EXPECT_EQ(code, c.code) << c.err;
    fault::Reset();
  }
}

TEST(Io, TruncateAndFlush) {
  fault::Scope scope;
  TempDir dir;
  std::string path = dir.File("a.dat");
  testing::WriteBytes(path, std::vector<std::uint8_t>(64, 1));
  File f;
  ASSERT_EQ(f.OpenExisting(path, 9, true), 0u);
  ASSERT_EQ(f.Truncate(24), 0u);
  // Truncate also moves the logical position to the new end, though nothing was read or written
  // before it.
  EXPECT_EQ(f.position(), 24u);
  EXPECT_EQ(testing::FileSize(path), 24u);
  EXPECT_EQ(f.Flush(), 0u);
  fault::FailNth(fault::Op::kSync, 1, EIO);
  EXPECT_EQ(f.Flush(), 29u);
  fault::FailNth(fault::Op::kTruncate, 1, EROFS);
  EXPECT_EQ(f.Truncate(0), 19u);
}

TEST(Paths, ResolvedToOneAbsoluteName) {
  TempDir dir;
  testing::MakeType0(dir.File("FILE-I.DTF"));
  std::uint32_t err = 0;
  std::string exact = ResolveFilePath(dir.File("FILE-I.DTF"), &err);
  EXPECT_EQ(err, 0u);
  EXPECT_EQ(exact, dir.File("FILE-I.DTF"));
  // The folder "sub" is not created here, so "sub\.." must cancel out in the text of the name and
  // not by visiting the folder. Backslashes count as separators, and the lower-case name has to
  // find FILE-I.DTF.
  std::string windows = dir.path() + "\\sub\\..\\.\\file-i.dtf";
  EXPECT_EQ(ResolveFilePath(windows, &err), exact);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The working directory belongs to the whole process, so it is put back below. The check in
  // between is an EXPECT, which does not leave the test early and skip that step.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(ResolveFilePath("File-I.dtf", &err), exact);
  ASSERT_EQ(chdir(cwd), 0);
  // A file that does not exist is no error here; its name comes back unchanged and the open or
  // existence check can report it.
  EXPECT_EQ(ResolveFilePath(dir.File("missing.dtf"), &err), dir.File("missing.dtf"));
  // 5001 characters, beyond the 4096 of PATH_MAX on Linux. The empty result goes with 206 in err.
  std::string long_path = "/" + std::string(5000, 'a');
  EXPECT_EQ(ResolveFilePath(long_path, &err), "");
  EXPECT_EQ(err, 206u);
}

TEST(Paths, ExistenceAndRightsGoThroughTheSeam) {
  fault::Scope scope;
  TempDir dir;
  testing::MakeType0(dir.File("a.dtf"));
  EXPECT_EQ(FileExists(dir.File("a.dtf")), 0u);
  EXPECT_EQ(FileExists(dir.File("b.dtf")), 2u);
  EXPECT_EQ(FileReadable(dir.File("a.dtf")), 0u);
  // The rights check asks through the stat operation, so a fault there reaches FileWritable:
  // EACCES becomes 5, access denied. Running out of descriptors in the open below becomes 4.
  fault::FailNth(fault::Op::kStat, 1, EACCES);
  EXPECT_EQ(FileWritable(dir.File("a.dtf")), 5u);
  File f;
  fault::FailNth(fault::Op::kOpen, 1, EMFILE, 0);
  EXPECT_EQ(f.OpenExisting(dir.File("a.dtf"), 5, false), 4u);
}

}  // namespace
}  // namespace velor::engine
