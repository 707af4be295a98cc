// The few places where the foundation layer reaches the GUI: its message
// boxes, the beep and text measuring. Each is one function here so that the
// rest of the layer does not depend on how the GUI is reached.
#pragma once

#include <string_view>

namespace velor::foundation::detail {

// The error box: beeps, captions it "Error" when `caption` is nil, turns the
// two characters backslash and n into a line break, error icon, Aceptar
// alone. Texts are Windows-1252.
void ShowErrorBox(const char* caption, std::string_view text);

// The information box: information icon, Aceptar alone, backslash-n as a
// line break.
void ShowInfoBox(const char* caption, std::string_view text);

}  // namespace velor::foundation::detail
