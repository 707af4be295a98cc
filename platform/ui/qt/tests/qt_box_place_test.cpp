// Where a message box shows once it is on the screen, frame included: the
// offscreen platform draws a 2-pixel frame around every decorated window,
// as a window manager would (thinner).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>
#include <utility>

#include "ui/dialogs.h"
#include "ui/geometry.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::ui::qt {
namespace {

class BoxPlace : public test::QtPlatformTest {};

TEST_F(BoxPlace, ABoxLiesInsideTheWorkAreaWithItsFrameCentredOnTheWindowWhereItFits) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QRect window;  // client rectangle of the window the box is asked from
  };
  const Case cases[] = {
      {"in the middle", {area.center().x() - 200, area.center().y() - 150, 400, 300}},
      {"small, at the right edge", {area.right() - 130, area.top() + 200, 120, 80}},
      {"small, at the bottom edge", {area.left() + 200, area.bottom() - 70, 120, 60}},
      {"small, at the top left corner", {area.left() + 2, area.top() + 2, 60, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setGeometry(c.window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_FALSE(FrameMarginsOf(&window).isNull()) << "the platform draws no frame";
    QRect shown;
    test::WhenModal([&](QWidget* box) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
      shown = box->frameGeometry();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageBox("Un aviso de una l\xEDnea bastante larga", "Aviso", MB_OK);
    ASSERT_TRUE(shown.isValid()) << "no box";
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width()
                                      << "x" << shown.height();
    const Point centred = CentredInside({shown.width(), shown.height()},
                                        FromQRect(window.frameGeometry()), FromQRect(area));
    EXPECT_EQ(std::pair(shown.x(), shown.y()), std::pair(centred.x, centred.y));
  }
}

}  // namespace
}  // namespace velor::ui::qt
