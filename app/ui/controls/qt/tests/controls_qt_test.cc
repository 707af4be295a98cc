// The own controls on the real Qt layer (offscreen): a gallery window with
// every control and Spanish texts, typed at and clicked; the history prompt
// typed and accepted; and a progress window whose
// gauge shows its percentage inverted. Pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <set>

#include "foundation/progress.h"
#include "ui/controls/qt/combo_edit_form.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/controls/qt/window_buttons.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_progress_window.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"

namespace velor::navi::qt {
namespace {

using ControlsQt = ui::qt::test::QtPlatformTest;

QString Save(const QImage& image, const char* name) {
  return ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR), name);
}

using ui::qt::test::kWaitMs;
using ui::qt::test::NotBlank;
using ui::qt::test::WaitForValue;

// Types `text` (accented letters too) into `w` as key events carrying it.
void Type(QWidget* w, const QString& text) {
  // Each character goes by sendEvent, so it is handled before the next one is sent. The key code
  // is Qt::Key_unknown, which leaves the edit box just the event's text to insert; that way an
  // accented letter needs no key of its own.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// The leftmost and rightmost columns holding dark ink inside `w`'s frame
// (left of `stop` when given).
std::pair<int, int> InkColumns(QWidget* w, int stop = -1) {
  // Grabs the widget and scans it column by column from the left: the first dark column sets
  // `left`, and each later one moves `right` on. A pixel is ink when its grey value is below 100.
  // With no ink both stay -1, so a "greater than" check on them fails instead of passing by
  // chance.
  const QImage image = w->grab().toImage();
  int left = -1, right = -1;
  // `stop` itself is not scanned. Without it the scan leaves out three columns at each side, so in
  // a picture 120 wide it covers columns 3 to 116 and a frame line is not taken for text.
  const int end = stop < 0 ? image.width() - 3 : stop;
  for (int x = 3; x < end; ++x)
    for (int y = 3; y < image.height() - 3; ++y)
      if (qGray(image.pixel(x, y)) < 100) {
        if (left < 0) left = x;
        right = x;
      }
  return {left, right};
}


// Runs `act` on the first pop-up menu that opens.
void WhenPopup(std::function<void(QMenu*)> act) {
  // Arm this before the action that opens the menu, because a menu running its own event loop
  // holds up the caller until it closes, and the timer still fires in that loop. `act` is copied
  // into the handler, but whatever it captured by reference must live until the menu has been
  // seen.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    // Stopped before `act` runs, since `act` may process events and a further timeout would run it
    // twice. The timer is freed with deleteLater because this code is still running inside its
    // timeout signal.
    poll->stop();
    poll->deleteLater();
    act(menu);
  });
  poll->start();
}

// A dialog holding every control.
struct Gallery {
  // The controls below are raw pointers to children of this dialog, which deletes them. The
  // callbacks set in the constructor capture `this`, so a Gallery has to stay where it was built.
  QDialog window;
  LinkEditWidget* pais;
  LinkEditWidget* importe;
  FontLabelWidget* igic;
  QPushButton* ok;
  QPushButton* cancel;
  NewHeaderWidget* header;
  TransImageWidget* image;
  TPopupMenu menu{{"&Imprimir", "&Copiar"}, nullptr};
  ListBoxExWidget* list;
  ComboBoxExWidget* combo;
  int ok_clicks = 0, cancel_clicks = 0, button_clicks = 0, image_clicks = 0, combo_clicks = 0;
  std::vector<int> section_clicks, menu_picks;

