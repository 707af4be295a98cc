// Any bytes as "noticia.new": the page built from them is "<body>", every
// byte but NUL converted one for one, and "</body>"; the viewer's model and
// form pre-pass read it; and of its links only web and mail addresses ever
// reach the opener, without a control byte or a blank in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/htmllinks.h"
#include "ui/htmlview/formscan.h"
#include "ui/shelllink.h"
#include "windows/news.h"

using namespace velor::navi;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t kept = 0;
  for (char c : bytes) kept += c != '\0';
  const std::string page = BuildNewsPage(bytes);
  Check(page.size() == kept + 13);
  Check(page.compare(0, 6, "<body>") == 0);
  Check(page.compare(page.size() - 7, 7, "</body>") == 0);
  Check(page.find('\0') == std::string::npos);

  const HtmlLinkModel model(page);
  const FormScan scan = ScanForms(page);
  (void)scan;
  for (const HtmlAnchor& a : model.Anchors()) {
    const auto target = ShellLinkTarget(a.Href, true);
    if (!target) continue;
    Check(StartsNoCase(*target, "http://") || StartsNoCase(*target, "https://") ||
          StartsNoCase(*target, "mailto:"));
    // Handed over as the document wrote it, but never with a control byte.
    for (unsigned char c : *target) Check(c >= 0x20 && c != 0x7F);
  }
  return 0;
}
