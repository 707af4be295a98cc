/*
 * Drives one page by joining host calls with engine events. An export's navigation or a starting
 * load clears ready_; the end of the load, or a cancelled or dropped navigation, sets it again and
 * wakes the waits. Reading the body and finding start an asynchronous engine operation and run the
 * event loop until its callback has filled a slot. Host callbacks and waits can lead to other
 * calls on the same object, Destroy included, so dead_ is checked again after them.
 */
#include "html.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "json_text.h"
#include "messages.h"

using webpane::Engine;
using webpane::FindRequest;
using webpane::FindResult;
using webpane::KeyDown;
using webpane::NavigationKind;

namespace {

constexpr int kOptionsUsed = 2 | 4 | 8;  // whole word, match case, backwards
constexpr int kBackwards = 8;

constexpr int kVkShift = 16, kVkCtrl = 17, kVkAlt = 18, kVkF10 = 121;
constexpr int kVkF = 70, kVkP = 80, kVkS = 83;

}  // namespace

// Only the outermost Use deletes: an object destroyed at depth 2 lives until both have ended.
THtml::Use::~Use() {
  if (--html_->depth_ == 0 && html_->dead_) delete html_;
}

THtml::THtml(void* host_window, std::unique_ptr<Engine> engine)
    : host_window_(host_window), engine_(std::move(engine)) {}

THtml::~THtml() = default;

void THtml::Destroy() {
  if (dead_) return;
  dead_ = true;
  proc_ = nullptr;
  // Disconnecting also ends every wait. dead_ is already set by then, so an interrupted call sees
  // why it was woken.
  engine_->SetEvents(nullptr);
  if (depth_ == 0) delete this;
}

int THtml::Notify(const std::string& message) {
  // Without a callback, -1 lets navigations and forms go on and leaves keys their built-in action.
  if (!proc_) return -1;
  return proc_(this, message.c_str(), 0, user_);
}

void* THtml::Notifier(HtmlNotifyProc proc, void* user) {
  proc_ = proc;
  user_ = user;
  return user;
}

int THtml::Resize(int width, int height) {
  engine_->Resize(std::max(width, 0), std::max(height, 0));
  return 0;
}

void THtml::StartExportNavigation(const std::string& url) {
  // Cleared here and not first in OnLoadStarted, so that a GetBodyHtml right after SetUrl waits
  // for the new page instead of reading the old one.
  ready_ = false;
  export_navigation_ = true;
  ++generation_;
  engine_->Load(url);
}

void THtml::ExportNavigationEnded() {
  // A refused link click with no export navigation outstanding ends here, as it never cleared
  // ready_.
  if (!export_navigation_) return;
  export_navigation_ = false;
  SetReady();
}

int THtml::SetUrl(const char* url) {
  if (!url || !*url) return -1;
  std::string valid = webpane::ValidUtf8(url);
  if (home_.empty()) home_ = valid;
  StartExportNavigation(valid);
  return 0;
}

int THtml::StoreText(const char* text) {
  if (text && *text) {
    try {
      text_.assign(text);
      text_pending_ = true;
    } catch (const std::bad_alloc&) {
      // Out of memory, the text is given up and the blank page loads without it.
      text_.clear();
      text_pending_ = false;
    }
  }
  StartExportNavigation("about:blank");
  return 0;
}

// Makes a blocking call of an asynchronous operation. An empty outer result means the wait was
// interrupted; when T is itself optional, an empty inner value is the engine's answer that there
// is no document or body.
template <typename T, typename Start>
std::optional<T> THtml::Await(Start start) {
  // Shared with the callback, which may still come after this frame has gone, as when the
  // application quits during the wait.
  auto slot = std::make_shared<std::optional<T>>();
  Engine* engine = engine_.get();
  start([slot, engine](T value) {
    *slot = std::move(value);
    engine->Wake();
  });
  engine_->Wait([&] { return dead_ || slot->has_value(); });
  if (dead_ || !slot->has_value()) return std::nullopt;
  return std::move(**slot);
}

bool THtml::WaitDocumentReady() {
  if (!ready_) engine_->Wait([this] { return dead_ || ready_; });
  return !dead_ && ready_;
}

