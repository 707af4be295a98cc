// The smaller windows offscreen: what they show, and a picture of each in
// <build>/screens/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <set>

#include "ui/qt/tests/qt_test_app.h"
#include "ui/xwutil.h"
#include "windows/qt/splash_screen.h"

namespace velor::navi::qt {
namespace {

using SecondaryQt = ui::qt::test::QtPlatformTest;

QString Save(const QImage& image, const char* name) {
  QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
  const QString file = QStringLiteral(VELOR_SCREENS_DIR "/") + QLatin1String(name);
  EXPECT_TRUE(image.save(file));
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
  return file;
}

bool NotBlank(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return colours.size() > 3;
}

TEST_F(SecondaryQt, SplashHasNoCaptionBarAndGoesAtTheMainWindowsFirstShow) {
  SetApplicationTitle("dbVelor");
  QPointer<TSplashScreen> splash = new TSplashScreen;
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash->title()->Model().Caption(), "dbVelor");
  EXPECT_EQ(splash->platform_label()->Model().Caption(), "para Linux");
  EXPECT_EQ(splash->version()->text(), QString::fromUtf8("Versión 8.24"));
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
  // The window is its panel: no room left for a caption.
  EXPECT_EQ(splash->findChild<QFrame*>("Panel1")->geometry(), splash->rect());
  const QImage picture = splash->grab().toImage();
  Save(picture, "splash.png");
  EXPECT_TRUE(NotBlank(picture));

  QWidget main;
  splash->CloseOnFirstShow(&main);
  QTest::qWait(10);
  EXPECT_TRUE(splash);
  main.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
  EXPECT_TRUE(splash.isNull());
}

}  // namespace
}  // namespace velor::navi::qt
