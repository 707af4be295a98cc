// Opening the built sample directory and its error-path variants (built by
// the CTest fixtures in the build tree, VELOR_TARIFF_DATA/<variant>/).
#include "tariff/database.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "fault/fault.h"
#include "dblayer/db.h"
#include "dblayer/dberror.h"
#include "tariff/codekey.h"
#include "tariff/control.h"
#include "tariff/dutytables.h"
#include "tariff/notetables.h"
#include "tariff/options.h"
#include "tariff/searchtables.h"
#include "tariff/tests/tariff_fixture.h"
#include "ui/headless/headless.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;
using ui::headless::Headless;

// The exact order in which OpenIndexFiles() must report the index files, since the tests compare
// whole vectors. Tests that lose a module copy this list and erase that module's entries, so a new
// index file has to be added here at its place in the opening order. Record files (.DTF) do not
// appear in it.
const std::vector<std::string> kOpenOrder = {
    "FILE-I.IDF",  "FILE-S.IDF", "FILE-V.IDF",  "FILE-SX.IDF", "FILE-N.IDF",
    "FILE-E.IDF",  "FILE-H.IDF", "FILE-EA.IDF", "CFILE-N.IDF", "FILE-D.IDF",
    "CFILE-D.IDF", "FILE-P.IDF", "FILE-M.IDF",  "FILE-NX.IDF",
};

