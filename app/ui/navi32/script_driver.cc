/*
 * Plays a text script against the program's Qt windows. The constructor splits the file into
 * steps, Start begins a 20 ms timer, and each Tick hands the current step to Run, trying it again
 * until it is done or its time is up. Steps find widgets by object name and mostly act through
 * queued calls, so that a modal window they open does not block the driver. An application-wide
 * event filter supplies the paint times that some steps print. Results go to standard output; a
 * failure ends the process with status 3.
 */
#include "navi32/script_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ui/controls/qt/control_widgets.h"
#include "ui/platform.h"
#include "ui/qt/qt_window_frame.h"

namespace velor::navi::qt {

// Monotonic, so setting the system clock cannot disturb a timeout or a measured time. Seconds are
// widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

namespace {

// Processor time used by the whole process, so time spent waiting is not counted.
std::uint64_t ProcessCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

// Looks at each shown window and then at its children, skipping hidden ones, so a hidden widget of
// the same name does not hide the shown one. For most steps nullptr means "not there yet"; for
// expect-hidden it is the success.
QWidget* FindVisible(const std::string& name) {
  const QString n = QString::fromStdString(name);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == n) return top;
    for (QWidget* w : top->findChildren<QWidget*>(n)) {
      if (w->isVisible()) return w;
    }
  }
  return nullptr;
}

// The menu command named `name` of a shown window, or nullptr.
QAction* FindAction(const std::string& name) {
  const QString n = QString::fromStdString(name);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    // A disabled command is returned as well; it is the trigger step that waits for it to be
    // enabled.
    if (QAction* action = top->findChild<QAction*>(n)) return action;
  }
  return nullptr;
}

// The widget that takes keys for `w`: its window's focus widget when it
// lies inside `w`, else `w`.
QWidget* KeyTarget(QWidget* w) {
  QWidget* focus = w->window()->focusWidget();
  // The focus widget is null when nothing in the window has had the focus. The ancestor test
  // serves composite widgets, whose inner editor takes the keys.
  if (focus != nullptr && (focus == w || w->isAncestorOf(focus))) return focus;
  return w;
}

// What a box shows: its caption, texts and buttons.
std::string Describe(QWidget* box) {
  std::string out = "\"" + box->windowTitle().toStdString() + "\"";
  for (QLabel* l : box->findChildren<QLabel*>()) {
    if (!l->text().isEmpty()) out += " \"" + l->text().toStdString() + "\"";
  }
  // The layer's boxes paint their text; it is their accessible description.
  for (QWidget* w : box->findChildren<QWidget*>()) {
    if (!w->accessibleDescription().isEmpty())
      out += " \"" + w->accessibleDescription().toStdString() + "\"";
  }
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    out += " [" + b->text().toStdString() + "]";
  }
  return out;
}

// Joins the words from index `from` with single blanks: {"answer", "No", "abrir"} from 1 gives "No
// abrir". The script was split at white space, so a run of blanks in it comes back as one.
std::string Rest(const std::vector<std::string>& step, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < step.size(); ++i) out += (i > from ? " " : "") + step[i];
  return out;
}

}  // namespace

ScriptDriver::ScriptDriver(const std::string& path) {
  const char* screens = std::getenv("NAVI32_SCREENS");
  screens_ = screens != nullptr && *screens != 0 ? screens : ".";
  // A missing, non-numeric or non-positive value leaves the default timeout in force.
  if (const char* t = std::getenv("NAVI32_STEP_TIMEOUT_MS"); t != nullptr && std::atoi(t) > 0) {
    step_timeout_ms_ = std::atoi(t);
  }
  std::ifstream in(path);
  if (!in) {
    std::cout << "script: cannot read " << path << std::endl;
    ui::Platform().ExitProcess(3);
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::vector<std::string> step;
    std::string word;
    while (words >> word) {
      // A comment starts only at a word that begins with "#"; "a#b" remains an ordinary word.
      if (word[0] == '#') break;
      step.push_back(word);
    }
    if (step.empty()) continue;
    steps_.push_back(step);
    // Runs parallel to steps_: empty and comment lines give no step, so a step's index alone would
    // not tell its line.
    lines_.push_back(number);
  }
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void ScriptDriver::Start() {
  // Set before the timer runs, so the first step gets its full time.
  step_started_ms_ = MonotonicNs() / 1000000;
  qApp->installEventFilter(this);
  timer_.start();
}

// Only watches: it returns false on every path, so the events go on to their widgets. The filter
// runs before the widget handles the paint, and 0 in a time field means "not measured yet".
bool ScriptDriver::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  if (first_paint_cpu_ns_ == 0 && window->objectName() == "MainForm")
    first_paint_cpu_ns_ = ProcessCpuNs();
  // Counts a paint of the timed window only once its title button shows the expected text, so a
  // repaint with the old contents does not end the measurement.
  if (timed_start_ns_ != 0 && timed_end_ns_ == 0 && !timed_ending_ &&
      window->objectName().toStdString() == timed_window_) {
    const auto* title = window->findChild<QToolButton*>("BtnTitleCode");
    if (title != nullptr && title->text().toStdString() == timed_title_) {
      // The window's other widgets paint in the same pass: it has ended when
      // the loop takes its next event.
      timed_ending_ = true;
      QTimer::singleShot(0, this, [this] { timed_end_ns_ = MonotonicNs(); });
    }
  }
  return false;
}

