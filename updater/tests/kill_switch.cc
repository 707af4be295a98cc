// Linked into a copy of the updater program that only the tests run: with
// UPDATER_TEST_KILL_AT=<n> in its environment the program kills itself
// (SIGKILL, nothing cleaned up) just before the n-th rename of an
// installation's commit (0 = the first), or with -1 just after the journal
// was marked; with UPDATER_TEST_KILL_CALL=<operation>:<n> (open, write,
// sync, rename, link, mkdir, unlink, truncate) at the n-th call of that
// operation through the fault seam (1 = the first), before it is made;
// with UPDATER_TEST_STOP_AT=<n> it stops itself (SIGSTOP) just before the
// n-th rename of the commit, until the test lets it go on (SIGCONT).
// Everything else is the program as shipped.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fault/fault.h"
#include "install.h"

namespace {

int g_kill_at = -2;
int g_stop_at = -2;

struct KillSwitch {
  KillSwitch() {
    if (const char* at = std::getenv("UPDATER_TEST_KILL_AT")) {
      g_kill_at = std::atoi(at);
      velor::updater::SetInstallCommitHook([](int index) {
        if (index == g_kill_at) ::raise(SIGKILL);
      });
    }
    if (const char* at = std::getenv("UPDATER_TEST_STOP_AT")) {
      g_stop_at = std::atoi(at);
      velor::updater::SetInstallCommitHook([](int index) {
        if (index == g_stop_at) ::raise(SIGSTOP);
      });
    }
    if (const char* call = std::getenv("UPDATER_TEST_KILL_CALL")) {
      using velor::fault::Op;
      const std::string text = call;
      const std::size_t colon = text.find(':');
      if (colon == std::string::npos) return;
      const std::string name = text.substr(0, colon);
      struct Named {
        const char* name;
        Op op;
      };
      const Named ops[] = {{"open", Op::kOpen},     {"write", Op::kWrite},   {"sync", Op::kSync},
                           {"rename", Op::kRename}, {"link", Op::kLink},     {"mkdir", Op::kMkdir},
                           {"unlink", Op::kUnlink}, {"truncate", Op::kTruncate}};
      for (const Named& n : ops)
        if (name == n.name) velor::fault::KillNth(n.op, std::atoi(text.c_str() + colon + 1));
    }
  }
} g_switch;

}  // namespace
