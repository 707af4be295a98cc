// The session, opening through dbFOpen, and the table operations that do not
// read records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "dblayer/dbui.h"
#include "dblayer/engine_seam.h"
#include "fixture.h"
#include "foundation/msgdlg.h"
#include "foundation/object.h"

namespace velor::dblayer {
namespace {

using codepage::Ansi;
using testing::CodeOf;
using testing::CreateTable;
using testing::DbTest;
using testing::FixRecord;
using testing::FixSpec;

// Gives the text alone; the class is not compared. The fallback text matches no expected message,
// so a call that fails to raise shows up as a failed comparison.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const foundation::Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// Counts the environments the session makes and frees.
class EnvCountingEngine : public DbEngine {
 public:
  // Notes the page count the session asks for, after the session has put its default in place of a
  // small value, and then lets the real engine do the work.
  std::int32_t AllocEnv(DbEnvironment** out, std::int32_t pages) override {
    ++allocs;
    cache_pages = pages;
    return DbEngine::AllocEnv(out, pages);
  }
  // Counts the tables before the environment goes. A result of 0 shows both that the tables were
  // freed first and that Session() still gave the session at this point; -1 would mean it was
  // already gone.
  void FreeEnv(DbEnvironment* env) override {
    ++frees;
    tables_left_at_free = Session() ? Session()->Count() : -1;
    DbEngine::FreeEnv(env);
  }
  int allocs = 0, frees = 0, cache_pages = 0, tables_left_at_free = -1;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SessionTest : public DbTest {};

TEST_F(SessionTest, OneSessionOwningItsTablesAndItsEnvironment) {
  EnvCountingEngine engine;
  // The engine must be in place before dbInitSession, which allocates the environment. It lives on
  // the stack, so this test deletes the session before putting the engine back.
  SetEngine(&engine);
  dbInitSession(0);
  TDBSession* session = Session();
  ASSERT_NE(nullptr, session);
  // If this call took effect, allocs would be 2 and cache_pages 64; they stay at 1 and 128.
  dbInitSession(64);  // later calls do nothing
  EXPECT_EQ(session, Session());
  EXPECT_EQ(1, engine.allocs);
  EXPECT_EQ(128, engine.cache_pages);
  EXPECT_EQ("default", session->UserName);
  EXPECT_EQ(&foundation::ApplicationRoot(), session->Owner());

  // A table enters the session's list in its constructor, so the items come in order of creation.
  TDB* a = new TDB;
  TDB* b = new TDB;
  ASSERT_EQ(2, session->Count());
  EXPECT_EQ(a, session->Items(0));
  EXPECT_EQ(b, session->Items(1));
  delete a;  // leaves the list
  ASSERT_EQ(1, session->Count());
  EXPECT_EQ(b, session->Items(0));

  // The session owns its tables, so b must not be used or deleted after this line.
  delete session;  // frees b, then the environment
  EXPECT_EQ(nullptr, Session());
  EXPECT_EQ(1, engine.frees);
  EXPECT_EQ(0, engine.tables_left_at_free);
  SetEngine(nullptr);
}

// Checks both sides of the limit: 8 is passed on as it is, 7 becomes 128.
TEST_F(SessionTest, CachePagesBelowEightGiveTheDefault) {
  EnvCountingEngine engine;
  SetEngine(&engine);
  dbInitSession(8);
  EXPECT_EQ(8, engine.cache_pages);
  // Needed because dbInitSession does nothing while a session exists; without it the 7 would never
  // reach the engine.
  delete Session();
  dbInitSession(7);
  EXPECT_EQ(128, engine.cache_pages);
  delete Session();
  // A table made without a session makes one.
  new TDB;
  // The session made by the table's constructor gets the default cache of 128 pages and already
  // lists that table.
  ASSERT_NE(nullptr, Session());
  EXPECT_EQ(1, Session()->Count());
  EXPECT_EQ(128, engine.cache_pages);
  SetEngine(nullptr);
}

TEST_F(SessionTest, FileExistsJoinsFolderAndName) {
  auto spec = FixSpec();
  CreateTable(dir_.File("T.IDF"), *spec, {});
  dbInitSession(0);
  TDBSession& s = *Session();
  EXPECT_TRUE(s.FileExists(dir_.path().c_str(), "T.IDF"));
  // The folder may come with or without its closing slash; joining must not depend on it.
  EXPECT_TRUE(s.FileExists((dir_.path() + "/").c_str(), "T.IDF"));
  // With a null or empty folder the name is taken as the whole path.
  EXPECT_TRUE(s.FileExists(nullptr, dir_.File("T.IDF").c_str()));
  EXPECT_TRUE(s.FileExists("", dir_.File("T.IDF").c_str()));
  EXPECT_TRUE(s.FileExists(dir_.path().c_str(), "t.idf"));  // found ignoring case
  EXPECT_FALSE(s.FileExists(dir_.path().c_str(), "U.IDF"));
}

TEST_F(SessionTest, NormalizeDir) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"/", "/"},
      {"/data", "/data/"},
      {"/data/", "/data/"},
      {"C:\\VELOR\\DATOS", "C:/VELOR/DATOS/"},
      {"rel\\dir\\", "rel/dir/"},
  };
  // Backslashes become slashes, and a closing slash is added unless one is there. An empty folder
  // stays empty, because a slash added to it would turn it into the root. The "nil" keeps a null
  // pointer out of the stream, where it would be undefined behaviour.
  for (const Case& c : cases) EXPECT_EQ(c.out, dbNormalizeDir(c.in)) << (c.in ? c.in : "nil");
}

