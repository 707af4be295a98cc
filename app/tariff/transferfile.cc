#include "tariff/transferfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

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
#include "ui/dialogs.h"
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

// Whether `st` is the file of one of the open tables (an index or a record
// file), whatever name or link reached it.
bool IsDatabaseFile(const struct stat& st) {
  dblayer::TDBSession* session = dblayer::Session();
  for (int i = 0; session && i < session->Count(); ++i) {
    const dblayer::TDB* table = session->Items(i);
    if (!table->IsOpen()) continue;
    for (const char* name : {table->IdfName(), table->DtfName()}) {
      const std::string file = path::ResolveCase(std::string(table->PathName()) + name).path;
      struct stat other;
      if (sys::Stat(file.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
          other.st_ino == st.st_ino)
        return true;
    }
  }
  return false;
}

// `path` with its folder resolved through links, for comparing names of
// files that may not exist yet; `path` itself when the folder cannot be.
std::string ResolvedName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (!real) return path;
  return std::string(real.get()) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Whether `path` is the program's settings file or the file of its window
// places: closing saves them, which would replace the record.
bool IsSettingsFile(const std::string& path) {
  struct stat a;
  const bool path_exists = sys::Stat(path.c_str(), &a) == 0;
  for (const std::string& settings :
       {foundation::GetIniFileName(), foundation::DefaultIniFileName()}) {
    struct stat b;
    if (path_exists && sys::Stat(settings.c_str(), &b) == 0) {
      if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
    } else if (ResolvedName(path) == ResolvedName(settings)) {
      return true;
    }
  }
  return false;
}

// The file the record replaces: `path` when nothing is there (or what is
// there cannot be looked at: the create then says why), else the regular
// file it names, through its links, so that the links stay. Nothing is
// opened here, so a FIFO or a device never blocks. Refused with a box and
// nullopt: the program's settings files, a file of the open database, and
// anything that is not a regular file (a folder, a FIFO, a device, a link
// that leads nowhere).
std::optional<std::string> ExportTarget(const std::string& path) {
  const auto refuse = [&](const std::string& refusal) {
    ErrorBox("No se puede escribir el registro de Transfer en \"" + path::ForMessage(path) +
             "\":\r" + refusal);
    return std::nullopt;
  };
  if (IsSettingsFile(path)) return refuse(ANSI("es un archivo de configuración del programa."));
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) return path;
  struct stat st;
  if (sys::Stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return refuse("no es un archivo normal.");
  if (IsDatabaseFile(st)) return refuse("es un archivo de la base de datos abierta.");
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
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
