// The file-level entries, the fault lines, the test helper and the idfcheck
// program, on fixtures written to a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "filecheck/filecheck.h"
#include "filecheck/testing.h"
#include "fixture.h"
#include "good_fixtures.h"

namespace {

namespace fs = std::filesystem;
using filecheck::Kind;
using fixture::Bytes;
using fixture::Pair;

// Gives each test its own folder, named by process id and test name, so that tests running in
// parallel do not touch each other's files.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("filecheck-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const Bytes& b) {
    std::string path = (dir_ / name).string();
    // The stream is a temporary, so the file is closed at the end of this statement, before a
    // checker opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
  }
  // Both files go into one folder because the index stores only a bare record-file name. Returns
  // the index path.
  std::string WritePair(const Pair& p, const std::string& idf_name, const std::string& dtf_name) {
    Write(dtf_name, p.dtf);
    return Write(idf_name, p.idf);
  }

  // Runs idfcheck; returns its exit code and fills `out`.
  int Run(const std::string& args, std::string& out) {
    // Standard error is merged into the output, so usage messages show up in `out` too.
    std::string cmd = std::string(IDFCHECK_PATH) + " " + args + " 2>&1";
    FILE* f = ::popen(cmd.c_str(), "r");
    char buf[4096];
    out.clear();
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    int status = ::pclose(f);
    // A program ended by a signal has no exit code; -1 matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_F(Files, RecordFileFoundIgnoringCase) {
  // On a case-sensitive file system, opening the header's name as it stands would miss this file.
  std::string idf = WritePair(fixture::Small(), "SMALL.IDF", "small.dtf");  // header: SMALL.DTF
  EXPECT_FILES_SOUND({idf});
}

TEST_F(Files, MissingOrUnreadableFilesAreReported) {
  Pair p = fixture::Small();
  // Only the index is written, so the record file its header names is absent.
  std::string idf = Write("SMALL.IDF", p.idf);
  filecheck::Report r = filecheck::CheckIndex(idf);
  EXPECT_TRUE(r.unreadable());
  ASSERT_EQ(r.faults.size(), 1u) << r.Text();
  // Offset 18 is the data-file name in the header, so the fault points at the field that led
  // nowhere.
  EXPECT_EQ(r.faults[0].Line(), idf + " page 0 offset 18: unreadable: record file \"SMALL.DTF\" " +
                                    "not found beside the index");
  r = filecheck::CheckIndex((dir_ / "NONE.IDF").string());
  EXPECT_TRUE(r.unreadable());
  // A folder passed as a record file must be reported as unreadable.
  r = filecheck::CheckDataFile(dir_.string());
  EXPECT_TRUE(r.unreadable());
  // A FIFO in place of either file is refused at once, never waited on.
  const std::string fifo = (dir_ / "FIFO.IDF").string();
  // Opening a FIFO for reading normally blocks until a writer appears, so a checker that simply
  // opened it would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_TRUE(filecheck::CheckIndex(fifo).unreadable());
  // mkfifo fails on an existing path, so the name is cleared first; removing a missing file is no
  // error.
  fs::remove(dir_ / "SMALL.DTF");
  ASSERT_EQ(::mkfifo((dir_ / "SMALL.DTF").c_str(), 0644), 0);
  r = filecheck::CheckIndex(idf);
  EXPECT_TRUE(r.unreadable()) << r.Text();
}

