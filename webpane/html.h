// THtml: one web page inside a host window, driven through the exports of
// libwebpane.so (phtml.cpp) over an Engine. It reports navigations and keys
// to the host's callback, keeps the text given by HtmlSetText until the blank
// page it goes into has loaded, tracks whether the document is ready, and
// runs the find bookmark.
//
// Lifetime: a THtml lives until the outermost call into it returns (export,
// engine event or engine callback; each holds a Use). Destroy inside such a
// call disconnects the engine at once, so no event or callback follows; the
// object goes when the last Use ends, and a call interrupted in a wait gives
// -1.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine.h"
#include "webpane.h"

struct THtml final : webpane::EngineEvents {
  THtml(void* host_window, std::unique_ptr<webpane::Engine> engine);
  ~THtml() override;
  THtml(const THtml&) = delete;
  THtml& operator=(const THtml&) = delete;

  // Holds the object alive for the length of one call into it.
  class Use {
   public:
    explicit Use(THtml* html) : html_(html) { ++html_->depth_; }
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    THtml* html_;
  };

  // Destroyed, or being destroyed once the running calls return.
  bool Dead() const { return dead_; }
  void Destroy();

  // The exports, under a Use.
  void* Notifier(HtmlNotifyProc proc, void* user);
  int Resize(int width, int height);
  int SetUrl(const char* url);
  int StoreText(const char* text);
  int GetBodyHtml(char* buffer, int* length);
  int Find(const char* text, int options);
  int Print();
  int SetFocus();
  int Navigate(int direction);

  // "K:<code>:C" for 70, 80 and 83 (Ctrl plus that key, when the page can
  // take the focus at once), "N:B", "N:F", "N:H"; anything else nothing.
  void RunCommand(std::string_view command);
  // 0 after any search, -1 without a document or body (or when interrupted).
  int FindInPage(const std::string& text, int options);
  // Focuses the page when the document is ready (true), else marks focus
  // pending.
  bool FocusPage();

  bool DocumentReady() const { return ready_; }
  bool FocusPending() const { return focus_pending_; }
  void* HostWindow() const { return host_window_; }

  // EngineEvents.
  bool OnNavigationRequest(const std::string& url, bool main_frame,
                           webpane::NavigationKind kind) override;
  void OnNavigationDropped() override;
  void OnLoadStarted() override;
  void OnLoadFinished(const std::string& url, bool ok) override;
  void OnUrlChanged(const std::string& url) override;
  void OnRendererGone() override;
  void OnBridgeMessage(const std::string& json) override;
  void OnKey(const webpane::KeyDown& key) override;

 private:
  int Notify(const std::string& message);
  void BrowserKeyProc(const webpane::KeyDown& key);
  bool WaitDocumentReady();
  void DocumentLoaded();
  void SetReady();
  void StartExportNavigation(const std::string& url);
  void ExportNavigationEnded();
  template <typename T, typename Start>
  std::optional<T> Await(Start start);

  void* host_window_;
  void* user_ = nullptr;
  HtmlNotifyProc proc_ = nullptr;
  std::unique_ptr<webpane::Engine> engine_;

  bool ready_ = false;
  bool focus_pending_ = false;
  // An export's navigation is asked for and has neither started loading nor
  // been cancelled or dropped.
  bool export_navigation_ = false;
  // Counts main-frame loads and export navigations, so that a text write
  // that ends after a newer navigation began does not mark that one ready.
  uint64_t generation_ = 0;

  std::string text_;          // the last text given to StoreText
  bool text_pending_ = false;  // still to be written into the blank page
  std::string home_;          // the first URL given to SetUrl
  std::optional<webpane::FindHit> bookmark_;
  // Reported form submissions the host let go whose navigation is still to
  // come (accepted without a second report).
  int released_forms_ = 0;

  int depth_ = 0;
  bool dead_ = false;
};
