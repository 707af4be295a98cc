// The updater program: brings installed components up to date from the
// update server, or installs one archive from a local file ("-file:").
#include <signal.h>

#include "args.h"
#include "exchange.h"
#include "phases.h"
#include "run.h"
#include "ui.h"
#ifdef VELOR_UPDATER_QT
#include "ui/qt/qt_host.h"
#endif

#ifndef VELOR_UPDATER_URL
#error "VELOR_UPDATER_URL must name the default update server"
#endif

int main(int argc, char** argv) {
  // A server or a console that goes away must not end the run unreported.
  ::signal(SIGPIPE, SIG_IGN);
#ifdef VELOR_UPDATER_QT
  // Windows when "-ui" asks for them and a display is there.
  velor::updater::gui::QtHost host;
  velor::updater::gui::XWindowUi ui(&host);
  host.SetOwner(&ui);
#else
  velor::updater::ConsoleUi ui;
#endif
  velor::updater::ServerPhases phases;
  velor::updater::InitSetup setup;
  setup.defaultUrl = VELOR_UPDATER_URL;
  setup.ui = &ui;
  setup.phases = &phases;
  return velor::updater::XUpdRun(velor::updater::ArgsFromArgv(argc, argv), setup);
}
