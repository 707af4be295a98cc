// The write path and the index rebuild on tables opened read-write, with the
// independent file checker over the rebuilt index; and, behind the engine
// seam, what real files cannot produce.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "dblayer/engine_seam.h"
#include "filecheck/testing.h"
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
using testing::ReadBytes;
using testing::TFixRow;
using testing::TVarRow;
using testing::VarRecord;
using testing::VarSpec;
using ui::headless::Answer;
using ui::headless::Key;
namespace fault = velor::fault;

using Codes = std::vector<std::string>;

// Opens a table and hands back a raw pointer. The spec goes in before Open and may be null, as two
// callers below pass it.
TDB* OpenTable(const std::string& path, std::unique_ptr<TDBSpec> spec, std::uint32_t access) {
  TDB* db = new TDB;
  db->SetSpec(std::move(spec));
  db->Open(path.c_str(), access);
  return db;
}

// Lists the codes in the order of one key. It leaves the table on that key with the walk run to
// its end, so a caller that needs another key or record must select it again.
Codes Walk(TFixRow& r, int key) {
  r.DB()->SelectKey(key);
  Codes codes;
  // ReadRecord returns false at the end of the key, which ends the loop; an empty table gives an
  // empty list.
  for (bool ok = r.ReadRecord(kModeFirst); ok; ok = r.ReadRecord(kModeNext))
    codes.push_back(r.code);
  return codes;
}

class WriteTest : public DbTest {
 protected:
  void SetUp() override {
    spec_ = FixSpec();
    path_ = dir_.File("FIX.IDF");
    // The rows go in out of order, so data-file order (03, 01, 05, 02, 06, 04) differs from both
    // code and name order and a walk shows which one it followed. positions_ has the same order:
    // positions_[0] is 03 and positions_[4] is 06.
    positions_ = CreateTable(path_, *spec_,
                             {FixRecord("03", "CEBRAS", "B"), FixRecord("01", "CABALLOS", "A"),
                              FixRecord("05", "ASNOS", "B"), FixRecord("02", "MULOS", "A"),
                              FixRecord("06", "BURROS", "C"), FixRecord("04", "ASNAS", "B")});
  }
  // The rows in the tests work on the table held in this global, so Open comes before any use of a
  // TFixRow.
  void Open(std::uint32_t access) { testing::g_fix_table = OpenTable(path_, FixSpec(), access); }
  // Records every event of `r` in `events_`.
  void Listen(TAbstractRecord& r) {
    // The handlers keep the pointer `what` and this fixture. Both outlive the row: the texts are
    // literals and the row is a local of the test body.
    auto note = [this](const char* what) {
      return [this, what](TAbstractRecord&) { events_.push_back(what); };
    };
    r.OnBeforeInsert = note("before insert");
    r.OnAfterInsert = note("after insert");
    r.OnBeforeUpdate = note("before update");
    r.OnAfterUpdate = note("after update");
    r.OnBeforeDelete = note("before delete");
    r.OnAfterDelete = note("after delete");
  }

  std::unique_ptr<TDBSpec> spec_;
  std::string path_;
  std::vector<std::uint32_t> positions_;
  std::vector<std::string> events_;
};

TEST_F(WriteTest, InsertUpdateDeleteWithTheirEvents) {
  Open(kAccessExclusiveReadWrite);
  TFixRow r;
  Listen(r);
  std::string row = FixRecord("07", "ZORROS", "C");
  std::memcpy(&r.row, row.data(), sizeof r.row);
  r.InsertRecord();
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(7u, testing::g_fix_table->RecordCount());

  // SetKey gives the value that the following kModeEqual read looks for on the selected key, here
  // the code.
  testing::g_fix_table->SetKey("03");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  // Nine letters and the final zero make 10 bytes. The new name moves 03 from fifth place in name
  // order (after CABALLOS) to the first, so the update has to move an index entry too.
  std::memcpy(r.row.name, "AARDVARKS", 10);
  r.UpdateRecord();
  // Goes back to the code key explicitly, because "02" is a code and would be looked up in
  // whichever key is selected.
  testing::g_fix_table->SelectKey(0);
  testing::g_fix_table->SetKey("02");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  r.DeleteRecord();

  EXPECT_EQ((std::vector<std::string>{"before insert", "after insert", "before update",
                                      "after update", "before delete", "after delete"}),
            events_);
  // 02 is gone and 07 is there: six rows plus one less one leaves six.
  EXPECT_EQ(Codes({"01", "03", "04", "05", "06", "07"}), Walk(r, 0));
  // By name: AARDVARKS, ASNAS, ASNOS, BURROS, CABALLOS, ZORROS.
  EXPECT_EQ(Codes({"03", "04", "05", "06", "01", "07"}), Walk(r, 1));
  EXPECT_EQ(6u, testing::g_fix_table->RecordCount());
  // Closed before the checker reads the files, so that it judges their final state.
  testing::g_fix_table->Close();
  EXPECT_FILES_SOUND({path_});
}

