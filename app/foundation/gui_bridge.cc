#include "foundation/gui_bridge.h"

#include <cstdio>
#include <string>

#include "ui/dialogs.h"
#include "ui/platform.h"

namespace velor::foundation::detail {
namespace {

// The two characters backslash and n stand for a line break in the
// program's message texts.
std::string LineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A box with the Aceptar button alone: Enter and Esc both close it.
void ShowOkBox(std::string caption, std::string_view text, ui::MessageIcon icon) {
  ui::MessageDialog d;
  d.caption = std::move(caption);
  d.text = LineBreaks(text);
  d.icon = icon;
  d.buttons = {{ui::ButtonCaption(ui::IDOK), ui::IDOK}};
  d.default_button = d.cancel_button = d.focus_button = 0;
  if (!ui::HasPlatform()) {
    // A program without a GUI (a tool, a test without the headless layer).
    std::fprintf(stderr, "%s: %s\n", d.caption.c_str(), d.text.c_str());
    return;
  }
  ui::Platform().ShowMessage(d);
}

}  // namespace

void ShowErrorBox(const char* caption, std::string_view text) {
  if (ui::HasPlatform()) ui::Platform().Beep();
  ShowOkBox(caption ? caption : "Error", text, ui::MessageIcon::Error);
}

void ShowInfoBox(const char* caption, std::string_view text) {
  ShowOkBox(caption ? caption : "", text, ui::MessageIcon::Information);
}

}  // namespace velor::foundation::detail

#include "foundation/formatsettings.h"

namespace velor::foundation {

void SetSeparatorsFromPlatform() {
  ui::LocaleInfo locale = ui::Platform().Locale();
  SetDecimalSeparator(locale.decimal_separator);
  SetThousandSeparator(locale.thousand_separator);
}

}  // namespace velor::foundation
