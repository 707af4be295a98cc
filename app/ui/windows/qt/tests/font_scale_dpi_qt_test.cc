// The fixed windows with fonts at 192 pixels an inch (QT_FONT_DPI=192, Qt's
// own scaling off), offscreen: the desktop font is its 9 points, twice the design's
// pixels; the windows scale by 2 and the fonts they give in design sizes
// stay at their points, which the resolution already doubles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "ui/controls/qt/label_widgets.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/qt/tests/offscreen_screen.h"
#include "windows/qt/tests/program_windows_fixture.h"
#include "windows/qt/tests/control_faults.h"
#include "windows/qt/tests/fixed_dialogs_fit.h"

namespace velor::navi::qt {
namespace {

// The offscreen screen of this program and the desktop's font resolution,
// set before its application starts, as a desktop sets them.
const bool kScreen = [] {
  ui::qt::test::UseOffscreenScreen("font_scale_dpi_qt", 1600, 1000);
  setenv("QT_FONT_DPI", "192", 1);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  return true;
}();

std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ' + '\0';
}

class FontScaleDpiQt : public ProgramWindowsTest {
 protected:
  void TearDown() override { Free(); }
};

TEST_F(FontScaleDpiQt, WindowsScaleByTheResolutionOnce) {
  QFont nine = QApplication::font();
  nine.setPointSize(9);
  QApplication::setFont(nine);
  Make();
  Start({});
  Texts().GotoCode(Key("2208701000").c_str());
  Texts().Show();
  Duties().Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Duties()));
  QApplication::processEvents();
  ASSERT_EQ(Duties().logicalDpiY(), 192);

  const ui::qt::FormScale scale = ui::qt::FormScaleOf(Duties());
  EXPECT_DOUBLE_EQ(scale.size, 2);
  EXPECT_DOUBLE_EQ(scale.font, 1);
  EXPECT_EQ(Duties().width(), 2 * 563);
  // A label's design font (8 points) is not scaled again: 192 pixels an
  // inch make it twice as high already.
  auto* unit = Duties().findChild<FontLabelWidget*>("lbUnidad");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Model().Font().size, 8);
  const QRect main = Main().geometry();
  for (QWidget* w : {static_cast<QWidget*>(&Texts()), static_cast<QWidget*>(&Duties())}) {
    EXPECT_GT(w->frameGeometry().top(), main.bottom()) << NameOf(w);
    EXPECT_TRUE(ControlFaults(*w).empty()) << NameOf(w) << Joined(ControlFaults(*w));
  }

  ExpectLookUpAndConfigurationFit(Main());
}

}  // namespace
}  // namespace velor::navi::qt