TEST_F(WriteTest, AFailedWriteRaisesAfterItsAfterEvent) {
  Open(kAccessExclusiveReadWrite);
  TFixRow r;
  Listen(r);
  std::string dup = FixRecord("03", "OTRO", "Z");
  std::memcpy(&r.row, dup.data(), sizeof r.row);
  // Code 03 is already taken, so the engine answers 17780. The same code must reach the exception,
  // the row and the table, and the after event has to run although the insert failed.
  EXPECT_EQ(17780, CodeOf([&] { r.InsertRecord(); }));
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(17780, r.LastCode());
  EXPECT_EQ(17780, testing::g_fix_table->LastCode());
  EXPECT_EQ((std::vector<std::string>{"before insert", "after insert"}), events_);
  // The table is released: it reads on.
  EXPECT_EQ(6u, testing::g_fix_table->RecordCount());
  EXPECT_TRUE(r.ReadRecord(kModeFirst));
}

TEST_F(WriteTest, AReadOnlyTableRefusesWrites) {
  Open(kAccessExclusiveReadOnly);
  TFixRow r;
  // Reads a record first, so that update and delete have a current one and the refusal can come
  // from the access mode alone.
  ASSERT_TRUE(r.ReadRecord(kModeFirst));
  EXPECT_EQ(17785, CodeOf([&] { r.UpdateRecord(); }));
  EXPECT_EQ(17785, CodeOf([&] { r.DeleteRecord(); }));
  EXPECT_EQ(17785, CodeOf([&] { r.InsertRecord(); }));
  EXPECT_EQ(6u, testing::g_fix_table->RecordCount());
}

// --- variable records ---------------------------------------------------------

TEST_F(DbTest, AnUpdateRightAfterAReadWritesTheRecordWithoutTheReadsZero) {
  auto spec = VarSpec();
  std::string path = dir_.File("VAR.IDF");
  CreateTable(path, *spec, {VarRecord("K1", "uno"), VarRecord("K2", "doce bytes!!")});
  testing::g_var_table = OpenTable(path, VarSpec(), kAccessExclusiveReadWrite);
  TVarRow r;
  // Either way of reading: the update rewrites K2 as it was.
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole-record reads" : "two-call reads");
    r.SetWholeRecordReads(whole);
    testing::g_var_table->SetKey("K2");
    ASSERT_TRUE(r.ReadRecord(kModeEqual));
    // VarRecord gives 20 bytes here, 8 before the 12 of the text, and the read adds a zero: 21 in
    // the buffer. Writing the buffer back as it stands would make the record one byte longer.
    ASSERT_EQ(21u, r.Buffer().Length());
    r.UpdateRecord();
    // Reads the record again from the table, since the row's own buffer could not show what was
    // stored.
    testing::g_var_table->SetKey("K2");
    ASSERT_TRUE(r.ReadRecord(kModeEqual));
    EXPECT_EQ(20, r.LastLength());  // not 21
    EXPECT_EQ(VarRecord("K2", "doce bytes!!") + std::string(1, '\0'), r.Bytes());
  }

  // New bytes are written as they are, a final zero included.
  std::string fresh = VarRecord("K2", "otro cuerpo") + std::string(1, '\0');
  // SetData marks these bytes as the caller's own, so the final zero belongs to the record: 8 + 11
  // + 1 = 20 bytes must come back, where dropping the zero would give 19.
  r.SetData(fresh.data(), static_cast<std::uint32_t>(fresh.size()));
  r.UpdateRecord();
  testing::g_var_table->SetKey("K2");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  EXPECT_EQ(fresh.size(), r.LastLength());
  // A bigger body through an insert after a read of another record.
  std::string big = VarRecord("K3", std::string(6000, 'q'));
  // The row last read K2, yet the insert must store the 6008 bytes set here under K3 and not be
  // tied to the earlier read.
  r.SetData(big.data(), static_cast<std::uint32_t>(big.size()));
  r.InsertRecord();
  testing::g_var_table->SetKey("K3");
  ASSERT_TRUE(r.ReadRecord(kModeEqual));
  // The read adds its zero again, so 6008 stored bytes come back as 6009.
  EXPECT_EQ(big + std::string(1, '\0'), r.Bytes());
  testing::g_var_table->Close();
  EXPECT_FILES_SOUND({path});
}

