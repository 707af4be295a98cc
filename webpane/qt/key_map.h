// Windows virtual-key codes for Qt key events.
#pragma once

class QKeyEvent;

namespace webpane::qt {

// Letters, digits, function, navigation, editing and keypad keys map from
// the Qt key; other keys take the code of the US-layout key at the same
// scan code (an X keycode, evdev + 8). 0: no code.
int VirtualKey(const QKeyEvent& event);

// The Qt key for a virtual-key code of a letter (for keys the library sends).
int QtKeyForLetter(int virtual_key);

}  // namespace webpane::qt
