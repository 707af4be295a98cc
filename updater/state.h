// The one run-state record of an updater run, its components and its result
// codes. Every part of the updater receives a pointer to the state; the
// windows (UI seam) and the server exchange and installation (phase seam)
// reach it through that pointer only, so that they may run on a thread of
// their own.
//
// Texts are Windows-1252 bytes (what navi32 passes and the server sends);
// paths are '/'-separated, folders end in '/'.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "folder_lock.h"

namespace velor::updater {

class UpdaterUi;
class UpdaterPhases;
struct XDependency;

// Run results; every phase returns one of these, 0, a positive Windows,
// Winsock or WinINet number, or a negative zip library code.
inline constexpr int kResultUpdated = -200;      // an archive was installed
inline constexpr int kResultNoUpdates = -201;    // nothing newer for any component
inline constexpr int kResultAvailable = -202;    // newer versions exist / archive follows
inline constexpr int kResultServerFailed = -204; // a server status that fails the run

// Numbers the updater produces itself.
inline constexpr int kCodeNoMemory = 8;
inline constexpr int kCodeBadData = 13;        // bad or missing parameter, bad answer
inline constexpr int kCodeBadParameter = 87;   // bad "-ver:" value
inline constexpr int kCodeRootTooLong = 111;
inline constexpr int kCodeBadPathname = 161;
inline constexpr int kCodeNameTooLong = 206;
inline constexpr int kCodeCancelled = 1223;
inline constexpr int kCodeBadUrl = 12005;
inline constexpr int kCodeUnknownScheme = 12006;

// What a run keeps in the root folder besides the backups: its log, and
// the bodies of the QUERY and UPDATE answers that carried no valid status.
inline constexpr char kLogName[] = "updater.log";
inline constexpr char kQueryErrorName[] = "updaterq.err";
inline constexpr char kUpdateErrorName[] = "updaterd.err";

// Text limits, in bytes without the terminator.
inline constexpr std::size_t kMaxFolder = 259;    // component and root folders, archive name
inline constexpr std::size_t kMaxRootValue = 260; // the full path of "-root:"
inline constexpr std::size_t kMaxLockName = 258;
inline constexpr std::size_t kMaxHost = 255;
inline constexpr std::size_t kMaxUrlPath = 1024;
inline constexpr std::size_t kMaxProxy = 255;
inline constexpr std::size_t kMaxParams = 1024;
inline constexpr std::size_t kMaxDescription = 255;
inline constexpr std::size_t kMaxUserName = 256;
inline constexpr std::size_t kMaxComputerName = 15;
inline constexpr std::size_t kMaxStatusText = 511;

// Run flags (XUpdaterState::flags).
enum : std::uint32_t {
  XUPD_UI = 0x0001,            // "-ui": report and dialogs are shown
  XUPD_PROGRESS = 0x0002,      // "-ui": progress window wanted
  XUPD_AUTO = 0x0004,          // "-auto": select without a dialog
  XUPD_PROXY = 0x0008,         // "-proxy:"
  XUPD_BACKUP = 0x0010,        // "-backup"
  XUPD_LOGFILE = 0x0020,       // "-log": the log file is written
  XUPD_CONSOLE = 0x0040,       // "-console": the log goes to stdout
  XUPD_LENGTH_KNOWN = 0x0080,  // the response announced its length
  XUPD_TRANSFER = 0x0100,      // a response body is being received
  XUPD_RANGE_SET = 0x0200,     // the progress bar has its range for this step
  XUPD_CANCELLED = 0x0400,     // the run stops; never cleared once set
  XUPD_FROM_FILE = 0x0800,     // "-file:": install a local archive
  XUPD_NO_CANCEL = 0x1000,     // event 17: cancelling is no longer possible
  XUPD_HTTPS = 0x2000,         // the URL's scheme is https
};

// Component flags (XComponent::flags).
enum : std::uint32_t {
  XCOMP_AVAILABLE = 0x01,  // the server offers a newer version
  XCOMP_SELECTED = 0x02,
  XCOMP_UPDATED = 0x04,
  XCOMP_CANCELLED = 0x08,
  XCOMP_FLAG_D = 0x10,  // from the tree: selectable only with its parent
  XCOMP_FLAG_X = 0x20,  // from the tree: navi32 must quit before the install
};

// One "-ver:" entry. The list runs in the reverse order of the command line
// (each entry is put at the head); requests, installation and report follow
// the list.
struct XComponent {
  std::int32_t app = 0, module = 0;
  std::int32_t version = 0, update = 0, sub = 0;           // installed
  std::int32_t newVersion = 0, newUpdate = 0, newSub = 0;  // offered (QUERY)
  std::string folder;       // installation folder, ending in '/'
  std::string description;  // component name sent by the server
  std::int32_t year = 0, month = 0, day = 0;  // date of the offered version
  std::uint32_t flags = 0;  // XCOMP_*
  std::int32_t result = 0;  // outcome of this component's download and install
  XComponent* next = nullptr;  // owned by the state's list
};

// XProgressEvent's shape (the state's onEvent).
using XEventProc = int (*)(struct XUpdaterState* state, int event, const void* data,
                           std::uint32_t value);

struct XUpdaterState {
  XUpdaterState() = default;
  XUpdaterState(const XUpdaterState&) = delete;
  XUpdaterState& operator=(const XUpdaterState&) = delete;

