/*
 * Turns the command-line arguments into one filled XUpdaterState and later takes that state apart
 * again. The steps of XUpdInit share one result: after the first failure the parsing steps that
 * follow are skipped, yet the closing list of components is still printed. Their order matters,
 * since the root folder must be known before the log file, the archive and the component folders,
 * which are placed inside it when given as bare names. The helpers return 0 or an error number and
 * store what they own in the state, so XUpdFree can release a half-filled state as well as a
 * complete one.
 */
#include "init.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "account/account.h"
#include "deps.h"
#include "fault/fault.h"
#include "log.h"
#include "path/path.h"
#include "phases.h"
#include "sharemode/sharemode.h"
#include "ui.h"
#include "version.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

// With the prefix match, the value handed back is the text right behind the searched name: "-log"
// finds "-log:3" and yields ":3", while "-root:" yields the bare folder.
constexpr int kFind = kArgPrefix | kArgCaseBlind;

int ErrnoCode(int err, winerror::Op op = winerror::Op::Other) {
  return static_cast<int>(winerror::FromErrno(err, op));
}

// An absent argument and one with nothing behind its name both give an empty string, so callers
// that test only empty() treat the two alike.
std::string Value(const XArgList& args, std::string_view name, bool* present = nullptr) {
  const char* value = nullptr;
  bool found = XArgFind(args, name, kFind, &value) != nullptr;
  if (present) *present = found;
  return found ? std::string(value) : std::string();
}

bool HasSeparator(std::string_view p) {
  return p.find_first_of("/\\") != std::string_view::npos;
}

