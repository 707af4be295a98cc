// The fixed windows at desktop fonts of 8, 12 and 20 points, offscreen, as
// the program makes them: no control's text is cut, no control overlaps
// another or is squeezed, and the windows below the main window stay below
// it. Pictures go to <build>/screens/ (fonts_<window>_<points>pt.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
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
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/tests/program_windows_fixture.h"

namespace velor::navi::qt {
namespace {

// The offscreen screen of this program (the desktop's 1600 x 1000), set
// before its application starts.
const bool kScreen = [] {
  const std::string path = std::string(P_tmpdir) + "/font_scale_qt_screen_" +
                           std::to_string(getpid()) + ".json";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(R"({"screens":[{"name":"S","x":0,"y":0,"width":1600,"height":1000,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})",
               f);
    std::fclose(f);
  }
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
}();

using ui::qt::test::WhenModal;

// The application's font at `points` for one scope: the windows made
// meanwhile take it.
struct DesktopFont {
  explicit DesktopFont(int points) : saved(QApplication::font()) {
    QFont f = saved;
    f.setPointSize(points);
    QApplication::setFont(f);
  }
  ~DesktopFont() { QApplication::setFont(saved); }
  QFont saved;
};

std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ' + '\0';
}

std::string NameOf(const QWidget* w) {
  const QString name = w->objectName();
  const QRect g = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  return (name.isEmpty() ? std::string(w->metaObject()->className()) : name.toStdString()) + " (" +
         std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height()) + ")";
}

QString Plain(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

bool Shows(const QWidget* w, const QWidget* window) {
  return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// The form's own controls: the visible widgets it placed itself, not the
// insides of Qt's compound widgets nor the containers they sit on.
bool IsContainer(const QWidget* w) {
  const std::string name = w->metaObject()->className();
  return name == "QWidget" || name == "QStackedWidget" || name == "QDialog" ||
         (name == "QFrame" && static_cast<const QFrame*>(w)->frameShape() == QFrame::NoFrame);
}

void Controls(QWidget* parent, QWidget* window, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow() || !Shows(w, window)) continue;
    if (IsContainer(w) && dynamic_cast<ui::qt::ScalesWithForm*>(w) == nullptr &&
        !w->children().isEmpty()) {
      Controls(w, window, out);
      continue;
    }
    out.push_back(w);
    // A group box holds controls of its own under its title.
    if (qobject_cast<QGroupBox*>(w) != nullptr) Controls(w, window, out);
    // The page of the texts window holds the header of its own.
    if (dynamic_cast<ObjectPageWidget*>(w) != nullptr)
      if (auto* header = w->findChild<NewHeaderWidget*>(QString(), Qt::FindDirectChildrenOnly))
        out.push_back(header);
  }
}

QRect InWindow(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Where a control's text does not fit it, or it is squeezed: one line per
// fault, naming the control.
void CheckFits(QWidget* w, std::vector<std::string>& faults) {
  const QFontMetrics fm = w->fontMetrics();
  const auto fault = [&](const std::string& why) { faults.push_back(NameOf(w) + ": " + why); };
  // The fonts given in design sizes follow the desktop's.
  std::optional<int> design_points;
  if (auto* label = dynamic_cast<FontLabelWidget*>(w)) design_points = label->Model().Font().size;
  if (auto* list = dynamic_cast<OwnerDrawListWidget*>(w)) design_points = list->List().Font().size;
  if (auto* header = dynamic_cast<NewHeaderWidget*>(w); header && header->parentWidget() == w->window())
    design_points = header->Model().Font().size;
  if (auto* edit = dynamic_cast<LinkEditWidget*>(w)) design_points = QFontInfo(edit->font()).pointSize();
  if (design_points && *design_points < 0.75 * QApplication::font().pointSize())
    fault("font of " + std::to_string(*design_points) + " points on a desktop of " +
          std::to_string(QApplication::font().pointSize()));
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      const QRect r = tabs->tabRect(i);
      if (r.right() >= tabs->width() || r.left() < 0)
        fault("tab " + tabs->tabText(i).toStdString() + " out of the bar");
      if (r.width() < fm.horizontalAdvance(Plain(tabs->tabText(i))))
        fault("tab " + tabs->tabText(i).toStdString() + " cut");
    }
    return;
  }
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, box);
    if (label.right() >= box->width()) fault("title cut");
    return;
  }
  if (auto* check = qobject_cast<QCheckBox*>(w); check || qobject_cast<QRadioButton*>(w)) {
    if (w->width() < w->sizeHint().width() || w->height() < fm.height())
      fault("caption cut");
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString text = Plain(button->text());
    if (text.isEmpty()) return;
    // The caption and a pixel of room each side, inside the frame.
    if (fm.horizontalAdvance(text) + 4 > button->width()) fault("caption cut");
    if (fm.height() > button->height()) fault("caption cut below");
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap()) return;
    const QSize need = label->sizeHint();
    if (need.width() > label->width() || fm.height() > label->height()) fault("text cut");
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const QMargins m = edit->textMargins();
    const int room = edit->width() - m.left() - m.right() - 2 * 2;
    if (fm.horizontalAdvance(edit->text()) > room) fault("text cut");
    // Room for a few characters at the least.
    if (room < 5 * fm.averageCharWidth()) fault("squeezed");
    if (fm.height() > edit->height()) fault("text cut below");
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->width() < combo->sizeHint().width()) fault("text cut");
    return;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    if (memo->viewport()->height() < QFontMetrics(memo->font()).height()) fault("not a line high");
    return;
  }
  if (auto* label = dynamic_cast<FontLabelWidget*>(w)) {
    ui::qt::QtCanvas canvas(w->logicalDpiY());
    const ui::Size need = label->Model().MeasureCaption(canvas);
    if (need.width > w->width() || need.height > w->height()) fault("caption cut");
    return;
  }
  if (auto* list = dynamic_cast<OwnerDrawListWidget*>(w)) {
    if (list->viewport()->height() < list->List().ItemHeight()) fault("not a row high");
    return;
  }
}

