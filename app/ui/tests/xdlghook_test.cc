// The centring hook: its use count over nested boxes and refusals, where it
// puts a new window, and the message boxes shown through CenteredMessageBox
// on the headless platform.
#include "ui/xdlghook.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ui/cbt_hook.h"
#include "ui/dialog_layout.h"
#include "ui/headless/headless.h"
#include "ui/headless/test_font.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using ui::CreateWindowRecord;
using ui::Point;
using ui::Rect;
using ui::headless::Answer;
using ui::headless::Headless;

// Leaves no refusal pending for the next test.
struct NoRefusals {
  // As a destructor this also runs when an ASSERT leaves the test body early, so a refusal asked
  // for but not used up cannot make a later test's install fail.
  ~NoRefusals() { ui::RefuseCbtHooks(0); }
};

// Replays each case's steps on a fresh state and, after every step, compares the returned value,
// the use count and whether the thread really has a hook.
TEST(CenterHook, NestedInstallsShareOneHookAndRefusalsLeaveTheCount) {
  // I install, R remove, F install while the platform refuses the hook,
  // X the hook removed behind the state's back.
  struct Step {
    char op;
    bool result;
    int count;
    // Asked of the ui layer, not of the state, so the two may differ: after 'X' the count is still
    // 1 but no hook is left.
    bool hooked;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"one box", {{'I', true, 1, true}, {'R', true, 0, false}}},
      {"nested boxes: removed with the outermost",
       {{'I', true, 1, true},
        {'I', true, 2, true},
        {'I', true, 3, true},
        {'R', true, 2, true},
        {'R', true, 1, true},
        {'R', true, 0, false}}},
      {"remove without a hook", {{'R', true, 0, false}, {'I', true, 1, true}}},
      {"one remove too many", {{'I', true, 1, true}, {'R', true, 0, false}, {'R', true, 0, false}}},
      {"refused: false, the count stays", {{'F', false, 0, false}, {'R', true, 0, false}}},
      {"refused, then installed", {{'F', false, 0, false}, {'I', true, 1, true}}},
      {"already installed: no new hook is asked for",
       {{'I', true, 1, true}, {'F', true, 2, true}, {'R', true, 1, true}}},
      {"a failed removal is forgotten all the same",
       {{'I', true, 1, true}, {'X', true, 1, false}, {'R', false, 0, false},
        {'I', true, 1, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoRefusals clean;
    CenterHookState state;
    // The handle of the outermost install; nested installs must go on reporting this same one.
    ui::HookHandle first = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " " + s.op);
      bool result = true;
      switch (s.op) {
        case 'F':
          ui::RefuseCbtHooks(1);
          [[fallthrough]];
        case 'I':
          result = state.Install();
          break;
        case 'R':
          result = state.Remove();
          break;
        case 'X':
          // Unhooking directly leaves the state's count and handle as they were, so the next 'R'
          // reports false yet must still bring the count to 0.
          ASSERT_TRUE(ui::UnhookCbt(state.Hook()));
          break;
      }
      // An 'F' on a state that already holds its hook asks for no new one, so its refusal is still
      // pending here and would hit a later install.
      ui::RefuseCbtHooks(0);
      EXPECT_EQ(result, s.result);
      EXPECT_EQ(state.Count(), s.count);
      EXPECT_EQ(ui::HasCbtHooks(), s.hooked);
      if (s.op == 'X') continue;
      EXPECT_EQ(state.Hook() != 0, s.count > 0);
      // A count of 1 after 'R' comes from unwinding nested installs, so only the way up sets the
      // handle to compare with.
      if (state.Count() == 1 && s.op != 'R') first = state.Hook();
      if (state.Count() > 1) EXPECT_EQ(state.Hook(), first) << "a second hook";
    }
  }
}

// Two installs and no removal: the state's destructor must take the hook out whatever the count
// is. The inner block ends the state's life before the last check.
TEST(CenterHook, TheStateEndingRemovesAHookStillInstalled) {
  {
    CenterHookState state;
    ASSERT_TRUE(state.Install());
    ASSERT_TRUE(state.Install());
    ASSERT_TRUE(ui::HasCbtHooks());
  }
  EXPECT_FALSE(ui::HasCbtHooks());
}