// Decimal digits (an optional '-' first) at text[i]; none reads 0.
std::int32_t LeadingNumber(std::string_view text, std::size_t& i) {
  // A lone '-' is consumed too and reads 0.
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Growth stops once the value reaches INT32_MAX, so 64 bits cannot overflow, but the digits
    // are still consumed and i ends behind the whole number. "99999999999" stops at 9999999999 and
    // is then cut to 2147483647. The lowest result is -2147483647, not INT32_MIN.
    if (value < INT32_MAX) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Moves i behind the next '|' of `entry`; false when there is none.
bool SkipField(std::string_view entry, std::size_t& i) {
  // The search starts at i, so stray text between a number and its bar is passed over: "12abc|"
  // reads as 12.
  std::size_t bar = entry.find('|', i);
  if (bar == std::string_view::npos) return false;
  i = bar + 1;
  return true;
}

// A component folder as "-ver:" gives it: empty is the root, a bare name is
// taken inside the root, a final '/' is added; 87 when too long.
int ComponentFolder(const XUpdaterState& s, std::string_view given, std::string* folder) {
  if (given.size() > kMaxFolder) return kCodeBadParameter;
  std::string f = path::Normalize(given);
  if (f.empty())
    f = s.rootFolder;
  else if (!HasSeparator(given))
    f = s.rootFolder + f;
  f = path::WithTrailingSlash(f);
  // Checked a second time because the root folder and the final '/' may have made an acceptable
  // name too long.
  if (f.size() > kMaxFolder) return kCodeBadParameter;
  *folder = std::move(f);
  return 0;
}

// One "-ver:" entry: app|module|version|update[.sub]|folder.
int ParseEntry(XUpdaterState* s, std::string_view entry) {
  // Traced for "3|1|5|2.7|bin": app 3, module 1, version 5, update 2, sub 7, folder "bin/" inside
  // the root. Without ".7" sub keeps its initial value.
  XComponent c;
  std::size_t i = 0;
  std::int32_t* numbers[] = {&c.app, &c.module, &c.version};
  for (std::int32_t* n : numbers) {
    *n = LeadingNumber(entry, i);
    if (!SkipField(entry, i)) return kCodeBadParameter;
  }
  c.update = LeadingNumber(entry, i);
  if (i < entry.size() && entry[i] == '.') {
    ++i;
    c.sub = LeadingNumber(entry, i);
  }
  // The bar before the folder is required even when the folder is empty. All that follows it
  // belongs to the folder, further bars included.
  if (!SkipField(entry, i)) return kCodeBadParameter;
  if (int code = ComponentFolder(*s, entry.substr(i), &c.folder); code != 0) return code;
  // Allocated only after every check has passed, so no error path has a record to delete.
  auto* record = new (std::nothrow) XComponent(std::move(c));
  if (!record) return kCodeNoMemory;
  // Put at the head, so the list runs in reverse order of the argument. Duplicates are not looked
  // for: the same app and module given twice make two records.
  record->next = s->components;
  s->components = record;
  return 0;
}

// Text before the first '@' is ignored, and each '@' starts an entry. An empty entry, as from "@@"
// or a final '@', has no bar and fails the whole argument. Entries read before a failure stay in
// the list until XUpdFree.
int ParseVersions(XUpdaterState* s, std::string_view value) {
  std::size_t at = value.find('@');
  if (at == std::string_view::npos || at + 1 >= value.size()) return kCodeBadParameter;
  std::size_t pos = at + 1;
  for (;;) {
    std::size_t end = value.find('@', pos);
    if (end == std::string_view::npos) end = value.size();
    if (int code = ParseEntry(s, value.substr(pos, end - pos)); code != 0) return code;
    if (end == value.size()) return 0;
    pos = end + 1;
  }
}

int ParseDependencies(XUpdaterState* s, const std::string& given) {
  std::string text = given;
  // Without "-deps:" each component becomes a node of its own, with no nesting: 3|1 and then 4|2
  // in "-ver:" give "{4|2}{3|1}", the list being reversed.
  if (text.empty()) {
    for (const XComponent* c = s->components; c; c = c->next) {
      // The longest node, two numbers of 11 characters with braces and bar, takes 25 characters
      // and the terminator.
      char node[32];
      std::snprintf(node, sizeof node, "{%d|%d}", c->app, c->module);
      text += node;
    }
  }
  int code = deps_parse(&s->dependencies, text);
  if (code == 0) deps_link(s->components, s->dependencies);
  return code;
}

// "-root:": a full lexical path to an existing folder, ending in '/'.
int RootFolder(XUpdaterState* s, const std::string& value) {
  if (value.size() > kMaxFolder) return kCodeRootTooLong;
  std::string full;
  if (!path::Absolute(value, &full)) return kCodeBadPathname;
  // The extra 1 is the final '/' added below.
  if (full.size() + 1 > kMaxRootValue) return kCodeRootTooLong;
  struct stat st;
  if (sys::Stat(full.c_str(), &st) != 0) {
    int code = ErrnoCode(errno);
    XLogPrint(2, "Error recuperando informacion de \"%s\".Codigo: %d.\r\n", full.c_str(), code);
    return code;
  }
  if (!S_ISDIR(st.st_mode)) {
    XLogPrint(2, "Error. El parametro -path \"%s\" no hace referencia a una carpeta.\r\n",
              full.c_str());
    return kCodeBadData;
  }
  // Replaced only after all checks, so a refused "-root:" leaves the program's folder in place.
  s->rootFolder = path::WithTrailingSlash(full);
  return 0;
}

// Creates the log file without cutting it until the share markers say that
// no other run holds it.
int OpenLogFile(XUpdaterState* s) {
  s->logPath = s->rootFolder + kLogName;
  // Read and write: the share markers are read locks, which need read access.
  int fd = sys::Open(s->logPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  int code = fd < 0 ? ErrnoCode(errno) : 0;
  if (code == 0) code = static_cast<int>(sharemode::Take(fd, {true, false, false}));
  // An earlier log is emptied only here, once the share marker has been granted.
  if (code == 0 && sys::Ftruncate(fd, 0) != 0) code = ErrnoCode(errno, winerror::Op::Write);
  if (code != 0) {
    // On failure the path and the flag go as well, so the later Has(XUPD_LOGFILE) tests treat the
    // run as one without a log file.
    if (fd >= 0) sys::Close(fd);
    s->logPath.clear();
    s->Clear(XUPD_LOGFILE);
    return code;
  }
  s->logFile = fd;
  return 0;
}

void LogSystem() {
  struct utsname names;
  const char* release = ::uname(&names) == 0 ? names.release : "";
  unsigned long long total = 0;
  struct sysinfo info;
  // totalram counts blocks of mem_unit bytes; widening before the product keeps it from
  // overflowing where long has 32 bits.
  if (::sysinfo(&info) == 0) total = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  unsigned amount = static_cast<unsigned>(total);
  char unit = ' ';
  // 'M' stands for 1024000 bytes here, so 2 GiB is printed as 2097 M. If sysinfo fails, the total
  // stays 0 and has no unit letter.
  if (total >= 1024000ull) {
    amount = static_cast<unsigned>(total / 1024000ull);
    unit = 'M';
  } else if (total > 1023ull) {
    amount = static_cast<unsigned>(total >> 10);
    unit = 'K';
  }
  XLogPrint(5, "Linux %s - %u %cBytes\r\n", release, amount, unit);
}

void ReadNames(XUpdaterState* s) {
  // A name that is cut may come back without a terminator; the zeroed last byte, kept out of the
  // size passed, supplies it.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) {
    std::string name = host;
    // Keeps the part before the first dot, "pc7" from "pc7.lab"; without a dot find returns npos
    // and the whole name stays.
    name = name.substr(0, name.find('.'));
    s->computerName = name.substr(0, kMaxComputerName);
  }
  if (std::string name = account::AccountName(); !name.empty())
    s->userName = name.substr(0, kMaxUserName);
}

}  // namespace

