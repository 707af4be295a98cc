// The foundation's dialogs on the real Qt layer (offscreen): a message
// dialog answered by Esc, and a progress window with three lines, a gauge
// and Cancel, laid out by TProgress and saved as a picture in the build tree
// for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <set>

#include "foundation/msgdlg.h"
#include "foundation/progress.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/qt_progress_window.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::foundation {
namespace {

using QtDialogs = ui::qt::test::QtPlatformTest;

TEST_F(QtDialogs, MessageDialogAnsweredByEsc) {
  ui::qt::test::WhenModal([](QWidget* m) {
    QWidget* f = m->focusWidget();
    QTest::keyClick(f ? f : m, Qt::Key_Escape);
  });
  EXPECT_EQ(MsgDlg("Prueba", "Yes, No and Cancel", mkQuestion, {mbYes, mbNo, mbCancel}, mbNo),
            mrCancel);
}

TEST_F(QtDialogs, ProgressWindowPicture) {
  TProgressPct progress("Copiando", "Primera l\xEDnea del progreso", 0, 100, 1, true);
  progress.SetText(1, "Segunda\tcon tabulador");
  progress.SetText(2, "Tercera, centrada");
  progress.SetAlignment(2, ui::TextAlignment::Center);
  progress.SetPosition(40);
  progress.ShowNow();
  auto* widget =
      static_cast<QWidget*>(static_cast<ui::qt::QtProgressWindow&>(progress.Window()).Widget());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  const ui::Size client = progress.Window().ClientSize();
  EXPECT_EQ(widget->size(), QSize(client.width, client.height));
  const QImage image = widget->grab().toImage();
  const QString file = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/tprogress.png");
  ASSERT_TRUE(image.save(file));
  std::printf("progress window picture: %s\n", file.toLocal8Bit().constData());
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << "not blank";

  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_TRUE(progress.Window().Visible()) << "the window stays until its owner frees it";
}

}  // namespace
}  // namespace velor::foundation
