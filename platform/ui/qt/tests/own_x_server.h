// An X server of the test program's own, for what only a real X server
// shows (the stacking of top-level windows, a dialog's frame once mapped):
// Xvfb on a display number it picks itself, so that programs running side by
// side never share one, with or without a window manager (openbox) on it.
// Tests that need it skip, with the reason, where Xvfb (or openbox, when
// asked for) is not installed.
//
//   const bool kOwnX = velor::ui::qt::test::UseOwnXServer({1600, 1000});  // file scope
//   ...
//   if (!OwnXServerUp()) GTEST_SKIP() << OwnXServerProblem();
#pragma once

#include <sys/types.h>

#include <QWidget>
#include <string>
#include <vector>

namespace velor::ui::qt::test {

struct XScreenSize {
  int width = 1600;
  int height = 1000;
};

// Registers a test environment that, before the first test, starts Xvfb with
// one screen of `size` (24 bits), waits until it accepts clients (it writes
// its display number once it does; at most 20 s) and points DISPLAY and
// QT_QPA_PLATFORM ("xcb") at it, and with `window_manager` an
// OwnWindowManager for all the tests; after the last test it ends the
// program's QApplication (App(), EndApp()), then the server. Without Xvfb
// (or openbox) the environment is left alone. Call once, before main runs
// (a file-scope initialiser); returns true.
bool UseOwnXServer(XScreenSize size, bool window_manager = false);

// openbox, Debian's, on the running server for the object's life: started
// with its default settings, ready once it manages the screen (it has
// published its client list on the root window; at most 20 s). On its end the
// windows it framed go back to the root window. Not up where the server is
// not, or openbox is not installed.
class OwnWindowManager {
 public:
  OwnWindowManager();
  ~OwnWindowManager();
  OwnWindowManager(const OwnWindowManager&) = delete;
  OwnWindowManager& operator=(const OwnWindowManager&) = delete;
  bool Up() const { return pid_ != 0; }
  // Why it is not up, worded for a skip.
  const std::string& Problem() const { return problem_; }

 private:
  pid_t pid_ = 0;
  std::string problem_;
};

// Whether the server is up; when not, the reason, worded for a skip.
bool OwnXServerUp();
const std::string& OwnXServerProblem();
// The display name (":N") of the running server; empty when it is not up.
const std::string& OwnXDisplay();

// The X windows directly under the root window, top first, as the X server
// stacks them (its query tree lists them bottom first). Empty without an X11
// connection.
std::vector<unsigned> RootStackingTopFirst();

// The places of `windows`' top-level X windows in RootStackingTopFirst (0
// the top; -1 for one not mapped under the root), all read from one
// RootStackingTopFirst: places compare only within one reading, as a window
// manager may add or drop a frame between two (a closed window's frame
// going shifts the places under it).
std::vector<int> StackingPlaces(const std::vector<const QWidget*>& windows);

}  // namespace velor::ui::qt::test
