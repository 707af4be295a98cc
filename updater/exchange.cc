/*
 * Speaks the update protocol over one HttpClient: it asks which components have updates, downloads
 * and installs the selected ones, and acknowledges each attempt. Query marks components through
 * ApplyOffer, and Update then takes the selected ones in list order. Both send through Ask, which
 * turns the answer's status header into a result. During a download, Body handles the event
 * numbers that ReadResponse raises and fills the temporary file held in the state's archive
 * fields; UpdateOne closes that file before the next component. Connect must come before these
 * requests, and Release ends the client.
 */
#include "exchange.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "deps.h"
#include "fault/fault.h"
#include "install.h"
#include "log.h"
#include "notify.h"
#include "ui.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

constexpr int kMaxTempTries = 100;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (l(a[i]) != l(b[i])) return false;
  }
  return true;
}

// A decimal (optionally signed) at the start of `v`; the rest stays in `v`.
std::int64_t TakeNumber(std::string_view* v) {
  std::int64_t n = 0;
  bool minus = false;
  std::size_t i = 0;
  if (i < v->size() && ((*v)[i] == '-' || (*v)[i] == '+')) minus = (*v)[i++] == '-';
  // Digits beyond the limit are consumed but not added, so n stays below 10^12 and cannot
  // overflow, and the view still ends up after the whole number.
  for (; i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9'; ++i)
    if (n < 100000000000LL) n = n * 10 + ((*v)[i] - '0');
  v->remove_prefix(i);
  return minus ? -n : n;
}

// Without a '|' the whole rest is the field and *v becomes empty, so further calls give empty
// fields, which TakeNumber reads as 0.
std::string_view TakeField(std::string_view* v) {
  std::size_t bar = v->find('|');
  std::string_view f = v->substr(0, bar);
  v->remove_prefix(bar == std::string_view::npos ? v->size() : bar + 1);
  return f;
}

void LogDesc(std::string_view block) {
  if (auto d = XHttpFindHeader(block, "VELORUPDATERDESC", 0)) {
    std::string text(*d);
    XLogPrint(5, "Desc: %s.\r\n", text.c_str());
  }
}

void LogHeaders(std::string_view block) {
  XLogPrint(7, "***Begin HTTP Headers***\r\n");
  while (!block.empty()) {
    std::size_t end = block.find("\r\n");
    std::string line(block.substr(0, end));
    if (!line.empty()) XLogPrint(7, "%s\r\n", line.c_str());
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
  }
  XLogPrint(7, "***End HTTP Headers***\r\n");
}

// The five integers take at most 11 characters each and the separators five more, so the text fits
// the buffer uncut.
std::string ModuleValue(const XComponent& c, bool offered) {
  char v[128];
  std::snprintf(v, sizeof v, "%d|%d|%d|%d.%d|", c.app, c.module, offered ? c.newVersion : c.version,
                offered ? c.newUpdate : c.update, offered ? c.newSub : c.sub);
  return v;
}

}  // namespace

std::optional<std::string_view> XHttpFindHeader(std::string_view block, std::string_view name, int n) {
  while (!block.empty()) {
    std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    // The line is taken off the block before it is tested, so every `continue` below moves
    // forward. The value returned is a view into the caller's block and lives no longer than it.
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !SameIgnoringCase(line.substr(0, colon), name)) continue;
    // n counts down on matching names only, so n = 1 skips one match and returns the second.
    if (n-- > 0) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    return value;
  }
  return std::nullopt;
}

OfferedModule ParseModuleHeader(std::string_view v) {
  OfferedModule m;
  std::string_view f = TakeField(&v);
  m.app = static_cast<std::int32_t>(TakeNumber(&f));
  f = TakeField(&v);
  m.module = static_cast<std::int32_t>(TakeNumber(&f));
  f = TakeField(&v);
  m.version = static_cast<std::int32_t>(TakeNumber(&f));
  f = TakeField(&v);
  m.update = static_cast<std::int32_t>(TakeNumber(&f));
  // TakeNumber stops at the first character that is no digit: "3.4" gives update 3 and leaves
  // ".4", from which sub becomes 4. A plain "3" leaves sub at 0.
  if (!f.empty() && f.front() == '.') {
    f.remove_prefix(1);
    m.sub = static_cast<std::int32_t>(TakeNumber(&f));
  }
  f = TakeField(&v);
  m.date = static_cast<std::uint32_t>(TakeNumber(&f));
  // The description is all that remains after the fifth '|', so it may contain '|' itself; it is
  // cut at kMaxDescription bytes.
  m.description = std::string(v.substr(0, kMaxDescription));
  return m;
}

