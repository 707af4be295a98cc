#include "tariff/database.h"

#include <sys/stat.h>

#include <memory>

#include "codepage/codepage.h"
#include "path/path.h"
#include "tariff/codekey.h"
#include "tariff/control.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/notetables.h"
#include "tariff/options.h"
#include "tariff/search.h"
#include "tariff/searchtables.h"
#include "tariff/tablespec.h"
#include "ui/dialogs.h"

namespace velor::tariff {

namespace {

std::unique_ptr<foundation::XStringList> g_lists[kSymbolListCount];
dblayer::TDB* g_p = nullptr;  // FILE-P
dblayer::TDB* g_m = nullptr;  // FILE-M

const char* IndexFile(TariffTable table) {
  return TableDefinition(table).indexFile;
}

// A refused open as a line of the module's box, "    <file>: <why>\r": the
// file and the text EDBError names ("Error <code> en el archivo  '<file>'
// \n\n<text>"), `path` and its whole message when it names none.
std::string RefusalLine(const dblayer::EDBError& e, const std::string& path) {
  const std::string what = e.what();
  const std::size_t text_at = what.find("'\n\n");
  const std::size_t file_at = what.find('\'');
  if (text_at == std::string::npos || file_at >= text_at)
    return "    " + path::ForMessage(path) + ": " + what + "\r";
  return "    " + what.substr(file_at + 1, text_at - file_at - 1) + ": " + what.substr(text_at + 3) +
         "\r";
}

// The line of the module's box for `name` in `dir` when it is not a
// regular file there: "    <path>\r" when it is missing, "    <path>: <why>\r"
// when something else stands in its place (a FIFO, a folder, a device, a
// link to one), found without opening it, so that a FIFO is never waited
// on. Empty for a regular file.
std::string NoFileLine(const std::string& dir, const char* name) {
  if (!dblayer::Session()->FileExists(dir.c_str(), name))
    return "    " + path::ForMessage(dir + name) + "\r";
  const std::string resolved = path::ResolveCase(dir + name).path;
  struct stat st;
  if (stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return {};
  return RefusalLine(dblayer::EDBError::OfPath(dblayer::kCodeAccessDenied, resolved), resolved);
}

// The file lines of a module's box, and whether one is of a file that is
// there but cannot be used.
struct ModuleLines {
  std::string text;
  bool refused = false;
  void Add(const std::string& line, bool missing) {
    if (line.empty() || text.find(line) != std::string::npos) return;
    text += line;
    refused = refused || !missing;
  }
};

// Whether the module table `table` in `dir` can be used: its index file is
// a regular file there that opens with the table's spec, with its record
// file. Each file that cannot be used adds its line to `lines`. The probe
// is closed again; OpenTables opens the table for use.
bool TestModuleTable(const std::string& dir, TariffTable table, ModuleLines& lines) {
  const char* name = IndexFile(table);
  const bool missing = !dblayer::Session()->FileExists(dir.c_str(), name);
  std::string line = NoFileLine(dir, name);
  if (line.empty()) {
    auto probe = std::make_unique<dblayer::TDB>();
    probe->SetSpec(MakeTableSpec(table));
    try {
      probe->Open((dir + name).c_str(), dblayer::kAccessExclusiveReadOnly);
      return true;
    } catch (const dblayer::EDBError& e) {
      line = RefusalLine(e, dir + name);
    }
  }
  lines.Add(line, missing);
  return false;
}

// Tests the module's two tables and, when one cannot be used, its shared
// record file `data_file` by name (not named yet when the index files are
// missing); each file that cannot be used adds its line. Returns whether
// both tables can be used.
bool TestModuleFiles(const std::string& dir, TariffTable a, TariffTable b, const char* data_file,
                     ModuleLines& lines) {
  bool usable = true;
  for (TariffTable t : {a, b}) usable = TestModuleTable(dir, t, lines) && usable;
  if (usable || lines.text.find("    " + path::ForMessage(dir + data_file)) != std::string::npos)
    return usable;
  lines.Add(NoFileLine(dir, data_file), !dblayer::Session()->FileExists(dir.c_str(), data_file));
  return false;
}

// The module's box: the heading says that files are missing, or, when one
// of them is there but cannot be used, that they are missing or unusable.
std::string ModuleMessage(const char* files_of, const ModuleLines& lines) {
  return (lines.refused ? "No se pueden usar los archivos de datos " + std::string(files_of) +
                              ". Faltan o no se pueden usar los siguientes archivos:"
                        : "No se encontraron los archivos de datos " + std::string(files_of) +
                              ". Faltan los siguientes archivos:") +
         "\r\r" + lines.text;
}

void ShowModuleMessage(const std::string& text, const std::string& caption) {
  ui::MessageBox(text, caption, ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace

const char* SymbolListName(SymbolList list) {
  static const char* const kNames[kSymbolListCount] = {"OBS", "RC", "RA", "AR", "UN", "AN", "EX"};
  return kNames[static_cast<int>(list)];
}

foundation::XStringList* GetSymbolList(SymbolList list) {
  return g_lists[static_cast<int>(list)].get();
}

void SetSymbolList(SymbolList which, std::unique_ptr<foundation::XStringList> list) {
  g_lists[static_cast<int>(which)] = std::move(list);
}

dblayer::TDB* CountryTable() {
  return g_p;
}

dblayer::TDB* OrderTable() {
  return g_m;
}

void CheckModuleFiles(const char* directory) {
  dblayer::dbInitSession(0);  // the file test is the session's
  TAppVelorOptions& options = AppVelorOptions();
  const std::string dir = dblayer::dbNormalizeDir(directory);
  const bool quiet = options.ReportMode;
  if (options.CanaryModule) {
    ModuleLines lines;
    if (!TestModuleFiles(dir, TariffTable::kCFileD, TariffTable::kCFileN, kCanaryDataFile,
                         lines)) {
      options.CanaryModule = false;
      if (!quiet)
        ShowModuleMessage(ModuleMessage("del Arancel de Canarias", lines),
                          std::string(codepage::Ansi("Atención")));
      SetCanaryMode(false);
    }
  }
  if (options.NotesModule) {
    ModuleLines lines;
    if (!TestModuleFiles(dir, TariffTable::kFileSX, TariffTable::kFileNX, kNotesDataFile,
                         lines)) {
      options.NotesModule = false;
      if (!quiet)
        ShowModuleMessage(ModuleMessage("de las Notas Explicativas", lines),
                          ApplicationTitleText());
    }
  }
}

void OpenTables(const char* directory) {
  const TAppVelorOptions& options = AppVelorOptions();
  dbTextSetFile(OpenTariffTable(directory, IndexFile(TariffTable::kFileI), TariffTable::kFileI));
  dblayer::TDB* s = OpenTariffTable(directory, IndexFile(TariffTable::kFileS), TariffTable::kFileS);
  dblayer::TDB* v = OpenTariffTable(directory, IndexFile(TariffTable::kFileV), TariffTable::kFileV);
  dblayer::TDB* sx =
      options.NotesModule
          ? OpenTariffTable(directory, IndexFile(TariffTable::kFileSX), TariffTable::kFileSX)
          : nullptr;
  dbFindSetFile(s, v, sx);
  OpenNoteTables(directory, IndexFile(TariffTable::kFileN), IndexFile(TariffTable::kFileE),
                 IndexFile(TariffTable::kCFileN), IndexFile(TariffTable::kFileEA),
                 IndexFile(TariffTable::kFileH));
  OpenDutyTables(directory, IndexFile(TariffTable::kFileD), IndexFile(TariffTable::kCFileD));
  g_p = OpenTariffTable(directory, IndexFile(TariffTable::kFileP), TariffTable::kFileP);
  g_m = OpenTariffTable(directory, IndexFile(TariffTable::kFileM), TariffTable::kFileM);
  OpenNotesModuleTable(directory, IndexFile(TariffTable::kFileNX));
}

void OpenDatabase(const char* directory) {
  dbSetNetwork(0);
  dblayer::dbInitSession(0);
  const std::string dir = dblayer::dbNormalizeDir(directory);
  SetCanaryMode(true);
  CheckModuleFiles(dir.c_str());
  OpenTables(dir.c_str());
  TAppVelorOptions& options = AppVelorOptions();
  GetInstalledUpdate(options.InstalledUpdate, options.InstalledDate);
  for (int i = 0; i < kSymbolListCount; ++i) {
    auto list = std::make_unique<foundation::XStringList>();
    const SymbolList which = static_cast<SymbolList>(i);
    if (which == SymbolList::kAN || which == SymbolList::kEX)
      LoadNoteList(*list, SymbolListName(which));
    else
      LoadSymbolList(*list, SymbolListName(which));
    g_lists[i] = std::move(list);
  }
}

void CloseDatabase() {
  if (dblayer::TDBSession* session = dblayer::Session()) session->CloseAll();
  for (auto& list : g_lists) list.reset();
}

bool CheckDataVersion(const char* program_version) {
  std::string data;
  GetControlValue(1, "W", data);
  int pmajor, pminor, dmajor, dminor;
  SplitVersion(program_version ? program_version : "", pmajor, pminor);
  SplitVersion(data, dmajor, dminor);
  if (ProgramCoversData(pmajor, pminor, dmajor, dminor)) return true;
  ui::MessageBox(DataVersionWarning(pmajor, pminor, dmajor, dminor), "Atencion",
                 ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

void ResetTariffState() {
  InitCodeSettings();
  AppVelorOptions().Reset();
  ResetDutyState();
  ResetDutyRecordState();
  ResetNoteState();
  ResetSearchTables();
  ResetSearchDefaults();
  ResetTextFile();
  ResetDescState();
  g_p = g_m = nullptr;
  for (auto& list : g_lists) list.reset();
}

}  // namespace velor::tariff