// --- dbFOpen ------------------------------------------------------------------

class OpenTest : public DbTest {
 protected:
  // Writes the index file and its record file with two records. AFailureNamesTheFileItLiesIn also
  // calls it directly, to rebuild both before each case.
  void SetUp() override {
    spec_ = FixSpec();
    CreateTable(dir_.File("CODES.IDF"), *spec_,
                {FixRecord("01", "CABALLOS", "A"), FixRecord("02", "ASNOS", "B")});
  }
  std::unique_ptr<TDBSpec> spec_;
};

TEST_F(OpenTest, OpensReadOnlyExclusiveWithTheSpec) {
  // Both spellings of the folder must give the same PathName, with exactly one closing slash.
  for (std::string d : {dir_.path(), dir_.path() + "/"}) {
    TDB* db = dbFOpen(d.c_str(), "CODES.IDF", &FixSpec);
    ASSERT_TRUE(db->IsOpen());
    EXPECT_EQ(kAccessExclusiveReadOnly, db->Access());
    ASSERT_NE(nullptr, db->Spec());
    EXPECT_EQ(4, db->Spec()->KeyCount());
    EXPECT_EQ(2u, db->RecordCount());
    EXPECT_STREQ("CODES.IDF", db->IdfName());
    EXPECT_EQ(dir_.path() + "/", db->PathName());
    // IdfName keeps the given spelling, while the record file's name takes the index file's stem
    // and a lower-case extension.
    EXPECT_STREQ("CODES.dtf", db->DtfName());
    EXPECT_EQ(0, db->LastCode());
    delete db;
  }
  // Without a spec, the file is opened unchecked.
  TDB* db = dbFOpen(dir_.path().c_str(), "codes.idf", nullptr);
  // The name was given in lower case, yet CODES.IDF is found: the open ignores case as FileExists
  // does.
  EXPECT_TRUE(db->IsOpen());
  EXPECT_EQ(nullptr, db->Spec());
}

TEST_F(OpenTest, EmptyAndRootFoldersSkipTheFolderTest) {
  // "" and "/" are used as they are: the name carries the rest of the path.
  TDB* db = dbFOpen("", dir_.File("CODES.IDF").c_str(), &FixSpec);
  EXPECT_TRUE(db->IsOpen());
  // Drops the leading slash, so that "/" joined with the rest gives the same path again:
  // "/a/CODES.IDF" becomes "a/CODES.IDF".
  std::string below_root = dir_.File("CODES.IDF").substr(1);
  db = dbFOpen("/", below_root.c_str(), &FixSpec);
  EXPECT_TRUE(db->IsOpen());
  db = dbFOpen(nullptr, dir_.File("CODES.IDF").c_str(), nullptr);
  EXPECT_TRUE(db->IsOpen());
}

TEST_F(OpenTest, BackslashesStandForSlashes) {
  std::string d = dir_.path();
  // Turns every separator in the folder, not just the closing one, so the whole path has to be
  // converted before it can be found.
  std::replace(d.begin(), d.end(), '/', '\\');
  TDB* db = dbFOpen((d + "\\").c_str(), "CODES.IDF", &FixSpec);
  EXPECT_TRUE(db->IsOpen());
}