bool ReadStatus(std::string_view block, int* status) {
  auto v = XHttpFindHeader(block, "VELORUPDATERSTATUS", 0);
  if (!v) {
    XLogPrint(2, "Codigo de respuesta en cabecera no encontrado.\r\n");
    return false;
  }
  std::string_view text = *v;
  std::int64_t n = TakeNumber(&text);
  // An empty value would read as 0, hence the separate test. Text after the number is not looked
  // at: "-202 x" is accepted as -202.
  if (n < kResultServerFailed || n > kResultNoUpdates || v->empty()) {
    XLogPrint(2, "Codigo de respuesta de cabecera no esperada. Codigo: %d.\r\n", static_cast<int>(n));
    return false;
  }
  *status = static_cast<int>(n);
  XLogPrint(5, "Status: %d.\r\n", *status);
  return true;
}

bool ApplyOffer(XUpdaterState* s, const OfferedModule& m) {
  for (XComponent* c = s->components; c; c = c->next) {
    // Skipping components already marked lets two offers for the same app and module go to two
    // list entries, the first offer to the first entry.
    if (c->app != m.app || c->module != m.module || (c->flags & XCOMP_AVAILABLE)) continue;
    c->flags |= XCOMP_AVAILABLE;
    c->newVersion = m.version;
    c->newUpdate = m.update;
    c->newSub = m.sub;
    // The date is split as yyyymmdd: 20310405 gives 20310405 / 10000 = 2031, 405 / 100 = 4 and
    // 20310405 % 100 = 5. A missing date is 0 and gives three zeros.
    c->year = static_cast<std::int32_t>(m.date / 10000);
    c->month = static_cast<std::int32_t>(m.date % 10000 / 100);
    c->day = static_cast<std::int32_t>(m.date % 100);
    c->description = m.description;
    return true;
  }
  return false;
}

int ServerPhases::Install(XUpdaterState* s) { return XUpdInstall(s); }

int ServerPhases::Connect(XUpdaterState* s) { return http_.Init(s); }

void ServerPhases::Release(XUpdaterState*) { http_.Term(); }

void ServerPhases::AddModule(const XComponent& c, bool offered) {
  http_.AddHeader("VELORUPDATERMODULE", ModuleValue(c, offered));
}

int ServerPhases::Query(XUpdaterState* s) {
  XLogPrint(3, "Iniciando query.\r\n");
  s->onEvent(s, 17, nullptr, 0);
  bool answered = false;
  int result = Ask(s, "QUERY", nullptr, kQueryErrorName, &answered);
  if (answered) {
    const std::string& block = http_.Headers();
    LogDesc(block);
    // Offers are applied whatever status was read; only kResultAvailable goes on to the selection
    // below.
    for (int n = 0;; ++n) {
      auto v = XHttpFindHeader(block, "VELORUPDATERMODULE", n);
      if (!v) break;
      std::string text(*v);
      XLogPrint(7, "Actualizacion disponible de: %s\r\n", text.c_str());
      ApplyOffer(s, ParseModuleHeader(*v));
    }
    if (result == kResultAvailable) {
      // A server may report updates that match no component of the list. Without a marked
      // component there is nothing to select, so the result becomes kResultNoUpdates.
      bool any = false;
      for (const XComponent* c = s->components; c; c = c->next) any |= (c->flags & XCOMP_AVAILABLE) != 0;
      if (!any) {
        result = kResultNoUpdates;
      } else {
        XLogPrint(5, "Hay actualizaciones disponibles.\r\n");
        if (s->Has(XUPD_AUTO)) {
          deps_auto_select(s->dependencies);
        } else if (s->Has(XUPD_UI) && s->ui && !s->Has(XUPD_CANCELLED)) {
          deps_auto_select(s->dependencies);
          // Declining leaves result at kResultAvailable; the flag alone tells that the user
          // stopped, and Update's loop tests it before its first component.
          if (!s->ui->SelectComponents(s)) s->Set(XUPD_CANCELLED);
        }
      }
    }
  }
  http_.CloseRequest();
  XLogPrint(3, "Query finalizada. Codigo: %d.\r\n", result);
  return result;
}

