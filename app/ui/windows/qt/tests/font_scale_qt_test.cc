// The fixed windows at desktop fonts of 8, 12 and 20 points, offscreen, as
// the program makes them: no control's text is cut, no control overlaps
// another or is squeezed, and the windows below the main window stay below
// it. Pictures go to <build>/screens/ (fonts_<window>_<points>pt.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/qt/tests/offscreen_screen.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "windows/qt/tests/control_faults.h"
#include "ui/qt/tests/desktop_font.h"
#include "windows/qt/tests/fixed_dialogs_fit.h"
#include "windows/qt/tests/program_windows_fixture.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::DesktopFont;

// The offscreen screen of this program (the desktop's 1600 x 1000), set
// before its application starts.
const bool kScreen = ui::qt::test::UseOffscreenScreen("font_scale_qt", 1600, 1000);

std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ' + '\0';
}

void Picture(QWidget& w, const std::string& name) {
  const QImage image = w.grab().toImage();
  EXPECT_TRUE(ui::qt::test::NotBlank(image)) << name;
  ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR),
                            name.c_str());
}

class FontScaleQt : public ProgramWindowsTest {
 protected:
  void TearDown() override { Free(); }
};

// At each desktop font the four fixed windows show every control whole and
// apart; at 8 points (below the design font) they keep their design.
TEST_F(FontScaleQt, FixedWindowsFitTheDesktopFont) {
  for (int points : {8, 12, 20}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    const std::string pt = "_" + std::to_string(points) + "pt.png";
    DesktopFont font(points);
    Make();
    Start({});
    Texts().GotoCode(Key("2208701000").c_str());
    Texts().Show();
    Duties().Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Duties()));
    QApplication::processEvents();

    const QRect main = Main().frameGeometry();
    for (QWidget* below : {static_cast<QWidget*>(&Texts()), static_cast<QWidget*>(&Duties())}) {
      EXPECT_GT(below->frameGeometry().top(), main.bottom())
          << NameOf(below) << " opens over the main window";
      EXPECT_TRUE(ControlFaults(*below).empty()) << NameOf(below) << Joined(ControlFaults(*below));
    }
    Picture(Texts(), "fonts_texts" + pt);
    Picture(Duties(), "fonts_duties" + pt);
    if (points == 8) EXPECT_EQ(Duties().width(), 563) << "the design below the design font";
    if (points == 20) EXPECT_GT(Duties().width(), 2 * 563) << "not scaled";

    ExpectLookUpAndConfigurationFit(Main(), [&](QWidget& w, const std::string& name) {
      Picture(w, "fonts_" + name + pt);
    });
    Free();
  }
}

// Places stored in a session at the design font, 2 pixels below a main
// window 44 pixels high: at 8 points they hold as stored; at 20 points the
// main window is higher and they move down below its real bottom, their
// left and the texts window's stored size kept.
// A stored place is the user's: it is restored as stored at any desktop
// font, the scaled design sizes notwithstanding.
TEST_F(FontScaleQt, StoredPlacesHoldAtEveryDesktopFont) {
  const std::string places =
      "[Derechos]\r\nLeft=0\r\nTop=46\r\nWidth=563\r\nHeight=372\r\nWinState=0\r\n"
      "[Partidas]\r\nLeft=0\r\nTop=46\r\nWidth=1400\r\nHeight=750\r\nWinState=0\r\n";
  for (int points : {8, 20}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    DesktopFont font(points);
    Make({}, places);
    Start({});
    Texts().Show();
    Texts().GotoCode(Key("2208701000").c_str());
    Duties().Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Duties()));
    QApplication::processEvents();
    for (QWidget* below : {static_cast<QWidget*>(&Texts()), static_cast<QWidget*>(&Duties())}) {
      const QRect r = below->frameGeometry();
      EXPECT_EQ(r.topLeft(), QPoint(0, 46)) << NameOf(below) << ": the stored place holds";
    }
    EXPECT_EQ(Texts().frameGeometry().size(), QSize(1400, 750)) << "the stored size holds";
    Free();
  }
}

// The look-up's origin question and the duties window's additional-code
// question, whose design is a size too, at the large font.
TEST_F(FontScaleQt, SmallQuestionsFitTheDesktopFont) {
  for (int points : {8, 20}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    const std::string pt = "_" + std::to_string(points) + "pt.png";
    DesktopFont font(points);
    TPaisOrigen origin;
    origin.AddOrigin("AC. PREFERENCIAL", 1);
    origin.AddOrigin("MEDITERRANEOS", 2);
    origin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&origin));
    EXPECT_TRUE(ControlFaults(origin).empty()) << "origin question" << Joined(ControlFaults(origin));
    Picture(origin, "fonts_origin" + pt);

    TFAskCodAdd codes;
    codes.SetAvailability({true, true, true});
    codes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&codes));
    EXPECT_TRUE(ControlFaults(codes).empty()) << "additional-code question" << Joined(ControlFaults(codes));
    Picture(codes, "fonts_codadd" + pt);
  }
}

}  // namespace
}  // namespace velor::navi::qt