  Gallery() {
    window.setWindowTitle(QString::fromUtf8("Galería de controles"));
    window.resize(520, 300);
    pais = new LinkEditWidget(&window);
    pais->SetName(QStringLiteral("edPais"));
    pais->setGeometry(110, 16, 180, 21);
    pais->Model().SetGlyphType(TLinkGlyphType::ltDown);
    pais->Model().OnButtonClick = [this] { ++button_clicks; };

    importe = new LinkEditWidget(&window);
    importe->SetName(QStringLiteral("edImporte"));
    importe->setGeometry(110, 48, 120, 21);
    importe->Model().SetShowButton(false);
    importe->Model().SetAlignment(ui::TextAlignment::Right);
    importe->Model().SetFocusColor(ui::clInfoBk);
    importe->Model().SetNoFocusColor(ui::clBtnFace);
    importe->setText(QStringLiteral("1.234,50"));

    igic = new FontLabelWidget(&window);
    igic->Model().SetFont(ui::Font{"MS Sans Serif", 8, ui::kBold, ui::clWindowText});
    igic->Model().SetFontStyle(0);
    igic->Model().SetFontColor(ui::clNavy);
    igic->Model().SetCaption("IGIC: ~7%");
    // The right edge comes from the width the label has at this point, so the font and the caption
    // are set first.
    igic->Model().SetBounds({320, 20, 320 + igic->Model().BoundsRect().Width(), 34});

    ok = new QPushButton(QStringLiteral("Aceptar"), &window);
    ok->setGeometry(300, 250, 90, 28);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++ok_clicks; });
    cancel = new QPushButton(QStringLiteral("Cancelar"), &window);
    cancel->setGeometry(400, 250, 90, 28);
    MarkCancelButton(cancel);
    QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancel_clicks; });

    header = new NewHeaderWidget(&window);
    header->setGeometry(10, 84, 400, 20);
    // The sections cover x 0 to 99, 100 to 249 and 250 to 349, which the header test's click
    // positions rely on. The first literal is split because the "d" after \xF3 is a hex digit and
    // would be read as part of the escape.
    header->Model().SetSections(
        {{"C\xF3" "digo", 100}, {"Descripci\xF3n", 150}, {"Derechos", 100}});
    header->Model().SetSelectedStyle(ui::kBold);
    header->Model().SetActiveSection(0);
    header->Model().OnSectionClick = [this](int i) { section_clicks.push_back(i); };

    image = new TransImageWidget(&window);
    image->move(440, 16);
    // A 32 x 32 picture whose outer 6 pixels stay clBtnFace, with a 20 x 20 square of diagonal
    // stripes inside. Pixel (22, 10) gives 32 % 8 = 0 and is red; pixel (6, 6) gives 12 % 8 = 4
    // and is yellow. The image tests count on both and on the plain margin.
    ui::Bitmap picture(32, 32, ui::clBtnFace);
    for (int y = 6; y < 26; ++y)
      for (int x = 6; x < 26; ++x) picture.SetPixel(x, y, (x + y) % 8 < 4 ? ui::clRed : ui::clYellow);
    image->Model().SetAutoSize(true);
    image->Model().SetPicture(picture);
    image->Model().OnClick = [this] { ++image_clicks; };
    menu.OnClick = [this](int i) { menu_picks.push_back(i); };

    list = new ListBoxExWidget(&window);
    list->SetName(QStringLiteral("lbPaises"));
    list->setGeometry(10, 140, 200, 100);
    // The list test depends on this order: the long name at index 3 is the one that needs the
    // horizontal scroll bar, and the eighth and last name has index 7.
    for (const char* name : {"Espa\xF1" "a", "Alemania", "Per\xFA",
                             "Rep\xFA" "blica Democr\xE1tica del Congo (antes Zaire)", "Jap\xF3n",
                             "M\xE9xico", "Canad\xE1", "Turqu\xED" "a"})
      list->Model().Add(name);

    combo = new ComboBoxExWidget(&window);
    combo->setGeometry(240, 140, 170, 24);
    for (const char* s : {"Importaci\xF3n", "Exportaci\xF3n", "Tr\xE1nsito"})
      combo->addItem(ui::qt::FromAnsi(s));
    combo->setCurrentIndex(0);
    combo->SyncItems();
    // Set after the initial selection, so choosing item 0 above cannot count as a click.
    combo->OnClick = [this] { ++combo_clicks; };

    // Shown last, when the controls have their colours, texts and positions, so the first paint
    // already has the final look.
    window.show();
    window.activateWindow();
    // Focus and key handling need an active window. This is an EXPECT because an ASSERT returns
    // from the function, which does not compile in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST_F(ControlsQt, EditsTypingKeysAndMnemonics) {
  Gallery g;
  g.pais->setFocus();
  Type(g.pais, QString::fromUtf8("Perú"));
  // The model holds the text as single bytes of the Windows code page, so the typed "ú" arrives as
  // \xFA while the Qt side works in Unicode.
  EXPECT_EQ(g.pais->Model().Text(), "Per\xFA");
  // Alt+Down does the same as a click on the button, and the checks below hold both ways to the
  // same enabled state: neither may raise the count while the button is disabled.
  QTest::keyClick(g.pais, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(g.button_clicks, 1);
  g.pais->Model().SetButtonEnabled(false);
  QTest::keyClick(g.pais, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(g.button_clicks, 1) << "a disabled button does not act";
  QTest::mouseClick(g.pais->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(g.button_clicks, 1);
  g.pais->Model().SetButtonEnabled(true);
  QTest::mouseClick(g.pais->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(g.button_clicks, 2);

  QTest::keyClick(g.pais, Qt::Key_Return);
  // QDialog presses its default button on Enter by itself, so an edit box that clicked the default
  // buttons and also let the key travel on to the dialog would make this 2.
  EXPECT_EQ(g.ok_clicks, 1) << "Enter presses the default button exactly once";
  QTest::keyClick(g.pais, Qt::Key_Escape);
  EXPECT_EQ(g.cancel_clicks, 1);
  // QDialog closes on an Esc that reaches it, so the window staying open shows that the key was
  // used up by the marked button.
  EXPECT_TRUE(g.window.isVisible()) << "Esc went to the cancel button, not the dialog";

  EXPECT_EQ(g.importe->palette().color(QPalette::Base), ui::qt::ToQColor(ui::clBtnFace))
      << "the colour without focus from the first paint on";

  EXPECT_EQ(g.importe->Model().Alignment(), ui::TextAlignment::Right);

  // The amount shows right-aligned until it has the focus, and edits
  // left-aligned.
  const auto [shown_left, shown_right] = InkColumns(g.importe);
  // The edit box is 120 wide, so the last ink must lie beyond column 108, while the text starts
  // after column 30. Together these rule out both left-aligned text and text that fills the whole
  // box.
  EXPECT_GT(shown_right, g.importe->width() - 12);
  EXPECT_GT(shown_left, 30);
  g.importe->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.importe->hasFocus(); }, kWaitMs));
  // Home puts the caret before the first digit, so a caret that happens to be painted lies at the
  // left end and does not stretch the ink to the right.
  QTest::keyClick(g.importe, Qt::Key_Home);
  const auto [edit_left, edit_right] = InkColumns(g.importe);
  EXPECT_LT(edit_left, 12);
  EXPECT_LT(edit_right, shown_right - 20);
  EXPECT_TRUE(g.importe->hasFocus());
  EXPECT_EQ(g.importe->Model().Alignment(), ui::TextAlignment::Left);
  EXPECT_EQ(g.importe->palette().color(QPalette::Base), ui::qt::ToQColor(ui::clInfoBk));

  // Moves the focus off the amount, so that the saved picture shows it in its look without the
  // focus.
  g.pais->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.pais->hasFocus(); }, kWaitMs));
  Save(g.window.grab().toImage(), "controls_gallery.png");
  EXPECT_TRUE(NotBlank(g.window.grab().toImage()));
}