// Stops after the first component that does not end in kResultUpdated, leaving later ones
// untouched. With nothing selected, or a run already cancelled, it returns kResultAvailable.
int ServerPhases::Update(XUpdaterState* s) {
  int result = kResultAvailable;
  for (XComponent* c = s->components; c && !s->Has(XUPD_CANCELLED); c = c->next) {
    s->onEvent(s, 17, nullptr, 0);
    if (!(c->flags & XCOMP_SELECTED)) continue;
    result = UpdateOne(s, c);
    XLogPrint(3, "Descarga finalizada. Codigo: %d.\r\n", result);
    if (result != kResultUpdated) break;
  }
  return result;
}

int ServerPhases::UpdateOne(XUpdaterState* s, XComponent* c) {
  s->current = c;
  XLogPrint(3, "Iniciando descarga de \"%s\".\r\n", c->description.c_str());
  bool answered = false;
  int result = Ask(s, "UPDATE", c, kUpdateErrorName, &answered);
  if (answered) {
    // For bad data Ask has already logged the whole head, the description included.
    if (result != kCodeBadData) LogDesc(http_.Headers());
    if (result == kResultAvailable) {
      result = http_.ReadResponse();
      if (result == 0) {
        // An empty body raises no event 1, so no temporary file is opened and the component ends
        // as kResultAvailable, which also ends Update's loop.
        if (!s->archivePath.empty() && s->archiveFile >= 0) {
          XNotifyQuit(s, c, 1);
          result = XUpdInstall(s);
          if (result == kResultUpdated) c->flags |= XCOMP_UPDATED;
        } else {
          XLogPrint(4, "No se recibio ningun archivo para actualizar.\r\n");
          result = kResultAvailable;
        }
      }
      c->result = result;
      if (result == kCodeCancelled) c->flags |= XCOMP_CANCELLED;
    }
  }
  // The temporary file has no name on disk, so closing the descriptor is what frees it. This has
  // to follow XUpdInstall, which reads the archive through the state.
  if (s->archiveFile >= 0) {
    sys::Close(s->archiveFile);
    s->archiveFile = -1;
  }
  s->archivePath.clear();
  s->archiveIsDownload = false;
  http_.CloseRequest();
  // Reached on every path, also when Ask failed before an answer came, so the server hears of
  // failures as well.
  Acknowledge(s, c, result);
  return result;
}

// The acknowledgement carries the outcome and the module, nothing more.
// Its outcome is ignored: the HTTP status that became the component's
// result stays the one the run reports.
void ServerPhases::Acknowledge(XUpdaterState* s, const XComponent* c, int result) {
  // Send sets httpStatus to 0 and may store the acknowledgement's own status there, so the earlier
  // value is kept and put back at the end.
  const std::uint32_t status = s->httpStatus;
  // After a cancelled download XUPD_CANCELLED is still set and OnProgress would abort this request
  // too; with cancelling off, the outcome can still be sent.
  http_.SetCancellable(false);
  Request(s, "ACKNOWLEGDE|" + std::to_string(result), c, false);
  http_.SetCancellable(true);
  http_.CloseRequest();
  s->httpStatus = status;
}

int ServerPhases::Request(XUpdaterState* s, const std::string& what, const XComponent* one,
                          bool withFormat) {
  int result = http_.OpenRequest();
  if (result != 0) return result;
  if (withFormat) http_.AddHeader("VELORUPDATERFORMAT", "1");
  http_.AddHeader("VELORUPDATERWHAT", what);
  if (one) {
    AddModule(*one, true);
  } else {
    for (const XComponent* c = s->components; c; c = c->next) AddModule(*c, false);
  }
  return http_.Send();
}

