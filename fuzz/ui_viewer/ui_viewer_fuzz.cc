// Any input as a page, a link and a margin text. The page through the form
// pre-pass: each placeholder appears once, in order, standing for a visible
// control of the model. The link through the model's classifier and the
// opener's filter: nothing but a web address (or the configured base) may
// come out, a web address as the document wrote it (any case of its scheme)
// holds no control byte, and an address built on the base is encoded. The margin text: a value read lies within 0..10.
//
// Input: byte 0 chooses what the rest is (0 page, 1 link, 2 margin) and
// bit 2 whether a celex base is configured.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/formatsettings.h"
#include "ui/htmllinks.h"
#include "ui/htmlview/formscan.h"
#include "ui/htmlview/margins.h"
#include "ui/shelllink.h"

using namespace velor;
using namespace velor::navi;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool CleanAddress(const std::string& a) {
  for (unsigned char c : a)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>') return false;
  return true;
}

bool NoControlByte(const std::string& a) {
  for (unsigned char c : a)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool StartsNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

void Page(const std::string& html) {
  const FormScan scan = ScanForms(html);
  std::size_t from = 0;
  for (std::size_t n = 0; n < scan.placeholders.size(); ++n) {
    const std::string token = "<img src=\"velorctl:" + std::to_string(n) + "\">";
    const std::size_t at = scan.html.find(token, from);
    Check(at != std::string::npos);
    from = at + token.size();
    const FormPlaceholder& p = scan.placeholders[n];
    Check(p.form < scan.model.Forms().size());
    Check(p.control < scan.model.Forms()[p.form].Controls.size());
    const HtmlControl& c = scan.model.Forms()[p.form].Controls[p.control];
    Check(c.kind == HtmlControl::kText || c.kind == HtmlControl::kSelect ||
          c.kind == HtmlControl::kSubmit);
    Check(c.Begin <= c.End && c.End <= html.size());
    (void)DecodeEntities(c.Value);
  }
  for (std::size_t f = 0; f < scan.model.Forms().size(); ++f) (void)scan.model.Fields(f, 0);
}

void Link(const std::string& link, bool base) {
  SetLinkBase(kSchemeCelex, base ? "https://base.example/q=" : "");
  const LinkRoute route = ClassifyLink(link, true);
  if (route.kind == LinkRoute::kNote) Check(route.target.size() <= 255);
  for (bool mail : {false, true}) {
    const auto target = ShellLinkTarget(link, mail);
    if (!target) continue;
    Check(route.kind == LinkRoute::kShell || (mail && StartsNoCase(*target, "mailto:")));
    // The document's own text (whole, or after a scheme of the system's).
    const bool as_written = link.size() >= target->size() &&
                            link.compare(link.size() - target->size(), target->size(), *target) == 0;
    Check(as_written ? NoControlByte(*target) : CleanAddress(*target));
    const bool web = StartsNoCase(*target, "http://") || StartsNoCase(*target, "https://") ||
                     StartsNoCase(*target, "mailto:");
    Check(web);
  }
}

void Margin(const std::string& text) {
  for (char decimal : {'.', ','}) {
    foundation::SetDecimalSeparator(decimal);
    double v = -1;
    if (ParseMargin(text, v)) Check(v >= 0 && v <= kMaxMarginCm);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      Page(rest);
      break;
    case 1:
      Link(rest, data[0] & 4);
      break;
    default:
      Margin(rest);
      break;
  }
  return 0;
}
