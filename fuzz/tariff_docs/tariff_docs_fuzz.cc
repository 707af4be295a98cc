// Any text through the document rewrites and the symbol-note map, and any
// HTML through the link-and-form model with every form posted.
//
// Input: byte 0 the length of a symbol name taken from the following
// bytes; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tariff/doctext.h"
#include "ui/htmllinks.h"

using namespace velor;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::size_t name_length = data[0] % 8;
  if (name_length > size - 1) name_length = size - 1;
  const std::string name(reinterpret_cast<const char*>(data + 1), name_length);
  const std::string text(reinterpret_cast<const char*>(data + 1 + name_length),
                         size - 1 - name_length);

  const std::string linked = tariff::LinkChapterRefs(text);
  Check(linked.size() >= text.size());
  Check(tariff::LinkChapterRefs(linked).size() >= linked.size());
  const std::string stripped = tariff::StripHiddenParts(text);
  Check(stripped.size() <= text.size());
  const std::string map = tariff::CollapseMapBars(tariff::SymbolNoteMapPart(text, name));
  Check(map.find("||") == std::string::npos);

  navi::HtmlLinkModel model(text);
  for (const navi::HtmlAnchor& a : model.Anchors()) {
    const navi::LinkRoute r = navi::ClassifyLink(a.Href, true);
    Check(r.kind != navi::LinkRoute::kNone);
    if (r.kind == navi::LinkRoute::kNote) Check(r.target.size() <= 255);
  }
  for (std::size_t f = 0; f < model.Forms().size(); ++f) {
    const auto& controls = model.Forms()[f].Controls;
    for (std::size_t c = 0; c < controls.size(); ++c) {
      const navi::HtmlControl control = controls[c];
      if (control.kind == navi::HtmlControl::kText) {
        // The text goes to the first text control of that name, cut to its
        // MaxLength.
        Check(model.SetText(f, control.Name, text));
        for (const navi::HtmlControl& typed : model.Forms()[f].Controls) {
          if (typed.kind != navi::HtmlControl::kText || typed.Name != control.Name) continue;
          if (typed.MaxLength >= 0)
            Check(typed.Value.size() <= static_cast<std::size_t>(typed.MaxLength));
          break;
        }
      }
      if (control.kind == navi::HtmlControl::kSelect)
        model.Select(f, control.Name, static_cast<int>(control.OptionValues.size()) - 1);
      model.Fields(f, static_cast<int>(c));
    }
  }
  return 0;
}