// --- rebuild ------------------------------------------------------------------

// Samples the newest progress window at each pump.
struct ProgressSeen {
  std::string caption, line;
  int min = 0, max = 0, position = 0;
  // Starts as true, so the later check for false also proves that a window was sampled.
  bool cancel = true;
};
// Both arguments are held by reference in the hook, so `seen` must live through every pump that
// finds a progress window.
void Watch(ui::headless::Headless& ui, ProgressSeen& seen) {
  ui.SetPumpHook([&ui, &seen] {
    // A pump without a window leaves the last sample in place, which is how the test can read it
    // after the rebuild has ended.
    if (ui.ProgressWindows().empty()) return;
    auto* w = ui.ProgressWindows().back();
    seen = {w->Caption(), w->Line(0).text,   w->Bar().min,
            w->Bar().max, w->Bar().position, w->CancelButton().present};
  });
}

TEST_F(WriteTest, ReindexRebuildsEveryKeyFromTheLiveRecords) {
  // Deleted before the table is opened, so the rebuild meets two deleted records in the data file
  // and has to leave them out.
  DeleteRecords(path_, *spec_, {positions_[0], positions_[4]});  // 03 and 06
  Open(kAccessExclusiveReadWrite);
  ProgressSeen seen;
  Watch(ui_, seen);
  ASSERT_TRUE(testing::g_fix_table->Reindex());
  EXPECT_EQ("Reindexando", seen.caption);
  EXPECT_EQ("Reindexando " + path_, seen.line);
  EXPECT_EQ(1, seen.min);
  // The bar runs to the live records: six stored less two deleted.
  EXPECT_EQ(4, seen.max);
  EXPECT_FALSE(seen.cancel);
  // A rebuild that indexes every live record ends without a box.
  EXPECT_TRUE(ui_.Dialogs().empty());
  TFixRow r;
  EXPECT_EQ(Codes({"01", "02", "04", "05"}), Walk(r, 0));
  EXPECT_EQ(Codes({"04", "05", "01", "02"}), Walk(r, 1));
  // Group A holds 01 and 02, group B holds 05 and 04. 05 was stored before 04, so it comes first
  // although its code and name sort later.
  EXPECT_EQ(Codes({"01", "02", "05", "04"}), Walk(r, 2));  // chains in data-file order
  EXPECT_EQ(Codes({"01", "02", "04", "05"}), Walk(r, 3));
  EXPECT_EQ(4u, testing::g_fix_table->RecordCount());
  testing::g_fix_table->Close();
  EXPECT_FILES_SOUND({path_});
}

TEST_F(WriteTest, ReindexOfAReadOnlyTableIsRefusedAndChangesNothing) {
  // Both files are copied before the call, so that a refusal after a partial clear would show as a
  // difference.
  auto idf = ReadBytes(path_);
  auto dtf = ReadBytes(dir_.File("FIX.dtf"));
  Open(kAccessExclusiveReadOnly);
  // The error box waits for an answer, so the key is queued before the call that opens it.
  ui_.Queue(Answer::Press(Key::Enter));
  EXPECT_FALSE(testing::g_fix_table->Reindex());
  ASSERT_EQ(1u, ui_.Dialogs().size());
  // The expected text goes through Ansi because the messages carry accented letters in the ANSI
  // page; the path is joined as it is.
  EXPECT_EQ(Ansi("Imposible crear índices para el archivo '").c_str() + path_ +
                Ansi("'.\nCausa: Operación no permitida").c_str(),
            ui_.Dialogs()[0].text);
  EXPECT_EQ(idf, ReadBytes(path_));
  EXPECT_EQ(dtf, ReadBytes(dir_.File("FIX.dtf")));
  EXPECT_EQ(6u, testing::g_fix_table->RecordCount());
}

