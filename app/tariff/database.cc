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

// Whether the index file `name` of a module is in `dir` as a file the
// engine can open. A FIFO, a folder or a device in its place (or a link to
// one) would only be refused by the open, which ends the program: it counts
// as missing, so that the module is switched off with its message.
bool ModuleFilePresent(const std::string& dir, const char* name) {
  if (!dblayer::Session()->FileExists(dir.c_str(), name)) return false;
  struct stat st;
  return stat(path::ResolveCase(dir + name).path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tests the module's two index files; each missing one adds its line.
// Returns whether both are there.
bool TestModuleFiles(const std::string& dir, TariffTable a, TariffTable b, std::string& lines) {
  bool present = true;
  for (TariffTable t : {a, b}) {
    if (ModuleFilePresent(dir, IndexFile(t))) continue;
    lines += "    " + path::ForMessage(dir + IndexFile(t)) + "\r";
    present = false;
  }
  return present;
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
    std::string lines;
    if (!TestModuleFiles(dir, TariffTable::kCFileD, TariffTable::kCFileN, lines)) {
      options.CanaryModule = false;
      lines += "    " + path::ForMessage(dir + kCanaryDataFile) + "\r";
      if (!quiet)
        ShowModuleMessage(std::string(codepage::Ansi("No se encontraron los archivos de datos del "
                                                     "Arancel de Canarias. Faltan los siguientes "
                                                     "archivos:")) +
                              "\r\r" + lines,
                          std::string(codepage::Ansi("Atención")));
      SetCanaryMode(false);
    }
  }
  if (options.NotesModule) {
    std::string lines;
    if (!TestModuleFiles(dir, TariffTable::kFileSX, TariffTable::kFileNX, lines)) {
      options.NotesModule = false;
      lines += "    " + path::ForMessage(dir + kNotesDataFile) + "\r";
      if (!quiet)
        ShowModuleMessage(std::string(codepage::Ansi("No se encontraron los archivos de datos de "
                                                     "las Notas Explicativas. Faltan los "
                                                     "siguientes archivos:")) +
                              "\r\r" + lines,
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
