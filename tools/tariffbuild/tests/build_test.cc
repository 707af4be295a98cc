// Directories written through the engine: the sample built by the CTest
// fixture (VELOR_TARIFF_DATA/sample) and builds made here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "env.h"
#include "filecheck/filecheck.h"
#include "idf_format.h"
#include "idf_open.h"
#include "literal_tables.h"
#include "record_read.h"
#include "sample_model.h"
#include "search_key.h"
#include "tariff/codekey.h"
#include "tariffbuild/news.h"
#include "tariffbuild/tariffbuild.h"

namespace velor::tariffbuild {
namespace {

namespace fs = std::filesystem;
using tariffsrc::Table;

// Checks finished directories by reading them back through the engine, through the file checker
// and as plain bytes. The tests that only read use the sample directory, while those that build
// write into a Scratch directory and compare the outcome with the sample or with the literal rows
// of kTables. Engine owns the environment and the handles a test opens, so a test can stop at a
// failed assertion without leaking them.
const std::string kSample = std::string(VELOR_TARIFF_DATA) + "/sample";

// A file that cannot be opened comes back as an empty string, so the header test asserts the size
// before it reads any header field.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A scratch directory of the build tree, removed at the end.
class Scratch {
 public:
  // The process id keeps test processes running at the same time out of each other's directories.
  // The constructor only clears the path and does not create it, so a test can check whether the
  // build did.
  explicit Scratch(const std::string& name)
      : path_(fs::path(VELOR_TARIFF_DATA) / ("scratch-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Engine {
 public:
  Engine() { engine::dbAllocEnv(&env_, 0, 0); }
  ~Engine() {
    // Handles are closed before the environment they were opened in is freed. Failed opens never
    // enter the list, so no null handle is closed here.
    for (engine::DbHandle* h : handles_) engine::dbCloseFile(h);
    engine::dbFreeEnv(env_);
  }
  // Opens an index file of the sample read-only without a spec.
  engine::DbHandle* Open(const std::string& dir, const char* index) {
    engine::DbHandle* h =
        engine::dbOpenFile(env_, (dir + "/" + index).c_str(), nullptr, nullptr, 5);
    if (h) handles_.push_back(h);
    return h;
  }

 private:
  engine::DbEnvironment* env_ = nullptr;
  std::vector<engine::DbHandle*> handles_;
};

class BuiltSample : public SampleModelTest {};

TEST_F(BuiltSample, HeadersHoldTheProgramsSpecsAndRecordFiles) {
  Engine e;
  for (const SpecRow& row : kTables) {
    SCOPED_TRACE(row.index);
    engine::DbHandle* handle = e.Open(kSample, row.index);
    ASSERT_NE(handle, nullptr);
    DbFileSpec spec{};
    ASSERT_EQ(engine::dbGetFileSpec(handle, &spec), 0);
    ExpectSpecOfRow(spec, row);
    // The raw bytes give the record file name and the record count, which ExpectSpecOfRow does not
    // look at.
    std::string header = ReadAll(fs::path(kSample) / row.index);
    ASSERT_GE(header.size(), engine::kIdfHeaderSize);
    engine::idf::Header h(reinterpret_cast<std::uint8_t*>(header.data()));
    EXPECT_STREQ(h.dtf_name(), row.data);
    EXPECT_EQ(h.record_count(), (*model_)[row.table].size());
  }
}

TEST_F(BuiltSample, EveryIndexAndRecordFilePassesTheIndependentChecker) {
  std::vector<std::string> indexes;
  for (const SpecRow& row : kTables) indexes.push_back(kSample + "/" + row.index);
  filecheck::Report report = filecheck::CheckIndexes(indexes, filecheck::TestOptions());
  EXPECT_TRUE(report.ok()) << report.Text();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(kSample))
    files.insert(entry.path().filename().string());
  std::set<std::string> expected;
  // The set folds the shared record files together: 14 tables give 28 names, less one repeat each
  // of CVELOR.DTF and NEX.DTF, so 26, and the news file makes 27.
  for (const SpecRow& row : kTables) expected.insert({row.index, row.data});
  expected.insert(kNewsFileName);  // the shipment's news, beside the tables
  EXPECT_EQ(files, expected);
}

TEST_F(BuiltSample, TwoBuildsOfOneSourceAreByteIdentical) {
  Scratch a("a"), b("b");
  BuildDirectory(*model_, a.path().string());
  BuildDirectory(*model_, b.path().string());
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(kSample)) {
    const std::string name = entry.path().filename().string();
    if (name == kNewsFileName) continue;  // copied by the program, not by BuildDirectory
    // The fixture was built into another directory by another process, so anything taken from the
    // path or the process id would show up as a difference.
    const std::string fixture = ReadAll(entry.path());
    EXPECT_EQ(ReadAll(a.path() / name), fixture) << name;
    EXPECT_EQ(ReadAll(b.path() / name), fixture) << name;
    ++compared;
  }
  // With 14 tables this is 26, which proves that the loop met every index and record file and did
  // not pass on a nearly empty directory.
  EXPECT_EQ(compared, 2 * kTables.size() - 2);  // two shared record files
}

TEST_F(BuiltSample, EveryIndexedWordFindsItsPostings) {
  Engine e;
  std::map<std::pair<Table, std::string>, std::set<std::string>> expected;
  for (Table t : {Table::kFileS, Table::kFileSX}) {
    const std::size_t size = t == Table::kFileS ? 3 : 2;
    // Bodies are cut into fixed units of 3 bytes for FILE-S and 2 for FILE-SX. Records with the
    // same head pour into one set, because the key is not unique and a word's postings may be
    // spread over several records.
    for (const tariffsrc::Record& r : (*model_)[t])
      for (std::size_t i = 0; i + size <= r.body.size(); i += size)
        expected[{t, r.head}].insert(r.body.substr(i, size));
  }
  // Guards against passing with nothing to look up.
  ASSERT_GT(expected.size(), 50u);
  engine::DbHandle* s = e.Open(kSample, "FILE-S.IDF");
  engine::DbHandle* sx = e.Open(kSample, "FILE-SX.IDF");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(sx, nullptr);
  for (const auto& [which, postings] : expected) {
    engine::DbHandle* h = which.first == Table::kFileS ? s : sx;
    ASSERT_EQ(engine::dbSelectKey(h, 0), 0);
    // Both tables have one key of 12 bytes at offset 0, which is the whole head, so the head
    // serves as the search key as it stands.
    ASSERT_EQ(engine::dbSetKeyOpaque(h, which.second.data(), 12), 0);
    std::set<std::string> found;
    std::uint8_t buffer[4096];
    const std::size_t size = which.first == Table::kFileS ? 3 : 2;
    // The first read uses mode 0 and the following ones mode 8, until the engine returns a nonzero
    // code. This gathers all the records under the key, not just the first.
    for (int mode = 0;; mode = 8) {
      std::uint16_t length = 0;
      if (engine::dbReadRecord(h, mode, engine::ReadBuffer::Of(buffer), &length, 0, 0) != 0) break;
      // Starts behind the 12-byte head. A FILE-S record of length 18 gives units at 12 and 15, and
      // the next start, 18, ends the loop.
      for (std::size_t i = 12; i + size <= length; i += size)
        found.insert(std::string(reinterpret_cast<char*>(buffer) + i, size));
    }
    EXPECT_EQ(found, postings) << which.second;
  }
}

TEST_F(BuiltSample, EngineRefusalsStopTheBuildAndLeaveNoDirectory) {
  tariffsrc::TariffModel m = *model_;
  // A second note under an existing key of FILE-N, whose key is unique.
  tariffsrc::Record copy = m[Table::kFileN].front();
  copy.place = "second note";
  // Placed right after the original, the copy keeps the key order and is inserted second, so it is
  // the copy's place that the error must name. The self-check does not look for duplicate keys,
  // which leaves the refusal to the engine.
  m[Table::kFileN].insert(m[Table::kFileN].begin() + 1, copy);
  Scratch out("refused");
  try {
    BuildDirectory(m, out.path().string());
    ADD_FAILURE() << "built";
  } catch (const BuildError& e) {
    EXPECT_EQ(e.place(), "second note");
    EXPECT_NE(std::string(e.what()).find("17780"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(out.path()));
  // Nor its temporary directory (other tests build beside it meanwhile).
  const std::string tmp = out.path().filename().string() + ".tmp";
  // A result of 0 from rfind with start 0 means the name begins with the temporary name, whatever
  // process id follows it.
  for (const auto& entry : fs::directory_iterator(VELOR_TARIFF_DATA))
    EXPECT_NE(entry.path().filename().string().rfind(tmp, 0), 0u) << entry.path();
}

TEST_F(BuiltSample, VariantOptionsChangeOnlyWhatTheyName) {
  Options options;
  // CVELOR.DTF must still appear, because CFILE-N shares it and is still written.
  options.omitTables = {TariffTable::kCFileD};
  options.omitDataFiles = {"FILE-H.DTF"};
  options.keyFlags = KeyFlagsChange{TariffTable::kFileP, 1, 1};
  Scratch out("variant");
  BuildDirectory(*model_, out.path().string(), options);
  EXPECT_FALSE(fs::exists(out.path() / "CFILE-D.IDF"));
  EXPECT_TRUE(fs::exists(out.path() / "CFILE-N.IDF"));
  EXPECT_TRUE(fs::exists(out.path() / "CVELOR.DTF"));
  EXPECT_FALSE(fs::exists(out.path() / "FILE-H.DTF"));
  EXPECT_TRUE(fs::exists(out.path() / "FILE-H.IDF"));
  Engine e;
  engine::DbHandle* p = e.Open(out.path().string(), "FILE-P.IDF");
  ASSERT_NE(p, nullptr);
  DbFileSpec spec{};
  ASSERT_EQ(engine::dbGetFileSpec(p, &spec), 0);
  // FILE-P normally has flags 3 on both of its first two keys. Only key 1 was changed, so key 0
  // has to keep its 3.
  EXPECT_EQ(spec.keys[0].flags, 3);
  EXPECT_EQ(spec.keys[1].flags, 1);
  EXPECT_EQ(ReadAll(out.path() / "FILE-I.IDF"), ReadAll(fs::path(kSample) / "FILE-I.IDF"));
}

}  // namespace
}  // namespace velor::tariffbuild
