// Any bytes as a message from a page: read as a form report and as a find
// result (what is accepted must be consistent), and handed to a THtml over
// the fake engine as a bridge message (a form report reaches the host as one
// navigation message and is released once).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge.h"
#include "fake_engine.h"
#include "html.h"

namespace {

int reports = 0;

int WEBPANE_API Host(THtml*, const char* message, int, void*) {
  if (std::string(message).rfind("N:", 0) != 0) std::abort();
  ++reports;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string message(reinterpret_cast<const char*>(data), size);

  auto found = webpane::ParseFindResult(message);
  if (found && found->hit &&
      (found->hit->start > found->hit->end || found->hit->end > found->length))
    std::abort();
  auto form = webpane::ParseFormReport(message);
  if (form && form->form < 0) std::abort();

  auto state = std::make_shared<webpane::test::FakeEngine::State>();
  auto* html = new THtml(nullptr, std::make_unique<webpane::test::FakeEngine>(state));
  state->events = html;
  html->Notifier(&Host, nullptr);
  reports = 0;
  html->OnBridgeMessage(message);
  size_t releases = 0;
  for (const auto& line : state->log)
    if (line.rfind("release ", 0) == 0) ++releases;
  if (reports != (form ? 1 : 0) || releases != static_cast<size_t>(reports)) std::abort();
  html->Destroy();
  return 0;
}
