// The default places of the windows that open below the main window: at the
// work area's left edge, a gap below the main window's outer bottom, kept
// inside the work area; a place stored in NAVI.INI overrides the default.
//
// The windows made at start-up exist before the main window is shown, when
// its frame (the window manager's title bar) and its laid-out height are not
// known yet (a window manager frames a window a moment after it shows). A
// window whose place was not stored therefore takes its default again from
// the main window's frame once that is known, and when it is itself first
// shown, as long as nothing else has moved it meanwhile.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <string>

class QWidget;

namespace velor::navi::qt {

// The main window's outer rectangle: its frame once it is shown, its
// geometry before.
QRect OuterRect(const QWidget& main);

// `rect` kept inside `area`: too large, it shrinks to the area (the height
// no lower than `minimum_height` while there is room for it); then it moves
// in from whichever edge it crosses.
QRect InsideArea(QRect rect, const QRect& area, int minimum_height = 0);

// Places `window` `gap` pixels below `main`'s outer bottom (the work area's
// top without a main window) at the work area's left edge, with `size` (an
// invalid size keeps the window's own), inside the work area; then restores
// the place stored under the settings section `section` of `path` (none:
// the file window places go to by default).
void PlaceBelowMain(QWidget& window, QWidget* main, int gap, QSize size,
                    const std::string& section,
                    const std::optional<std::string>& path = std::nullopt);

}  // namespace velor::navi::qt
