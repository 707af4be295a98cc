// What a user of a fixed window would see wrong in it: a control's text cut
// (a caption, a tab, a group box's title, an edit's text), a control
// squeezed below a few characters or a row, a font given in a design size
// left small on a larger desktop font, controls that overlap one another or
// leave the window. The tests of the desktop fonts read it.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace velor::navi::qt {

// One line per fault of `window`, naming the control and its place.
std::vector<std::string> ControlFaults(QWidget& window);
// The faults one per line, for a test's message.
std::string Joined(const std::vector<std::string>& lines);
// A widget's name (its class without one) and its place in its window.
std::string NameOf(const QWidget* w);

}  // namespace velor::navi::qt
