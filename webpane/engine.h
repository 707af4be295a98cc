// What THtml needs of a browser engine, and what the engine tells it. The
// Qt WebEngine adapter (qt/) implements it for the library; tests use a fake.
// Everything runs on the host's GUI thread. Results of the asynchronous
// operations come through their callbacks, from the engine's event loop;
// after SetEvents(nullptr) no event and no callback is delivered any more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge.h"

namespace webpane {

// A key that went down in the page: its Windows virtual-key code and the
// modifiers held.
struct KeyDown {
  int virtual_key = 0;
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
};

enum class NavigationKind { kOther, kFormSubmission };

// The part of a find step that the engine runs: search `text` with `options`
// in the body's text between `from` and `to` (-1: its end), forwards or
// backwards; a match is selected and scrolled into view.
struct FindRequest {
  std::string text;
  int options = 0;
  int64_t from = 0;
  int64_t to = -1;
  bool backwards = false;
};

class EngineEvents {
 public:
  virtual ~EngineEvents() = default;
  // A navigation is about to start; false cancels it.
  virtual bool OnNavigationRequest(const std::string& url, bool main_frame, NavigationKind kind) = 0;
  // An accepted navigation that the engine dropped before it started
  // loading (a refused download, a scheme nobody handles).
  virtual void OnNavigationDropped() = 0;
  // The main frame started loading a new document.
  virtual void OnLoadStarted() = 0;
  // The main frame's load ended (ok: succeeded).
  virtual void OnLoadFinished(const std::string& url, bool ok) = 0;
  // The page moved to `url` inside its document (a fragment jump).
  virtual void OnUrlChanged(const std::string& url) = 0;
  virtual void OnRendererGone() = 0;
  // A message over the bridge from the isolated-world script.
  virtual void OnBridgeMessage(const std::string& json) = 0;
  virtual void OnKey(const KeyDown& key) = 0;
};

class Engine {
 public:
  enum class WaitEnd { kDone, kQuit };
  template <typename T>
  using Done = std::function<void(T)>;

  virtual ~Engine() = default;
  // Events go to `events`; nullptr disconnects everything, removes the key
  // filter and ends every wait.
  virtual void SetEvents(EngineEvents* events) = 0;
  // Navigations asked for while a navigation request is being answered start
  // after the answer.
  virtual void Load(const std::string& url) = 0;
  virtual void Back() = 0;
  virtual void Forward() = 0;
  virtual void Resize(int width, int height) = 0;
  // Runs the event loop until `done` holds (checked at every Wake) or the
  // application quits (kQuit; the host's own loop ends too).
  virtual WaitEnd Wait(const std::function<bool()>& done) = 0;
  // Has every running Wait check its condition again.
  virtual void Wake() = 0;
  // Writes `html` into the current (blank) document and closes it.
  virtual void WriteDocument(const std::string& html, Done<bool> done) = 0;
  // The body's inner HTML, none without a document or body.
  virtual void GetBodyHtml(Done<std::optional<std::string>> done) = 0;
  // None without a document or body.
  virtual void FindStep(const FindRequest& request, Done<std::optional<FindResult>> done) = 0;
  virtual void ScrollToAnchor(const std::string& name) = 0;
  // Gives the page the keyboard focus; false when it cannot take it now.
  virtual bool Focus() = 0;
  // Sends Ctrl down, key down, Ctrl up, key up to the page.
  virtual void SendCtrlKey(int virtual_key) = 0;
  // The library's own commands; they run from the event loop.
  virtual void ShowFindBar() = 0;
  virtual void Print() = 0;
  virtual void Save() = 0;
  // Lets the reported form submission go, or drops it.
  virtual void ReleaseForm(int64_t form, bool send) = 0;
};

}  // namespace webpane

namespace webpane {

// The engine for a new THtml in `host_window`, or none when it cannot start
// there. The library's adapter defines it; tests of the exports define their
// own.
std::unique_ptr<Engine> CreateEngine(void* host_window);

}  // namespace webpane