void XUpdGateWindows(XUpdaterState* s) {
  if (!s->Has(XUPD_UI) || s->windowsChecked) return;
  // Set before the attempt, so a failed Init is not tried again by a later call.
  s->windowsChecked = true;
  if (s->ui && s->ui->Init(s)) {
    XLogPrint(5, "Libreria inicializada.\r\n");
    s->msgStatusText = 0x8001;
    s->msgStep = 0x8002;
    s->msgRange = 0x8003;
    return;
  }
  // Both bits go together, just as "-ui" sets them together; a state without a ui object ends here
  // too.
  s->Clear(XUPD_UI | XUPD_PROGRESS);
  XLogPrint(4, "Fallo al inicializar libreria.\r\n");
  XLogPrint(4, "No se mostrara la ventana progreso.\r\n");
}

int XGetAppFolder(std::string* folder) {
  std::string dir = path::ProgramDir();
  if (dir.empty()) {
    // When errno is 0 a fixed code steps in, so an empty folder is still reported as a failure.
    int code = errno ? ErrnoCode(errno) : static_cast<int>(winerror::kFileNotFound);
    XLogPrint(2, "Error recuperando carpeta de aplicacion. Codigo: %d.\r\n", code);
    return code;
  }
  *folder = path::WithTrailingSlash(dir);
  return 0;
}

