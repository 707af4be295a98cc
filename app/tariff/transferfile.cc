#include "tariff/transferfile.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "foundation/exceptions.h"
#include "foundation/safewrite.h"
#include "foundation/xinifile.h"
#include "tariff/codekey.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/docbuilders.h"
#include "tariff/dutytables.h"
#include "tariff/noterecords.h"
#include "tariff/symboltables.h"
#include "tariff/tables.h"
#include "ui/dialogs.h"
#include "ui/helper_names.h"
#include "ui/readerrors.h"
#include "ui/xwutil.h"
#include "fault/fault.h"
#include "path/path.h"
#include "winerror/winerror.h"

namespace velor::tariff {
namespace {

namespace sys = velor::sys;

#define ANSI(text) std::string(codepage::Ansi(text).view())

void ErrorBox(const std::string& text) {
  navi::CenteredMessageBox(text, codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONERROR);
}

[[noreturn]] void RaiseFileError(const std::string& path, int error, winerror::Op op) {
  const std::uint32_t code = winerror::FromErrno(error, op);
  std::string text(winerror::SystemText(code));
  if (text.empty()) text = "Error " + std::to_string(code);
  throw foundation::Exception(path::ForMessage(path) + ": " +
                              codepage::FromUtf8(codepage::Page::Cp1252, text));
}

// A file the program reads from its data folder or beside itself: its
// folder, its name as the program asks for it, and what the refusal box
// calls it.
struct ProgramFile {
  std::string folder;  // ends in '/'
  std::string name;
  std::string refusal;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The paths of the shared libraries the program has loaded (the kernel's
// own object, which has no path, left out).
std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> paths;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const char* name = info->dlpi_name;
        if (name && std::string_view(name).find('/') != std::string_view::npos)
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &paths);
  return paths;
}

// The files the program runs from, whose replacement would break its next
// start or the running one: its executable, every library it loaded, and
// the updater and the updater's copy in its folder.
void AddRunningFiles(std::vector<ProgramFile>& files) {
  const std::string program = path::ProgramPath();
  if (!program.empty())
    files.push_back({FolderOf(program), NameOf(program),
                     ANSI("es el programa \"") + NameOf(program) + "\"."});
  for (const std::string& library : LoadedLibraries())
    files.push_back({FolderOf(library), NameOf(library),
                     ANSI("es la biblioteca \"") + NameOf(library) + "\" del programa."});
  const std::string folder = path::ProgramDir();
  for (const char* helper : {navi::kUpdaterName, navi::kUpdaterCopyName})
    files.push_back({folder, helper,
                     ANSI("es el programa de actualización \"") + std::string(helper) + "\"."});
}

// The files whose replacement would change what the program reads: in each
// data folder of the open tables every table's index and record file
// (those of a module that is off too: a file put there turns the module on),
// and the news; the files the program runs from; the settings file and the
// window places beside the program.
std::vector<ProgramFile> ProgramFiles() {
  std::vector<ProgramFile> files;
  const auto table_file = [](const std::string& name) {
    return ANSI("es el archivo \"") + name + "\" de la base de datos.";
  };
  std::vector<std::string> folders;
  dblayer::TDBSession* session = dblayer::Session();
  for (int i = 0; session && i < session->Count(); ++i) {
    const dblayer::TDB* table = session->Items(i);
    if (!table->IsOpen()) continue;
    const std::string folder = table->PathName();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
    // The record file is the one its index names.
    files.push_back({folder, table->DtfName(), table_file(table->DtfName())});
  }
  for (const std::string& folder : folders) {
    for (int i = 0; i < kTariffTableCount; ++i) {
      const std::string index = TableDefinition(TableAt(i)).indexFile;
      const std::string record = index.substr(0, index.size() - 4) + ".DTF";
      files.push_back({folder, index, table_file(index)});
      files.push_back({folder, record, table_file(record)});
    }
    for (const char* shared : {kCanaryDataFile, kNotesDataFile})
      files.push_back({folder, shared, table_file(shared)});
    files.push_back({folder, kNewsFile, ANSI("es el archivo de noticias \"") + kNewsFile + "\"."});
  }
  AddRunningFiles(files);
  for (const std::string& settings :
       {foundation::GetIniFileName(), foundation::DefaultIniFileName()}) {
    files.push_back({FolderOf(settings), NameOf(settings),
                     ANSI("es el archivo de configuración del programa \"") + NameOf(settings) +
                         "\"."});
  }
  return files;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The refusal of a target that is, or would be taken for, one of the
// program's files; empty when it is none. `folder` and `name` are where the
// target's bytes would go (through its links); `st` is the file there, when
// there is one. The program finds its files ignoring the case of their
// names, so a name that differs from one of them only in case is one of
// them: written, it would be read in its place (or make the name
// ambiguous), whichever case the folder's file has.
std::string ProgramFileRefusal(const std::string& folder, const std::string& name,
                               const struct stat* st) {
  // A folder that is not there takes no file.
  struct stat target_folder;
  const bool folder_known = sys::Stat(folder.c_str(), &target_folder) == 0;
  for (const ProgramFile& file : ProgramFiles()) {
    struct stat other;
    if (folder_known && SameName(name, file.name) && sys::Stat(file.folder.c_str(), &other) == 0 &&
        SameFile(other, target_folder))
      return file.refusal;
    if (st) {
      // The same file by another name: a hard link, or a link to it.
      const std::string there = path::ResolveCase(file.folder + file.name).path;
      struct stat other;
      if (sys::Stat(there.c_str(), &other) == 0 && SameFile(other, *st)) return file.refusal;
    }
  }
  return {};
}

// The file the record replaces: `path` when nothing is there (or what is
// there cannot be looked at: the create then says why), else the regular
// file it names, through its links, so that the links stay. Nothing is
// opened here, so a FIFO or a device never blocks. Refused with a box and
// nullopt: one of the program's own files (ProgramFileRefusal), and
// anything that is not a regular file (a folder, a FIFO, a device, a link
// that leads nowhere).
std::optional<std::string> ExportTarget(const std::string& path) {
  const auto refuse = [&](const std::string& refusal) {
    ErrorBox("No se puede escribir el registro de Transfer en \"" + path::ForMessage(path) +
             "\":\r" + refusal);
    return std::nullopt;
  };
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) {
    if (const std::string refusal = ProgramFileRefusal(FolderOf(path), NameOf(path), nullptr);
        !refusal.empty())
      return refuse(refusal);
    return path;
  }
  struct stat st;
  if (sys::Stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return refuse("no es un archivo normal.");
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  const std::string target = real ? std::string(real.get()) : path;
  if (const std::string refusal = ProgramFileRefusal(FolderOf(target), NameOf(target), &st);
      !refusal.empty())
    return refuse(refusal);
  return target;
}

// The export file: a replacement of the target, created at once (so that a
// folder that cannot take it fails before any question) and put in place
// whole or not at all. Every failure raises with the caller's path.
class ExportFile {
 public:
  ExportFile(const std::string& target, const std::string& path) : file_(target), path_(path) {
    if (const int error = file_.Create(); error != 0)
      RaiseFileError(path_, error, winerror::Op::Other);
  }
  // The record in place of the caller's file.
  void WriteAndClose(const std::string& bytes) {
    if (const int error = file_.Write(bytes); error != 0)
      RaiseFileError(path_, error, winerror::Op::Write);
    Close();
  }
  // The caller's file replaced by an empty one.
  void Close() {
    if (const int error = file_.Commit(); error != 0)
      RaiseFileError(path_, error, winerror::Op::Write);
  }

 private:
  foundation::FileReplacement file_;
  std::string path_;
};

bool ThreeDigits(const char* key) {
  if (!key) return false;
  for (int i = 0; i < 3; ++i)
    if (key[i] < '0' || key[i] > '9') return false;
  return key[3] == '\0';
}

}  // namespace

bool CheckPaisInPosicion(const TVaskDerFull* entry, const TDBPais* country) {
  if (!entry || !country) return false;
  const TVaskDer& der = entry->Der();
  const std::string sigla = country->Sigla();
  switch (der.GetKind()) {
    case TVaskDer::kPreference:
    case TVaskDer::kMeasure:
      if (DerHasCountry(der, sigla)) return true;
      ErrorBox(ANSI("El país ") + country->Name() + " (" + sigla + ANSI(") no existe en la posición seleccionada."));
      return false;
    case TVaskDer::kCode:
      return true;
    case TVaskDer::kBase:
    default:
      for (const TVaskDerFull* other : der.Group()->Preferences()) {
        if (DerHasCountry(other->Der(), sigla)) {
          ErrorBox(ANSI("Debe elegir una posición que contenga el país ") + country->Name() + " (" +
                   sigla + ").");
          return false;
        }
      }
      return true;
  }
}

bool GatherTransferData(const DutyDecoded& record, TransferData& data) {
  const TDutyFields& f = record.Fields;
  data.record = &record;
  TDescDB desc, heading;
  desc.ShowErrors = heading.ShowErrors = false;
  TCodeKey heading_key;
  HeadingCodeKey(f.CodeKey, heading_key);
  if (!heading.ReadCode(heading_key) || !desc.ReadCode(f.CodeKey)) return false;
  data.heading = heading.DisplayText();
  data.description = desc.DisplayText();
  data.descriptionText = desc.Text();
  data.symbolNames = desc.SymbolNames();
  data.excise.clear();
  const int kind = IsCanaryMode() ? 1 : 0;
  for (int i = 0; i < record.NotasIE.Count(); ++i) {
    std::string list;
    if (LoadIEData(list, record.NotasIE.Get(i), kind)) data.excise.push_back(list);
  }
  data.aiem = IsCanaryMode() ? GetAiemText(record) : std::string();
  data.units = GetSymbolList(SymbolList::kAN);
  return true;
}

int WriteExportFile(const DutyDecoded& record, const char* callers_key, const std::string& path,
                    const TDBPais& country, const TVaskDerFull& entry, bool ansi,
                    bool numeric_country, bool check_key) {
  const std::optional<std::string> target = ExportTarget(path);
  if (!target) return kTransferCancelled;
  ExportFile file(*target, path);
  int result = kTransferCalculated;
  const TVaskDer& der = entry.Der();
  const bool canary = IsCanaryMode();
  std::string key = ComputePreferenceKey(der, country.Sigla(), canary);
  const bool given = ThreeDigits(callers_key);
  if (given && std::string(callers_key) == "000" && der.OriginIndex() == 0) {
    key = "000";
    result = kTransferCallersKey;
  }
  if (key.empty()) {
    ErrorBox("No se puede escribir el registro de Transfer de " +
             std::string(record.Fields.DottedCode) + ":\r" + "la medida \"" + der.GetText() +
             "\" no tiene clave de preferencia definida");
    file.Close();
    return kTransferCancelled;
  }
  if (given && key != callers_key && check_key) {
    const std::string question =
        ANSI("La clave de preferencia de entrada no coincide con la calculada por la "
             "aplicación.\rOriginal: ") +
        callers_key + "\rCalculada: " + key +
        ANSI("\r\r¿Quiere que la aplicación salve la información con la clave \"") + callers_key +
        "\"?";
    switch (navi::CenteredMessageBox(question, codepage::Ansi("Atención"),
                                     ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION)) {
      case ui::IDYES:
        key = callers_key;
        result = kTransferCallersKey;
        break;
      case ui::IDNO:
        result = kTransferDeclined;
        break;
      default:
        file.Close();
        return kTransferCancelled;
    }
  }

  TransferData data;
  if (!GatherTransferData(record, data)) {
    navi::ShowTextsReadError(record.Fields.CodeKey);
    file.Close();
    return kTransferCancelled;
  }
  TransferFormat format;
  format.canary = canary;
  format.ansi = ansi;
  format.numericCountry = numeric_country;
  std::string bytes, refusal;
  if (!ComposeTransferRecord(entry, key, TransferCountry{country.Sigla(), country.Code()}, data,
                             format, bytes, refusal)) {
    ErrorBox(refusal);
    file.Close();
    return kTransferCancelled;
  }
  file.WriteAndClose(bytes);
  return result;
}

}  // namespace velor::tariff