  // Seams: the windows, and the exchange and installation. Not owned.
  UpdaterUi* ui = nullptr;
  UpdaterPhases* phases = nullptr;

  std::string logPath;  // full name of the open log file; empty when none
  int logFile = -1;     // its descriptor
  int console = -1;     // standard output with "-console", else -1
  std::int32_t logLevel = 5;  // highest level written; -1 all
  std::string userName;      // effective user's login (at most 256 bytes)
  std::string computerName;  // short host name (at most 15 bytes)
  std::string hostName;      // server host from the URL
  std::string urlPath;       // path (and query) of the URL; "/" at least
  std::int32_t port = 0;
  std::string proxy;         // "-proxy:" value
  std::string rootFolder;    // folder of the run, ending in '/'

  // Shared with the progress window's thread: set, cleared and read
  // without a lock (each bit changes atomically).
  std::atomic<std::uint32_t> flags{0};
  std::atomic<std::uint32_t> contentLength{0xFFFFFFFFu};  // all bits: none announced
  std::atomic<std::uint32_t> received{0};  // body bytes of the last response

  XEventProc onEvent = nullptr;  // none until the run starts
  bool windowsChecked = false;   // the UI seam's Init has been asked
  std::uint32_t msgStatusText = 0, msgStep = 0, msgRange = 0;  // 0x8001..0x8003
  std::int32_t statusTextSize = 512;

  // The HTTP status that became a result (a status other than the expected
  // ones); 0 when the result did not come from one. The report and the log
  // show "Estado HTTP %u." for it instead of an unrelated system text.
  std::uint32_t httpStatus = 0;
  // The server's last response text (WinINet's extended error, code 12003).
  std::string lastResponseText;

  int archiveFile = -1;     // the open downloaded or "-file:" archive
  std::string archivePath;  // its name
  // archiveFile is this run's own download, which no folder names: once
  // its entries are staged the installation drops its contents.
  bool archiveIsDownload = false;
  std::string execPath;     // "-exec:" program
  std::string execParams;   // "-params:" (at most 1024 bytes)

  XComponent* components = nullptr;  // owned list
  XComponent* current = nullptr;     // the component being installed (not owned)
  XDependency* dependencies = nullptr;  // owned tree: first top-level node

  std::int32_t notifyPort = 0;  // "-notif:" UDP port; 0 none
  std::string lockFile;         // "-notif:" lock file name

  // The folders this run holds against other updaters (the root first).
  FolderLocks folderLocks;

  bool Has(std::uint32_t bits) const { return (flags.load() & bits) == bits; }
  void Set(std::uint32_t bits) { flags.fetch_or(bits); }
  void Clear(std::uint32_t bits) { flags.fetch_and(~bits); }
};

// The program's exit code for a run result: 0 updated, 1 nothing to update,
// 2 updates available but none installed, 4 anything else.
int ExitCodeFor(int result);

}  // namespace velor::updater
