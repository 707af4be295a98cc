// The exports of libwebpane.so: argument checks and the lifetime guard around
// THtml's operations. Only these eleven functions are visible.
#include <memory>

#include "html.h"
#include "webpane.h"

// C linkage keeps the exported names unmangled, and the visibility attribute puts them in the
// library's dynamic symbol table.
#define WEBPANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs `call` on a live THtml under a Use; -1 for none or one being destroyed.
template <typename Call>
int Guarded(THtml* html, Call call) {
  if (!html) return -1;
  THtml::Use use(html);
  if (html->Dead()) return -1;
  int result = call(*html);
  // Checked again while `use` is still in scope: when the pane was destroyed during the call, the
  // caller gets -1 whatever the call returned.
  return html->Dead() ? -1 : result;
}

}  // namespace

// `*html` is written only after everything has succeeded, so a failed call leaves the caller's
// variable as it was.
WEBPANE_EXPORT int WEBPANE_API HtmlCreate(THtml** html, void* host_window) {
  if (!html || !host_window) return -1;
  std::unique_ptr<webpane::Engine> engine = webpane::CreateEngine(host_window);
  if (!engine) return -1;
  // Taken before the move below, which leaves `engine` empty.
  webpane::Engine* raw = engine.get();
  auto* created = new THtml(host_window, std::move(engine));
  // Events are connected only once the THtml that receives them exists.
  raw->SetEvents(created);
  *html = created;
  return 0;
}

// A null handle is accepted and also gives 0.
WEBPANE_EXPORT int WEBPANE_API HtmlDestroy(THtml* html) {
  if (html) html->Destroy();
  return 0;
}

// Returns `user` in every case, so the result does not tell whether the callback was set; a null
// or dead pane is left alone.
WEBPANE_EXPORT void* WEBPANE_API HtmlNotifier(THtml* html, HtmlNotifyProc proc, void* user) {
  if (html && !html->Dead()) html->Notifier(proc, user);
  return user;
}

WEBPANE_EXPORT int WEBPANE_API HtmlResize(THtml* html, int width, int height) {
  return Guarded(html, [&](THtml& h) { return h.Resize(width, height); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlSetUrl(THtml* html, const char* url) {
  return Guarded(html, [&](THtml& h) { return h.SetUrl(url); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlSetText(THtml* html, const char* text) {
  return Guarded(html, [&](THtml& h) { return h.StoreText(text); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlGetText(THtml* html, char* buffer, int* length) {
  return Guarded(html, [&](THtml& h) { return h.GetBodyHtml(buffer, length); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlFind(THtml* html, const char* text, int options) {
  return Guarded(html, [&](THtml& h) { return h.Find(text, options); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlPrint(THtml* html) {
  return Guarded(html, [&](THtml& h) { return h.Print(); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlSetFocus(THtml* html) {
  return Guarded(html, [&](THtml& h) { return h.SetFocus(); });
}

WEBPANE_EXPORT int WEBPANE_API HtmlNavigate(THtml* html, int direction) {
  return Guarded(html, [&](THtml& h) { return h.Navigate(direction); });
}