// Files of 8 GiB, sparse: the index is read as far as its header counts
// pages and the record file a stretch at a time, so each check answers at
// once with its length fault instead of reading gigabytes.
TEST_F(Files, HugeSparseFilesAreCheckedByTheirPagesAndSlots) {
  // 8589934592 bytes, above both limits: 65535 * 4096 = 268431360 for an index and 4295032830 for
  // a record file.
  constexpr uint64_t kHuge = 8ull << 30;
  Pair p = fixture::Small();
  std::string idf = WritePair(p, "SMALL.IDF", "SMALL.DTF");
  const fs::path dtf = dir_ / "SMALL.DTF";
  fs::resize_file(idf, kHuge);
  filecheck::Report r = filecheck::CheckIndex(idf);
  ASSERT_EQ(r.Count(Kind::kLength), 1u) << r.Text();
  // No second fault: the pages the header counts are still checked and still sound.
  EXPECT_EQ(r.faults.size(), 1u) << r.Text();
  EXPECT_NE(
      r.faults[0].text.find("but the file has 8589934592 bytes, more than any index can have"),
      std::string::npos)
      << r.Text();

  // The record file too: past its slots the walk meets zeros and stops.
  fs::resize_file(idf, p.idf.size());
  // The index is back at its own size, so the faults below come from the record file alone.
  fs::resize_file(dtf, kHuge);
  // Both entries must give the same answer: the record file checked by itself and through its
  // index.
  for (const filecheck::Report& d :
       {filecheck::CheckDataFile(dtf.string()), filecheck::CheckIndex(idf)}) {
    EXPECT_FALSE(d.unreadable()) << d.Text();
    ASSERT_EQ(d.Count(Kind::kSlotWalk), 1u) << d.Text();
    EXPECT_NE(d.Text().find("file of 8589934592 bytes is longer than a record file can be"),
              std::string::npos)
        << d.Text();
    // Exactly one slot header fault shows that the walk stops at the first zero slot instead of
    // reporting the zeros that follow.
    ASSERT_EQ(d.Count(Kind::kSlotHeader), 1u) << d.Text();
    // The first zero slot starts where the real slots end, at the original file size.
    EXPECT_NE(d.Text().find(" offset " + std::to_string(p.dtf.size()) +
                            ": slot header: status is neither 'A' nor 'D'"),
              std::string::npos)
        << d.Text();
  }
}

TEST_F(Files, FaultLinesNameFilePageAndOffset) {
  Pair p = fixture::Small();
  // Page 1 starts at 1024, its item count takes 2 bytes, and one leaf item is 8 key bytes plus a
  // 6-byte pointer. This is therefore the first key byte of the second item, at offset 1040, and
  // "BRAVO" turns into "ARAVO".
  p.idf[1024 + 2 + 14] = 'A';  // "ARAVO": still in order, unlike its record
  // Byte 7 of the slot header is the status.
  p.dtf[1120 + 7] = 'X';
  std::string idf = WritePair(p, "SMALL.IDF", "SMALL.DTF");
  filecheck::Report r = filecheck::CheckIndex(idf);
  std::string text = r.Text();
  EXPECT_NE(text.find(idf + " page 1 offset 1040: key bytes: key 1: leaf key \"ARAVO   \" but "
                            "the record at 1064 gives \"BRAVO   \""),
            std::string::npos)
      << text;
  // This line has no "page" because record files are addressed by offset alone.
  EXPECT_NE(text.find((dir_ / "SMALL.DTF").string() +
                      " offset 1120: slot header: status is neither 'A' nor 'D'"),
            std::string::npos)
      << text;
}

