// The updater run from its arguments to its exit code, and the program at
// the end ("-exec:").
#pragma once

#include <string>

#include "args.h"
#include "init.h"
#include "state.h"

namespace velor::updater {

// The whole run, in this order: the log on, XUpdInit; when that succeeded,
// onEvent := XProgressEvent, the progress window, and either the "-file:"
// archive (opened, then installed) or the server (connect, QUERY, and
// UPDATE only after -202 without a cancel); with XUPD_UI, event 17 with 1
// and the report box; the window stopped, the end logged; the "-exec:"
// program (also after a failure or a cancel); XUpdFree, the log off.
// Returns the exit code (ExitCodeFor the result; 4 when there was no state).
// With "-console", SIGINT and SIGTERM cancel the run (see the README).
int XUpdRun(const XArgList& args, const InitSetup& setup);

// The run's result of XUpdRun's last call (for tests of the exit-code map).
int LastRunResult();

// Starts state->execPath, not waited for: argv = [execPath] +
// XArgSplit(execParams); working folder: execPath up to its last '/', or
// the root folder when it has none; a relative execPath is taken from the
// root folder, never from the current folder or a search path. Logs
// "Ejecutando %s.\n" (3) with the quoted command line, or "Error al
// ejecutar. Codigo: %d.\r\n" (4): a name longer than 259 bytes gives 206
// and is not started. Returns 0 or the code.
int XStartExec(const XUpdaterState* state);

}  // namespace velor::updater