// No database is opened in this test, so the constructors have no table to bind to and must raise.
// The text is compared whole, which pins the class name at its start as well.
TEST_F(TariffDatabase, RecordClassesRaiseTheirNoInitTextBeforeOpening) {
  struct Case {
    const char* text;
    std::function<void()> create;
  };
  const std::vector<Case> cases = {
      {"TDBNotaNSpain: dbN no init!", [] { TDBNotaNSpain r; }},
      {"TDBNotaE: dbE no init!", [] { TDBNotaE r; }},
  };
  for (const Case& c : cases) {
    try {
      c.create();
      ADD_FAILURE() << c.text << ": created";
    } catch (const foundation::Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

TEST_F(TariffDatabase, TheCompleteSampleOpensWhole) {
  OpenDatabase(DataDir("sample").c_str());
  EXPECT_EQ(OpenIndexFiles(), kOpenOrder);
  EXPECT_TRUE(ui_.Dialogs().empty());
  const TAppVelorOptions& options = AppVelorOptions();
  EXPECT_TRUE(options.CanaryModule);
  EXPECT_TRUE(options.NotesModule);
  EXPECT_EQ(options.InstalledUpdate, "0425");
  EXPECT_EQ(options.InstalledDate, "01/12/2026");
  EXPECT_TRUE(IsCanaryMode());
  // Column 7 goes with Canary mode. With the Canary module off the same call gives 6, as the test
  // of the missing Canary index expects.
  EXPECT_EQ(DutyColumn(), 7);
  ASSERT_NE(NotesWordIndexTable(), nullptr);
  ASSERT_NE(CanaryDutyTable(), nullptr);

  // The lists in key order, texts converted to ANSI.
  const std::vector<std::string> obs = ListLines(SymbolList::kOBS);
  ASSERT_EQ(obs.size(), 18u);
  EXPECT_NE(std::find(obs.begin(), obs.end(), "CV=Control veterinario en frontera"), obs.end());
  EXPECT_EQ(ListLines(SymbolList::kRC).size(), 4u);
  EXPECT_EQ(ListLines(SymbolList::kRA).size(), 7u);
  EXPECT_EQ(ListLines(SymbolList::kAR).size(), 4u);
  const std::vector<std::string> un = ListLines(SymbolList::kUN);
  ASSERT_EQ(un.size(), 4u);
  // The literal is UTF-8, where "ú" takes two bytes, while the list holds ANSI with one. Without
  // the conversion the search would miss an entry that is there.
  EXPECT_NE(
      std::find(un.begin(), un.end(), std::string(codepage::Ansi("NU=Número de unidades (p/st)"))),
      un.end());
  const std::vector<std::string> an = ListLines(SymbolList::kAN);
  ASSERT_EQ(an.size(), 4u);
  // Fields are separated by tabs and an empty one keeps its place: this line splits into "K",
  // "EUR/100 kg", the text, an empty fourth field and "75".
  EXPECT_EQ(an[0], "K\tEUR/100 kg\tEuros por 100 kilogramos netos\t\t75");
  const std::vector<std::string> ex = ListLines(SymbolList::kEX);
  ASSERT_EQ(ex.size(), 5u);
  EXPECT_EQ(ex[0], std::string(codepage::Ansi("S\tAD S/Z\tDerecho adicional sobre el azúcar\tS")));

  std::string value;
  EXPECT_TRUE(GetControlValue(1, "W", value));
  EXPECT_EQ(value, "8.24");
  // `value` still holds "8.24" from the lookup before, so the empty string expected next shows
  // that a failed lookup clears the output and does not leave the old value in it.
  EXPECT_FALSE(GetControlValue(1, "NOPE", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(CheckDataVersion(kProgramVersion));
  EXPECT_TRUE(ui_.Dialogs().empty());
}

// The lists are saved from the first opening and compared after each of three close and open
// rounds. A list that is not emptied on closing would grow by a copy per round and differ at once.
TEST_F(TariffDatabase, ReopeningGivesTheSameTablesAndLists) {
  OpenDatabase(DataDir("sample").c_str());
  std::vector<std::vector<std::string>> lists;
  for (int i = 0; i < kSymbolListCount; ++i) lists.push_back(ListLines(static_cast<SymbolList>(i)));
  TDBNotaNSpain held;  // a record bound before the close
  for (int round = 0; round < 3; ++round) {
    CloseDatabase();
    EXPECT_TRUE(OpenIndexFiles().empty());
    // A closed database gives a null list, not an empty one, so a caller has to test the pointer
    // before it reads.
    EXPECT_EQ(GetSymbolList(SymbolList::kOBS), nullptr);
    OpenDatabase(DataDir("sample").c_str());
    EXPECT_EQ(OpenIndexFiles(), kOpenOrder) << round;
    for (int i = 0; i < kSymbolListCount; ++i)
      EXPECT_EQ(ListLines(static_cast<SymbolList>(i)), lists[i]) << round << " list " << i;
    EXPECT_EQ(AppVelorOptions().InstalledUpdate, "0425");
  }
  // The record still reads its old, closed table: "Archivo no abierto".
  try {
    held.ReadRecord(dblayer::kModeFirst);
    ADD_FAILURE() << "read a closed table";
  } catch (const dblayer::EDBError& e) {
    EXPECT_NE(std::string(e.what()).find("Archivo no abierto"), std::string::npos) << e.what();
  }
}

TEST_F(TariffDatabase, MissingCanaryIndexSwitchesTheModuleOffWithItsMessage) {
  ui_.SetFailureHandler(nullptr);
  // The answer has to be queued before the opening, because the box comes up inside OpenDatabase.
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  const std::string dir = DataDir("no-cfile-d");
  OpenDatabase(dir.c_str());
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].caption, std::string(codepage::Ansi("Atención")));
  // The text is compared whole: the sentence, two carriage returns, then each file indented by
  // four spaces with its full path and closed by one carriage return. Only the absent file is
  // listed, although the whole module goes off.
  EXPECT_EQ(ui_.Dialogs()[0].text,
            std::string(codepage::Ansi("No se encontraron los archivos de datos del Arancel de "
                                       "Canarias. Faltan los siguientes archivos:")) +
                "\r\r    " + dir + "CFILE-D.IDF\r");
  EXPECT_FALSE(AppVelorOptions().CanaryModule);
  EXPECT_FALSE(IsCanaryMode());
  EXPECT_EQ(DutyColumn(), 6);
  EXPECT_EQ(CanaryDutyTable(), nullptr);
  EXPECT_EQ(CanaryNoteTable(), nullptr);
  std::vector<std::string> expected = kOpenOrder;
  // Only CFILE-D.IDF is absent in this variant, yet CFILE-N.IDF must stay unopened too: a module
  // is opened whole or not at all.
  std::erase(expected, "CFILE-N.IDF");
  std::erase(expected, "CFILE-D.IDF");
  EXPECT_EQ(OpenIndexFiles(), expected);
}

TEST_F(TariffDatabase, MissingNotesFilesSwitchTheNotesModuleOff) {
  SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
  ui_.SetFailureHandler(nullptr);
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  const std::string dir = DataDir("no-notes");
  OpenDatabase(dir.c_str());
  // The title source is cleared before the first ASSERT. A failing ASSERT leaves the test at once
  // and would otherwise carry this title over into later tests.
  SetApplicationTitleSource(nullptr);
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].caption, "dbVelor prueba");
  // All three absent files are gathered in one box, so one queued answer is enough. NEX.DTF is
  // listed as well, but being a record file it has no entry to erase from the expected opening
  // order below.
  EXPECT_EQ(ui_.Dialogs()[0].text,
            std::string(codepage::Ansi("No se encontraron los archivos de datos de las Notas "
                                       "Explicativas. Faltan los siguientes archivos:")) +
                "\r\r    " + dir + "FILE-SX.IDF\r    " + dir + "FILE-NX.IDF\r    " + dir +
                "NEX.DTF\r");
  EXPECT_FALSE(AppVelorOptions().NotesModule);
  EXPECT_TRUE(AppVelorOptions().CanaryModule);
  EXPECT_EQ(NotesWordIndexTable(), nullptr);
  EXPECT_EQ(ExplanatoryNoteTable(), nullptr);
  std::vector<std::string> expected = kOpenOrder;
  std::erase(expected, "FILE-SX.IDF");
  std::erase(expected, "FILE-NX.IDF");
  EXPECT_EQ(OpenIndexFiles(), expected);
}

// A module's file that cannot be used: its box.
struct ModuleBox {
  std::string caption;
  std::string text;
};

// Every file of an optional module that cannot be used, index or record
// file, switches that module off with its box, which names the file and
// why; the other module and the program go on, and a record file that is
// there is not listed as missing. A FIFO is never waited on.
TEST_F(TariffDatabase, AModuleFileThatCannotBeUsedSwitchesTheModuleOff) {
  namespace fs = std::filesystem;
  ui_.SetFailureHandler(nullptr);
  char tmpl[] = "/tmp/tariff_module_XXXXXX";
  // mkdtemp writes the name it chose over the X's, so the template must be a writable array and
  // not a string literal. The folder's path is only known after this call.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string why;  // the reason the box gives
    bool index_only;  // a record file of zeros is one without records
  } kinds[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "El nombre no es el de un archivo normal.", false},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       "El nombre es el de una carpeta, no el de un archivo.", false},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "El nombre no es el de un archivo normal.", false},
      {"an 8 GiB sparse file",
       [](const fs::path& p) {
         // The temporary stream is closed at the end of this statement, before the file is
         // resized. Growing it to 8 * 2^30 = 8589934592 bytes writes no data on file systems with
         // sparse files. The 64-bit literal matters: the same shift in a 32-bit int would
         // overflow.
         std::ofstream(p, std::ios::binary).put('\0');
         fs::resize_file(p, std::uintmax_t{8} << 30);
       },
       "No es un archivo IDF", true},
  };
  const struct {
    const char* file;
    bool canary;  // else the notes module
  } files[] = {
      {"CFILE-D.IDF", true},  {"CFILE-N.IDF", true},  {"CVELOR.DTF", true},
      {"FILE-SX.IDF", false}, {"FILE-NX.IDF", false}, {"NEX.DTF", false},
  };
  // Runs one case: resets the state, makes a fresh copy of the sample, lets `damage` spoil one
  // file, opens the copy and returns just the boxes this opening showed.
  const auto open_with = [&](const std::function<void()>& damage) {
    ResetTariffState();
    SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
    // The folder is rebuilt for each case, so that no earlier damage is left in it. remove_all
    // deletes a symbolic link itself and does not follow it to /dev/zero.
    fs::remove_all(dir);
    fs::copy(DataDir("sample"), dir);
    damage();
    // Dialogs() keeps growing over the whole test. The count taken here marks where the boxes of
    // this opening begin.
    const std::size_t boxes = ui_.Dialogs().size();
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    OpenDatabase(dir.c_str());
    // Exactly one answer was queued. None may be left over, or it would answer a box of the next
    // case and hide a missing one here.
    EXPECT_EQ(ui_.PendingAnswers(), 0u);
    std::vector<ModuleBox> shown;
    for (std::size_t i = boxes; i < ui_.Dialogs().size(); ++i)
      shown.push_back({ui_.Dialogs()[i].caption, ui_.Dialogs()[i].text});
    return shown;
  };
  // What the module of `f` left open, and that the other one is whole.
  const auto expect_off = [&](bool canary) {
    // `canary` names the module that must be off. With true, CanaryModule has to be false and
    // NotesModule true; with false it is the other way round.
    EXPECT_EQ(AppVelorOptions().CanaryModule, !canary);
    EXPECT_EQ(AppVelorOptions().NotesModule, canary);
    std::vector<std::string> expected = kOpenOrder;
    for (const char* unopened : canary ? std::vector<const char*>{"CFILE-N.IDF", "CFILE-D.IDF"}
                                       : std::vector<const char*>{"FILE-SX.IDF", "FILE-NX.IDF"})
      std::erase(expected, unopened);
    EXPECT_EQ(OpenIndexFiles(), expected);
    // Closing ends the case, so the next one does not delete and copy the folder under open
    // tables.
    CloseDatabase();
  };
  const std::string canary_caption(codepage::Ansi("Atención"));
  for (const auto& kind : kinds) {
    for (const auto& f : files) {
      const bool record_file = std::string(f.file).ends_with(".DTF");
      // Four kinds on six files make 24 pairs. The sparse file is left out for the two .DTF files,
      // because zeros there are a valid file without records, so 22 cases run.
      if (record_file && kind.index_only) continue;
      SCOPED_TRACE(std::string(f.file) + " is " + kind.what);
      const std::vector<ModuleBox> shown = open_with([&] {
        // The sample's file has to go first: mkfifo and create_symlink fail on a name that exists.
        // An ASSERT in this lambda leaves only the lambda, and the opening that follows still
        // runs.
        ASSERT_TRUE(fs::remove(dir + f.file));
        kind.make(dir + f.file);
      });
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, f.canary ? canary_caption : "dbVelor prueba");
      EXPECT_NE(shown[0].text.find("\r\r    " + dir + f.file + ": " + kind.why + "\r"),
                std::string::npos)
          << shown[0].text;
      EXPECT_NE(shown[0].text.find(" no se pueden usar "), std::string::npos) << shown[0].text;
      // One line: the one file, once.
      EXPECT_EQ(std::count(shown[0].text.begin(), shown[0].text.end(), '\r'), 3) << shown[0].text;
      expect_off(f.canary);
    }
  }
  fs::remove_all(dir);
  SetApplicationTitleSource(nullptr);
}