TEST_F(Files, IndexFilesSharingARecordFile) {
  // Two index files over one record file, each indexing part of it.
  fixture::Dtf0 d;
  std::vector<fixture::Position> pos;
  for (const char* w : {"ANA", "BEA", "CAI", "DAN"}) pos.push_back(d.Live(fixture::Pad(w, 4)));
  // Builds an index over the chosen words. The numbers in `which` must ascend, since leaf items
  // are stored in key order.
  auto index = [&](std::vector<int> which) {
    fixture::Idf x(1024, {fixture::KeySpec{{{0, 4, 0}}, 0}}, "SHARED.DTF");
    std::vector<fixture::LeafItem> items;
    for (int i : which) items.push_back({fixture::Pad(std::string(1, "ABCD"[i]), 0), {}});
    items.clear();
    const char* words[] = {"ANA", "BEA", "CAI", "DAN"};
    for (int i : which) items.push_back({fixture::Pad(words[i], 4), fixture::Pointer(pos[i])});
    x.Tree(0, items, 9, 9, 1);
    // The count covers this index's own entries, not the four records in the shared file.
    x.SetRecordCount(static_cast<uint32_t>(which.size()));
    return x.Build();
  };
  Write("SHARED.DTF", d.bytes());
  std::string a = Write("A.IDF", index({0, 2}));
  std::string b = Write("B.IDF", index({1, 3}));
  std::string c = Write("C.IDF", index({1, 2}));
  // Together A and B reach all four records, so even the default test options, which want each
  // live record indexed, pass.
  EXPECT_FILES_SOUND({a, b});
  // Alone, A leaves B's records unindexed.
  EXPECT_EQ(filecheck::CheckIndex(a, filecheck::TestOptions()).Count(Kind::kNotIndexed), 2u);
  // The default options do not ask for full indexing, so A passes on its own.
  EXPECT_TRUE(filecheck::CheckIndex(a).ok());
  // C indexes record CAI, which A indexes too.
  filecheck::Report r = filecheck::CheckIndexes({a, c});
  ASSERT_EQ(r.Count(Kind::kIndexedTwice), 1u) << r.Text();
  // A is checked first and claims the record, so the fault falls on C, the later file.
  EXPECT_EQ(r.faults[0].file, c);
  EXPECT_EQ(r.faults[0].page, 1);
  // Items are 4 key bytes plus a 6-byte pointer, so CAI, the second item of C, starts 10 bytes
  // after the item count.
  EXPECT_EQ(r.faults[0].offset, 1024u + 2 + 10);
}

TEST_F(Files, TestHelperFailsWithTheReport) {
  Pair p = fixture::Small();
  // Offset 828 is the record count in the header; the tree still holds 3 entries.
  fixture::Put32(p.idf, 828, 7);
  std::string idf = WritePair(p, "SMALL.IDF", "SMALL.DTF");
  ::testing::AssertionResult r = filecheck::FilesSound({idf});
  // Calls FilesSound directly, because EXPECT_FILES_SOUND would fail this test instead of letting
  // it examine the message.
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("record count: record count 7, but key 1 holds 3"),
            std::string::npos)
      << r.message();
}

TEST_F(Files, Program) {
  std::string good = WritePair(fixture::Chained(), "CHAIN.IDF", "CHAIN.DTF");
  Pair bad = fixture::Small();
  // Offset 839 holds the length of the free-page list; the list itself still has one page.
  fixture::Put16(bad.idf, 839, 0);
  std::string damaged = WritePair(bad, "SMALL.IDF", "SMALL.DTF");
  std::string typed_dtf = Write("TYPED.DTF", fixture::Typed().dtf);
  std::string out;
  EXPECT_EQ(Run(good, out), 0) << out;
  // A clean run prints nothing.
  EXPECT_EQ(out, "");
  // One faulty file among several makes the exit code 1, and only its faults are printed.
  EXPECT_EQ(Run(good + " " + damaged, out), 1);
  EXPECT_EQ(
      out,
      damaged + " page 0 offset 839: free list: free count 0, but the free list holds 1 pages\n");
  EXPECT_EQ(Run("--stats " + good, out), 0);
  // Key 2 is chained: its 3 leaf entries lead to 5 chain items, as several records share a key
  // value.
  EXPECT_NE(out.find("key 2: height 2, 3 entries, 5 chain items"), std::string::npos) << out;
  EXPECT_EQ(Run("--dtf " + typed_dtf + " --type 2", out), 0) << out;
  // Without --type the file is read as type 0, and its records do not form a valid table and
  // slots.
  EXPECT_EQ(Run("--dtf " + typed_dtf, out), 1) << out;  // not a type-0 file
  // Exit code 2 covers both an unreadable file and, below, an unknown option.
  EXPECT_EQ(Run((dir_ / "MISSING.IDF").string(), out), 2);
  EXPECT_EQ(Run("--bogus " + good, out), 2);
}

}  // namespace
