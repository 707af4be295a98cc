// The translation of Qt's keys, modifiers and buttons into the virtual keys
// and shift states of the windows' handlers.
#pragma once

#include <Qt>

#include "ui/objpage/objpage_input.h"

namespace velor::navi {

// The virtual key of a Qt key, 0 for one without.
int VirtualKeyOf(int qt_key);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// Whether a page keeps the virtual key `vk` itself: the keys it moves by and
// Enter. A window previewing its keys leaves these to a focused page.
bool IsPageOwnKey(int vk);

}  // namespace velor::navi