// A module's file the program may not read (mode 0000 for any user but
// root, whom tests run as) switches the module off the same way. The file
// layer's fault seam fails each file test (the access test of a file made
// mode 0000 fails so: "No hay derechos de lectura") and each open (a file
// whose rights change after the test: "Acceso denegado.") of the check in
// turn: a failure either does not matter (a test that a search of the
// folder stands in for) or switches off the one module whose file the box
// names with why; every file of both modules is met.
TEST_F(TariffDatabase, AModuleFileThatCannotBeReadSwitchesTheModuleOff) {
  ui_.SetFailureHandler(nullptr);
  SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
  const std::string dir = DataDir("sample");
  const std::set<std::string> all = {"CFILE-D.IDF", "CFILE-N.IDF", "CVELOR.DTF",
                                     "FILE-SX.IDF", "FILE-NX.IDF", "NEX.DTF"};
  const struct {
    fault::Op op;
    std::string why;  // the refusal each file must be met with
  } seams[] = {
      {fault::Op::kStat, std::string(codepage::Ansi("No hay derechos de lectura"))},
      {fault::Op::kOpen, std::string(codepage::Ansi("Acceso denegado."))},
  };
  for (const auto& seam_case : seams) {
    SCOPED_TRACE(seam_case.why);
    int calls = 0;
    std::size_t boxes = ui_.Dialogs().size();
    ResetTariffState();
    {
      // A first run with the seam in place but no failure set counts the calls of this operation.
      // That count bounds the loop below, so it follows the check when the check makes more or
      // fewer calls. It is read before the scope ends.
      fault::Scope seam;
      CheckModuleFiles(dir.c_str());
      calls = fault::Calls(seam_case.op);
    }
    ASSERT_EQ(ui_.Dialogs().size(), boxes);
    std::set<std::string> named;  // with seam_case.why
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n));
      ResetTariffState();
      SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
      boxes = ui_.Dialogs().size();
      // A failure that does not matter shows no box and leaves its answer in the queue. Queuing
      // only when the queue is empty keeps exactly one answer ready for each call.
      if (ui_.PendingAnswers() == 0) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
      {
        fault::Scope seam;
        fault::FailNth(seam_case.op, n, EACCES);
        CheckModuleFiles(dir.c_str());
      }
      // No box means that the failed call was one the check can do without. Then neither module
      // may have been switched off silently.
      if (ui_.Dialogs().size() == boxes) {
        EXPECT_TRUE(AppVelorOptions().CanaryModule);
        EXPECT_TRUE(AppVelorOptions().NotesModule);
        continue;
      }
      ASSERT_EQ(ui_.Dialogs().size(), boxes + 1);
      const std::string& text = ui_.Dialogs().back().text;
      const std::string lead = "\r\r    " + dir;
      const std::size_t at = text.find(lead);
      ASSERT_NE(at, std::string::npos) << text;
      const std::size_t from = at + lead.size();
      const std::size_t end = text.find('\r', from);
      // The first carriage return after the name must be the last character of the text. If there
      // is none, `end` is npos and end + 1 wraps to 0, which fails here as well.
      ASSERT_EQ(end + 1, text.size()) << "one line: " << text;
      // Without a ": " the find gives npos, the largest value, and min falls back to `end`, so the
      // whole line is the name. From "CFILE-D.IDF: Acceso denegado." it takes "CFILE-D.IDF", and
      // the reason starts two characters after the colon.
      const std::size_t colon = std::min(text.find(": ", from), end);
      const std::string file = text.substr(from, colon - from);
      ASSERT_EQ(all.count(file), 1u) << text;
      // A box with another reason is accepted but not counted. The file must then be met with the
      // expected refusal at some other call, or the comparison after the loop fails.
      if (colon < end && text.substr(colon + 2, end - colon - 2) == seam_case.why)
        named.insert(file);
      // The Canary files in `all` are the ones that start with "C"; the notes files start with "F"
      // or "N". A new module file has to keep to this or the test needs another rule.
      const bool canary = file.starts_with("C");
      EXPECT_EQ(ui_.Dialogs().back().caption,
                canary ? std::string(codepage::Ansi("Atención")) : "dbVelor prueba");
      EXPECT_EQ(AppVelorOptions().CanaryModule, !canary);
      EXPECT_EQ(AppVelorOptions().NotesModule, canary);
    }
    EXPECT_EQ(named, all);
  }
  SetApplicationTitleSource(nullptr);
}