TEST_F(OpenTest, AFileMadeWithAnotherSpecRaisesWithThePath) {
  // dbFOpen takes a function that makes the spec, not a spec. This one differs from the file's own
  // in a single segment length, which is enough for the engine to refuse the file.
  auto other = [] {
    auto s = FixSpec();
    s->Key(2).Segment(0).Length = 3;
    return s;
  };
  std::string path = dir_.File("CODES.IDF");
  try {
    dbFOpen(dir_.path().c_str(), "CODES.IDF", other);
    FAIL() << "no exception";
  } catch (const EDBError& e) {
    EXPECT_EQ(17811, e.ErrorCode());
    // Position 0 means that the message starts with this text; the engine's explanation follows
    // it. The file is named with its full path.
    EXPECT_EQ(0u, e.Message().find("Error 17811 en el archivo  '" + path + "'\n\n"));
  }
  // The failed table does not stay in the session.
  EXPECT_EQ(0, Session()->Count());
  // The code outlives the table it came from, so a caller can still ask the session why the open
  // failed.
  EXPECT_EQ(17811, Session()->LastCode());
}

TEST_F(OpenTest, AMissingFolderOrFileRaisesInRaiseMode) {
  // In raise mode a missing folder or file raises an exception instead of ending the process. The
  // setting is not tied to a table or session, so it is switched back below before other tests
  // run.
  foundation::SetFatalErrorRaise(true);
  std::string missing_dir = dir_.File("NODIR");
  // The folder is passed with a closing slash, but the message names it without one.
  EXPECT_EQ(Ansi("No existe el directorio '").c_str() + missing_dir + "'",
            MessageOf([&] { dbFOpen((missing_dir + "/").c_str(), "CODES.IDF", &FixSpec); }));
  EXPECT_EQ(Ansi("No existe el archivo '").c_str() + dir_.File("OTHER.IDF") + "'",
            MessageOf([&] { dbFOpen(dir_.path().c_str(), "OTHER.IDF", &FixSpec); }));
  foundation::SetFatalErrorRaise(false);
  EXPECT_EQ(0, Session()->Count());
  EXPECT_TRUE(ui_.Dialogs().empty());
}

