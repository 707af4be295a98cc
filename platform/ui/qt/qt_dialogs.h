// The layer's modal dialogs as Qt dialogs: message boxes with any button set
// and the one-line input prompt. Keys follow the layer's rules: Enter presses
// the focused button (else the default one), Esc the cancel button (nothing
// without one), Tab moves between buttons, Alt+letter presses a mnemonic.
#pragma once

#include <optional>
#include <string>

#include "ui/dialogs.h"
#include "ui/geometry.h"

namespace velor::ui::qt {

// Shows `dialog` modally; the result of the button pressed.
int ExecMessageDialog(const MessageDialog& dialog, const Rect& centre_over, const Rect& area);

// Shows the prompt modally; the accepted text, or nullopt when cancelled.
std::optional<std::string> ExecInputDialog(const InputDialog& dialog, const Rect& centre_over,
                                           const Rect& area);

// The font dialog on `font`; keeps the font's Windows name when the chosen
// family is the one that name stands for.
bool ExecFontDialog(Font& font);

}  // namespace velor::ui::qt