TEST_F(WriteTest, ReindexIsRefusedWhileAnotherTableSharesTheDataFile) {
  // A second index over the same data file.
  DbEnvironment* env = nullptr;
  ASSERT_EQ(0, dbAllocEnv(&env, 16, 0));
  TDBSpec by_name;
  by_name.SetRecordLength(64);
  by_name.AddKey("NAME", kKeyDuplicates, 12, 30);
  std::string other = dir_.File("BYNAME.IDF");
  // Creates an index alone, naming the existing data file, so that two index files now refer to
  // the same records.
  ASSERT_EQ(0, dbCreateIdf(env, other.c_str(), "FIX.dtf", 0, by_name.BuildFileSpec()));
  dbFreeEnv(env);

  Open(kAccessExclusiveReadWrite);
  // The pointer is dropped but the table stays open, which is what makes the data file shared
  // during the rebuild.
  OpenTable(other, nullptr, kAccessExclusiveReadWrite);
  auto idf = ReadBytes(path_);
  auto idf2 = ReadBytes(other);
  auto dtf = ReadBytes(dir_.File("FIX.dtf"));
  ui_.Queue(Answer::Press(Key::Enter));
  EXPECT_FALSE(testing::g_fix_table->Reindex());
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ(Ansi("Imposible crear índices para el archivo '").c_str() + path_ +
                Ansi("'.\nCausa: Operación no permitida").c_str(),
            ui_.Dialogs()[0].text);
  EXPECT_EQ(idf, ReadBytes(path_));
  EXPECT_EQ(idf2, ReadBytes(other));
  EXPECT_EQ(dtf, ReadBytes(dir_.File("FIX.dtf")));
  TFixRow r;
  // The index still answers in full, so the refusal came before anything was cleared.
  EXPECT_EQ(Codes({"01", "02", "03", "04", "05", "06"}), Walk(r, 0));
}

// The real engine, with a full disk for the first index write after the
// index was cleared.
class DiskFullAfterClear : public DbEngine {
 public:
  std::int32_t ClearIdfFile(DbHandle* handle) override {
    // The real clear runs first and the fault is armed afterwards; armed earlier, it would be used
    // up by a write of the clear itself.
    std::int32_t code = DbEngine::ClearIdfFile(handle);
    fault::ShortNth(fault::Op::kWrite, 1, 0);
    return code;
  }
};

TEST_F(WriteTest, ADiskFullDuringTheRebuildStopsItWithABox) {
  fault::Scope faults;
  Open(kAccessExclusiveReadWrite);
  DiskFullAfterClear engine;
  SetEngine(&engine);
  ui_.Queue(Answer::Press(Key::Enter));
  bool done = testing::g_fix_table->Reindex();
  // The engine is a local object, so the seam is reset before it goes out of scope, and before the
  // ASSERT below, which can leave the test early.
  SetEngine(nullptr);
  EXPECT_FALSE(done);
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ("Disco lleno", ui_.Dialogs()[0].text);
}

// --- an index file at its largest size ---------------------------------------

// The 28-byte key text of record `n`, in ascending order.
std::string FullKey(int n) {
  char text[32];
  // Padding with zeros makes byte order equal to number order: 42 becomes 26 zeros and "42". The
  // 28 digits and the terminator take 29 of the 32 bytes.
  std::snprintf(text, sizeof text, "%028d", n);
  return std::string(text, 28);
}

