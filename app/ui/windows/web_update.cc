/*
 * Runs the online updater between closing and reopening the program's data. StartWebUpdate makes
 * the checks that can refuse an update and hands over to RunWebUpdate, which makes none itself.
 * RunUpdater prepares arguments, folder and copy, then blocks in RunAndListen. If the updater asks
 * the program to quit, the process ends inside that call and none of the later steps run.
 */
#include "windows/web_update.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/database.h"
#include "ui/dialogs.h"
#include "ui/xwutil.h"
#include "windows/update_command.h"
#include "windows/update_programs.h"

namespace velor::navi {
namespace {

using codepage::Ansi;

// Copies the updater and runs the copy: true with the exit code, false with
// the failure's code.
bool RunUpdater(WebUpdateHost& host, const WebUpdatePlaces& places, const std::string& identifier,
                int* code) {
  UpdaterRequest request{places.url,          identifier,         tariff::kProgramVersion,
                         places.data_version, places.program_dir, places.data_path};
  std::vector<std::string> argv;
  // Checked first, so that a refused folder name leaves no folder or copy behind. The empty
  // program name holds the place of argv[0] until the copy's path is known.
  if (std::uint32_t err = BuildUpdaterArgs("", request, &argv)) {
    *code = static_cast<int>(err);
    return false;
  }
  std::string lock_folder;
  if (std::uint32_t err = PrivateFolder(&lock_folder)) {
    *code = static_cast<int>(err);
    return false;
  }
  std::string copy;
  if (std::uint32_t err = CopyUpdater(places.program_dir, &copy)) {
    *code = static_cast<int>(err);
    return false;
  }
  argv[0] = copy;
  // The working folder stays the program folder even when the copy lies in the private one.
  return RunAndListen(argv, places.program_dir, lock_folder, host.WaitHooks(), code);
}

}  // namespace

void StartWebUpdate(WebUpdateHost& host, const WebUpdatePlaces& places) {
  if (!HelperExists(places.program_dir, Helper::kUpdater)) {
    CenteredMessageBox(Ansi("Servicio de actualización no disponible."), Ansi("Atención"),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // Both checks come before anything is closed, so a refusal leaves the windows and the database
  // as they were.
  if (host.TransferSession()) {
    CenteredMessageBox(Ansi("No se permite actualizar en una sesión de Transfer."),
                       Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  RunWebUpdate(host, places, "");
}

void RunWebUpdate(WebUpdateHost& host, const WebUpdatePlaces& places,
                  const std::string& identifier) {
  host.ReleaseDataWindows();
  host.CloseDatabase();
  int code = 0;
  const bool ran = RunUpdater(host, places, identifier, &code);
  // The lock file and the updater copy are done with once the updater has
  // ended or failed to start.
  RemovePrivateFolder();
  // The box depends on ran and not on the code: a lock held elsewhere gives false with code 0 and
  // still shows it. An updater that ran but returned another code than 0 brings neither box nor
  // news.
  if (!ran) {
    // The fixed text takes 40 bytes and an int at most 11, so 96 leaves room.
    char text[96];
    std::snprintf(text, sizeof text, "Error al ejecutar actualizador.\rCodigo: %d", code);
    CenteredMessageBox(text, Ansi("Atención"), ui::MB_OK | ui::MB_ICONERROR);
  } else if (code == 0) {
    host.ShowNewsAfterUpdate();
  }
  // Reached after success and failure alike, since the database was closed in both cases.
  // FailReopen does not return, so the caption is rebuilt only after a successful reopening.
  try {
    host.ReopenDatabase();
  } catch (const std::exception& e) {
    host.FailReopen(e.what());
  }
  host.RebuildCaption();
}

}  // namespace velor::navi