// The faults of `window` as its user would meet them: texts cut, controls
// squeezed, and controls that overlap (a group box's title counts as
// covering the rows under it).
std::vector<std::string> Faults(QWidget& window) {
  std::vector<QWidget*> controls;
  Controls(&window, &window, controls);
  std::vector<std::string> faults;
  for (QWidget* w : controls) CheckFits(w, faults);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect a = InWindow(controls[i], &window);
    if (!window.rect().contains(a)) faults.push_back(NameOf(controls[i]) + ": outside the window");
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QRect b = InWindow(controls[j], &window);
      QRect first = a;
      // Controls sit inside a group box, under its title.
      for (auto [box, other] : {std::pair{controls[i], &b}, std::pair{controls[j], &first}}) {
        if (qobject_cast<QGroupBox*>(box) == nullptr) continue;
        const QRect frame = InWindow(box, &window);
        const int title = frame.top() + box->fontMetrics().height();
        if (frame.contains(*other) && other->top() >= title) *other = QRect();
      }
      if (first.intersects(b))
        faults.push_back(NameOf(controls[i]) + " overlaps " + NameOf(controls[j]));
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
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
      EXPECT_TRUE(Faults(*below).empty()) << NameOf(below) << Joined(Faults(*below));
    }
    Picture(Texts(), "fonts_texts" + pt);
    Picture(Duties(), "fonts_duties" + pt);
    if (points == 8) EXPECT_EQ(Duties().width(), 563) << "the design below the design font";
    if (points == 20) EXPECT_GT(Duties().width(), 2 * 563) << "not scaled";

    bool looked = false;
    WhenModal([&](QWidget* w) {
      auto* lookup = dynamic_cast<TLookUpPais*>(w);
      ASSERT_NE(lookup, nullptr);
      looked = true;
      QTest::keyClicks(lookup->Filter(), "Arg");
      QApplication::processEvents();
      EXPECT_TRUE(Faults(*lookup).empty()) << "look-up" << Joined(Faults(*lookup));
      Picture(*lookup, "fonts_lookup" + pt);
      lookup->reject();
    });
    Main().PaisesClick();
    EXPECT_TRUE(looked);

    bool configured = false;
    WhenModal([&](QWidget* w) {
      auto* form = dynamic_cast<TConfigForm*>(w);
      ASSERT_NE(form, nullptr);
      configured = true;
      for (const char* margin : {"ebSup", "ebIzq", "ebInf", "ebDer"})
        form->findChild<QLineEdit*>(margin)->setText(QStringLiteral("2.00"));
      for (int page = 0; page < form->TabSet()->count(); ++page) {
        form->TabSet()->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_TRUE(Faults(*form).empty()) << "configuration page " << page << Joined(Faults(*form));
        Picture(*form, "fonts_config" + std::to_string(page) + pt);
      }
      form->reject();
    });
    Main().findChild<QAction*>("opcApp")->trigger();
    EXPECT_TRUE(configured);
    Free();
  }
}

// Places stored in a session at the design font, 2 pixels below a main
// window 44 pixels high: at 8 points they hold as stored; at 20 points the
// main window is higher and they move down below its real bottom, their
// left and the texts window's stored size kept.
TEST_F(FontScaleQt, StoredPlacesBelowTheMainWindowStayBelowItAtALargerFont) {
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
    // The main window's own height; where its frame ends is the window
    // manager's part of the places.
    const QRect main = Main().geometry();
    for (QWidget* below : {static_cast<QWidget*>(&Texts()), static_cast<QWidget*>(&Duties())}) {
      const QRect r = below->frameGeometry();
      EXPECT_EQ(r.left(), 0) << NameOf(below);
      EXPECT_GT(r.top(), main.bottom()) << NameOf(below) << ": over the main window";
      // Moved only as far as it must: to the gap below the main window.
      EXPECT_LE(r.top(), std::max(46, main.bottom() + 1 + 2)) << NameOf(below);
      if (points == 8) EXPECT_EQ(r.top(), 46) << NameOf(below) << ": the stored place holds";
    }
    EXPECT_EQ(Texts().frameGeometry().size(), QSize(1400, 750)) << "the stored size holds";
    if (points == 20) EXPECT_GT(main.bottom() + 1, 46) << "the main window did not grow";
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
    EXPECT_TRUE(Faults(origin).empty()) << "origin question" << Joined(Faults(origin));
    Picture(origin, "fonts_origin" + pt);

    TFAskCodAdd codes;
    codes.SetAvailability({true, true, true});
    codes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&codes));
    EXPECT_TRUE(Faults(codes).empty()) << "additional-code question" << Joined(Faults(codes));
    Picture(codes, "fonts_codadd" + pt);
  }
}

}  // namespace
}  // namespace velor::navi::qt