// A failed open or read names the file the fault lies in: the record file
// for what only the record file gives, else the index; a folder in place of
// either says that the name is a folder's, a FIFO or a device that it is not
// a regular file's (not the system's "Acceso denegado.", which reads as a
// matter of rights).
TEST_F(OpenTest, AFailureNamesTheFileItLiesIn) {
  namespace fs = std::filesystem;
  const std::string idf = dir_.File("CODES.IDF");
  const std::string dtf = dir_.File("CODES.dtf");
  const std::string folder_text = Ansi("El nombre es el de una carpeta, no el de un archivo.").c_str();
  const std::string not_regular_text = Ansi("El nombre no es el de un archivo normal.").c_str();
  // ASSERT_EQ leaves only the lambda when it fails, and it needs a function that returns nothing,
  // as this one does.
  auto make_fifo = [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); };
  auto link_to_zero = [](const std::string& p) { fs::create_symlink("/dev/zero", p); };
  auto remove = [](const std::string& p) { fs::remove(p); };
  // Each case takes one file away, puts something else in its place, opens the table and compares
  // the whole message. An empty "replaced" leaves both files there, for make to change.
  struct Case {
    const char* what;
    std::string replaced;  // the file taken away first
    std::function<void(const std::string&)> make;
    std::function<void(TDB&)> use;  // after the open, when it succeeds
    std::string message;
  };
  // The slot starts at 1024 and its data at 1032, so the header is the 8 bytes between, and the
  // status at 1024 + 7 is the last of them.
  auto read_first = [](TDB& db) { db.FindPosition(1032); };  // the first record's data
  auto spoil_first_record = [&](const std::string&) {
    // Reads the whole file, changes one byte and writes it all back, so the size stays the same
    // and only the record's status is wrong.
    std::vector<std::uint8_t> bytes = testing::ReadBytes(dtf);
    bytes[1024 + 7] = 'X';  // the first record's status, in its slot header
    std::ofstream(dtf, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  const std::string no_dtf = Ansi("No existe archivo DTF").c_str();
  // Failures during the open give the full path, but the damaged record, met after the open, gives
  // only the table's DtfName. A symlink loop counts as a missing record file, with code 17800,
  // while folders, FIFOs and devices give code 5 with a text of their own.
  const Case cases[] = {
      {"no record file", dtf, [](const std::string&) {}, nullptr,
       "Error 17800 en el archivo  '" + dtf + "'\n\n" + no_dtf},
      {"a symlink loop as record file", dtf, [](const std::string& p) { fs::create_symlink(p, p); },
       nullptr, "Error 17800 en el archivo  '" + dtf + "'\n\n" + no_dtf},
      {"a folder as record file", dtf, [](const std::string& p) { fs::create_directory(p); },
       nullptr, "Error 5 en el archivo  '" + dtf + "'\n\n" + folder_text},
      {"a folder as index file", idf, [](const std::string& p) { fs::create_directory(p); },
       nullptr, "Error 5 en el archivo  '" + idf + "'\n\n" + folder_text},
      {"a FIFO as record file", dtf, make_fifo, nullptr,
       "Error 5 en el archivo  '" + dtf + "'\n\n" + not_regular_text},
      {"a FIFO as index file", idf, make_fifo, nullptr,
       "Error 5 en el archivo  '" + idf + "'\n\n" + not_regular_text},
      {"a link to /dev/zero as index file", idf, link_to_zero, nullptr,
       "Error 5 en el archivo  '" + idf + "'\n\n" + not_regular_text},
      {"a damaged record header", "", spoil_first_record, read_first,
       "Error 17806 en el archivo  'CODES.dtf'\n\n" +
           std::string(Ansi("Cabecera de registro en archivo DTF dañada").c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // the table anew
    // The file has to go first, since a folder, FIFO or link cannot be created under a name
    // already in use.
    if (!c.replaced.empty()) remove(c.replaced);
    c.make(c.replaced);
    const std::string message = MessageOf([&] {
      // The pointer lives inside the lambda, so the table is deleted before the files are removed
      // below, even when use raises.
      std::unique_ptr<TDB> db(dbFOpen(dir_.path().c_str(), "CODES.IDF", &FixSpec));
      // The cases that fail in the open pass nullptr, which makes an empty function that tests
      // false.
      if (c.use) c.use(*db);
    });
    EXPECT_EQ(message, c.message);
    // remove_all also deals with the folder cases, and for a link it deletes the link and not its
    // target. The index file goes as well, so the next SetUp can write it anew.
    fs::remove_all(c.replaced.empty() ? dtf : c.replaced);
    fs::remove(idf);
  }
}

// The fatal path shows its box and ends the process with exit code 2.
void OpenMissing(const std::string& dir, const char* name) {
  // Runs in the death test's child process and therefore needs a headless interface of its own
  // there.
  ui::headless::Headless ui;
  // Closes the fatal box; it must be queued before dbFOpen, which shows the box and does not
  // return.
  ui.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  // EXPECT_EXIT sees only the child's exit code and its stderr, so the box's text is printed there
  // just before the process ends.
  ui.SetExitHandler([&ui](int) {
    std::fprintf(stderr, "box: %s\n", ui.Dialogs().empty() ? "" : ui.Dialogs()[0].text.c_str());
  });
  dbFOpen(dir.c_str(), name, &FixSpec);
}

TEST_F(OpenTest, AMissingFolderOrFileEndsTheProgram) {
  // In this style the child starts the test program again and runs this test from its beginning,
  // fixture included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Paths that do not depend on the fixture's folder, which the child
  // process makes anew.
  std::string root = DBLAYER_TEST_ROOT;
  // The expected output is a pattern searched for in the child's stderr, so other output around it
  // does no harm.
  EXPECT_EXIT(OpenMissing(root + "/NODIR", "CODES.IDF"), ::testing::ExitedWithCode(2),
              "box: No existe el directorio '" + root + "/NODIR'");
  EXPECT_EXIT(OpenMissing(root, "NONE.IDF"), ::testing::ExitedWithCode(2),
              "box: No existe el archivo '" + root + "/NONE.IDF'");
}

// --- table operations without record reads -------------------------------------

TEST_F(OpenTest, AClosedTableRaisesNotOpen) {
  // Never opened, so it has no handle. Calls that need the file raise, while the names give "?"
  // and closing or locking does nothing.
  TDB* db = new TDB;
  EXPECT_EQ("Archivo no abierto", MessageOf([&] { db->RecordCount(); }));
  EXPECT_EQ("Archivo no abierto", MessageOf([&] { db->Find(kModeFirst); }));
  EXPECT_EQ("Archivo no abierto", MessageOf([&] { db->SelectKey(0); }));
  EXPECT_EQ("Archivo no abierto", MessageOf([&] { db->SetKey("x"); }));
  EXPECT_EQ("Archivo no abierto", MessageOf([&] { db->CurrentPosition(); }));
  EXPECT_STREQ("?", db->IdfName());
  EXPECT_STREQ("?", db->DtfName());
  EXPECT_STREQ("?", db->PathName());
  db->Close();  // nothing to do
  db->TempClose();
  db->Lock();
  db->Unlock();
}

TEST_F(OpenTest, SelectKeyWithinTheSpecOrAsTheEngineJudges) {
  TDB* db = dbFOpen(dir_.path().c_str(), "CODES.IDF", &FixSpec);
  // The spec has 4 keys, so 0 to 3 are valid. A refused number leaves the earlier selection, 3, in
  // place.
  db->SelectKey(3);
  EXPECT_EQ(3, db->SelectedKey());
  EXPECT_EQ("SelectKey: Clave inexistente", MessageOf([&] { db->SelectKey(4); }));
  EXPECT_EQ("SelectKey: Clave inexistente", MessageOf([&] { db->SelectKey(-1); }));
  EXPECT_EQ(3, db->SelectedKey());
  TDB* bare = dbFOpen(dir_.path().c_str(), "CODES.IDF", nullptr);
  // Without a spec there is no key count to check against, so the number goes to the engine, whose
  // code 17786 is raised and kept in LastCode.
  EXPECT_EQ(17786, CodeOf([&] { bare->SelectKey(4); }));
  EXPECT_EQ(17786, bare->LastCode());
  bare->SelectKey(1);
  EXPECT_EQ(1, bare->SelectedKey());
}

TEST_F(OpenTest, SetKeyNeedsAOnePartTextKey) {
  TDB* db = dbFOpen(dir_.path().c_str(), "CODES.IDF", &FixSpec);
  // A single text cannot fill a key of two parts, so both text forms of SetKey refuse it.
  db->SelectKey(3);  // GROUP + CODE
  EXPECT_EQ(Ansi("Clave 3 de tipo erróneo").c_str(), MessageOf([&] { db->SetKey("A"); }));
  EXPECT_EQ(Ansi("Clave 3 de tipo erróneo").c_str(),
            MessageOf([&] { db->SetKeyStr(std::string("A")); }));
  // Bytes and formatted keys are not checked.
  db->SetKeyBytes(
      "A\0\0\0"
      "01",
      6);
  // Gives "A   01": %-4s fills the group up to four characters with spaces, where the six bytes
  // above use zeros. Their literal is split because \0 directly followed by 01 would be read as
  // the one octal escape \001.
  db->SetKeyFmt("%-4s%s", {"A", "01"});
  db->SelectKey(0);
  db->SetKey(nullptr);
  // A null key and a text of 200 characters are both accepted on the one-part key 0, without
  // raising or leaving an error code.
  db->SetKey(std::string(200, 'x').c_str());
  EXPECT_EQ(0, db->LastCode());
}

TEST_F(OpenTest, LocksOnAnExclusiveTableAndTemporaryClose) {
  TDB* db = dbFOpen(dir_.path().c_str(), "CODES.IDF", &FixSpec);
  db->Lock();
  db->Unlock();
  db->TempClose();
  // A temporary close leaves the table open in the eyes of its callers; the next operation brings
  // the file back by itself.
  EXPECT_TRUE(db->IsOpen());
  EXPECT_EQ(2u, db->RecordCount());  // reopened on use
  Session()->TempCloseAll();
  EXPECT_EQ(2u, db->RecordCount());
  // Unlike TempCloseAll, this ends the open state: the handle is null and a later use does not
  // find the table open.
  Session()->CloseAll();
  EXPECT_FALSE(db->IsOpen());
  EXPECT_EQ(nullptr, db->Handle());
  EXPECT_EQ(1, Session()->Count());  // closed, still the session's
}

}  // namespace
}  // namespace velor::dblayer
