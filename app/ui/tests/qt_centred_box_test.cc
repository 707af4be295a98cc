// A message box shown through CenteredMessageBox on the Qt layer (offscreen,
// which draws a frame around decorated windows): the centring hook is in
// while the box is up, the layer hands the box to it with its outer size,
// and the box stands, frame included, centred on the window it is asked
// from and inside the work area.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <thread>
#include <utility>
#include <vector>

#include "ui/cbt_hook.h"
#include "ui/geometry.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/xdlghook.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

// The records the layer hands to the hooks, as the centring hook left them
// (this hook is installed before it, so it is called after it).
std::vector<ui::CreateWindowRecord> g_records;
std::intptr_t Record(int code, ui::WindowHandle, ui::CreateWindowRecord* record) {
  if (code == ui::HCBT_CREATEWND && record) g_records.push_back(*record);
  return 0;
}

class CentredBoxQt : public ui::qt::test::QtPlatformTest {};

TEST_F(CentredBoxQt, ABoxStandsCentredOnItsWindowInsideTheWorkArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QRect window;  // client rectangle
    const char* picture;
  } cases[] = {
      {"in the middle", {area.center().x() - 250, area.center().y() - 150, 500, 300},
       "centred_box.png"},
      {"small, at the right edge", {area.right() - 110, area.top() + 300, 100, 60}, nullptr},
  };
  const ui::HookHandle watch = ui::SetCbtHook(Record, ui::GetModuleHandle(ui::ModuleFileName()),
                                              std::this_thread::get_id());
  ASSERT_NE(watch, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_records.clear();
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(c.name));
    window.setGeometry(c.window);
    window.setStyleSheet(QStringLiteral("background: white"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QRect shown;
    int count_while_up = -1;
    QImage picture;
    ui::qt::test::WhenModal([&](QWidget* box) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
      shown = box->frameGeometry();
      count_while_up = CenterHook().Count();
      if (c.picture) {
        picture = QImage(area.size(), QImage::Format_RGB32);
        picture.fill(QColor(0, 96, 128));
        QPainter p(&picture);
        p.drawPixmap(window.geometry().topLeft() - area.topLeft(), window.grab());
        p.drawPixmap(box->geometry().topLeft() - area.topLeft(), box->grab());
        p.setPen(Qt::black);  // the box's frame
        p.drawRect(shown.translated(-area.topLeft()).adjusted(0, 0, -1, -1));
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(CenteredMessageBox("Un aviso de una l\xEDnea bastante larga", "Aviso", ui::MB_OK),
              ui::IDOK);
    ASSERT_TRUE(shown.isValid()) << "no box";
    EXPECT_EQ(count_while_up, 1);
    EXPECT_EQ(CenterHook().Count(), 0);
    EXPECT_EQ(CenterHook().Hook(), 0u);
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width()
                                      << "x" << shown.height();
    const ui::Point centred =
        ui::CentredInside({shown.width(), shown.height()}, ui::qt::FromQRect(window.frameGeometry()),
                          ui::qt::FromQRect(area));
    EXPECT_EQ(std::pair(shown.x(), shown.y()), std::pair(centred.x, centred.y));
    // The hooks saw the box with its outer size and put it where it stands.
    ASSERT_FALSE(g_records.empty());
    const ui::CreateWindowRecord& last = g_records.back();
    EXPECT_EQ(std::pair(last.cx, last.cy), std::pair(shown.width(), shown.height()));
    EXPECT_EQ(std::pair(last.x, last.y), std::pair(shown.x(), shown.y()));
    if (c.picture) {
      EXPECT_TRUE(ui::qt::test::NotBlank(picture));
      ui::qt::test::SavePicture(picture, QStringLiteral(VELOR_SCREENS_DIR), c.picture);
    }
  }
  EXPECT_TRUE(ui::UnhookCbt(watch));
}

}  // namespace
}  // namespace velor::navi
