// Linked into a copy of the updater program that only the tests run: with
// UPDATER_TEST_KILL_AT=<n> in its environment the program kills itself
// (SIGKILL, nothing cleaned up) just before the n-th rename of an
// installation's commit (0 = the first), or with -1 just after the journal
// was marked. Everything else is the program as shipped.
#include <signal.h>

#include <cstdlib>

#include "install.h"

namespace {

int g_kill_at = -2;

struct KillSwitch {
  KillSwitch() {
    const char* at = std::getenv("UPDATER_TEST_KILL_AT");
    if (!at) return;
    g_kill_at = std::atoi(at);
    velor::updater::SetInstallCommitHook([](int index) {
      if (index == g_kill_at) ::raise(SIGKILL);
    });
  }
} g_switch;

}  // namespace
