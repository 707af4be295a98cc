// A top-level window's outer frame (the window manager's border and title
// bar around the client area) and the window placed by it.
//
// A window manager frames a window only once the window is mapped: it
// reparents it and reports its frame extents asynchronously, so before the
// first show, and for a moment after it, the frame is not known and the
// outer rectangle cannot be turned into a client rectangle. A window placed
// by its frame in that time wants its frame there: the frame's top-left is
// handed to the window system as such, and the client size is corrected
// once the frame is known. Until then the window's outer rectangle reads as
// the wanted one, so that a place read back equals the place stored.
#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>

namespace velor::ui::qt {

// Whether `window`'s frame is known: it is shown and either has a frame or
// is mapped without one (no window manager draws one).
bool FrameKnown(const QWidget* window);

// Runs `then` once `window`'s frame is known: at once when it is, else
// after the event that makes it known (the window manager's move of the
// framed window, or the window's exposure). Runs once; dropped when
// `context` or the window goes first.
void WhenFrameKnown(QWidget* window, QObject* context, std::function<void()> then);

// Places `window` (in the normal state) so that its outer frame is `frame`.
void PlaceFrame(QWidget* window, const QRect& frame);

// `window`'s outer rectangle in the normal (restored) state: the one a
// PlaceFrame still waiting for the frame wants, as long as nothing else has
// moved or resized the window meanwhile; else its normal geometry with its
// frame around it.
QRect NormalFrame(const QWidget* window);

}  // namespace velor::ui::qt