int THtml::GetBodyHtml(char* buffer, int* length) {
  if (!WaitDocumentReady()) return -1;
  auto body = Await<std::optional<std::string>>(
      [this](auto done) { engine_->GetBodyHtml(std::move(done)); });
  if (!body || !*body) return -1;
  const std::string& html = **body;
  // Counts the final NUL. For 10 bytes of HTML a *length of 11 gets everything and 0, while 5 gets
  // 4 bytes, a NUL and -1; both get 11 back in *length.
  int64_t needed = static_cast<int64_t>(html.size()) + 1;
  int result = -1;
  if (buffer && length) {
    if (*length >= needed) {
      std::memcpy(buffer, html.c_str(), static_cast<size_t>(needed));
      result = 0;
    } else if (*length > 0) {
      std::memcpy(buffer, html.data(), static_cast<size_t>(*length - 1));
      buffer[*length - 1] = '\0';
    }
  }
  if (length) *length = static_cast<int>(std::min<int64_t>(needed, INT32_MAX));
  return result;
}

int THtml::FindInPage(const std::string& text, int options) {
  options &= kOptionsUsed;
  bool backwards = (options & kBackwards) != 0;
  auto search = [&](int64_t from, int64_t to) {
    FindRequest request{text, options, from, to, backwards};
    return Await<std::optional<FindResult>>(
        [&](auto done) { engine_->FindStep(request, std::move(done)); });
  };
  auto whole = [&] { return search(0, -1); };

  std::optional<std::optional<FindResult>> found;
  bool from_bookmark = bookmark_.has_value();
  if (from_bookmark) {
    // Moves one position past the start, or before the end, not past the whole hit, so overlapping
    // matches are found: after [4,7] the search runs from 5 forwards, or up to 6 backwards.
    found = backwards ? search(0, bookmark_->end - 1) : search(bookmark_->start + 1, -1);
  } else {
    found = whole();
  }
  if (!found || !*found) {
    bookmark_.reset();
    return -1;
  }
  if (from_bookmark) {
    // A bookmark beyond the text no longer marks anything in this document;
    // not found after one: search once more over everything (the wrap).
    bool stale = bookmark_->end > (*found)->length;
    // With a bookmark ending at 120 in a text of length 80, even a hit is discarded and everything
    // is searched again.
    if (stale || !(*found)->hit) {
      bookmark_.reset();
      found = whole();
      if (!found || !*found) return -1;
    }
  }
  // Without a hit this clears the bookmark, so the next step covers the whole text.
  bookmark_ = (*found)->hit;
  return 0;
}

bool THtml::FocusPage() {
  if (ready_ && engine_->Focus()) {
    focus_pending_ = false;
    return true;
  }
  focus_pending_ = true;
  return false;
}

void THtml::RunCommand(std::string_view command) {
  if (command == "N:B") {
    engine_->Back();
  } else if (command == "N:F") {
    engine_->Forward();
  } else if (command == "N:H") {
    if (!home_.empty()) engine_->Load(home_);
  } else {
    for (int key : {kVkF, kVkP, kVkS}) {
      if (command == "K:" + std::to_string(key) + ":C") {
        // Without the focus the key is dropped and not sent later; only the focus stays pending.
        if (FocusPage()) engine_->SendCtrlKey(key);
        return;
      }
    }
  }
}

int THtml::Find(const char* text, int options) {
  if (text && *text) return FindInPage(webpane::ValidUtf8(text), options);
  RunCommand("K:70:C");
  return 0;
}

int THtml::Print() {
  RunCommand("K:80:C");
  return 0;
}

int THtml::SetFocus() {
  FocusPage();
  return 0;
}

int THtml::Navigate(int direction) {
  switch (direction) {
    case -1: RunCommand("N:B"); break;
    case 1: RunCommand("N:F"); break;
    case 0: RunCommand("N:H"); break;
    default: break;
  }
  return 0;
}

void THtml::SetReady() {
  // Must come before FocusPage, which leaves the focus pending while this is false.
  ready_ = true;
  if (focus_pending_) FocusPage();
  engine_->Wake();
}

