// The script driver of navi32_scripted: steps read from the file named by
// NAVI32_SCRIPT run one after the other on the event loop, so that modal
// windows (the search prompt, message boxes) are driven as a user would.
// A waiting step gives up after NAVI32_STEP_TIMEOUT_MS (default 10000).
// One step a line ('#' starts a comment):
//
//   wait <object>                  until a visible widget of that name exists
//   click <object>                 left click in its middle
//   keys <object> <key>            one key sequence ("F2", "Return", "Ctrl+K")
//   type <object> <text...>        the text typed
//   answer <button text>           clicks that button of the open modal box
//   box <caption...>               until the open modal box has that caption;
//                                  prints "box " and what it shows
//   trigger <action>               runs that menu command of a shown window
//   expect <object> <property> <value>   the widget's property as text
//   select <list> <row>            an owner-drawn list's row selected as by a click
//   expect-row <list> <row>        the list's selected row (-1: none)
//   expect-tab <tabs> <tag>        the tab bar's current tab (its tag is its index)
//   expect-tabs <tabs> <bits>      each tab's visibility, "1" shown, "0" hidden
//   expect-hidden <object>         no visible widget of that name
//   expect-size <file> <bytes>     the file's size (a path from the current folder)
//   grab <object> <file.png>       a picture into NAVI32_SCREENS (default ".")
//   frame <window>                 until the window's outer frame is known (a
//                                  window manager frames it a moment after it
//                                  shows); prints "frame <window> x y width height
//                                  client x y width height"
//   mark                           prints "first-show <ns>" (CLOCK_MONOTONIC) once
//                                  the main window has been shown
//   mark-paint                     prints "first-paint-cpu <ns>": the process's
//                                  CPU time when the main window was first painted
//   timed-keys <object> <key> <window> <title>
//                                  as keys, and times from the key to the end of
//                                  the first paint of <window> whose BtnTitleCode
//                                  shows <title>
//   painted <label>                waits for that paint; prints
//                                  "painted <label> <microseconds>"
//   close                          closes the main window
//
// A step that fails, or a box nobody answers, prints why and ends the
// program with code 3: a script never hangs.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

namespace velor::navi::qt {

class ScriptDriver : public QObject {
 public:
  // Reads the script; a file that cannot be read is a failed step.
  explicit ScriptDriver(const std::string& path);
  // Starts the steps; they run from the first event loop on, so boxes shown
  // before the main window are answered too.
  void Start();
  // The main window's first show, for "mark".
  void SetFirstShow(std::uint64_t ns) { first_show_ns_ = ns; }

 protected:
  // Watches the paints of "mark-paint" and "timed-keys".
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();
  // True when the step is done, false to try again on the next tick.
  bool Run(const std::vector<std::string>& step);
  [[noreturn]] void Fail(const std::string& why);

  std::vector<std::vector<std::string>> steps_;
  std::vector<int> lines_;
  std::size_t next_ = 0;
  QTimer timer_;
  std::uint64_t first_show_ns_ = 0;
  std::uint64_t first_paint_cpu_ns_ = 0;
  // The timed key's watch: the window and title code it waits for, when the
  // key went and when the paint ended (0: not yet).
  std::string timed_window_;
  std::string timed_title_;
  std::uint64_t timed_start_ns_ = 0;
  std::uint64_t timed_end_ns_ = 0;
  bool timed_ending_ = false;
  std::uint64_t step_started_ms_ = 0;
  std::string screens_;
  // Milliseconds a waiting step may take (NAVI32_STEP_TIMEOUT_MS, else 10 s).
  int step_timeout_ms_ = 10000;
};

// CLOCK_MONOTONIC in nanoseconds.
std::uint64_t MonotonicNs();

}  // namespace velor::navi::qt
