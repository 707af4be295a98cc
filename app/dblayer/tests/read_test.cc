// Finds, counts and record reads on real tables: fixed records into a
// caller's buffer, variable records into a TBuffer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "fixture.h"
#include "records.h"
#include "fault/fault.h"

namespace velor::dblayer {
namespace {

using codepage::Ansi;
using testing::CodeOf;
using testing::CreateTable;
using testing::DbTest;
using testing::DeleteRecords;
using testing::FixRecord;
using testing::FixSpec;
using testing::TFixRow;
using testing::TVarRow;
using testing::VarRecord;
using testing::VarSpec;

// Six records inserted out of order; codes in key 0 order: 01..06.
class FixReadTest : public DbTest {
 protected:
  void SetUp() override {
    // positions_ follows the insertion order below, not the key order: positions_[1] belongs to
    // code 01 and positions_[4] to code 06.
    spec_ = FixSpec();
    positions_ = CreateTable(dir_.File("FIX.IDF"), *spec_,
                             {
                                 FixRecord("03", "CEBRAS", "B"),
                                 FixRecord("01", "CABALLOS", "A"),
                                 FixRecord("05", "asnos", "B"),
                                 FixRecord("02", "MULOS", "A"),
                                 FixRecord("06", "BURROS", "C"),
                                 FixRecord("04", "ASNAS", "B"),
                             });
    db_ = dbFOpen(dir_.path().c_str(), "FIX.IDF", &FixSpec);
    // The tests construct TFixRow without handing it a table, so this global has to be set before
    // the first record is made.
    testing::g_fix_table = db_;
  }
  // Codes read by ReadRecord(first) then `next` until false.
  std::vector<std::string> Walk(TFixRow& r, int first, int next) {
    // The read that ends the walk adds no code, but it leaves its failure on r and on the TDB,
    // where callers can check why the walk stopped.
    std::vector<std::string> codes;
    for (bool ok = r.ReadRecord(first); ok; ok = r.ReadRecord(next)) codes.push_back(r.code);
    return codes;
  }

