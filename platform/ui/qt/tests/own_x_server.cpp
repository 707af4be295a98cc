#include "ui/qt/tests/own_x_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/xvfb_server.h"

namespace velor::ui::qt::test {

namespace {

// How long Xvfb may take to accept clients on a loaded machine.
constexpr int kStartDeadlineMs = 20000;

struct ServerState {
  pid_t pid = 0;
  std::string display;
  std::string problem = "the test's own X server was not started";
};

ServerState& State() {
  static ServerState state;
  return state;
}

bool StartXvfb(XScreenSize size, ServerState& s) {
  XvfbServer server = StartXvfbServer(size.width, size.height, kStartDeadlineMs);
  s.pid = server.pid;
  s.display = server.display;
  s.problem = server.problem;
  return server.pid != 0;
}

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};

// Whether a window manager has published its list of managed windows on the
// root window of `c` (the window-manager standard's client list, empty
// with no window): set once its start is over and it manages the screen,
// after its check window.
bool ManagerAnnounced(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
  std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1), nullptr));
  return reply && reply->type == XCB_ATOM_WINDOW;
}

// Waits until a window manager manages the screen of `display`, or `pid`
// ends, or the deadline passes: the root window's property changes are
// watched, so no wait of a guessed length.
bool WaitForManager(const std::string& display, pid_t pid, std::string& problem) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    problem = "cannot connect to the test's own X server " + display;
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  static const char kList[] = "_NET_CLIENT_LIST";
  std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kList - 1, kList), nullptr));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartDeadlineMs);
  bool up = false;
  while (atom && !(up = ManagerAnnounced(c, root, atom->atom))) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      problem = "the window manager ended at its start";
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      problem = "the window manager did not take the screen within " +
                std::to_string(kStartDeadlineMs / 1000) + " s";
      break;
    }
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    // At most a tenth of a second between looks: its end is seen too.
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) < 0 && errno != EINTR)
      break;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
  }
  xcb_disconnect(c);
  return up;
}

class OwnXEnvironment : public ::testing::Environment {
 public:
  OwnXEnvironment(XScreenSize size, bool window_manager)
      : size_(size), window_manager_(window_manager) {}
  void SetUp() override {
    ServerState& s = State();
    if (!StartXvfb(size_, s)) return;
    setenv("DISPLAY", s.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (!window_manager_) return;
    manager_ = std::make_unique<OwnWindowManager>();
    if (!manager_->Up()) {
      // The tests skip with the reason, as without a server.
      const std::string problem = manager_->Problem();
      manager_.reset();
      TearDown();
      s.problem = problem;
    }
  }
  void TearDown() override {
    ServerState& s = State();
    if (s.pid == 0) return;
    // The application's connection goes first: a server gone under it
    // would end the program.
    EndApp();
    manager_.reset();
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
    s.pid = 0;
    s.display.clear();
  }

 private:
  XScreenSize size_;
  bool window_manager_;
  std::unique_ptr<OwnWindowManager> manager_;
};

xcb_connection_t* Connection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

using TreeReply = std::unique_ptr<xcb_query_tree_reply_t, FreeReply>;

TreeReply Tree(xcb_connection_t* c, xcb_window_t w) {
  return TreeReply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
}

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

bool UseOwnXServer(XScreenSize size, bool window_manager) {
  ::testing::AddGlobalTestEnvironment(new OwnXEnvironment(size, window_manager));
  return true;
}

OwnWindowManager::OwnWindowManager() {
  const std::string& display = State().display;
  if (display.empty()) {
    problem_ = State().problem;
    return;
  }
  const std::string program = FindOnPath("openbox");
  if (program.empty()) {
    problem_ = "openbox is not installed (Debian package openbox): this test needs a window manager";
    return;
  }
  pid_ = SpawnQuiet({program, "--sm-disable"});
  if (pid_ < 0) {
    pid_ = 0;
    problem_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (!WaitForManager(display, pid_, problem_)) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
}

OwnWindowManager::~OwnWindowManager() {
  if (pid_ == 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool OwnXServerUp() { return State().pid != 0; }
const std::string& OwnXServerProblem() { return State().problem; }
const std::string& OwnXDisplay() { return State().display; }

std::vector<unsigned> RootStackingTopFirst() {
  std::vector<unsigned> top_first;
  xcb_connection_t* c = Connection();
  if (!c) return top_first;
  TreeReply tree = Tree(c, Root(c));
  if (!tree) return top_first;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
    if (Viewable(c, children[i])) top_first.push_back(children[i]);
  return top_first;
}

namespace {

// The X window directly under the root that holds `window` (a window
// manager's frame, when there is one); 0 when there is none.
xcb_window_t TopUnderRoot(xcb_connection_t* c, const QWidget* window) {
  const xcb_window_t root = Root(c);
  xcb_window_t w = static_cast<xcb_window_t>(window->window()->winId());
  for (int depth = 0; depth < 16; ++depth) {
    TreeReply tree = Tree(c, w);
    if (!tree) return 0;
    if (tree->parent == root) return w;
    w = tree->parent;
  }
  return w;
}

}  // namespace

std::vector<int> StackingPlaces(const std::vector<const QWidget*>& windows) {
  std::vector<int> places(windows.size(), -1);
  xcb_connection_t* c = Connection();
  if (!c) return places;
  std::vector<xcb_window_t> tops;
  for (const QWidget* window : windows) tops.push_back(window ? TopUnderRoot(c, window) : 0);
  const std::vector<unsigned> order = RootStackingTopFirst();
  for (std::size_t k = 0; k < tops.size(); ++k)
    for (std::size_t i = 0; i < order.size(); ++i)
      if (tops[k] != 0 && order[i] == tops[k]) places[k] = static_cast<int>(i);
  return places;
}

}  // namespace velor::ui::qt::test