int XUpdInit(XUpdaterState** out, const XArgList& args, const InitSetup& setup) {
  // 1. The state.
  auto* s = new (std::nothrow) XUpdaterState;
  *out = s;
  // After this point a failure leaves *out pointing to the state, which the caller must still hand
  // to XUpdFree.
  if (!s) return kCodeNoMemory;
  s->ui = setup.ui;
  s->phases = setup.phases;
  s->logLevel = 5;
  s->statusTextSize = 512;

  // 2. Output and behaviour switches. Whether stdout is open is asked before
  // anything is opened: a closed descriptor 1 would be the next file's.
  bool stdout_open = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
  std::uint32_t flags = 0;
  const char* level = nullptr;
  if (XArgFind(args, "-log", kFind, &level)) {
    flags |= XUPD_LOGFILE;
    if (*level == ':') {
      char* end = nullptr;
      long n = std::strtol(level + 1, &end, 10);
      // "-log:3" sets level 3, while "-log", "-log:abc" and numbers beyond 32 bits keep the
      // default 5.
      if (end != level + 1 && n >= INT32_MIN && n <= INT32_MAX) s->logLevel = static_cast<int>(n);
    }
  }
  XArgSwitch(args, "-console", XUPD_CONSOLE, &flags);
  XArgSwitch(args, "-backup", XUPD_BACKUP, &flags);
  XArgSwitch(args, "-auto", XUPD_AUTO, &flags);
  XArgSwitch(args, "-ui", XUPD_UI | XUPD_PROGRESS, &flags);
  std::string proxy = Value(args, "-proxy:");
  if (!proxy.empty()) {
    flags |= XUPD_PROXY;
    s->proxy = proxy.substr(0, kMaxProxy);
  }
  // Has() reads these flags from step 4 on, so they must be stored before it.
  s->flags.store(flags);

  // 3. The root folder; its failure also skips the log's set-up.
  int result = 0;
  if (!setup.programFolder.empty())
    s->rootFolder = path::WithTrailingSlash(setup.programFolder);
  else
    result = XGetAppFolder(&s->rootFolder);
  std::string root = Value(args, "-root:");
  if (result == 0 && !root.empty()) result = RootFolder(s, root);
  if (result == 0) {
    // 4, 5. Log file and console, then the sink.
    if (s->Has(XUPD_LOGFILE)) result = OpenLogFile(s);
    if (s->Has(XUPD_CONSOLE)) {
      if (!stdout_open)
        s->Clear(XUPD_CONSOLE);
      else
        s->console = STDOUT_FILENO;
    }
    // Installed once both outputs are settled. If the log file failed but the console is on,
    // messages still reach the console.
    if (s->Has(XUPD_LOGFILE) || s->Has(XUPD_CONSOLE)) XLogSetSink(s->logLevel, XLogWrite, s);
    // 6.
    XLogPrint(5, "Iniciando Updater v.%u.%u.\r\n", kVersionMajor, kVersionMinor);
    LogSystem();
  }

  // 7. A local archive.
  std::string file = Value(args, "-file:");
  if (result == 0 && !file.empty()) {
    std::string name = path::Normalize(file);
    if (!HasSeparator(file)) name = s->rootFolder + name;
    struct stat st;
    // Both lengths count: the text as given, and the name after the root may have been put before
    // it.
    if (file.size() > kMaxFolder || name.size() > kMaxFolder) {
      result = kCodeNameTooLong;
      XLogPrint(2, "Error recuperando informacion de \"%s\".Codigo: %d.\r\n", name.c_str(),
                result);
    } else if (sys::Stat(name.c_str(), &st) != 0) {
      result = ErrnoCode(errno);
      XLogPrint(2, "Error recuperando informacion de \"%s\".Codigo: %d.\r\n", name.c_str(),
                result);
    } else if (S_ISDIR(st.st_mode)) {
      XLogPrint(2, "Error. El parametro -file \"%s\" hace referencia a una carpeta.\r\n",
                name.c_str());
      result = kCodeBadData;
    } else {
      s->archivePath = name;
      // This flag lets step 11 accept a run that names no components.
      s->Set(XUPD_FROM_FILE);
    }
  }

  // 8. The program at the end (checked when it is started).
  if (result == 0) {
    std::string exec = Value(args, "-exec:");
    if (!exec.empty()) s->execPath = path::Normalize(exec);
    std::string params = Value(args, "-params:");
    if (!params.empty()) s->execParams = params.substr(0, kMaxParams);
  }

  // 9, 10. Components and their tree.
  if (result == 0) {
    std::string versions = Value(args, "-ver:");
    if (!versions.empty()) {
      result = ParseVersions(s, versions);
      if (result != 0)
        XLogPrint(1, "Error en parametro de versiones. Codigo: %d.\r\n", result);
      else
        result = ParseDependencies(s, Value(args, "-deps:"));
    }
  }

  // 11.
  if (result == 0 && !s->components && !s->Has(XUPD_FROM_FILE)) {
    XLogPrint(4, "Error. Faltan parametros. Codigo: %d.\r\n", kCodeBadData);
    result = kCodeBadData;
  }

  // 12. Server and quit notice.
  std::string url = setup.defaultUrl;
  if (result == 0) {
    std::string given = Value(args, "-url:");
    if (!given.empty()) url = given;
    std::string notif = Value(args, "-notif:");
    if (!notif.empty()) {
      std::size_t i = 0;
      // "4100|run.lock" gives port 4100 and lock file "run.lock"; without a bar only the port is
      // set.
      s->notifyPort = LeadingNumber(notif, i);
      std::size_t bar = notif.find('|');
      if (bar != std::string::npos) {
        std::string lock = notif.substr(bar + 1);
        if (lock.size() > kMaxLockName) {
          XLogPrint(2, "Error en formato -notif:\"%s\". Demasiado grande,\r\n", notif.c_str());
          result = kCodeBadData;
        } else {
          s->lockFile = path::Normalize(lock);
        }
      }
    }
  }

  // 13.
  if (result == 0) {
    result = SplitUrl(s, url);
    if (result != 0) XLogPrint(2, "Error en formato url \"%s\". Codigo: %d.\r\n", url.c_str(), result);
  }

  // 14 to 16.
  if (result == 0) {
    ReadNames(s);
    XLogPrint(5, "Nombre de maquina: \"%s\" Usuario: \"%s\".\r\n", s->computerName.c_str(),
              s->userName.c_str());
    // Done after the arguments have passed, so a run refused above does not start the window
    // library from here.
    XUpdGateWindows(s);
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // version_num packs major, minor and patch into one byte each: 0x080501 prints as 8.5.
    XLogPrint(3, "Version de libcurl: %u.%u.\r\n", (curl->version_num >> 16) & 0xFF,
              (curl->version_num >> 8) & 0xFF);
  }

  // 17.
  for (const XComponent* c = s->components; c; c = c->next)
    XLogPrint(5, "%d.%d v%d.%d.%d \"%s\"\r\n", c->app, c->module, c->version, c->update, c->sub,
              c->folder.c_str());
  return result;
}

void XUpdFree(XUpdaterState* s) {
  if (!s) return;
  // Phases and ui are released first, while the state they are given is still whole.
  if (s->phases) s->phases->Release(s);
  if (s->ui) s->ui->Release(s);
  if (s->archiveFile >= 0) {
    sys::Close(s->archiveFile);
    s->archiveFile = -1;
  }
  {
    // A line may be on its way to these outputs from another thread.
    std::lock_guard<std::mutex> hold(XLogLock());
    // Only forgotten, not closed: the console is the process's own stdout, whereas the log
    // descriptor was opened by OpenLogFile.
    s->console = -1;
    if (s->logFile >= 0) sys::Close(s->logFile);
    s->logFile = -1;
  }
  XLogSetSink(0, nullptr, s);
  s->folderLocks.Release();
  while (XComponent* c = s->components) {
    // The head moves on before the delete, since next cannot be read from a freed record.
    s->components = c->next;
    delete c;
  }
  deps_free(s->dependencies);
  delete s;
}

}  // namespace velor::updater