  std::unique_ptr<TDBSpec> spec_;
  std::vector<std::uint32_t> positions_;
  TDB* db_ = nullptr;
};

using Codes = std::vector<std::string>;

// The engine's fatal path (here a page that cannot be read) shows the
// engine's text in the program's error box, captioned as the engine gives
// it, before the process ends with the engine's status.
void ReadThroughAFailingDisk(ui::headless::Headless& ui) {
  // A static pointer, because atexit takes a plain function and a lambda that captures does not
  // convert to one. The initializer runs once, so the assignment after it covers later calls.
  static ui::headless::Headless* shown = &ui;
  shown = &ui;
  // The process ends inside the read, so no assertion after it could look at the dialogs. Printing
  // them to stderr at exit hands them to EXPECT_EXIT, which matches its pattern against that
  // stream.
  std::atexit([] {
    for (const auto& d : shown->Dialogs())
      std::fprintf(stderr, "box [%s] %s\n", d.caption.c_str(), d.text.c_str());
  });
  ui.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  // Armed after SetUp has created and opened the table, so the first read to fail with EIO is one
  // made for the record below.
  velor::fault::FailNth(velor::fault::Op::kRead, 1, EIO, 0);
  TFixRow r;
  r.ReadRecord(kModeFirst);
}

TEST_F(FixReadTest, AnEngineFatalShowsItsTextInAnErrorBoxThenEnds) {
  // In this style the child process runs the test again from its start, SetUp included, and so
  // works on a table of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadThroughAFailingDisk(ui_), ::testing::ExitedWithCode(34),
              "box \\[Error\\] FIX.IDF: ReadPage: Error leyendo pag [0-9]+[[:space:]]+Error 30: ");
}

TEST_F(FixReadTest, WalksEveryKeyBothWays) {
  TFixRow r;
  EXPECT_EQ(Codes({"01", "02", "03", "04", "05", "06"}), Walk(r, kModeFirst, kModeNext));
  EXPECT_EQ(Codes({"06", "05", "04", "03", "02", "01"}), Walk(r, kModeLast, kModePrevious));
  db_->SelectKey(1);  // names through the sort sequence: "asnos" with the capitals
  // The names in order are ASNAS, asnos, BURROS, CABALLOS, CEBRAS, MULOS. Plain byte order would
  // put the lower-case "asnos" last and end the walk with 05.
  EXPECT_EQ(Codes({"04", "05", "06", "01", "03", "02"}), Walk(r, kModeFirst, kModeNext));
  db_->SelectKey(2);  // groups, duplicates in insertion order
  // Group B was inserted as 03, 05, 04 and keeps that order. Key 3 below adds the code as a second
  // part, which turns the same group into 03, 04, 05.
  EXPECT_EQ(Codes({"01", "02", "03", "05", "04", "06"}), Walk(r, kModeFirst, kModeNext));
  db_->SelectKey(3);  // group + code
  EXPECT_EQ(Codes({"01", "02", "03", "04", "05", "06"}), Walk(r, kModeFirst, kModeNext));
  EXPECT_EQ(6, r.GetNumRecords());
}

TEST_F(FixReadTest, ReadModesWithAndWithoutSearchKey) {
  // The search value places the first read and the next mode decides how far the walk goes. "035"
  // lies between 03 and 04, so greater-or-equal starts at 04; "as" matches ASNAS and asnos through
  // the sort sequence, and the walk stops before BURROS.
  struct Case {
    const char* what;
    int key;
    const char* search;  // nil: no search key set
    int first, next;
    Codes codes;
  } cases[] = {
      {"equal", 0, "03", kModeEqual, kModeNextEqual, {"03"}},
      {"prefix", 1, "as", kModePrefix, kModeNextPrefix, {"04", "05"}},
      {"prefix without key is first",
       0,
       nullptr,
       kModePrefix,
       kModeNextPrefix,
       {"01", "02", "03", "04", "05", "06"}},
      {"greater or equal", 0, "035", kModeGreaterOrEqual, kModeNext, {"04", "05", "06"}},
      {"greater", 0, "04", kModeGreater, kModeNext, {"05", "06"}},
      {"next equal in a chain", 2, "B", kModeEqual, kModeNextEqual, {"03", "05", "04"}},
      {"equal not found", 0, "99", kModeEqual, kModeNext, {}},
      {"prefix not found", 1, "Z", kModePrefix, kModeNextPrefix, {}},
      {"greater past the end", 0, "06", kModeGreater, kModeNext, {}},
  };
  for (const Case& c : cases) {
    // A new session for each case, so that no search key is left over: the row without one follows
    // a row that set "as" and would otherwise not test a table without a key.
    delete Session();
    db_ = testing::g_fix_table = dbFOpen(dir_.path().c_str(), "FIX.IDF", &FixSpec);
    TFixRow r;
    db_->SelectKey(c.key);
    if (c.search) db_->SetKey(c.search);
    EXPECT_EQ(c.codes, Walk(r, c.first, c.next)) << c.what;
    EXPECT_TRUE(r.Failed()) << c.what;
    // A search that finds nothing ends in not found, a walk in no more.
    std::int32_t expected = c.codes.empty() ? 17778 : 17779;
    EXPECT_EQ(expected, r.LastCode()) << c.what;
    EXPECT_EQ(expected, db_->LastCode()) << c.what;
  }
  // Neither 17778 nor 17779 may show a message, in any of the cases.
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(FixReadTest, ReadingPastTheEndIsAPlainFalse) {
  TFixRow r;
  ASSERT_TRUE(r.ReadRecord(kModeLast));
  EXPECT_EQ("06", r.code);
  EXPECT_FALSE(r.ReadRecord(kModeNext));
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(17779, r.LastCode());
  EXPECT_EQ(17779, db_->LastCode());
  EXPECT_EQ(nullptr, r.StoredException());
  EXPECT_TRUE(ui_.Dialogs().empty());
  // A read zero-fills the buffer first, a failed one included; Find
  // positions without reading.
  const std::string zeros(sizeof r.row, '\0');
  EXPECT_EQ(zeros, std::string(reinterpret_cast<const char*>(&r.row), sizeof r.row));
  // The buffer still holds zeros from the failed read, so any byte copied by Find would show in
  // the next comparison.
  EXPECT_TRUE(db_->Find(kModeFirst));
  EXPECT_EQ(zeros, std::string(reinterpret_cast<const char*>(&r.row), sizeof r.row));
  EXPECT_EQ(positions_[1], db_->CurrentPosition());
  // Find stood on 01, the first record of key 0, so there is nothing before it and the code is no
  // more records, not not found.
  EXPECT_FALSE(db_->Find(kModePrevious));
  EXPECT_EQ(17779, db_->LastCode());
  EXPECT_TRUE(r.FindRecord(kModeLast));
  EXPECT_EQ(positions_[4], db_->CurrentPosition());
}

TEST_F(FixReadTest, ANextWithoutCurrentRecordRaises) {
  TFixRow r;
  // 17781 is not one of the two codes that read as a plain false, so it raises. The record keeps
  // the code all the same.
  EXPECT_EQ(17781, CodeOf([&] { r.ReadRecord(kModeNext); }));
  EXPECT_EQ(17781, r.LastCode());
  EXPECT_EQ(17781, CodeOf([&] { db_->CurrentPosition(); }));
}

TEST_F(FixReadTest, PositionedReadsFollowTheSelectedKey) {
  TFixRow r;
  db_->SelectKey(1);
  // A read by position also places the cursor in the selected key. The next record by name after
  // CEBRAS is MULOS, code 02; under key 0 it would have been 04.
  ASSERT_TRUE(r.ReadPosition(positions_[0]));  // "03" CEBRAS
  EXPECT_EQ("03", r.code);
  EXPECT_EQ(64, r.LastLength());
  ASSERT_TRUE(r.ReadRecord(kModeNext));
  EXPECT_EQ("02", r.code);  // MULOS follows CEBRAS by name
  EXPECT_TRUE(db_->FindPosition(positions_[5]));
  EXPECT_EQ(positions_[5], db_->CurrentPosition());
}

TEST_F(FixReadTest, ADeletedRecordRaisesOnPositionedRead) {
  // DeleteRecords opens the file for exclusive access in an environment of its own, so the session
  // holding the table open has to go first.
  delete Session();
  DeleteRecords(dir_.File("FIX.IDF"), *spec_, {positions_[2]});
  db_ = testing::g_fix_table = dbFOpen(dir_.path().c_str(), "FIX.IDF", &FixSpec);
  TFixRow r;
  // A deleted position raises instead of reading as not found. The walk below passes over the
  // record without an error, because it goes through the key and not through stored positions.
  EXPECT_EQ(17782, CodeOf([&] { r.ReadPosition(positions_[2]); }));
  EXPECT_EQ(17782, r.LastCode());
  EXPECT_EQ(17782, db_->LastCode());
  EXPECT_EQ(17782, CodeOf([&] { db_->FindPosition(positions_[2]); }));
  EXPECT_EQ(Codes({"01", "02", "03", "04", "06"}), Walk(r, kModeFirst, kModeNext));
  EXPECT_EQ(5u, db_->RecordCount());
}

TEST_F(FixReadTest, OnReadRejectsWithoutMessage) {
  TFixRow r;
  int after = 0;
  r.OnAfterRead = [&](TAbstractRecord&) { ++after; };
  r.reject = "01";
  EXPECT_FALSE(r.ReadRecord(kModeFirst));
  EXPECT_TRUE(r.Failed());
  // Code 0 together with Failed() is what tells a rejected record from the engine's not found and
  // no more records.
  EXPECT_EQ(0, r.LastCode());
  EXPECT_EQ(0, after);
  EXPECT_TRUE(r.ReadRecord(kModeNext));  // the cursor stands on the rejected one
  EXPECT_EQ("02", r.code);
  EXPECT_EQ(1, after);
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(FixReadTest, ADecodeHandlerThatRaisesMakesTheReadRaise) {
  TFixRow r;
  // ShowErrors is on by default, so Message below opens a box, and this queued Enter answers it.
  ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  r.Message("earlier");  // a stored exception from an earlier operation
  // This replaces the handler TFixRow came with, so the read itself succeeds and the raise comes
  // from the decode step.
  r.OnRead = [](TAbstractRecord&, bool&) { throw foundation::Exception("malformed"); };
  EXPECT_THROW(r.ReadRecord(kModeFirst), foundation::Exception);
  // The read cleared "earlier" before it started, and the handler's exception passes through to
  // the caller without being stored on the record.
  EXPECT_EQ(nullptr, r.StoredException());
}

TEST_F(FixReadTest, ARecordLongerThanTheBufferReadsTruncatedAfterABox) {
  TFixRow r;
  char small[20];
  // Twenty bytes take the whole 12-byte code and the first 8 of the 30 bytes of name: "asnos" and
  // three zeros.
  r.SetBuffer(small, sizeof small);
  ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  db_->SelectKey(0);
  db_->SetKey("05");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  // LastLength keeps the record's real length, not the number of bytes that fitted.
  EXPECT_EQ(64, r.LastLength());
  EXPECT_EQ(0, std::memcmp(small, FixRecord("05", "asnos", "B").data(), sizeof small));
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ(Ansi("Se ha leido un registro de tipo TFixRow y su tamaño real (64) ha tenido que "
                 "ser truncado a 20")
                .c_str(),
            ui_.Dialogs()[0].text);
  EXPECT_EQ("Error", ui_.Dialogs()[0].caption);
}

TEST_F(FixReadTest, AShorterRecordLeavesTheRestOfTheBufferZero) {
  TFixRow r;
  char big[100];
  // Filled with 'x' first, so the zeros found after the record can only come from the read. With a
  // 64-byte record in 100 bytes, 36 are left over.
  std::memset(big, 'x', sizeof big);
  r.SetBuffer(big, sizeof big);
  ASSERT_TRUE(r.ReadRecord(kModeFirst));
  EXPECT_EQ(0, std::memcmp(big, FixRecord("01", "CABALLOS", "A").data(), 64));
  EXPECT_EQ(std::string(36, '\0'), std::string(big + 64, 36));
}

TEST_F(DbTest, AnEmptyTableReadsNothing) {
  auto spec = FixSpec();
  CreateTable(dir_.File("EMPTY.IDF"), *spec, {});
  testing::g_fix_table = dbFOpen(dir_.path().c_str(), "EMPTY.IDF", &FixSpec);
  TFixRow r;
  EXPECT_FALSE(r.ReadRecord(kModeFirst));
  // On an empty table even a read of the first record answers not found, where running off the end
  // of a filled table answers 17779.
  EXPECT_EQ(17778, r.LastCode());
  EXPECT_FALSE(r.ReadRecord(kModeLast));
  EXPECT_EQ(0, r.GetNumRecords());
  EXPECT_FALSE(testing::g_fix_table->Find(kModeFirst));
}

// --- variable records ---------------------------------------------------------

class VarReadTest : public DbTest {
 protected:
  void SetUp() override {
    spec_ = VarSpec();
    std::string kb(5000, '\0');
    // A repeating alphabet, so that a piece missing or copied to the wrong place changes the
    // bytes. The "fin" closing the last body does the same for a lost end.
    for (std::size_t i = 0; i < kb.size(); ++i) kb[i] = static_cast<char>('a' + i % 26);
    // With the 8-byte key in front, the records are 8, 20, 5008 and 9011 bytes long, from a bare
    // key to one of several thousand bytes.
    bodies_ = {"", "doce bytes!!", kb, std::string(9000, 'z') + "fin"};
    std::vector<std::string> records;
    const char* keys[] = {"K1", "K2", "K3", "K4"};
    for (std::size_t i = 0; i < bodies_.size(); ++i)
      records.push_back(VarRecord(keys[i], bodies_[i]));
    records_ = records;
    positions_ = CreateTable(dir_.File("VAR.IDF"), *spec_, records);
    testing::g_var_table = dbFOpen(dir_.path().c_str(), "VAR.IDF", &VarSpec);
  }
  std::unique_ptr<TDBSpec> spec_;
  std::vector<std::string> bodies_, records_;
  std::vector<std::uint32_t> positions_;
};

TEST_F(VarReadTest, EachReadHoldsTheRecordAndAZeroByte) {
  // Both ways of reading must give the same bytes and lengths, so the same checks run for the two
  // settings.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole-record reads" : "two-call reads");
    TVarRow r;
    r.SetWholeRecordReads(whole);
    std::size_t i = 0;
    for (bool ok = r.ReadRecord(kModeFirst); ok; ok = r.ReadRecord(kModeNext), ++i) {
      // Stops the test before records_[i] is indexed past its end, should the walk return more
      // than the four records.
      ASSERT_LT(i, records_.size());
      EXPECT_EQ(records_[i].size(), r.LastLength());
      // The appended zero counts in the buffer's length but not in LastLength: the 8-byte record
      // K1 gives 9 bytes here.
      EXPECT_EQ(records_[i] + std::string(1, '\0'), r.Bytes()) << i;
    }
    EXPECT_EQ(records_.size(), i);
    EXPECT_EQ(17779, r.LastCode());
    // The record of 20 bytes (8 of key, 12 of body): 21 bytes, the last zero.
    ASSERT_TRUE(r.ReadPosition(positions_[1]));
    EXPECT_EQ(20, r.LastLength());
    EXPECT_EQ(21u, r.Buffer().Length());
    EXPECT_EQ(0, r.Data()[20]);
    EXPECT_STREQ("doce bytes!!", reinterpret_cast<const char*>(r.Data()) + 8);
  }
}

TEST_F(VarReadTest, SearchKeyAndBackwardReads) {
  TVarRow r;
  testing::g_var_table->SetKey("K3");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  EXPECT_EQ(records_[2] + std::string(1, '\0'), r.Bytes());
  ASSERT_TRUE(r.ReadRecord(kModePrevious));
  EXPECT_EQ(records_[1] + std::string(1, '\0'), r.Bytes());
  testing::g_var_table->SetKey("K9");
  // Unlike the fixed record, which clears its buffer before reading, the variable record leaves
  // its bytes alone when nothing is found.
  EXPECT_FALSE(r.ReadRecord(kModeEqual));
  EXPECT_EQ(17778, r.LastCode());
  // The bytes of the failed read are those of the last good one.
  EXPECT_EQ(records_[1] + std::string(1, '\0'), r.Bytes());
}

TEST_F(VarReadTest, ASharedBufferAndAFailedReadKeepTheirBytes) {
  // The second pass starts with "K9" still set as search key. That does no harm, since its first
  // two reads go by position and to the first record.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole-record reads" : "two-call reads");
    TVarRow r;
    r.SetWholeRecordReads(whole);
    ASSERT_TRUE(r.ReadPosition(positions_[3]));
    EXPECT_EQ(records_[3] + std::string(1, '\0'), r.Bytes());
    // A buffer shared before a read keeps its bytes; the read gets its own.
    std::unique_ptr<foundation::TBuffer> kept = r.Buffer().Share();
    // The 8 bytes of K1 are far fewer than the 9011 being shared, so a read into the same storage
    // would overwrite the start of the kept copy.
    ASSERT_TRUE(r.ReadRecord(kModeFirst));
    EXPECT_EQ(records_[0] + std::string(1, '\0'), r.Bytes());
    EXPECT_EQ(records_[3] + std::string(1, '\0'),
              std::string(reinterpret_cast<const char*>(kept->Data()), kept->Length()));
    // A read that finds nothing leaves the last record's bytes.
    testing::g_var_table->SetKey("K9");
    EXPECT_FALSE(r.ReadRecord(kModeEqual));
    EXPECT_EQ(17778, r.LastCode());
    EXPECT_EQ(records_[0] + std::string(1, '\0'), r.Bytes());
  }
}

TEST_F(DbTest, WholeRecordReadsTakeTheLargestRecord) {
  auto spec = VarSpec();
  // 64,504 bytes in all, the most a data file takes, then a short record.
  constexpr std::size_t kLargest = 64504;
  // The empty VarRecord measures the key part, 8 bytes, which leaves 64,496 for the body.
  const std::string largest =
      VarRecord("K1", std::string(kLargest - VarRecord("K1", "").size(), 'w'));
  ASSERT_EQ(kLargest, largest.size());
  CreateTable(dir_.File("VAR.IDF"), *spec, {largest, VarRecord("K2", "corto")});
  testing::g_var_table = dbFOpen(dir_.path().c_str(), "VAR.IDF", &VarSpec);
  TVarRow r;
  r.SetWholeRecordReads(true);
  ASSERT_TRUE(r.ReadRecord(kModeFirst));
  EXPECT_EQ(kLargest, r.LastLength());
  EXPECT_TRUE(largest + std::string(1, '\0') == r.Bytes());  // not printed: 64 KiB
  // The short record has 13 bytes, 14 with the zero. The buffer's length must come down from the
  // largest record's, or old 'w' bytes would follow.
  ASSERT_TRUE(r.ReadRecord(kModeNext));
  EXPECT_EQ(VarRecord("K2", "corto") + std::string(1, '\0'), r.Bytes());
}

}  // namespace
}  // namespace velor::dblayer