TEST_F(TariffDatabase, ReportModeSwitchesModulesOffWithoutABox) {
  AppVelorOptions().ReportMode = true;
  CheckModuleFiles(DataDir("no-cfile-d").c_str());
  // The second check runs on the state the first one left. This folder has its Canary files, so
  // the Canary module expected off below also shows that a later check does not switch a module
  // back on.
  CheckModuleFiles(DataDir("no-notes").c_str());
  EXPECT_TRUE(ui_.Dialogs().empty());
  EXPECT_FALSE(AppVelorOptions().CanaryModule);
  EXPECT_FALSE(AppVelorOptions().NotesModule);
  EXPECT_FALSE(IsCanaryMode());
}

TEST_F(TariffDatabase, OpeningFailuresRaiseOrEndTheProgram) {
  // Makes the fatal-error path throw a foundation::Exception that the test can catch. Without it
  // the same opening ends the process with code 2, which the death test further down relies on.
  foundation::SetFatalErrorRaise(true);
  struct Case {
    const char* variant;
    std::string expected;  // a part of the message
    int code;              // EDBError's code; 0 for the fatal-error path's Exception
    int boxes;             // module messages shown before
  };
  const std::vector<Case> cases = {
      {"p-flag", "Error 17811 en el archivo  '" + DataDir("p-flag") + "FILE-P.IDF'", 17811, 0},
      {"no-dtf", "Error 17800 en el archivo  '" + DataDir("no-dtf") + "FILE-E.DTF'", 17800, 0},
      {"no-m", "No existe el archivo '" + DataDir("no-m") + "FILE-M.IDF'", 0, 0},
      // Both module checks find nothing there first.
      {"no-such-directory",
       "No existe el directorio '" + std::string(VELOR_TARIFF_DATA) + "/no-such-directory'", 0, 2},
  };
  ui_.SetFailureHandler(nullptr);
  for (const Case& c : cases) {
    ResetTariffState();
    for (int i = 0; i < c.boxes; ++i) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    try {
      OpenDatabase(DataDir(c.variant).c_str());
      ADD_FAILURE() << c.variant << ": opened";
    } catch (const dblayer::EDBError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.variant;
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
          << c.variant << ": " << e.what();
    } catch (const foundation::Exception& e) {
      // A plain Exception is right only for the cases with code 0. For p-flag and no-dtf this line
      // fails, and so tells the two error paths apart.
      EXPECT_EQ(c.code, 0) << c.variant << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), c.expected) << c.variant;
    }
    // Nothing pending shows that each expected module box was really shown; for no-such-directory
    // that is two boxes before the exception.
    EXPECT_EQ(ui_.PendingAnswers(), 0u) << c.variant;
    // The opening was broken off by an exception, so this closes whatever it had opened before the
    // next case begins.
    CloseDatabase();
  }
}