// *answered is only ever set to true, so the caller must start it at false. It is true for bad
// data too, since a head did arrive; the accepted status then replaces Send's 0 in result.
int ServerPhases::Ask(XUpdaterState* s, const std::string& what, const XComponent* one,
                      const char* errorFile, bool* answered) {
  int result = Request(s, what, one, true);
  if (result != 0) return result;
  *answered = true;
  XLogPrint(7, "Comprobando respuesta.\r\n");
  const std::string& block = http_.Headers();
  if (!ReadStatus(block, &result)) {
    LogHeaders(block);
    http_.DumpResponse(errorFile);
    result = kCodeBadData;
  }
  return result;
}

int ServerPhases::CreateTempFile(XUpdaterState* s) {
  XLogPrint(6, "Creando archivo temporal.\r\n");
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  if (dir.size() > 260) return kCodeNoMemory;
  if (dir.back() != '/') dir += '/';
  int code = 0;
  for (int n = 1; n <= kMaxTempTries; ++n) {
    // Built anew on each try, because mkostemp overwrites the X's in the name.
    std::string name = dir + "updXXXXXX";
    XLogPrint(7, "Creando archivo temporal \"%s\".\r\n", name.c_str());
    // A file that no folder ever names, gone with its descriptor however
    // the run ends. Where the file system cannot make one, a named file
    // unlinked at once.
    int fd = sys::Open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      s->archiveFile = fd;
      s->archivePath = dir;  // it has no name of its own: the folder it is in
      s->archiveIsDownload = true;
      return 0;
    }
    // These are the errors an open gives where O_TMPFILE is not supported; for others, such as a
    // missing folder, the named file is not tried.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
      fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::unlink(name.c_str());  // gone with the descriptor, whatever ends the run
      s->archiveFile = fd;
      s->archivePath = name;
      s->archiveIsDownload = true;
      return 0;
    }
    // Only a name taken meanwhile is worth another try: a folder that is
    // missing, full or closed to this user stays so.
    const int err = errno;
    // The retry test below uses err, since the calls in between may change errno.
    code = static_cast<int>(winerror::FromErrno(err));
    XLogPrint(4, "Error abriendo archivo temporal en \"%s\". Codigo: %d.\r\n", dir.c_str(), code);
    if (err != EEXIST && err != EINTR) break;
  }
  return code;
}

int ServerPhases::WriteArchive(XUpdaterState* s, const char* p, std::size_t length) {
  while (length > 0) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A return
    // of 0 sets no errno and is reported as kWriteFault.
    ssize_t n = sys::Write(s->archiveFile, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int code = n < 0 ? static_cast<int>(winerror::FromErrno(errno, winerror::Op::Write))
                       : static_cast<int>(winerror::kWriteFault);
      XLogPrint(1, "Error escribiendo en archivo. Codigo: %d.\r\n", code);
      return code;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return 0;
}

int ServerPhases::Body(XUpdaterState* s, int event, const void* data, std::uint32_t length) {
  if (event == 1) {
    // A new body drops the file of an earlier one, and its gathered bytes, before it opens its
    // own. Event 1 then goes on below, as it carries the first data.
    if (s->archiveFile >= 0) {
      sys::Close(s->archiveFile);
      s->archiveFile = -1;
      s->archiveIsDownload = false;
    }
    unwritten_.clear();
    if (int code = CreateTempFile(s); code != 0) return code;
  }
  if (event == 1 || event == 2) {
    const char* p = static_cast<const char*>(data);
    // Gathered bytes go out before the new piece, which keeps the file in order. With pieces of
    // 4096, sixteen fill 65536 exactly and are kept; the seventeenth would make 69632, so one
    // block is written first.
    if (unwritten_.size() + length > kArchiveBlock) {
      int code = WriteArchive(s, unwritten_.data(), unwritten_.size());
      unwritten_.clear();
      if (code != 0) return code;
    }
    // The buffer is empty here: any gathered byte plus a piece this long exceeds kArchiveBlock and
    // was written above.
    if (length >= kArchiveBlock) return WriteArchive(s, p, length);
    unwritten_.insert(unwritten_.end(), p, p + length);
    return 0;
  }
  // The end of the body: what is gathered goes out. The file is read back
  // by this run only (it has no name on disk), so nothing more is flushed.
  if (event == 3 && !unwritten_.empty()) {
    int code = WriteArchive(s, unwritten_.data(), unwritten_.size());
    unwritten_.clear();
    return code;
  }
  return 0;
}

}  // namespace velor::updater