// Three looks of the edit box side by side, and a password edit.
struct EditLooks {
  QDialog window;
  LinkEditWidget* edits[3];
  LinkEditWidget* secret;
  QLineEdit* other;
  int clicks = 0;

  EditLooks() {
    window.resize(260, 170);
    // Each row is {Ctl3D, border}: the 3D frame, a border alone, and no frame. The cases of the
    // frame test follow the same order.
    const bool looks[3][2] = {{true, true}, {false, true}, {false, false}};
    for (int i = 0; i < 3; ++i) {
      LinkEditWidget* e = edits[i] = new LinkEditWidget(&window);
      e->Model().SetCtl3D(looks[i][0]);
      e->Model().SetBorder(looks[i][1]);
      e->setGeometry(20, 10 + 34 * i, 180, 26);
      e->Model().SetAlignment(ui::TextAlignment::Right);
      e->Model().SetNoFocusColor(ui::clInfoBk);
      e->setText(QStringLiteral("1.234,50"));
      e->Model().OnButtonClick = [this] { ++clicks; };
    }
    secret = new LinkEditWidget(&window);
    secret->setGeometry(20, 112, 180, 21);
    secret->Model().SetShowButton(false);
    secret->Model().SetAlignment(ui::TextAlignment::Right);
    secret->setText(QStringLiteral("clave"));
    // A plain edit box that takes the focus, so that the three looks and the password edit can be
    // examined without it.
    other = new QLineEdit(&window);
    other->setGeometry(20, 140, 180, 21);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST_F(ControlsQt, EditFrameFollowsTheLookAndPasswordEchoes) {
  EditLooks g;
  g.other->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return g.other->hasFocus(); }, kWaitMs));
  // `side` is the frame's thickness in pixels on each side: 2 for the 3D frame that Qt draws, 1
  // for the drawn line, 0 for no frame.
  struct Case {
    bool qt_frame;
    int side;
    bool line;  // a border alone: a drawn line in clWindowFrame
  } cases[] = {{true, 2, false}, {false, 1, true}, {false, 0, false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    LinkEditWidget* e = g.edits[i];
    const Case& c = cases[i];
    EXPECT_EQ(e->hasFrame(), c.qt_frame);
    EXPECT_EQ(e->height(), e->Model().BoundsRect().Height());
    // The model's rectangles start inside the frame, the widget's at its outer corner. The button
    // widget therefore sits at the model's position moved right by `side` and at y = `side`: 2
    // pixels for the first look, 1 for the second, 0 for the third.
    const ui::Rect b = e->Model().Button().BoundsRect();
    EXPECT_EQ(e->ButtonWidget()->geometry(),
              QRect(b.left + c.side, c.side, b.Width(), b.Height()));
    const QImage shot = e->grab().toImage();
    const int mid = shot.height() / 2;
    const QColor base = ui::qt::ToQColor(ui::clInfoBk);
    // The line is exactly one pixel wide: column 0 has its colour and column 1 is background
    // already.
    if (c.line) {
      EXPECT_EQ(QColor(shot.pixel(0, mid)), ui::qt::ToQColor(ui::clWindowFrame));
      EXPECT_EQ(QColor(shot.pixel(1, mid)), base);
    }
    if (c.side == 0) EXPECT_EQ(QColor(shot.pixel(0, mid)), base) << "no frame at all";
    // The model's right-aligned text shows in every look.
    const auto [left, right] = InkColumns(e, b.left + c.side);
    // The scan stopped at the button's left edge, so the glyph on the button does not count as
    // text. The last ink has to come within 8 pixels of that edge.
    EXPECT_GT(left, 40);
    EXPECT_GT(right, b.left + c.side - 8) << "right-aligned up to the button";
  }

  EXPECT_EQ(g.secret->echoMode(), QLineEdit::Normal);
  // Right-aligned text without the focus is painted by the control and not by QLineEdit. With a
  // password character this has to end, or the readable text would be painted in place of the
  // echo; the alignment setting itself is not touched here.
  EXPECT_TRUE(g.secret->Model().PaintsItself());
  g.secret->Model().SetPasswordChar('*');
  EXPECT_EQ(g.secret->echoMode(), QLineEdit::Password);
  // One mark for each of the five letters of "clave".
  EXPECT_EQ(g.secret->displayText(), QStringLiteral("*****"));
  EXPECT_FALSE(g.secret->Model().PaintsItself());
  EXPECT_EQ(g.secret->text(), QStringLiteral("clave")) << "the text itself is kept";
  g.secret->Model().SetPasswordChar('\xD7');  // the multiplication sign of Windows-1252
  // The byte must become the code point U+00D7. Where char is signed, '\xD7' is negative, and
  // simply widening it would give another character.
  EXPECT_EQ(g.secret->displayText(), QString(5, QChar(0xD7)));
  Save(g.window.grab().toImage(), "link_edit_looks.png");
  g.secret->Model().SetPasswordChar(0);
  EXPECT_EQ(g.secret->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(g.secret->displayText(), QStringLiteral("clave"));
  // Qt asks the widget's style for the password character, so once the character is gone the edit
  // box must be back on the shared application style.
  EXPECT_EQ(g.secret->style(), QApplication::style()) << "the application's style again";
}

TEST_F(ControlsQt, EditDropsPressesOverADisabledButton) {
  EditLooks g;
  LinkEditWidget* e = g.edits[0];
  e->setText(QStringLiteral("Rep\u00FAblica Checa"));
  const ui::Rect b = e->Model().Button().BoundsRect();
  const int side = e->Model().FrameSide();
  // The middle of the button in the edit box's coordinates: the model's left edge, plus the frame,
  // plus half the button's width.
  const int column = b.left + side + b.Width() / 2;
  // `reached` and `clicks` are separate because a press at y = 0 hits the frame above the button:
  // the edit box gets it and takes the focus, but the button is not clicked. With the button
  // disabled, the frame above it drops the press too. One pixel to the left of the button the text
  // begins, and presses there count again.
  struct Case {
    const char* name;
    QPoint at;  // in the edit box
    bool button_enabled;
    bool reached;  // the press reached the edit box or its button
    int clicks;
  } cases[] = {
      {"on the button", {column, e->height() / 2}, true, true, 1},
      {"on the disabled button", {column, e->height() / 2}, false, false, 0},
      {"the frame over the button", {column, 0}, true, true, 0},
      {"the frame over the disabled button", {column, 0}, false, false, 0},
      {"the text, button disabled", {30, e->height() / 2}, false, true, 0},
      {"just left of the disabled button", {b.left + side - 1, e->height() / 2}, false, true, 0},
  };
  // The clicks go to the native window and not to the edit box, so that Qt itself works out which
  // widget lies under the point. Sent straight to the edit box, a press would skip that choice.
  QWindow* window = g.window.windowHandle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the focus elsewhere and the caret at 0, so a press that got through
    // shows up as a change of focus.
    g.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.other->hasFocus(); }, kWaitMs));
    e->setCursorPosition(0);
    e->Model().SetButtonEnabled(c.button_enabled);
    g.clicks = 0;
    QTest::mouseClick(window, Qt::LeftButton, {}, e->mapTo(&g.window, c.at));
    EXPECT_EQ(e->hasFocus(), c.reached);
    EXPECT_EQ(g.other->hasFocus(), !c.reached) << "a dropped press leaves the focus alone";
    if (!c.reached) EXPECT_EQ(e->cursorPosition(), 0) << "nor moves the caret";
    EXPECT_EQ(g.clicks, c.clicks);
  }
  // Disabling the edit box disables its button; enabling it enables it.
  g.other->setFocus();
  // The last case left the button disabled. Without this line the check after setEnabled(false)
  // would hold even if disabling the edit box did nothing to its button.
  e->Model().SetButtonEnabled(true);
  e->setEnabled(false);
  EXPECT_FALSE(e->Model().Button().Enabled());
  e->setEnabled(true);
  EXPECT_TRUE(e->Model().Button().Enabled());
}