void THtml::DocumentLoaded() {
  // The bookmark's positions belong to the previous document's text.
  bookmark_.reset();
  SetReady();
}

bool THtml::OnNavigationRequest(const std::string& url, bool main_frame, NavigationKind kind) {
  Use use(this);
  if (dead_) return false;
  if (auto anchor = webpane::BlankAnchor(url)) {
    engine_->ScrollToAnchor(*anchor);
    if (main_frame) ExportNavigationEnded();
    return false;
  }
  if (kind == NavigationKind::kFormSubmission && released_forms_ > 0) {
    --released_forms_;
    return true;
  }
  int answer = Notify(webpane::NavigateMessage(url, std::nullopt));
  if (dead_) return false;
  if (answer == 0) {
    if (main_frame) ExportNavigationEnded();
    return false;
  }
  return true;
}

void THtml::OnNavigationDropped() {
  Use use(this);
  if (!dead_) ExportNavigationEnded();
}

void THtml::OnLoadStarted() {
  Use use(this);
  if (dead_) return;
  ready_ = false;
  export_navigation_ = false;
  ++generation_;
}

void THtml::OnLoadFinished(const std::string& url, bool ok) {
  Use use(this);
  if (dead_) return;
  export_navigation_ = false;
  if (ok && url == "about:blank" && text_pending_) {
    // Cleared before the write, so that another load of the blank page does not write the same
    // text again.
    text_pending_ = false;
    // The write ends later: if this is 4 and a newer load has made generation_ 5 by then,
    // readiness is left to that load.
    uint64_t generation = generation_;
    engine_->WriteDocument(text_, [this, generation](bool) {
      Use use(this);
      if (!dead_ && generation == generation_) DocumentLoaded();
    });
    return;
  }
  // Failed loads come here too, or calls waiting for the document would hang.
  DocumentLoaded();
}

void THtml::OnUrlChanged(const std::string& url) {
  Use use(this);
  if (dead_) return;
  if (auto anchor = webpane::BlankAnchor(url)) engine_->ScrollToAnchor(*anchor);
}

void THtml::OnRendererGone() {
  Use use(this);
  if (dead_) return;
  export_navigation_ = false;
  // Ready although the page is gone, so that waiting calls go on and get the engine's answer.
  SetReady();
}

void THtml::OnBridgeMessage(const std::string& json) {
  Use use(this);
  if (dead_) return;
  auto report = webpane::ParseFormReport(json);
  if (!report) return;
  int answer = Notify(webpane::NavigateMessage(report->action, report->data));
  if (dead_) return;
  bool send = answer != 0;
  // Counted before the release, so that a navigation request arriving during that call already
  // finds it.
  if (send) ++released_forms_;
  engine_->ReleaseForm(report->form, send);
}

void THtml::OnKey(const KeyDown& key) {
  Use use(this);
  if (!dead_) BrowserKeyProc(key);
}

void THtml::BrowserKeyProc(const KeyDown& key) {
  int vk = key.virtual_key;
  // Alt without Ctrl makes a system key with the Alt bit; F10 alone one
  // without it. System keys are reported only with the bit, Alt and F10
  // themselves never; plain keys all but Shift and Ctrl.
  bool alt_bit = key.alt && !key.ctrl;
  // Alt+A is reported with the bit and Ctrl+Alt+A as a plain key; F10 alone is not reported, but
  // Ctrl+F10 is.
  bool system = alt_bit || (vk == kVkF10 && !key.ctrl);
  bool report = system ? (alt_bit && vk != kVkAlt && vk != kVkF10) : (vk != kVkShift && vk != kVkCtrl);
  if (!report) return;
  int answer = Notify(webpane::KeyMessage(vk, alt_bit, key.ctrl, key.shift));
  // Any answer but -1 means that the host took the key, and the built-in command is skipped.
  if (dead_ || answer != -1) return;
  if (!key.ctrl || key.alt || key.shift) return;
  switch (vk) {
    case kVkF: engine_->ShowFindBar(); break;
    case kVkP: engine_->Print(); break;
    case kVkS: engine_->Save(); break;
    default: break;
  }
}
