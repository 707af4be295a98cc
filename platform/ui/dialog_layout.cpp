/*
 * Computes where the label, icon, edit and buttons of a dialog go, without touching any widget.
 * LayoutMessageDialog and LayoutInputDialog measure the text first and pass plain sizes to
 * LayoutMessage and LayoutInput, which are pure arithmetic. The label must be measured at the
 * width it will be shown at, because its wrapped height moves everything below it.
 */
#include "ui/dialog_layout.h"

#include <algorithm>

namespace velor::ui {

namespace {

constexpr int kButtonStep = kDialogButtonWidth + 14;  // 126
constexpr int kInputWidth = 360;
constexpr int kPromptLeft = 24;
constexpr int kPromptTop = 20;

// Width of the text before the first CR or LF.
int FirstLineWidth(const FontMetrics& m, std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  // Without a line break `end` is npos, and substr then takes the whole text.
  return TextWidth(m, text.substr(0, end));
}

}  // namespace

Size WrappedLabelSize(const FontMetrics& m, std::string_view text, int width, unsigned format) {
  if (text.empty()) return kNewLabelSize;
  const TextLayout layout =
      LayoutText(m, text, {0, 0, std::max(width, 0), 0}, format | DT_CALCRECT);
  // The size shrinks to the widest wrapped line, so a short text gives a label narrower than
  // `width`.
  return {layout.calc_rect.Width(), layout.calc_rect.Height()};
}

int EditHeight(const TextMetrics& tm) {
  return tm.height + 8;
}

MessageLayout LayoutMessage(Size label, Size icon, int buttons) {
  const bool has_icon = icon.width > 0 && icon.height > 0;
  const int n = std::max(buttons, 0);
  // Two buttons need 2 x 112 + 14 + 50 = 288. With none the sum is 36, and the minimum client
  // width of 250 decides.
  const int buttons_width = n * kDialogButtonWidth + (n - 1) * 14 + 50;
  int content_width = label.width + 50;
  int content_height = label.height + 20;
  if (has_icon) {
    content_width += icon.width + 20;
    content_height = std::max(content_height, icon.height + 20);
  }

  MessageLayout out;
  out.client.width = std::max({250, content_width, buttons_width});
  out.client.height = std::max(55, content_height + 62);

  const int label_left = has_icon ? 20 + icon.width + 20 : 20;
  int buttons_top;
  // With a 17-high label and a 32-high icon the label's top is 20 + 15 / 2 = 27 and the buttons
  // start at 72. They end at 100, and the client height of 52 + 62 = 114 leaves 14 below them.
  // Equal heights take the other branch, which puts both at 20.
  if (has_icon && icon.height > label.height) {
    out.icon = Rect{20, 20, 20 + icon.width, 20 + icon.height};
    const int top = 20 + (icon.height - label.height) / 2;
    out.text = Rect{label_left, top, label_left + label.width, top + label.height};
    buttons_top = icon.height + 40;
  } else {
    out.text = Rect{label_left, 20, label_left + label.width, 20 + label.height};
    if (has_icon) {
      const int top = 20 + (label.height - icon.height) / 2;
      out.icon = Rect{20, top, 20 + icon.width, top + icon.height};
    }
    buttons_top = label.height + 40;
  }

  // The 25 is half of the 50 spare pixels in buttons_width, which centres the row: in a client 288
  // wide two buttons span 25 to 263.
  const int x0 = (out.client.width - buttons_width) / 2 + 25;
  for (int i = 0; i < n; ++i) {
    const int x = x0 + i * kButtonStep;
    out.buttons.push_back(
        Rect{x, buttons_top, x + kDialogButtonWidth, buttons_top + kDialogButtonHeight});
  }
  return out;
}

MessageLayout LayoutMessageDialog(const FontMetrics& m, const MessageDialog& dialog,
                                  int screen_width) {
  const int width = dialog.text_width > 0 ? dialog.text_width : screen_width / 2;
  const Size label = WrappedLabelSize(m, dialog.text, width, kMessageTextFormat);
  const Size icon =
      dialog.icon == MessageIcon::None ? Size{} : Size{kSystemIconSize, kSystemIconSize};
  return LayoutMessage(label, icon, static_cast<int>(dialog.buttons.size()));
}

int InputClientWidth(int prompt_line_width, int screen_width) {
  const int wanted = prompt_line_width + 2 * kPromptLeft;
  // A 400-wide line wants 448: a 1920-wide screen allows it (limit 768), a 1024-wide one cuts it
  // to 409 and the prompt wraps.
  if (wanted > kInputWidth) return std::min(wanted, screen_width * 2 / 5);
  return kInputWidth;
}

InputLayout LayoutInput(int client_width, int prompt_height, int edit_height) {
  // Each top builds on the bottom above it. For client width 360, prompt 17 and edit 24 high:
  // prompt 20 to 37, edit 59 to 83, buttons 101 to 129, client height 143.
  InputLayout out;
  const int inner = client_width - 2 * kPromptLeft;
  out.prompt = Rect{kPromptLeft, kPromptTop, kPromptLeft + inner, kPromptTop + prompt_height};
  const int edit_top = out.prompt.bottom + 22;
  out.edit = Rect{kPromptLeft, edit_top, kPromptLeft + inner, edit_top + edit_height};
  const int pair = 2 * kDialogButtonWidth + 14;  // 238
  const int x = (client_width - pair) / 2;
  const int top = out.edit.bottom + 18;
  out.ok = Rect{x, top, x + kDialogButtonWidth, top + kDialogButtonHeight};
  out.cancel =
      Rect{x + kButtonStep, top, x + kButtonStep + kDialogButtonWidth, top + kDialogButtonHeight};
  out.client = Size{client_width, out.ok.bottom + 14};
  return out;
}

InputLayout LayoutInputDialog(const FontMetrics& m, std::string_view prompt, int screen_width) {
  const int width = InputClientWidth(FirstLineWidth(m, prompt), screen_width);
  // Must be the same inner width LayoutInput gives the prompt, or the height would belong to other
  // line breaks.
  const Size label = WrappedLabelSize(m, prompt, width - 2 * kPromptLeft, kPromptTextFormat);
  return LayoutInput(width, label.height, EditHeight(m.tm));
}

}  // namespace velor::ui
