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

class OwnXEnvironment : public ::testing::Environment {
 public:
  explicit OwnXEnvironment(XScreenSize size) : size_(size) {}
  void SetUp() override {
    ServerState& s = State();
    if (!StartXvfb(size_, s)) return;
    setenv("DISPLAY", s.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    ServerState& s = State();
    if (s.pid == 0) return;
    // The application's connection goes first: a server gone under it
    // would end the program.
    EndApp();
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
    s.pid = 0;
    s.display.clear();
  }

 private:
  XScreenSize size_;
};

xcb_connection_t* Connection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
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

bool UseOwnXServer(XScreenSize size) {
  ::testing::AddGlobalTestEnvironment(new OwnXEnvironment(size));
  return true;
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

int StackingPlace(const QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return -1;
  const xcb_window_t root = Root(c);
  // Up to the window that sits directly under the root (a window manager's
  // frame, when there is one).
  xcb_window_t w = static_cast<xcb_window_t>(window->window()->winId());
  for (int depth = 0; depth < 16; ++depth) {
    TreeReply tree = Tree(c, w);
    if (!tree) return -1;
    if (tree->parent == root) break;
    w = tree->parent;
  }
  const std::vector<unsigned> order = RootStackingTopFirst();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == w) return static_cast<int>(i);
  return -1;
}

}  // namespace velor::ui::qt::test