// A data path of a megabyte (a damaged NAVI.INI): every box and the fatal
// message show it by its start and end, so each stays readable.
TEST_F(TariffDatabase, AHugeDataPathIsShownCutInEveryMessage) {
  foundation::SetFatalErrorRaise(true);
  ui_.SetFailureHandler(nullptr);
  // The start has 16 characters and each round adds 8, so the loop stops at exactly 1048576, which
  // is 2^20. The path ends in "/", ready for a file name.
  std::string dir = "/no-such-folder/";
  while (dir.size() < (1u << 20)) dir += "carpeta/";
  for (int i = 0; i < 2; ++i) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  // Stays empty if nothing is raised, and the check that the message starts with the given text
  // then fails.
  std::string fatal;
  try {
    OpenDatabase(dir.c_str());
  } catch (const foundation::Exception& e) {
    fatal = e.what();
  }
  ASSERT_EQ(ui_.Dialogs().size(), 2u);  // the two module checks
  for (const auto& box : ui_.Dialogs()) {
    EXPECT_LT(box.text.size(), 1000u);
    EXPECT_NE(box.text.find("    /no-such-folder/carpeta/"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("...carpeta/"), std::string::npos) << box.text;
  }
  // The cut takes out the middle of the path: the last folder and the file name survive whole. The
  // order of the boxes is fixed too, Canary first and then the notes.
  EXPECT_NE(ui_.Dialogs()[0].text.find("carpeta/CVELOR.DTF\r"), std::string::npos);
  EXPECT_NE(ui_.Dialogs()[1].text.find("carpeta/NEX.DTF\r"), std::string::npos);
  // rfind with position 0 can match only at the start, so a result of 0 means that the message
  // begins with this text.
  EXPECT_EQ(fatal.rfind("No existe el directorio '/no-such-folder/carpeta/", 0), 0u) << fatal;
  EXPECT_LT(fatal.size(), 200u);
  CloseDatabase();
}

TEST_F(TariffDatabase, AnIndexFileCutShortIsRefusedAtTheOpening) {
  foundation::SetFatalErrorRaise(true);
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/tariff_cut_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  fs::copy(DataDir("sample"), dir);
  const std::string cut = dir + "FILE-E.IDF";
  const std::uintmax_t whole = fs::file_size(cut);
  // More than 2048 bytes keeps the three sizes below apart: at exactly 2048, half the file and the
  // file less 1024 would be the same cut. For 4096 bytes they are 2048, 3072 and 3996.
  ASSERT_GT(whole, 2048u);
  for (std::uintmax_t size : {whole / 2, whole - 1024, whole - 100}) {
    ResetTariffState();
    fs::resize_file(cut, size);
    try {
      OpenDatabase(dir.c_str());
      ADD_FAILURE() << size << ": opened";
    } catch (const dblayer::EDBError& e) {
      EXPECT_EQ(e.ErrorCode(), 17794) << size;
      EXPECT_NE(std::string(e.what()).find("Error 17794 en el archivo  '" + cut + "'"),
                std::string::npos)
          << e.what();
    }
    CloseDatabase();
    // Restores the full file before the next size. Resizing the half file to whole - 1024 would
    // lengthen it with zeros, and the test would no longer be about a file cut short.
    fs::copy_file(DataDir("sample") + "FILE-E.IDF", cut, fs::copy_options::overwrite_existing);
  }
  fs::remove_all(tmpl);
}

TEST_F(TariffDatabase, MissingTableFileEndsTheProgramWithCode2) {
  // In this style the child process starts the test program afresh and runs up to the statement,
  // instead of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ui_.SetFailureHandler(nullptr);
        ui_.Queue(Answer::Press(ui::headless::Key::Enter));
        OpenDatabase(DataDir("no-m").c_str());
      },
      ::testing::ExitedWithCode(2), "");
}

