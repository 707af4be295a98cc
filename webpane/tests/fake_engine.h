// A scripted browser engine for THtml's tests. Work the real engine does
// asynchronously is queued as steps that Wait and Run deliver in order; the
// page is a body text and a plain text that the test sets. Everything THtml
// asks of the engine is written to `log`.
#pragma once

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"

namespace webpane::test {

class FakeEngine : public Engine {
 public:
  // What happens to the next navigations, by URL (default: loads fine).
  enum class Fate { kLoad, kFail, kDrop };

  struct State {
    EngineEvents* events = nullptr;
    bool destroyed = false;
    std::vector<std::string> log;
    std::deque<std::function<void()>> steps;
    std::map<std::string, std::string> pages;  // body HTML by URL
    std::map<std::string, Fate> fates;
    std::optional<std::string> body;            // none: no document
    std::string text;                           // the body's text for find
    bool focusable = true;
    bool stalled = false;                       // a Wait ran out of steps

    // Runs one step; false when the step was the application's quit (a
    // null step).
    bool RunOne() {
      auto step = std::move(steps.front());
      steps.pop_front();
      if (!step) return false;
      step();
      return true;
    }
    void RunAll() {
      while (!steps.empty()) RunOne();
    }
  };

  explicit FakeEngine(std::shared_ptr<State> state) : s_(std::move(state)) {}
  ~FakeEngine() override { s_->destroyed = true; }

  void SetEvents(EngineEvents* events) override {
    s_->events = events;
    if (!events) s_->log.push_back("detached");
  }
  void Load(const std::string& url) override {
    s_->log.push_back("load " + url);
    Then([s = s_, url] { Navigate(s, url, true, NavigationKind::kOther); });
  }
  void Back() override { s_->log.push_back("back"); }
  void Forward() override { s_->log.push_back("forward"); }
  void Resize(int width, int height) override {
    s_->log.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  WaitEnd Wait(const std::function<bool()>& done) override {
    while (!done()) {
      if (s_->steps.empty()) {
        s_->stalled = true;
        return WaitEnd::kQuit;
      }
      if (!s_->RunOne()) return WaitEnd::kQuit;
    }
    return WaitEnd::kDone;
  }
  void Wake() override {}
  void WriteDocument(const std::string& html, Done<bool> done) override {
    s_->log.push_back("write " + html);
    Then([s = s_, html, done] {
      s->body = html;
      done(true);
    });
  }
  void GetBodyHtml(Done<std::optional<std::string>> done) override {
    Then([s = s_, done] { done(s->body); });
  }
  void FindStep(const FindRequest& request, Done<std::optional<FindResult>> done) override {
    Then([s = s_, request, done] { done(Search(*s, request)); });
  }
  void ScrollToAnchor(const std::string& name) override { s_->log.push_back("scroll " + name); }
  bool Focus() override {
    s_->log.push_back(s_->focusable ? "focus" : "focus refused");
    return s_->focusable;
  }
  void SendCtrlKey(int virtual_key) override {
    // The keys pass the page's key filter like typed ones.
    s_->log.push_back("ctrl key " + std::to_string(virtual_key));
    if (s_->events) s_->events->OnKey({17, false, true, false});
    if (s_->events) s_->events->OnKey({virtual_key, false, true, false});
  }
  void ShowFindBar() override { s_->log.push_back("find bar"); }
  void Print() override { s_->log.push_back("print"); }
  void Save() override { s_->log.push_back("save"); }
  void ReleaseForm(int64_t form, bool send) override {
    s_->log.push_back("release " + std::to_string(form) + (send ? " send" : " drop"));
  }

  // Queues a step; once the events are disconnected, steps do nothing (no
  // callback follows SetEvents(nullptr)).
  void Then(std::function<void()> step) {
    s_->steps.push_back([s = s_, step = std::move(step)] {
      if (s->events) step();
    });
  }

  // A navigation the page starts (a link, a frame, a form), queued.
  static void Navigate(const std::shared_ptr<State>& s, const std::string& url, bool main_frame,
                       NavigationKind kind) {
    if (!s->events) return;
    bool go = s->events->OnNavigationRequest(url, main_frame, kind);
    s->log.push_back("request " + url + (go ? " go" : " cancelled"));
    if (!go || !s->events) return;
    Fate fate = s->fates.count(url) ? s->fates[url] : Fate::kLoad;
    if (fate == Fate::kDrop) {
      s->steps.push_back([s] {
        if (s->events) s->events->OnNavigationDropped();
      });
      return;
    }
    if (!main_frame) return;
    s->steps.push_back([s] {
      if (s->events) s->events->OnLoadStarted();
    });
    s->steps.push_back([s, url, fate] {
      if (!s->events) return;
      s->body = s->pages.count(url) ? s->pages[url] : "";
      s->events->OnLoadFinished(url, fate == Fate::kLoad);
    });
  }

 private:
  static bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // The find step as the page script does it, on bytes.
  static std::optional<FindResult> Search(State& s, const FindRequest& r) {
    if (!s.body) return std::nullopt;
    auto fold = [&](std::string t) {
      if (!(r.options & 4))
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
      return t;
    };
    std::string hay = fold(s.text), pin = fold(r.text);
    int64_t length = static_cast<int64_t>(hay.size()), n = static_cast<int64_t>(pin.size());
    int64_t from = std::max<int64_t>(r.from, 0), to = r.to < 0 || r.to > length ? length : r.to;
    auto fits = [&](int64_t i) {
      if (hay.compare(i, n, pin) != 0) return false;
      if (!(r.options & 2)) return true;
      return (i == 0 || !IsWord(hay[i - 1])) && (i + n >= length || !IsWord(hay[i + n]));
    };
    FindResult result{length, std::nullopt};
    for (int64_t k = 0; k + n <= to - from; ++k) {
      int64_t i = r.backwards ? to - n - k : from + k;
      if (fits(i)) {
        result.hit = FindHit{i, i + n};
        break;
      }
    }
    s.log.push_back(result.hit ? "found " + std::to_string(result.hit->start) : "not found");
    return result;
  }

  std::shared_ptr<State> s_;
};

}  // namespace webpane::test