// Works on plain rectangles, with no GUI. In the first case the active window is 401 by 301 and
// the new one 200 by 100, so x is 100 + 201 / 2 = 200 and y is 100 + 201 / 2 = 200. Past the
// right, 900 + (100 - 200) / 2 = 850 would end at 1050, so x is pulled back to 800.
TEST(CenterHook, ANewTopLevelWindowIsCentredOnTheActiveOneInsideTheWorkArea) {
  const Rect work{0, 30, 1000, 700};  // a task bar along the top
  struct Case {
    const char* name;
    std::optional<Rect> active;
    CreateWindowRecord record;  // x, y: where the layer would put it
    Point expected;
  } cases[] = {
      {"centred", Rect{100, 100, 501, 401}, {5, 6, 200, 100}, {200, 200}},  // halves truncated
      {"past the right: its right edge on the area's", Rect{900, 300, 1000, 400}, {0, 0, 200, 100},
       {800, 300}},
      {"before the left", Rect{-300, 300, -100, 400}, {0, 0, 250, 100}, {0, 300}},
      {"under the top task bar: at its bottom", Rect{300, 0, 700, 60}, {0, 0, 200, 100},
       {400, 30}},
      {"past the bottom", Rect{300, 650, 700, 700}, {0, 0, 200, 100}, {400, 600}},
      {"wider than the area: the left wins", Rect{0, 100, 1000, 400}, {0, 0, 1200, 100},
       {0, 200}},
      {"no active window: left alone", std::nullopt, {5, 6, 200, 100}, {5, 6}},
      {"a child window: left alone", Rect{100, 100, 500, 400}, {5, 6, 200, 100, true}, {5, 6}},
  };
  for (const Case& c : cases) {
    // CenterNewWindow changes the record in place; the copy keeps the case's own size for checking
    // that only the position moved.
    CreateWindowRecord r = c.record;
    CenterNewWindow(r, c.active, work);
    EXPECT_EQ((Point{r.x, r.y}), c.expected) << c.name;
    EXPECT_EQ(r.cx, c.record.cx) << c.name;
    EXPECT_EQ(r.cy, c.record.cy) << c.name;
  }
}

// A hook installed before the centring one: it sees every call after the
// centring hook has placed the window.
std::vector<Point> g_seen;
// Notes positions for HCBT_CREATEWND alone, so calls with another code reach it without leaving an
// entry.
std::intptr_t Watch(int code, ui::WindowHandle, CreateWindowRecord* record) {
  if (code == ui::HCBT_CREATEWND && record) g_seen.push_back({record->x, record->y});
  return 0;
}

TEST(CenterHook, TheProcedurePassesEveryCallOn) {
  Headless gui;
  gui.SetScreen({0, 0, 1000, 700}, {{0, 0, 1000, 660}});
  gui.SetActiveWindow(gui.AddWindow({{100, 100, 500, 400}}));
  const ui::HookHandle watch = ui::SetCbtHook(
      Watch, ui::GetModuleHandle(ui::ModuleFileName()), std::this_thread::get_id());
  ASSERT_NE(watch, 0u);
  g_seen.clear();
  {
    ScopedCenterHook centring;
    // The active window is 400 by 300 at (100, 100), which puts a 200 by 100 window at (200, 200);
    // without the centring hook the proposed (1, 2) would come back.
    EXPECT_EQ(ui::PlaceNewWindow(0, {1, 2}, {200, 100}), (Point{200, 200}));
    CreateWindowRecord other{1, 2, 200, 100};
    CenterHookProc(ui::HCBT_CREATEWND + 1, 0, &other);  // another code: passed on untouched
    EXPECT_EQ((Point{other.x, other.y}), (Point{1, 2}));
  }
  EXPECT_TRUE(ui::UnhookCbt(watch));
  // A single entry, already centred, shows both that the call was passed on and that it was passed
  // on after the record had been changed.
  EXPECT_EQ(g_seen, (std::vector<Point>{{200, 200}}));
}

TEST(CenterHook, HooksAreThoseOfTheRunningProgramAndTheirOwnThread) {
  const ui::ModuleHandle module = ui::GetModuleHandle(ui::ModuleFileName());
  // Another thread installs a hook, this one looks at it, then that thread
  // removes it again.
  std::promise<ui::HookHandle> installed;
  // Holds the other thread, with its hook still installed, until this thread has finished its
  // checks.
  std::promise<void> looked;
  // Written by the other thread and read here only after join(), which orders the accesses without
  // a lock.
  bool seen_there = false, removed_there = false;
  std::thread other([&] {
    const ui::HookHandle h = ui::SetCbtHook(Watch, module, std::this_thread::get_id());
    seen_there = ui::HasCbtHooks();
    installed.set_value(h);
    looked.get_future().wait();
    removed_there = ui::UnhookCbt(h);
  });
  const std::thread::id other_id = other.get_id();
  const ui::HookHandle theirs = installed.get_future().get();
  // Use EXPECT, not ASSERT, up to the join: returning early would destroy a joinable std::thread,
  // and that ends the program.
  EXPECT_FALSE(ui::HasCbtHooks()) << "another thread's hook";
  EXPECT_FALSE(ui::UnhookCbt(theirs)) << "removed from another thread";
  EXPECT_EQ(ui::PlaceNewWindow(0, {7, 8}, {10, 10}), (Point{7, 8}));
  // The other thread is still waiting at this point, so the id is that of a live thread and the
  // install is refused because it is not the calling one.
  EXPECT_EQ(ui::SetCbtHook(Watch, module, other_id), 0u);
  looked.set_value();
  other.join();
  EXPECT_NE(theirs, 0u);
  EXPECT_TRUE(seen_there);
  EXPECT_TRUE(removed_there);

  EXPECT_NE(module, 0u);
  EXPECT_EQ(ui::GetModuleHandle("/bin/sh"), 0u);
  EXPECT_EQ(ui::GetModuleHandle(""), 0u);
  // A zero module is refused, and so is a null procedure; the last check makes sure neither
  // attempt left a hook behind.
  EXPECT_EQ(ui::SetCbtHook(Watch, 0, std::this_thread::get_id()), 0u);
  EXPECT_EQ(ui::SetCbtHook(nullptr, ui::GetModuleHandle(ui::ModuleFileName()),
                           std::this_thread::get_id()),
            0u);
  EXPECT_FALSE(ui::HasCbtHooks());
}

