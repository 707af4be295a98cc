#include "tariff/transferfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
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
  throw foundation::Exception(path + ": " + codepage::FromUtf8(codepage::Page::Cp1252, text));
}

// The export file, emptied on open; every step checked.
class ExportFile {
 public:
  explicit ExportFile(const std::string& path) : path_(path) {
    fd_ = sys::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) RaiseFileError(path_, errno, winerror::Op::Other);
  }
  ~ExportFile() {
    if (fd_ >= 0) sys::Close(fd_);
  }

  // Writes `bytes` whole and closes; a failure empties the file and raises.
  void WriteAndClose(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = sys::Write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 ? errno : EIO;
        Empty();
        RaiseFileError(path_, error, winerror::Op::Write);
      }
      done += static_cast<std::size_t>(n);
    }
    Close();
  }

  // Closes an empty file.
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (sys::Close(fd) != 0) {
      const int error = errno;
      EmptyByPath();
      RaiseFileError(path_, error, winerror::Op::Write);
    }
  }

 private:
  void Empty() {
    if (sys::Ftruncate(fd_, 0) != 0) EmptyByPath();
  }
  // After a failed close the descriptor is gone: empty the file by name.
  void EmptyByPath() {
    const int fd = sys::Open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) sys::Close(fd);
  }

  std::string path_;
  int fd_ = -1;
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
  ExportFile file(path);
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