// Makes `path` with eight 28-byte keys over 1024-byte pages and inserts
// records in ascending order until the index file has no page left (half
// full leaves use up its 65535 pages before any tree is too deep). Returns
// the records stored.
int FillIndex(const std::string& path) {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = 28;
  spec.page_size = 1024;
  spec.key_count = 8;
  // Every key covers the same 28 bytes, the whole record, so each insert adds an entry to eight
  // trees and the pages run out sooner.
  for (DbKeyDescriptor& key : spec.keys) key = DbKeyDescriptor{1, 0, {DbKeyPart{0, 28, 0}}};
  DbEnvironment* env = nullptr;
  // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
  EXPECT_EQ(0, dbAllocEnv(&env, 4096, 0));
  EXPECT_EQ(0, dbCreateFiles(env, path.c_str(), nullptr, 0, &spec));
  DbHandle* h = dbOpenFile(env, path.c_str(), nullptr, &spec, kAccessExclusiveReadWrite);
  int n = 0;
  std::int32_t code = 0;
  // n moves on only after a successful insert. If the insert of key 5 fails, keys 0 to 4 are
  // stored and n is 5, which is both the count of records and the first key not stored.
  for (std::string key = FullKey(n); (code = dbIns(h, key.data(), 28)) == 0; key = FullKey(++n)) {
  }
  // Any other code would also end the loop, so this confirms that it stopped for lack of pages.
  EXPECT_EQ(17784, code);
  EXPECT_EQ(0, dbCloseFile(h));
  dbFreeEnv(env);
  return n;
}

TEST_F(WriteTest, AnInsertIntoAFullIndexFileSaysTheFileIsAtItsLargestSize) {
  const std::string full = dir_.File("FULL.IDF");
  const int stored = FillIndex(full);
  TDB* db = OpenTable(full, nullptr, kAccessExclusiveReadWrite);
  TDBFixRecord r;
  r.SetDB(db);
  // The first key not stored, so the insert cannot fail as a duplicate.
  std::string key = FullKey(stored);
  r.SetBuffer(key.data(), 28);
  // Stays empty if nothing is raised, and the comparison below then fails.
  std::string message;
  try {
    r.InsertRecord();
  } catch (const EDBError& e) {
    EXPECT_EQ(17784, e.ErrorCode());
    message = e.Message();
  }
  const std::string text =
      Ansi("Archivo IDF lleno: ha alcanzado su tamaño máximo (65535 páginas)").c_str();
  EXPECT_EQ("Error 17784 en el archivo  'FULL.IDF'\n\n" + text, message);
  EXPECT_EQ(text, dbErrorText(Session()->Env(), 17784));
  // The refused insert must not count as a record.
  EXPECT_EQ(static_cast<std::uint32_t>(stored), db->RecordCount());
  delete db;
}

// --- behind the seam ----------------------------------------------------------

// The real engine, except that the first `damaged` inserts answer a code
// that asks for a rebuild (without inserting).
class DamagedOnInsert : public DbEngine {
 public:
  explicit DamagedOnInsert(std::int32_t code, int damaged = 1) : code_(code), left_(damaged) {}
  std::int32_t Ins(DbHandle* handle, void* bytes, std::uint16_t length) override {
    // Counts refused calls as well, so one refusal and one retry make 2.
    ++inserts;
    if (left_ > 0) {
      --left_;
      return code_;
    }
    return DbEngine::Ins(handle, bytes, length);
  }
  int inserts = 0;

 private:
  std::int32_t code_;
  int left_;
};

TEST_F(WriteTest, ARebuildCodeRebuildsAndRetriesTheWrite) {
  for (std::int32_t code : {17794, 17816, 17817, 17818}) {
    // Each pass starts from a new session, but the files keep the rows of the passes before: the
    // count goes 6, 7, 8, 9, so it is compared with `before` and not with a fixed number.
    delete Session();
    Open(kAccessExclusiveReadWrite);
    std::uint32_t before = testing::g_fix_table->RecordCount();
    DamagedOnInsert engine(code);
    SetEngine(&engine);
    TFixRow r;
    Listen(r);
    events_.clear();
    // The code differs in each pass because the earlier rows are still stored and a repeated code
    // would be refused.
    std::string row = FixRecord(("N" + std::to_string(code)).c_str(), "NUEVO", "Z");
    std::memcpy(&r.row, row.data(), sizeof r.row);
    ProgressSeen seen;
    Watch(ui_, seen);
    r.InsertRecord();
    SetEngine(nullptr);
    EXPECT_EQ(2, engine.inserts) << code;
    EXPECT_EQ("Reindexando", seen.caption) << code;
    EXPECT_FALSE(r.Failed()) << code;
    EXPECT_EQ(before + 1, testing::g_fix_table->RecordCount()) << code;
    // One pair of events for two engine inserts: the retry happens inside the write.
    EXPECT_EQ((std::vector<std::string>{"before insert", "after insert"}), events_);
    testing::g_fix_table->Close();
    EXPECT_FILES_SOUND({path_});
  }
}