TEST_F(ControlsQt, HeaderClickAndDragOff) {
  Gallery g;
  const int y = 10;
  // x = 170 falls in the second section, 100 to 249, so the click reports index 1 and moves the
  // active section from 0 to 1.
  QTest::mouseClick(g.header, Qt::LeftButton, {}, QPoint(170, y));  // "Descripción"
  EXPECT_EQ(g.section_clicks, (std::vector<int>{1}));
  EXPECT_EQ(g.header->Model().ActiveSection(), 1);
  QTest::mousePress(g.header, Qt::LeftButton, {}, QPoint(300, y));
  EXPECT_EQ(g.header->Model().ActiveSection(), 2);
  // The press at 300 made section 2 active. At 40 the pointer is over section 0, which must not
  // take over: no section is active while the pointer is off the pressed one.
  QTest::mouseMove(g.header, QPoint(40, y));
  EXPECT_EQ(g.header->Model().ActiveSection(), -1) << "the pressed face pops up off it";
  QTest::mouseRelease(g.header, Qt::LeftButton, {}, QPoint(40, y));
  // Letting go outside the pressed section cancels the press: the section active before it, 1,
  // comes back and no further click is reported.
  EXPECT_EQ(g.header->Model().ActiveSection(), 1);
  EXPECT_EQ(g.section_clicks, (std::vector<int>{1}));
}