// The box's outer size as the headless layer lays it out.
ui::Size BoxSize(const ui::MessageDialog& d, const Rect& screen) {
  // Laying the message out again keeps pixel sizes out of the cases, which give only the rule for
  // the top-left corner.
  return ui::LayoutMessageDialog(ui::headless::TestFontMetrics(ui::Font{}, 96), d, screen.Width())
      .client;
}

TEST(CenterHook, CenteredMessageBoxIsCentredThroughTheHookOnlyWhileItShows) {
  Headless gui;
  const Rect screen{0, 0, 1280, 1024};
  const Rect area{0, 40, 1280, 1024};  // task bar at the top
  gui.SetScreen(screen, {area});
  struct Case {
    const char* name;
    Rect window;
    bool refused;
    // expected top-left from the box size
    Point (*expected)(ui::Size, const Rect& window, const Rect& area);
  } cases[] = {
      {"centred on the window", {300, 300, 900, 700}, false,
       [](ui::Size s, const Rect& w, const Rect&) {
         return Point{w.left + (w.Width() - s.width) / 2, w.top + (w.Height() - s.height) / 2};
       }},
      {"a small window at the right edge: moved left to it", {1200, 500, 1280, 560}, false,
       [](ui::Size s, const Rect& w, const Rect& a) {
         // The window is 80 wide and its middle is at x 1240, so a box wider than 80 would pass
         // 1280 and is aligned with the area's right edge instead.
         return Point{a.right - s.width, w.top + (w.Height() - s.height) / 2};
       }},
      {"under the task bar: at its bottom", {500, 0, 700, 50}, false,
       [](ui::Size s, const Rect& w, const Rect& a) {
         // The window's middle is at y 25, above the area's top at 40, so a box of any height
         // would start too high and is moved down to 40.
         return Point{w.left + (w.Width() - s.width) / 2, a.top};
       }},
      {"refused hook: the box still shows, where the layer puts it", {300, 300, 900, 700}, true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoRefusals clean;
    // The GUI is shared by the cases, so each one makes its own window the active one and reads
    // the last dialog, not the first.
    gui.SetActiveWindow(gui.AddWindow({c.window}));
    if (c.refused) ui::RefuseCbtHooks(1);
    gui.Queue(Answer::Button("Aceptar"));
    EXPECT_EQ(CenteredMessageBox("Un aviso", "Aviso", ui::MB_OK), ui::IDOK);
    ASSERT_FALSE(gui.Dialogs().empty());
    const auto& shown = gui.Dialogs().back();
    if (c.expected) {
      // The position is optional and is dereferenced on the next line, so a missing one has to end
      // the test here.
      ASSERT_TRUE(shown.placed) << "the hook did not see the box";
      EXPECT_EQ(*shown.placed, c.expected(BoxSize(shown.message, screen), c.window, area));
    } else {
      EXPECT_FALSE(shown.placed);
    }
    EXPECT_EQ(CenterHook().Count(), 0);
    EXPECT_FALSE(ui::HasCbtHooks());
  }
}

// No answer is queued, so the headless layer calls the failure handler, whose exception leaves
// through CenteredMessageBox. The hook can then be removed only while the stack unwinds.
TEST(CenterHook, ABoxThatThrowsStillRemovesTheHook) {
  Headless gui;
  bool hooked_inside = false;
  gui.SetFailureHandler([&](const std::string& what) {
    // Recorded before the throw, since afterwards the hook is already gone and nothing would show
    // that it had been installed.
    hooked_inside = ui::HasCbtHooks() && CenterHook().Count() == 1;
    throw std::runtime_error(what);
  });
  EXPECT_THROW(CenteredMessageBox("Sin respuesta", "Aviso", ui::MB_OK), std::runtime_error);
  EXPECT_TRUE(hooked_inside);
  EXPECT_EQ(CenterHook().Count(), 0);
  EXPECT_FALSE(ui::HasCbtHooks());
}

}  // namespace
}  // namespace velor::navi
