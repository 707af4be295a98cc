// A window system for the windowed UI seam without windows: a GUI loop on
// the calling thread woken by the channel, a recorded progress window and
// boxes answered by the test (by default through the headless platform's
// scripted answers). And a capture of the log's lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "log.h"
#include "ui/platform.h"
#include "ui/window_ui.h"

namespace velor::updater::testing {

// Every log line (level 7 and below) of the test's length, in order.
class LogCapture {
 public:
  explicit LogCapture(XUpdaterState* context) {
    XLogInit();
    Current() = this;
    XLogSetSink(7, &LogCapture::Sink, context);
  }
  ~LogCapture() {
    XLogSetSink(0, nullptr, nullptr);
    XLogTerm();
    Current() = nullptr;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }
  // The lines that are one of `wanted`, in order.
  std::vector<std::string> Only(const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const std::string& l : Lines())
      for (const std::string& w : wanted)
        if (l == w) out.push_back(l);
    return out;
  }

 private:
  static LogCapture*& Current() {
    static LogCapture* current = nullptr;
    return current;
  }
  static void Sink(int, const char* format, va_list args, XUpdaterState*) {
    char line[kLogLineMax];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    LogCapture* c = Current();
    std::lock_guard<std::mutex> hold(c->mutex_);
    c->lines_.push_back(text);
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class ScriptedHost : public gui::GuiHost {
 public:
  gui::XWindowUi* owner = nullptr;
  bool init_ok = true;
  bool show_ok = true;
  // Answers a box; by default the headless platform's script.
  std::function<int(const velor::ui::MessageDialog&, bool owned)> box;
  std::function<bool(XUpdaterState*)> select = [](XUpdaterState*) { return true; };
  // Runs on the GUI thread after every pump (the user acting).
  std::function<void()> after_pump;
  // Runs on the GUI thread at every Refresh (slows the GUI side when it sleeps).
  std::function<void(const gui::XProgressModel&)> on_refresh;

  std::vector<std::string> events;  // "show", "close", "box <text>", ... (GUI thread)
  std::vector<bool> box_owned;
  std::vector<velor::ui::MessageDialog> boxes;

  bool Init(unsigned* major, unsigned* minor) override {
    *major = 6;
    *minor = 4;
    return init_ok;
  }
  void Wake() override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }
  void RunUntil(const std::function<bool()>& done) override {
    for (;;) {
      owner->Pump();
      if (after_pump) after_pump();
      if (done()) return;
      std::unique_lock<std::mutex> hold(mutex_);
      wake_.wait_for(hold, std::chrono::milliseconds(20), [this] { return woken_; });
      woken_ = false;
    }
  }
  bool ShowProgress(gui::XProgressModel* model, gui::XWindowUi*) override {
    events.push_back(show_ok ? "show" : "show failed");
    model_ = model;
    return show_ok;
  }
  void Refresh() override {
    if (on_refresh && model_) on_refresh(*model_);
  }
  void CloseProgress() override { events.push_back("close"); }
  std::optional<velor::ui::Rect> ProgressFrame() override {
    return velor::ui::Rect{100, 100, 420, 260};
  }
  velor::ui::Size BoxSize(const velor::ui::MessageDialog&) override { return {200, 101}; }
  int ShowBox(const velor::ui::MessageDialog& d, bool owned) override {
    events.push_back("box " + d.text);
    box_owned.push_back(owned);
    boxes.push_back(d);
    if (box) return box(d, owned);
    return velor::ui::Platform().ShowMessage(d);
  }
  bool Select(XUpdaterState* state, bool) override {
    events.push_back("select");
    return select(state);
  }
  bool Password(XUpdaterState*, bool, bool, std::string* user, std::string* password) override {
    events.push_back("password");
    *user = "u";
    *password = "p";
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  gui::XProgressModel* model_ = nullptr;
};

}  // namespace velor::updater::testing