// Reports the script line of the current step, or 0 once the steps are used up. Callers go on to
// use pointers they have just found null, so they rely on ExitProcess not returning.
void ScriptDriver::Fail(const std::string& why) {
  std::cout << "script: line " << (next_ < lines_.size() ? lines_[next_] : 0) << ": " << why
            << std::endl;
  ui::Platform().ExitProcess(3);
}

void ScriptDriver::Tick() {
  if (next_ >= steps_.size()) {
    // Past the last step every box is one nobody answers.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Fail("a box is open after the last step: " + Describe(modal));
    }
    // After the last step the program gets one more timeout to end by itself.
    if (MonotonicNs() / 1000000 - step_started_ms_ > static_cast<std::uint64_t>(step_timeout_ms_)) {
      Fail("the script has ended and the program is still running");
    }
    return;
  }
  // A step may open a modal window whose loop runs the next ticks.
  timer_.stop();
  // False means "not yet": next_ stays, and the same step is tried at the next tick. The stopped
  // timer keeps a second Tick from entering while the step runs.
  bool done = Run(steps_[next_]);
  std::uint64_t now_ms = MonotonicNs() / 1000000;
  if (done) {
    ++next_;
    // Each step has the whole timeout to itself, counted from the end of the one before.
    step_started_ms_ = now_ms;
  } else if (now_ms - step_started_ms_ > static_cast<std::uint64_t>(step_timeout_ms_)) {
    QWidget* modal = QApplication::activeModalWidget();
    Fail("timed out: " + Rest(steps_[next_], 0) +
         (modal != nullptr ? " (an unanswered box is open: " + Describe(modal) + ")" : ""));
  }
  timer_.start();
}