TEST_F(ControlsQt, ImageHoverClickAndMenu) {
  Gallery g;
  // The enter event is built by hand, so hovering does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), g.image->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(g.image, &enter);
  EXPECT_TRUE(g.image->Model().Hovering());
  QImage hovered = g.image->grab().toImage();
  const QColor light = ui::qt::ToQColor(ui::clBtnHighlight);
  const QColor dark = ui::qt::ToQColor(ui::clBtnShadow);
  // The border is one pixel wide along the picture's outermost pixels, 0 and 31: light at the left
  // and top, dark at the right and bottom, which makes the image look raised.
  EXPECT_EQ(hovered.pixelColor(0, 15), light);
  EXPECT_EQ(hovered.pixelColor(15, 0), light);
  EXPECT_EQ(hovered.pixelColor(31, 15), dark);
  EXPECT_EQ(hovered.pixelColor(15, 31), dark);
  EXPECT_EQ(hovered.pixelColor(1, 15), g.window.palette().color(QPalette::Window))
      << "where the picture has its transparent colour the window shows through";
  QTest::mouseClick(g.image, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(g.image_clicks, 1);

  g.image->Model().SetDropDownMenu(&g.menu);
  QPoint menu_at;
  // Set up before the press, because the press is expected to return with the menu already closed:
  // the checks right after it read the pick without waiting.
  WhenPopup([&](QMenu* m) {
    menu_at = m->pos();
    m->setActiveAction(m->actions().at(1));
    QTest::keyClick(m, Qt::Key_Return);
  });
  QTest::mousePress(g.image, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(g.menu_picks, (std::vector<int>{1}));
  EXPECT_FALSE(g.image->Model().Down());
  EXPECT_FALSE(g.image->Model().Hovering());
  // The menu opens with its top left corner at the image's bottom left corner.
  EXPECT_EQ(menu_at, g.image->mapToGlobal(QPoint(0, g.image->height())));
  QTest::mouseRelease(g.image, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(g.image_clicks, 1) << "no click with a menu";
}

TEST_F(ControlsQt, ImageErasesItsBorderAndStretches) {
  Gallery g;
  const QColor window = g.window.palette().color(QPalette::Window);
  const QColor red = ui::qt::ToQColor(ui::clRed);
  // Moves the pointer in and out, then takes the picture, so the edge pixels show what replaced
  // the hover border.
  auto hover_and_leave = [&] {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), g.image->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(g.image, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g.image, &leave);
    return g.image->grab().toImage();
  };
  struct Case {
    bool use_parent;
    QColor border;
  } cases[] = {{true, window}, {false, red}};
  // With the parent's colour the erased border takes the window's background, otherwise the
  // transparent colour. Red is a good probe, since the picture's outer 6 pixels contain none: a
  // red edge can come from nothing but the erasing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use_parent ? "parent colour" : "transparent colour");
    g.image->Model().SetUseParentColor(c.use_parent);
    g.image->Model().SetTransparentColor(ui::clRed);
    const QImage left = hover_and_leave();
    EXPECT_FALSE(g.image->Model().Hovering());
    for (const QPoint p : {QPoint(0, 15), QPoint(15, 0), QPoint(31, 15), QPoint(15, 31)})
      EXPECT_EQ(left.pixelColor(p), c.border) << p.x() << "," << p.y();
  }
  g.image->Model().SetUseParentColor(true);

  // Stretched over a control twice the picture's size: every pixel 2 x 2,
  // the transparent colour still cut out.
  g.image->Model().SetAutoSize(false);
  // At 64 x 64 each picture pixel covers 2 x 2, so a control position halves to its picture pixel:
  // (44, 20) is (22, 10), (13, 13) is (6, 6), and (60, 60) is (30, 30) in the plain margin.
  g.image->resize(64, 64);
  const QImage plain = g.image->grab().toImage();
  EXPECT_EQ(plain.pixelColor(44, 20), window) << "unstretched: the picture ends at 32";
  g.image->Model().SetStretch(true);
  const QImage stretched = g.image->grab().toImage();
  Save(stretched, "trans_image_stretched.png");
  EXPECT_EQ(stretched.pixelColor(44, 20), red) << "picture pixel (22, 10)";
  EXPECT_EQ(stretched.pixelColor(13, 13), ui::qt::ToQColor(ui::clYellow)) << "pixel (6, 6)";
  EXPECT_EQ(stretched.pixelColor(60, 60), window) << "the picture's transparent frame";
}

TEST_F(ControlsQt, ListKeysAndHorizontalScrollBar) {
  Gallery g;
  // The extent is known after a paint and the bar follows it from a queued
  // call; on a loaded machine both can take a while.
  QScrollBar* bar = g.list->horizontalScrollBar();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWaitMs));
  EXPECT_GT(g.list->Model().HorizontalExtent(), g.list->viewport()->width());
  g.list->setFocus();
  // Nothing is selected at first, so the first Down selects item 0 and the second item 1.
  QTest::keyClick(g.list, Qt::Key_Down);
  QTest::keyClick(g.list, Qt::Key_Down);
  EXPECT_EQ(g.list->Model().ItemIndex(), 1);
  QTest::keyClick(g.list, Qt::Key_End);
  EXPECT_EQ(g.list->Model().ItemIndex(), 7);
  // The model's top index and Qt's scroll bar each hold the scroll position, and End has to move
  // both together.
  EXPECT_EQ(g.list->verticalScrollBar()->value(), g.list->Model().TopIndex());
  EXPECT_GT(g.list->Model().TopIndex(), 0);
  // The remaining names fit the width, so the extent drops to 0 and the bar goes. It is waited for
  // because it follows the extent from a queued call.
  g.list->Model().Delete(3);  // the widest
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, kWaitMs));
  EXPECT_EQ(g.list->Model().HorizontalExtent(), 0);
}

