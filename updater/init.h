// Making and freeing the run state from the command line.
#pragma once

#include <string>

#include "args.h"
#include "state.h"

namespace velor::updater {

// What XUpdInit takes besides the arguments.
struct InitSetup {
  std::string defaultUrl;         // used when "-url:" is absent or empty
  std::string programFolder;      // the default root; empty: the program's own
  UpdaterUi* ui = nullptr;        // required
  UpdaterPhases* phases = nullptr;  // required
};

// Allocates and fills the state from `args` (switches as the command-line
// table says; see the README for the road of each). *state receives the
// state even when the result is not 0; null only when it could not be
// allocated (result 8). The first failure is the result.
int XUpdInit(XUpdaterState** state, const XArgList& args, const InitSetup& setup);

// Frees everything the state holds, in this order: the HTTP handles (phase
// seam), the window's thread, lock and event (UI seam), the archive, the
// console, the log file, the log sink, the components, the dependency tree
// and the state. Accepts null.
void XUpdFree(XUpdaterState* state);

// The window gate (once per run, only with XUPD_UI): the UI seam's Init;
// when it fails, XUPD_UI and XUPD_PROGRESS are cleared with "Fallo al
// inicializar libreria." and "No se mostrara la ventana progreso." (level
// 4): without a window system there is no report either, since a box that
// nobody can see would hold the run for ever. XUpdInit calls it at its
// step for it; the run calls it before the report when the start failed
// earlier.
void XUpdGateWindows(XUpdaterState* state);

// The program's folder with a final '/': 0, or a code after logging
// "Error recuperando carpeta de aplicacion. Codigo: %d.\r\n" at level 2.
int XGetAppFolder(std::string* folder);

// Splits `url` into the state's hostName, port, urlPath and XUPD_HTTPS:
// http and https only (else 12006), 12005 for a malformed URL or a host or
// path beyond their limits; the port from the URL or 80 / 443; user and
// password ignored, the query kept, the fragment dropped; an empty path
// is "/".
int SplitUrl(XUpdaterState* state, const std::string& url);

}  // namespace velor::updater
