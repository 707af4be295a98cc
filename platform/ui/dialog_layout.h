// Pixel layout of the message dialog and the input prompt, in logical pixels,
// from the layer's font metrics. Every implementation places its widgets by
// these formulas, so a dialog has the same geometry in the program and in
// the tests.
//
// Message dialog (n buttons, label of the measured text, optional 32 x 32
// system icon at left 20):
//   buttons width  = n x 112 + (n - 1) x 14 + 50
//   content width  = label width + 50 (+ icon width + 20)
//   content height = label height + 20 (with an icon: at least icon height + 20)
//   client         = max(250, content width, buttons width) x
//                    max(55, content height + 62)
//   the taller of icon and label sits at top 20, the other is centred beside
//   it; buttons (112 x 28, every 126 pixels from (client width - buttons
//   width) / 2 + 25) at that height + 40.
//
// Input prompt: client width 360, widened to prompt width + 48 (its first
// line) but to at most two fifths of the screen width; the prompt at (24, 20)
// as wide as the client less 48; the edit 22 below it, same left and width;
// OK and Cancel (112 x 28, 14 apart, centred as a pair of 238) 18 below the
// edit; client height = button bottom + 14.
//
// An empty label text keeps the new label's size, 65 x 17.
#pragma once

#include <string_view>
#include <vector>

#include "ui/dialogs.h"
#include "ui/draw_text.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::ui {

inline constexpr int kSystemIconSize = 32;  // the system's predefined icons
inline constexpr int kDialogButtonWidth = 112;
inline constexpr int kDialogButtonHeight = 28;
inline constexpr Size kNewLabelSize{65, 17};

// How the message text and the prompt are drawn (and measured): word
// breaking and tab expansion; the message text shows "&" as it is, the
// prompt marks its mnemonic with it.
inline constexpr unsigned kMessageTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
inline constexpr unsigned kPromptTextFormat = DT_WORDBREAK | DT_EXPANDTABS;

// Size a word-wrapped label takes for `text` at most `width` wide: the widest
// line and the height of its lines; kNewLabelSize for an empty text.
Size WrappedLabelSize(const FontMetrics& m, std::string_view text, int width, unsigned format);

// Height of a one-line edit for a font: its text height and 8 pixels of
// border and padding.
int EditHeight(const TextMetrics& tm);

struct MessageLayout {
  Size client;
  Rect text;  // the message label
  Rect icon;  // empty without icon
  std::vector<Rect> buttons;
  friend bool operator==(const MessageLayout&, const MessageLayout&) = default;
};

// The formula itself: a label of `label` size, an icon of `icon` size
// ((0, 0): none) and `buttons` buttons.
MessageLayout LayoutMessage(Size label, Size icon, int buttons);

// The layout of `dialog` with its text measured at `m`: the text column is
// the dialog's text_width, or half of `screen_width` when that is 0 or less.
MessageLayout LayoutMessageDialog(const FontMetrics& m, const MessageDialog& dialog,
                                  int screen_width);

struct InputLayout {
  Size client;
  Rect prompt;
  Rect edit;
  Rect ok;
  Rect cancel;
  friend bool operator==(const InputLayout&, const InputLayout&) = default;
};

// The formula itself, in two steps: the client width for a prompt whose
// first line is `prompt_line_width` wide; then the layout at that width for
// a prompt `prompt_height` high (wrapped at client width - 48).
int InputClientWidth(int prompt_line_width, int screen_width);
InputLayout LayoutInput(int client_width, int prompt_height, int edit_height);

// The layout of an input prompt with its text measured at `m`.
InputLayout LayoutInputDialog(const FontMetrics& m, std::string_view prompt, int screen_width);

}  // namespace velor::ui
