// The form pre-pass: before a page goes to the viewer, every visible form
// control the link-and-form model reads (a text input, a selection list, a
// submit button) is replaced by a placeholder image "velorctl:<n>", which
// the viewer sizes and lays a real widget over. The model stays the one
// reader of the page's forms: the controls, their values and the fields a
// form posts all come from it. Texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/htmllinks.h"

namespace velor::navi {

inline constexpr std::string_view kControlScheme = "velorctl:";

// The control a placeholder stands for.
struct FormPlaceholder {
  std::size_t form = 0;     // index into the model's forms
  std::size_t control = 0;  // index into that form's controls
};

struct FormScan {
  std::string html;                         // the page with placeholders
  HtmlLinkModel model;                      // the page's links and forms
  std::vector<FormPlaceholder> placeholders;  // by placeholder number
};

// Scans `html`. Never fails; a control inside another one's text (an input
// in a select left open) gets no placeholder.
FormScan ScanForms(std::string_view html);

// The placeholder number in an image name "velorctl:<n>", or -1.
int PlaceholderNumber(std::string_view name);

// `text` with the entities a form's shown texts use decoded (&amp; &lt; &gt;
// &quot; &nbsp;, the Spanish letters, numeric ones within one byte): what a
// widget shows of an option or a caption.
std::string DecodeEntities(std::string_view text);

}  // namespace velor::navi