TEST_F(ControlsQt, ComboOpenAndEscWithoutClick) {
  Gallery g;
  g.combo->setFocus();
  g.combo->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return g.combo->view()->isVisible(); }, kWaitMs));
  // In the open list Down just moves the highlight. Esc then drops it, so the index is still 0 and
  // no click is counted.
  QTest::keyClick(g.combo->view(), Qt::Key_Down);
  QTest::keyClick(g.combo->view(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !g.combo->view()->isVisible(); }, kWaitMs));
  EXPECT_EQ(g.combo_clicks, 0);
  EXPECT_EQ(g.combo->currentIndex(), 0);
  QTest::keyClick(g.combo, Qt::Key_Down);  // the list closed: a real change
  EXPECT_EQ(g.combo_clicks, 1);
  EXPECT_EQ(g.combo->currentIndex(), 1);
}

TEST_F(ControlsQt, HistoryPromptTypedAndAccepted) {
  TComboEditForm form;
  form.SetCaption("Buscar");
  form.SetPrompt("Texto a buscar:");
  form.Model().SetCenterOnActive(false);
  form.SetHistory({"Bovinos", "Caballos"});
  bool ok_disabled = false;
  // Handed over before Execute, which does not return until the dialog closes; the steps run while
  // it is open. What they find is kept in `ok_disabled` and checked afterwards.
  ui::qt::test::WhenModal([&](QWidget* m) {
    QLineEdit* edit = form.Strings()->lineEdit();
    EXPECT_EQ(m->objectName(), QStringLiteral("ComboEditForm"));
    EXPECT_EQ(edit->text(), QStringLiteral("Bovinos")) << "the first history item";
    // The start text is selected as a whole, so a single Backspace empties the entry and OK must
    // turn disabled.
    QTest::keyClick(edit, Qt::Key_Backspace);  // the selected start text goes
    ok_disabled = !form.OkButton()->isEnabled();
    QTest::keyClick(edit, Qt::Key_Return);  // refused: nothing happens
    Type(edit, QString::fromUtf8("café"));
    EXPECT_EQ(WaitForValue([&] { return edit->text(); }, QString::fromUtf8("café")),
              QString::fromUtf8("café"));
    Save(m->grab().toImage(), "combo_edit_form.png");
    EXPECT_TRUE(NotBlank(m->grab().toImage()));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  std::string result;
  EXPECT_EQ(form.Execute(nullptr, result), kComboEditOk);
  EXPECT_TRUE(ok_disabled);
  EXPECT_EQ(result, "caf\xE9");
  EXPECT_EQ(form.History(), (std::vector<std::string>{"caf\xE9", "Bovinos", "Caballos"}));
  const QRect screen = QApplication::primaryScreen()->geometry();
  // One pixel of tolerance, because the centre of an even width is rounded.
  EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 1);

  ui::qt::test::WhenModal([&](QWidget*) {
    // The entry starts empty here, since Execute was given "". "CABALLOS" matches the stored
    // "Caballos" regardless of case, so that item moves to the top in its old spelling and no
    // second one is added.
    QTest::keyClicks(form.Strings()->lineEdit(), QString::fromUtf8("CABALLOS"));
    QTest::keyClick(form.Strings()->lineEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(form.Execute("", result), kComboEditOk);
  EXPECT_EQ(form.History(), (std::vector<std::string>{"Caballos", "caf\xE9", "Bovinos"}));
  ui::qt::test::WhenModal([&](QWidget*) { QTest::keyClick(form.Strings()->lineEdit(), Qt::Key_Escape); });
  EXPECT_EQ(form.Execute(nullptr, result), kComboEditCancel);
  // Cancel hands back the entry as it stood. With nullptr this is the first history item, by now
  // "Caballos".
  EXPECT_EQ(result, "Caballos");
}

// A prompt wider than the dialog in the desktop's font widens the dialog, so
// that it reads whole; a short one keeps the dialog's own size.
TEST_F(ControlsQt, HistoryPromptWidensForALongPrompt) {
  TComboEditForm form;
  form.SetPrompt("Texto:");
  // The dialog's own size, which a prompt that fits must leave alone.
  EXPECT_EQ(form.size(), QSize(273, 120));
  form.SetPrompt("Escriba el c\xF3" "digo o la descripci\xF3n de la mercancia:");
  QLabel* label = form.findChild<QLabel*>("Text");
  ASSERT_NE(label, nullptr);
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  // The label grows to hold the whole text but keeps at least 12 pixels free at the dialog's right
  // edge, so the dialog has to grow with it.
  EXPECT_LE(label->geometry().right(), form.width() - 12);
  EXPECT_EQ(form.Strings()->width(), label->width());
  QWidget* cancel = form.findChild<QWidget*>("btnCancelar");
  ASSERT_NE(cancel, nullptr);
  // The pair of buttons stays centred: the space left of OK equals the space right of Cancel.
  // QRect::right() is the last column inside the rectangle, hence the extra 1.
  EXPECT_LE(std::abs(form.OkButton()->x() - (form.width() - cancel->geometry().right() - 1)), 1);
}

// Pixel counts over the rows of the filled bar: `navy` is the bar, `white` the background,
// `on_bar` text inside the bar's columns and `on_back` text to the right of them.
struct GaugePixels {
  int navy = 0, white = 0, on_bar = 0, on_back = 0;
  QRect filled;
};

// Works in two passes: the first finds the rectangle around the navy pixels, the second sorts the
// pixels of those rows from the bar's left edge to the picture's right edge. The counts need the
// first pass complete, as the bar's right end decides which text counts where.
GaugePixels ReadGauge(const QImage& image) {
  GaugePixels p;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 128)) p.filled |= QRect(x, y, 1, 1);
  // Without any navy the rectangle is empty and the counts stay 0; the caller checks for this
  // before it compares them.
  if (p.filled.isEmpty()) return p;
  for (int y = p.filled.top(); y <= p.filled.bottom(); ++y)
    for (int x = p.filled.left(); x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool in_fill = x <= p.filled.right();
      if (c == QColor(0, 0, 128)) ++p.navy;
      if (c == Qt::white) ++p.white;
      // Inverting navy (0, 0, 128) gives (255, 255, 127), so text over the bar is light yellow.
      // Over the white background the inverse is black, which the next check looks for. The limits
      // leave room for smoothed edges.
      if (in_fill && c.red() > 200 && c.green() > 200 && c.blue() < 180) ++p.on_bar;
      if (!in_fill && c.red() < 60 && c.green() < 60 && c.blue() < 60) ++p.on_back;
    }
  return p;
}

TEST_F(ControlsQt, ProgressGaugeShowsItsPercentageInverted) {
  foundation::TProgressPct progress("Progreso", "Copiando ficheros", 0, 200, 1, false);
  // The range is 0 to 200, so position 50 is a quarter.
  progress.SetPosition(50);  // 25 %
  progress.ShowNow();
  auto* widget =
      static_cast<QWidget*>(static_cast<ui::qt::QtProgressWindow&>(progress.Window()).Widget());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  QImage image = widget->grab().toImage();
  Save(image, "progress_gauge.png");
  EXPECT_TRUE(NotBlank(image));
  GaugePixels quarter = ReadGauge(image);
  ASSERT_FALSE(quarter.filled.isEmpty()) << "the gauge's own navy bar, not Qt's";
  EXPECT_GT(quarter.white, quarter.navy) << "a quarter filled";
  EXPECT_GT(quarter.on_back, 0) << "the text, black over the background";

  // The percentage stands in the middle of the gauge, so at half the bar ends inside the text, and
  // both colours must appear in the same picture.
  progress.SetPosition(100);  // 50 %: the text straddles the bar's end
  image = widget->grab().toImage();
  GaugePixels half = ReadGauge(image);
  EXPECT_GT(half.on_bar, 0) << "inverted over the bar";
  EXPECT_GT(half.on_back, 0) << "inverted over the background";
}

}  // namespace
}  // namespace velor::navi::qt