TEST_F(TariffDatabase, DataVersionWarnsOnlyWhenNewerThanTheProgram) {
  struct Case {
    const char* variant;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"sample", false},      {"version-9.0", true},  {"version-8.30", true},
      {"version-8.3", false}, {"version-8.x", false}, {"no-version", false},
  };
  for (const Case& c : cases) {
    ResetTariffState();
    ui_.SetFailureHandler(nullptr);
    if (c.warns) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    const std::size_t before = ui_.Dialogs().size();
    OpenDatabase(DataDir(c.variant).c_str());
    // The result is the reverse of the warning: true means that the program may go on without a
    // message. Data without a version, or with one like "8.x", counts as not newer.
    EXPECT_EQ(CheckDataVersion(kProgramVersion), !c.warns) << c.variant;
    ASSERT_EQ(ui_.Dialogs().size(), before + (c.warns ? 1 : 0)) << c.variant;
    if (c.warns) {
      const auto& d = ui_.Dialogs().back();
      EXPECT_EQ(d.caption, "Atencion") << c.variant;
      EXPECT_EQ(d.message.icon, ui::MessageIcon::Exclamation) << c.variant;
    }
    CloseDatabase();
  }
  // The last variant that warns is version-8.30, so its box is still the newest. The minor part is
  // compared as a whole number: 30 is above 24 and warns, while the 3 of version-8.3 is below it
  // and does not.
  EXPECT_EQ(ui_.Dialogs().back().text, DataVersionWarning(8, 24, 8, 30));
}

}  // namespace
}  // namespace velor::tariff