// Returns true when the step is done and false when it should be tried again; what waiting cannot
// mend goes to Fail. Clicks and keys are mostly queued with a zero timer, so Run returns and Tick
// restarts the timer before the action can open a modal loop. The widget given as the timer's
// context cancels the call if it is destroyed first.
bool ScriptDriver::Run(const std::vector<std::string>& step) {
  const std::string& op = step[0];
  // Counts the step's own name: need(2) asks for the name and one word more.
  auto need = [&](std::size_t n) {
    if (step.size() < n) Fail("too few words: " + Rest(step, 0));
  };
  if (op == "mark") {
    if (first_show_ns_ == 0) return false;
    std::cout << "first-show " << first_show_ns_ << std::endl;
    return true;
  }
  if (op == "mark-paint") {
    if (first_paint_cpu_ns_ == 0) return false;
    std::cout << "first-paint-cpu " << first_paint_cpu_ns_ << std::endl;
    return true;
  }
  if (op == "close") {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "MainForm") {
        // Let this tick end before the window goes.
        QTimer::singleShot(0, top, [top] { top->close(); });
        return true;
      }
    }
    Fail("no main window to close");
  }
  // Waits while no box is open, but fails at once when the open box lacks the button. The "&" of a
  // shortcut is removed first, so "&No" answers to "No".
  if (op == "answer") {
    need(2);
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    const QString text = QString::fromStdString(Rest(step, 1));
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
      if (b->text().remove('&') == text) {
        QTimer::singleShot(0, b, [b] { b->click(); });
        return true;
      }
    }
    Fail("the open box has no button \"" + Rest(step, 1) + "\"");
  }
  need(2);
  // Prints the time from key to finished paint in microseconds, then clears the fields, so that
  // each painted step needs a timed-keys step before it.
  if (op == "painted") {
    if (timed_window_.empty()) Fail("painted without a timed key");
    if (timed_end_ns_ == 0) return false;
    std::cout << "painted " << Rest(step, 1) << " " << (timed_end_ns_ - timed_start_ns_) / 1000
              << std::endl;
    timed_window_.clear();
    timed_start_ns_ = timed_end_ns_ = 0;
    return true;
  }
  if (op == "box") {
    // Waits for the box with this caption and prints what it shows.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->windowTitle().toStdString() != Rest(step, 1)) return false;
    std::cout << "box " << Describe(modal) << std::endl;
    return true;
  }
  // An unknown command fails at once, while a disabled one is waited for.
  if (op == "trigger") {
    QAction* action = FindAction(step[1]);
    if (action == nullptr) Fail("no menu command " + step[1]);
    if (!action->isEnabled()) return false;  // waited for
    QTimer::singleShot(0, action, [action] { action->trigger(); });
    return true;
  }
  if (op == "expect-hidden") return FindVisible(step[1]) == nullptr;
  if (op == "expect-size") {
    need(3);
    // Opened at its end, so tellg gives the size. A file that does not exist yet is waited for.
    // The size is compared as text, so "0120" does not match 120.
    std::ifstream file(step[1], std::ios::binary | std::ios::ate);
    return file && std::to_string(static_cast<long long>(file.tellg())) == step[2];
  }
  // The steps below work on a shown widget named by the second word.
  QWidget* w = FindVisible(step[1]);
  if (w == nullptr) return false;  // waited for
  if (op == "wait") return true;
  if (op == "select" || op == "expect-row") {
    need(3);
    auto* list = dynamic_cast<OwnerDrawListWidget*>(w);
    if (list == nullptr) Fail(step[1] + " is no owner-drawn list");
    const int row = std::atoi(step[2].c_str());
    if (op == "expect-row") return list->List().ItemIndex() == row;
    if (row < 0 || row >= list->List().Count()) return false;  // rows still to come
    // Sets the row, runs the list's click handler if there is one, and repaints, all in a queued
    // call since the handler may open a window.
    QTimer::singleShot(0, list, [list, row] {
      list->List().SetItemIndex(row);
      if (list->List().OnClick) list->List().OnClick();
      list->viewport()->update();
    });
    return true;
  }
  if (op == "expect-tab" || op == "expect-tabs") {
    need(3);
    auto* tabs = qobject_cast<QTabBar*>(w);
    if (tabs == nullptr) Fail(step[1] + " is no tab bar");
    if (op == "expect-tab") return tabs->currentIndex() == std::atoi(step[2].c_str());
    // One digit per tab, "1" for a visible one: three tabs with the middle one hidden give "101".
    std::string bits;
    for (int i = 0; i < tabs->count(); ++i) bits += tabs->isTabVisible(i) ? '1' : '0';
    return bits == step[2];
  }
  if (op == "click") {
    QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); });
    return true;
  }
  if (op == "keys") {
    need(3);
    QKeySequence seq = QKeySequence::fromString(QString::fromStdString(step[2]));
    if (seq.isEmpty()) Fail("no such key: " + step[2]);
    // Only the first combination of the sequence is sent.
    QKeyCombination k = seq[0];
    QTimer::singleShot(0, w,
                       [w, k] { QTest::keyClick(KeyTarget(w), k.key(), k.keyboardModifiers()); });
    return true;
  }
  // Takes the widget, the key, the window to time and the title that window must show. The clock
  // is read inside the queued call, directly before the key is sent, so the wait in the event
  // queue is left out.
  if (op == "timed-keys") {
    need(5);
    QKeySequence seq = QKeySequence::fromString(QString::fromStdString(step[2]));
    if (seq.isEmpty()) Fail("no such key: " + step[2]);
    QKeyCombination k = seq[0];
    timed_window_ = step[3];
    timed_title_ = Rest(step, 4);
    timed_end_ns_ = 0;
    timed_ending_ = false;
    QTimer::singleShot(0, w, [this, w, k] {
      timed_start_ns_ = MonotonicNs();
      QTest::keyClick(KeyTarget(w), k.key(), k.keyboardModifiers());
    });
    return true;
  }
  if (op == "type") {
    need(3);
    QString text = QString::fromStdString(Rest(step, 2));
    // Sent within this tick, not queued as in the keys step.
    QTest::keyClicks(KeyTarget(w), text);
    return true;
  }
  if (op == "expect") {
    need(4);
    QVariant v = w->property(step[2].c_str());
    // A property that does not exist can never match, so it fails at once; a different value is
    // waited for.
    if (!v.isValid()) Fail(step[1] + " has no property " + step[2]);
    std::string got = v.toString().toStdString();
    if (got != Rest(step, 3)) {
      // Properties can take a moment to settle (a queued close).
      return false;
    }
    return true;
  }
  if (op == "frame") {
    // Waits until the frame is known, as the numbers printed include the window's border.
    if (!ui::qt::FrameKnown(w)) return false;
    const QRect f = w->frameGeometry(), c = w->geometry();
    std::cout << "frame " << step[1] << " " << f.x() << " " << f.y() << " " << f.width() << " "
              << f.height() << " client " << c.x() << " " << c.y() << " " << c.width() << " "
              << c.height() << std::endl;
    return true;
  }
  if (op == "grab") {
    need(3);
    QDir().mkpath(QString::fromStdString(screens_));
    std::string path = screens_ + "/" + step[2];
    // grab renders the widget itself, so windows lying over it do not show. The suffix of the name
    // selects the image format.
    if (!w->grab().save(QString::fromStdString(path))) Fail("cannot write " + path);
    std::cout << "screen " << path << std::endl;
    return true;
  }
  Fail("unknown step: " + op);
}

}  // namespace velor::navi::qt