TEST_F(WriteTest, AFailedRebuildEndsTheWriteSilently) {
  Open(kAccessExclusiveReadOnly);  // the clear of the rebuild is refused
  DamagedOnInsert engine(17794);
  SetEngine(&engine);
  TFixRow r;
  Listen(r);
  ui_.Queue(Answer::Press(Key::Enter));  // the rebuild's own box
  // EAbort and not EDBError: the rebuild has shown its box already, and the count of one dialog
  // below shows that the write adds none.
  EXPECT_THROW(r.InsertRecord(), foundation::EAbort);
  SetEngine(nullptr);
  // No retry follows a failed rebuild.
  EXPECT_EQ(1, engine.inserts);
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ(0u, ui_.Dialogs()[0].text.find(Ansi("Imposible crear índices").c_str()));
  EXPECT_EQ((std::vector<std::string>{"before insert", "after insert"}), events_);
  EXPECT_EQ(6u, testing::g_fix_table->RecordCount());
}

// Codes the engine never gives on these paths.
class StrangeCodes : public DbEngine {
 public:
  std::int32_t ReadRecord(DbHandle* h, std::int32_t mode, void* buffer, std::uint16_t size,
                          std::uint16_t* length, std::uint16_t offset,
                          std::uint16_t count) override {
    if (read_code) return read_code;
    return DbEngine::ReadRecord(h, mode, buffer, size, length, offset, count);
  }
  std::int32_t InsIDF(DbHandle* h, const void* bytes, DtfPosition position) override {
    // Counts from 1 because of the increment first, so a refuse_ins_idf of 0 matches no call.
    // fail_step below works the same way.
    if (++ins_idf == refuse_ins_idf) return 17780;
    return DbEngine::InsIDF(h, bytes, position);
  }
  std::int32_t DtfStepNext(DtfSlot* slot, DtfPosition* position, std::int32_t* deleted) override {
    if (++steps == fail_step) return 17798;
    return DbEngine::DtfStepNext(slot, position, deleted);
  }
  std::int32_t read_code = 0;
  int ins_idf = 0, refuse_ins_idf = 0, steps = 0, fail_step = 0;
};

TEST_F(WriteTest, CodesTheEngineNeverGives) {
  Open(kAccessExclusiveReadWrite);
  StrangeCodes engine;
  SetEngine(&engine);
  TFixRow r;

  engine.read_code = 17793;
  try {
    r.ReadRecord(kModeFirst);
    ADD_FAILURE() << "nothing raised";
  } catch (const EDBError& e) {
    EXPECT_EQ("Error 17793 en el archivo  'FIX.IDF'\n\nError XMS", e.Message());
  }
  // Zero lets reads through to the real engine again.
  engine.read_code = 0;

  // A record the rebuild cannot index is counted and reported at the end.
  engine.refuse_ins_idf = 2;
  ui_.Queue(Answer::Press(Key::Enter));
  EXPECT_TRUE(testing::g_fix_table->Reindex());
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ(Ansi("Reindexación finalizada").c_str(), ui_.Dialogs()[0].caption);
  EXPECT_EQ("Se ignoraron 1 registros", ui_.Dialogs()[0].text);
  EXPECT_EQ(5u, testing::g_fix_table->RecordCount());

  // A damaged data file stops the scan.
  engine.fail_step = engine.steps + 3;
  ui_.Queue(Answer::Press(Key::Enter));
  EXPECT_FALSE(testing::g_fix_table->Reindex());
  // The list of dialogs keeps the earlier one, so the new box is at index 1.
  ASSERT_EQ(2u, ui_.Dialogs().size());
  EXPECT_EQ(Ansi("Imposible leer registro del archivo '").c_str() + dir_.File("FIX.dtf") +
                "'.\nCausa: " + Ansi("Archivo DTF dañado").c_str(),
            ui_.Dialogs()[1].text);
  SetEngine(nullptr);
}

}  // namespace
}  // namespace velor::dblayer
