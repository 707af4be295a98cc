// The desktop font at a size of the test's for one scope, for the Qt tests.
#pragma once

#include <QApplication>
#include <QFont>

namespace velor::ui::qt::test {

// The application's font at `points` for one scope: the windows made
// meanwhile take it; the font before it comes back at the scope's end.
struct DesktopFont {
  explicit DesktopFont(int points) : saved(QApplication::font()) {
    QFont f = saved;
    f.setPointSize(points);
    QApplication::setFont(f);
  }
  ~DesktopFont() { QApplication::setFont(saved); }
  DesktopFont(const DesktopFont&) = delete;
  DesktopFont& operator=(const DesktopFont&) = delete;
  QFont saved;
};

}  // namespace velor::ui::qt::test
