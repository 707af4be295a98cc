// The answer windows offscreen on the sample: the duties window driven by
// keys and clicks in both tariffs and in Transfer mode, the origin rows
// measured in Qt pixels, the additional-code and origin questions answered
// from the keyboard. Pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tariff/database.h"
#include "tariff/dutyentries.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/options.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "ui/windows/origin_row.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/windows/qt/derechos_form.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "tariff/countries.h"
#include "ui/platform.h"
#include "ui/qt/tests/desktop_font.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::DesktopFont;

using ui::qt::test::kWaitMs;

// Grabs the widget as an image, writes it to the screens directory and checks that it isn't blank.
// The checks are EXPECTs because ASSERT needs a function returning void, so the path comes back
// even when the save failed.
QString Save(QWidget* w, const char* name) {
  QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
  const QString file = QStringLiteral(VELOR_SCREENS_DIR "/") + QLatin1String(name);
  const QImage image = w->grab().toImage();
  EXPECT_TRUE(image.save(file));
  // Samples every second pixel of every second row, enough to tell a drawn window from an empty
  // one at a quarter of the cost. A widget painted in one flat colour gives a set of size 1 and
  // fails; four distinct colours are the least that pass.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << name;
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
  return file;
}

// Builds the 12-byte key the tariff code takes: the digits cut or padded with spaces to ten, then
// a space and a NUL. The NUL is added as a char, so it counts in size(): "2208701000" gives ten
// digits, ' ' and '\0'. Appending it as a string literal would add nothing.
std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ' + '\0';
}

// Fixture that opens the sample tariff for each test and closes it afterwards. The tariff state
// sits behind free functions and is shared by the tests in the process, so both ends reset it and
// put the canary mode back to false; a test that stops halfway in the canary tariff can't affect
// the next one.
class WindowsQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    tariff::ResetTariffState();
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    tariff::SetCanaryMode(false);
  }
  void TearDown() override {
    tariff::SetCanaryMode(false);
    tariff::CloseDatabase();
    tariff::ResetTariffState();
  }
  // Turns on every origin tab. The key tests rely on it: with all of them on, Right goes 4, 5, 6
  // and then wraps to 0, with no tab skipped.
  static OriginTabs::Flags All() {
    OriginTabs::Flags f;
    f.fill(true);
    return f;
  }
};

TEST_F(WindowsQt, DutiesWindowByKeysInBothTariffsAndTransfer) {
  TFDerechos w;
  std::vector<std::string> titles;
  // The callbacks are set before Create, which already shows the current code: the tab, the title
  // and the rows are checked without any ShowCode call.
  w.CurrentTextsCode = [] { return Key("2208701000"); };
  w.OnTitleCode = [&](const std::string& t) { titles.push_back(t); };
  w.Create(All(), true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.Tabs()->currentIndex(), 4);
  // The ten digits of the key come out grouped 4-2-2-2. Only the last title counts, since the
  // window may report more than one while it is being built.
  EXPECT_EQ(titles.back(), "2208.70.10.00");
  EXPECT_EQ(w.Paises()->Model().Count(), 6);
  EXPECT_EQ(w.Paises()->Model().ItemIndex(), 0);
  QTest::keyClick(w.Paises(), Qt::Key_Down);
  QTest::keyClick(w.Paises(), Qt::Key_Down);
  // Two Downs from row 0 select row 2, the row of this code that carries an order, so the order
  // label must be enabled.
  EXPECT_EQ(w.Logic().SelectedRow(), 2);
  EXPECT_EQ(w.Logic().Labels().orden_enabled, true);
  Save(&w, "duties_peninsular.png");

  // Left and Right typed in the country list change the tab, not the row. The tab bar and the
  // logic each hold a current tab, so both are compared.
  QTest::keyClick(w.Paises(), Qt::Key_Right);
  EXPECT_EQ(w.Tabs()->currentIndex(), 5);
  EXPECT_EQ(w.Logic().Tabs().Current(), 5);
  QTest::keyClick(w.Paises(), Qt::Key_Right);
  QTest::keyClick(w.Paises(), Qt::Key_Right);  // wraps to CEE
  EXPECT_EQ(w.Tabs()->currentIndex(), 0);
  // Left wraps as well, from the first tab to the last, index 6.
  QTest::keyClick(w.Paises(), Qt::Key_Left);
  EXPECT_EQ(w.Tabs()->currentIndex(), 6);

  auto* switch_button = w.findChild<QPushButton*>("btnCanarias");
  ASSERT_NE(switch_button, nullptr);
  // The keys above left tab 6 selected; the tariff is switched from tab 4, where the window
  // opened.
  w.Tabs()->setCurrentIndex(4);
  QTest::mouseClick(switch_button, Qt::LeftButton);
  EXPECT_TRUE(w.Logic().CanaryMode());
  EXPECT_TRUE(w.windowTitle().contains("Canario"));
  Save(&w, "duties_canary.png");
  // The second click returns to the peninsular tariff, so that Transfer mode is entered from
  // there.
  QTest::mouseClick(switch_button, Qt::LeftButton);
  EXPECT_FALSE(w.Logic().CanaryMode());

  auto* transfer = w.findChild<QPushButton*>("btnTransfer");
  ASSERT_NE(transfer, nullptr);
  // isVisible() is also false for any child of a window not shown, so this check means something
  // only because w.show() ran earlier.
  EXPECT_FALSE(transfer->isVisible());
  int pressed = 0;
  w.OnTransfer = [&] { ++pressed; };
  w.SetTransferMode(true);
  EXPECT_TRUE(transfer->isVisible());
  // In Transfer mode the tariff can't be switched: the button stays in place but is disabled.
  EXPECT_FALSE(switch_button->isEnabled());
  QTest::mouseClick(transfer, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);
  Save(&w, "duties_transfer.png");

  QTest::keyClick(w.Paises(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

// The accented captions of the duties window, the country look-up and the
// origin question read as written, in the windows and in the texts the
// windows keep (Windows-1252).
TEST_F(WindowsQt, AccentedCaptionsReadAsWritten) {
  TFDerechos duties;
  TLookUpPais lookup;
  TPaisOrigen origin;
  const auto button = [](QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(name);
    return b ? b->text() : QStringLiteral("<none>");
  };
  // Finds a label through the field it is the buddy of, so the label needs no object name of its
  // own. It also proves that the mnemonic in the caption leads to that field.
  const auto buddy_of = [](QWidget& w, const char* name) {
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->buddy() != nullptr && l->buddy()->objectName() == name) return l->text();
    return QStringLiteral("<none>");
  };
  // This label keeps its caption in the model as Windows-1252 bytes, which have to be converted
  // before they can be compared with the UTF-8 literals.
  const auto label_caption = [](QWidget& w, const char* name) {
    auto* l = w.findChild<FontLabelWidget*>(name);
    return l ? ui::qt::FromAnsi(l->Model().Caption()) : QStringLiteral("<none>");
  };
  // Joins every word-wrapped label of the dialog, so the comparison also fails if a second wrapped
  // label appears.
  const auto origin_text = [&] {
    QString out;
    for (QLabel* l : origin.findChildren<QLabel*>())
      if (l->wordWrap()) out += l->text();
    return out;
  };
  struct Case {
    const char* what;
    QString shown;
    const char* text;  // UTF-8
  } cases[] = {
      {"btnCodAdd", button(duties, "btnCodAdd"), "Códig&o Adicional"},
      {"btnCodAdd hint", duties.findChild<QWidget*>("btnCodAdd")->toolTip(), "Códigos Adicionales"},
      {"btnPaises", button(duties, "btnPaises"), "Países"},
      {"lbPaisesCaption", label_caption(duties, "lbPaisesCaption"), "Países y Reducciones"},
      {"btnReduccion", button(duties, "btnReduccion"), "&Reducción"},
      {"the notes caption kept", ui::qt::FromAnsi(duties.Logic().Labels().notes_caption),
       "&Reducción"},
      {"gbRegCom", duties.findChild<QGroupBox*>("gbRegCom")->title(), " Régimen de Comercio "},
      {"the filter's label", buddy_of(lookup, "Texto"), "&País:"},
      {"the filter's hint", lookup.findChild<QWidget*>("Texto")->toolTip(),
       "Introduzca el código, nombre o sigla del pais"},
      {"the origins' label", buddy_of(lookup, "Origenes"), "&Orígenes:"},
      {"the header's code section", ui::qt::FromAnsi(lookup.Header()->Model().Sections()[2].text),
       "Código"},
      {"the origin question", origin_text(),
       "El país seleccionado pertenece a los orígenes mostrados a la derecha."},
  };
  // toStdString() gives UTF-8, the encoding of the expected literals. The '&' of a mnemonic is
  // part of text() and so is part of the comparison.
  for (const Case& c : cases) EXPECT_EQ(c.shown.toStdString(), c.text) << c.what;
}

TEST_F(WindowsQt, OrderAndDumpMemosHoldTwoLinesOfTheirFont) {
  struct Case {
    int points;
    const char* picture;
  } cases[] = {{8, "duties_font_8pt.png"}, {12, "duties_font_12pt.png"}, {20, "duties_font_20pt.png"}};
  std::vector<int> memo_heights, window_heights;
  for (const Case& c : cases) {
    // Declared before the window so that the font is in force when the window is constructed and
    // is released only after the window is destroyed.
    DesktopFont font(c.points);
    TFDerechos w;
    w.CurrentTextsCode = [] { return Key("2208701000"); };
    w.Create(All(), true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* orden = w.findChild<QPlainTextEdit*>("ebOrden");
    auto* dump = w.findChild<QPlainTextEdit*>("lbDump");
    auto* dump_button = w.findChild<QPushButton*>("btnDump");
    auto* logo = w.findChild<QWidget*>("btnLogo");
    auto* status = w.findChild<QWidget*>("StatusBar");
    ASSERT_TRUE(orden && dump && dump_button && logo && status) << c.points;
    ASSERT_EQ(orden->font().pointSize(), c.points);

    const ui::TextMetrics tm = ui::qt::QtFontMetrics(orden->font(), &w).tm;
    // The least inner height the order memo may have: two lines with their leading, plus 8 pixels.
    // With a height of 15 and a leading of 1 that is 16 * 2 + 8 = 40.
    const int two_lines = (tm.external_leading + tm.height) * 2 + 8;
    EXPECT_GE(orden->contentsRect().height(), two_lines) << c.points;
    EXPECT_EQ(dump->font(), orden->font()) << c.points;
    EXPECT_EQ(dump->height(), orden->height()) << c.points;
    // The logo is a square as high as the dump button and the dump memo together, plus 4 pixels,
    // so it has to grow with the memo.
    EXPECT_EQ(logo->height(), dump->height() + dump_button->height() + 4) << c.points;
    EXPECT_EQ(logo->width(), logo->height()) << c.points;
    // The window ends 6 design pixels (at the desktop font's scale) under
    // the order memo, the status panel below that when it shows; nothing of
    // the memos or the logo is cut.
    const int content =
        orden->geometry().bottom() + 1 + ui::qt::Scaled(6, ui::qt::FormScaleOf(w).size);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 wherever an edge is
    // compared with a height. isHidden() tells whether the panel itself was hidden, whatever the
    // state of its window.
    EXPECT_EQ(w.height(), content + (status->isHidden() ? 0 : status->height())) << c.points;
    EXPECT_LE(dump->geometry().bottom() + 1, content) << c.points;
    EXPECT_LE(logo->geometry().bottom() + 1, content) << c.points;
    EXPECT_LE(logo->geometry().right() + 1, w.width()) << c.points;

    // An order line and its line end, as the window shows an order; two
    // lines of countries. Both show whole, with no scroll bar.
    orden->setPlainText(QStringLiteral("R/CE 2025 \tL-45\r\n"));
    dump->setPlainText(QStringLiteral("CN, VN\r\nTH"));
    QApplication::processEvents();
    for (QPlainTextEdit* memo : {orden, dump}) {
      const QString name = memo->objectName();
      EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << c.points << " " << name.toStdString();
      EXPECT_FALSE(memo->verticalScrollBar()->isVisible()) << c.points << " " << name.toStdString();
      QTextCursor end = memo->textCursor();
      // The order text ends in a line break, so its end is on an empty second line. Checking the
      // cursor there proves that this line fits too, not just the visible text.
      end.movePosition(QTextCursor::End);
      EXPECT_LE(memo->cursorRect(end).bottom(), memo->viewport()->height())
          << c.points << " " << name.toStdString();
    }
    Save(&w, c.picture);
    memo_heights.push_back(orden->height());
    window_heights.push_back(w.height());
  }
  // Guards against a height that ignores the font: the memo must grow at each step. For the window
  // only the smallest and the largest font are compared.
  EXPECT_LT(memo_heights[0], memo_heights[1]);
  EXPECT_LT(memo_heights[1], memo_heights[2]);
  EXPECT_LT(window_heights[0], window_heights[2]);
}

// The origin list sets its rows from its font: at every desktop font a row
// is one line of the list's scaled font, not that height scaled once more.
TEST_F(WindowsQt, OriginRowsAreOneLineOfTheListsFontAtEveryDesktopFont) {
  std::vector<int> heights;
  for (int points : {8, 12, 20}) {
    DesktopFont font(points);
    TFDerechos w;
    w.CurrentTextsCode = [] { return Key("2208701000"); };
    w.Create(All(), true);
    const TListBoxEx& list = w.Paises()->Model();
    // The expected height is measured separately on the screen canvas. The list's font has to be
    // selected first, because Metrics() describes the font the canvas currently holds.
    ui::Canvas& canvas = ui::Platform().ScreenCanvas();
    canvas.SetFont(list.Font());
    const ui::TextMetrics tm = canvas.Metrics().tm;
    EXPECT_EQ(list.ItemHeight(), tm.height + tm.external_leading) << points << " pt";
    heights.push_back(list.ItemHeight());
  }
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
}

// The additional-code button on TER's first row: enabled only for an entry
// with something to consult.
TEST_F(WindowsQt, AdditionalCodeButtonOnlyWhenTheEntryHasCodesToConsult) {
  struct Case {
    const char* code;
    bool enabled;
    const char* why;
  } cases[] = {
      {"0101290000", false, "no element, no franchise, no extended codes"},
      {"1704909900", true, "an agricultural element"},
      {"2208701000", true, "the franchise mark"},
      {"0101290000", false, "disabled again"},
  };
  TFDerechos w;
  w.CurrentTextsCode = [] { return Key("0101290000"); };
  w.Create(All(), true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* cod_add = w.findChild<QPushButton*>("btnCodAdd");
  ASSERT_NE(cod_add, nullptr);
  // One window goes through all the codes in order, and the first code comes back last: this shows
  // that the button is disabled again after having been enabled, not just disabled at the start.
  for (const Case& c : cases) {
    w.ShowCode(Key(c.code));
    // The button depends on the selected entry, so the case is valid only if the new code landed
    // on tab 4 and its first row.
    ASSERT_EQ(w.Tabs()->currentIndex(), 4) << c.why;
    ASSERT_EQ(w.Paises()->Model().ItemIndex(), 0) << c.why;
    EXPECT_EQ(cod_add->isEnabled(), c.enabled) << c.code << ": " << c.why;
  }
}

TEST_F(WindowsQt, TabChangesAndClicksGiveTheKeysBackToTheCountryList) {
  TFDerechos w;
  w.CurrentTextsCode = [] { return Key("2208701000"); };
  w.Create(All(), true);
  w.show();
  w.activateWindow();
  // A widget gets the keyboard focus only in an active window, so waiting for exposure alone would
  // not be enough for the hasFocus() checks.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTabBar* tabs = w.Tabs();
  const auto click_tab = [tabs](int i) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
  };
  // The cases build on each other: the window opens on tab 4, and the tab goes to 2, 2, 3, 2 and
  // 5. Reordering them changes the expected tabs.
  struct Case {
    const char* shows;
    std::function<void()> act;
    int tab;  // the tab selected after it
  } cases[] = {
      {"a click on another tab", [&] { click_tab(2); }, 2},
      {"a click on the tab already selected", [&] { click_tab(2); }, 2},
      {"Right on the tabs", [&] { QTest::keyClick(tabs, Qt::Key_Right); }, 3},
      {"Left on the tabs", [&] { QTest::keyClick(tabs, Qt::Key_Left); }, 2},
      {"a page change without a click", [&] { tabs->setCurrentIndex(5); }, 5},
  };
  const auto focused = [] {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : std::string("nothing");
  };
  for (const Case& c : cases) {
    tabs->setFocus();
    // The focus has to be on the tabs before the action. Otherwise the list might still have it
    // from the previous case, and the check below would pass without anything having happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->hasFocus(); }, kWaitMs)) << c.shows;
    c.act();
    // Polls instead of checking at once, so the window may hand the focus back later, from the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Paises()->hasFocus(); }, kWaitMs))
        << c.shows << ": the focus is on " << focused();
    EXPECT_EQ(tabs->currentIndex(), c.tab) << c.shows;
    EXPECT_EQ(w.Logic().Tabs().Current(), c.tab) << c.shows;
  }
}

TEST_F(WindowsQt, TradeRegimesGroupedDutyCentredAndMemosGiveTheFocusBack) {
  TFDerechos w;
  w.CurrentTextsCode = [] { return Key("2208701000"); };
  w.Create(All(), true);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* group = w.findChild<QGroupBox*>("gbRegCom");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title().toStdString(), " Régimen de Comercio ");
  for (const char* name : {"btnRegCom", "btnRegComExp", "lbRegCom", "lbRegComExp"}) {
    auto* control = w.findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    // geometry() is relative to the parent, so this comparison needs the box and the controls to
    // share one parent. Making the controls children of the box would change their coordinates.
    EXPECT_TRUE(group->geometry().contains(control->geometry())) << name;
  }
  for (const char* name : {"lbOrden", "ebOrden", "btnDump", "lbDump"})
    EXPECT_GT(w.findChild<QWidget*>(name)->y(), group->geometry().bottom()) << name;

  // The duty in the middle of its memo.
  auto* duty = w.findChild<QPlainTextEdit*>("lbDerechos");
  ASSERT_FALSE(duty->toPlainText().isEmpty());
  // Only the first line of the duty is measured, and its left edge is read from a cursor at
  // position 0. In a viewport 200 wide, a text 60 wide should start near 70, and 64 to 76 passes.
  const int text_width = duty->fontMetrics().horizontalAdvance(duty->document()->firstBlock().text());
  const int left = duty->cursorRect(QTextCursor(duty->document())).left();
  EXPECT_NEAR(left, (duty->viewport()->width() - text_width) / 2, 6) << "left edge " << left;
  Save(&w, "duties_regcom.png");

  // Entering a memo hands the keys to the country list.
  for (const char* name : {"lbDerechos", "ebOrden", "lbDump"}) {
    auto* memo = w.findChild<QPlainTextEdit*>(name);
    memo->setFocus(Qt::MouseFocusReason);
    // The memo gives the focus up after receiving it, so the test waits for the list to have it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Paises()->hasFocus(); }, kWaitMs)) << name;
  }
}

// Every sync leaves the memos as setting their texts does: from the start,
// nothing selected, whatever the user did in them; a memo already showing
// its text so is not laid out again.
TEST_F(WindowsQt, MemosShowTheirTextsFromTheStartAtEverySync) {
  TFDerechos w;
  w.CurrentTextsCode = [] { return Key("2208701000"); };
  w.Create(All(), true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The row with an order: the order memo holds two lines.
  QTest::keyClick(w.Paises(), Qt::Key_Down);
  QTest::keyClick(w.Paises(), Qt::Key_Down);
  ASSERT_TRUE(w.Logic().Labels().orden_enabled);
  for (const char* name : {"lbDerechos", "ebOrden"}) {
    SCOPED_TRACE(name);
    auto* memo = w.findChild<QPlainTextEdit*>(name);
    ASSERT_NE(memo, nullptr);
    const QString text = memo->toPlainText();
    ASSERT_FALSE(text.isEmpty());
    int changes = 0;
    // contentsChange fires when the document is edited, even if the same text is set again. A
    // count of 0 therefore proves that the sync left the document alone, which comparing texts
    // could not show.
    const QMetaObject::Connection counting =
        QObject::connect(memo->document(), &QTextDocument::contentsChange, [&] { ++changes; });
    w.ShowCode(Key("2208701000"));  // the same code: a sync with the same texts
    EXPECT_EQ(changes, 0);
    // The user selects the text: the next sync shows it from the start again.
    memo->selectAll();
    ASSERT_TRUE(memo->textCursor().hasSelection());
    w.ShowCode(Key("2208701000"));
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_FALSE(memo->textCursor().hasSelection());
    EXPECT_EQ(memo->textCursor().position(), 0);
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
    // The lambda holds a reference to changes, which dies with this iteration while the memo lives
    // on; a later sync must not reach it.
    QObject::disconnect(counting);
  }
}

// Draws each entry's row with the Qt canvas and compares where the ink really ends with the width
// MeasureOriginRow reports for the same runs and font.
TEST_F(WindowsQt, OriginRowsMeasureWhatTheyDrawInQtPixels) {
  tariff::TDBDer duties;
  ASSERT_TRUE(duties.FindKey(Key("2208701000").c_str()));
  const ui::Font base{"Arial", 9, 0, ui::clWindowText};
  for (const tariff::TVaskDerFull* e : duties.OrigGroup(4).All()) {
    const OriginRowLayout row = OriginRowRuns(e->Der(), false, "");
    QImage image(400, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    int measured = 0;
    {
      // The painter lives in its own block so that it has finished with the image before the
      // pixels are read.
      QPainter painter(&image);
      ui::qt::QtCanvas canvas(&painter);
      canvas.SetFont(base);
      // The row is drawn from x = 0, so the column of the last dark pixel can be compared directly
      // with the measured width.
      DrawOriginRow(canvas, base, ui::clWhite, row, {0, 0, 400, 18});
      measured = MeasureOriginRow(canvas, base, row);
    }
    int right = -1;
    // Columns are scanned from left to right, so the last hit is the rightmost ink. Pixels of grey
    // 160 or more, such as faint antialiased edges, don't count, and -1 means that nothing was
    // drawn.
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < 17; ++y)
        if (qGray(image.pixel(x, y)) < 160) right = x;
    ASSERT_GE(right, 0) << e->Der().GetText();
    // The ink ends inside the measured width, within one glyph's side bearing.
    EXPECT_LE(right, measured) << e->Der().GetText();
    // The lower bound catches a measure that is too wide: for a measured width of 50, the ink has
    // to end between 46 and 50.
    EXPECT_GE(right, measured - 4) << e->Der().GetText();
  }
}

TEST_F(WindowsQt, QuestionsAnsweredFromTheKeyboard) {
  // The handler is registered before the call that opens the dialog, because Ask returns only once
  // the dialog has been answered.
  ui::qt::test::WhenModal([](QWidget* dialog) {
    Save(dialog, "ask_cod_add.png");
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(TFAskCodAdd::Ask({true, false, true}), kCodAddFranchises);
  // No handler is registered here, so a dialog opened by mistake would have nobody to answer it.
  EXPECT_EQ(TFAskCodAdd::Ask({}), kCodAddNone);  // nothing to ask: not shown

  TPaisOrigen origins;
  origins.AddOrigin("ACP", 0);
  origins.AddOrigin("TERCEROS", 1);
  origins.AddOrigin("SPG", 2);
  ui::qt::test::WhenModal([](QWidget* dialog) {
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
    Save(dialog, "pais_origen.png");
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
  });
  // One Down moves from the first origin to the second, and SelectedOrigin() gives 1, the number
  // TERCEROS was added with.
  ASSERT_EQ(origins.exec(), QDialog::Accepted);
  EXPECT_EQ(origins.SelectedOrigin(), 1);
  ui::qt::test::WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  // The same dialog runs a second time: an earlier accepted answer must not keep Escape from
  // rejecting.
  EXPECT_EQ(origins.exec(), QDialog::Rejected);
}

TEST_F(WindowsQt, CountryLookupTypedSortedAndAccepted) {
  TLookUpPais lookup;
  lookup.Model().StartEmpty = true;
  std::string shown_filter;
  int rows_before = 0;
  // The handler runs inside exec() and writes to locals of the test, which outlive that call. The
  // row count is taken first, before typing can change the list.
  ui::qt::test::WhenModal([&](QWidget*) {
    rows_before = lookup.List()->List().Count();
    QTest::keyClicks(lookup.Filter(), "frax");  // the x matches nothing and goes
    shown_filter = lookup.Filter()->text().toStdString();
    // x = 275 falls in the Sigla section of the header. The first click sorts by that column and
    // the second reverses the order, which is why SortAscending is false at the end.
    const QPoint sigla(255 + 20, lookup.Header()->height() / 2);
    QTest::mouseClick(lookup.Header(), Qt::LeftButton, {}, sigla);
    QTest::mouseClick(lookup.Header(), Qt::LeftButton, {}, sigla);  // Sigla descending
    // Sorting moves the rows, so the row marked in the list must still be the one the model has
    // selected; Return then accepts that country.
    EXPECT_EQ(lookup.List()->List().ItemIndex(), lookup.Model().Selected());
    Save(&lookup, "lookup_pais.png");
    QTest::keyClick(lookup.Filter(), Qt::Key_Return);
  });
  ASSERT_EQ(lookup.exec(), QDialog::Accepted);
  EXPECT_EQ(rows_before, 32);
  EXPECT_EQ(shown_filter, "fra");
  ASSERT_NE(lookup.Model().SelectedCountry(), nullptr);
  EXPECT_EQ(lookup.Model().SelectedCountry()->Sigla(), "FR");
  EXPECT_EQ(lookup.Model().ChosenOrigin, 0);
  EXPECT_FALSE(lookup.Model().SortAscending);
}

TEST_F(WindowsQt, CountryListPrintedToPdf) {
  namespace fs = std::filesystem;
  const std::string pdf = std::string(VELOR_SCREENS_DIR) + "/countries_print.pdf";
  fs::create_directories(VELOR_SCREENS_DIR);
  // Removes the PDF of an earlier run, so that finding the file afterwards proves this run wrote
  // it.
  fs::remove(pdf);
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  TLookUpPais lookup;
  lookup.SetOrigin(5);  // TERCEROS
  lookup.Print(true);
  // The printer belongs to the platform and outlives the test. This call stands before the first
  // ASSERT, which would leave the test early on failure and skip it.
  platform.QtGlobalPrinter().SetPdfOutput("");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string png = std::string(VELOR_SCREENS_DIR) + "/countries_print";
  // Renders page 1 at 60 dpi with pdftoppm, which has to be on the path. -singlefile keeps the
  // page number out of the file name, so the result is exactly png + ".png".
  ASSERT_EQ(std::system(
                ("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'").c_str()),
            0);
  QImage page1(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page1.isNull());
  // Counts the pixels darker than mid-grey; each comparison adds 0 or 1. A blank page gives 0, so
  // more than 1000 means that something was printed.
  int inked = 0;
  for (int y = 0; y < page1.height(); ++y)
    for (int x = 0; x < page1.width(); ++x) inked += qGray(page1.pixel(x, y)) < 128;
  EXPECT_GT(inked, 1000);
  std::printf("print saved: %s.png\n", png.c_str());
}

// Each note button opens its note in the viewer; a button without a note is
// disabled. A double click on the list lists the entry's countries.
TEST_F(WindowsQt, NoteButtonsOpenTheirNotesAndTheListItsCountries) {
  TFDerechos w;
  w.CurrentTextsCode = [] { return Key("2208701000"); };
  w.Create(All(), true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The titles are matched on a part of the text; "gimen" starts after the accented letter, so the
  // check doesn't depend on how that letter is encoded.
  struct Case {
    const char* button;
    bool enabled;
    const char* title;  // part of the viewer's title
  } cases[] = {
      {"dlIVA", true, "IVA"},
      {"btnRegCom", true, "gimen"},
      {"btnRegComExp", true, "gimen"},
      {"btnReduccion", true, "Derechos"},
  };
  for (const Case& c : cases) {
    auto* b = w.findChild<QPushButton*>(c.button);
    ASSERT_NE(b, nullptr) << c.button;
    EXPECT_EQ(b->isEnabled(), c.enabled) << c.button;
    // Empty for each button, so if no viewer opens the title check fails instead of passing on the
    // previous viewer's title.
    QString title;
    ui::qt::test::WhenModal([&](QWidget* viewer) {
      title = viewer->windowTitle();
      viewer->close();
    });
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(title.contains(QString::fromUtf8(c.title))) << c.button << " " << title.toStdString();
  }
  // The first row (the base entry) names no country; "JP, KR" its two.
  QTest::keyClick(w.Paises(), Qt::Key_Down);
  ASSERT_EQ(w.Logic().SelectedEntry()->Der().GetText(), "JP, KR");
  // Stays -1 if the look-up never opens, which keeps that failure apart from a list that opened
  // empty.
  int listed = -1;
  // The window creates the look-up itself, so this hook is how the test gets at it. The modal
  // handler is set up there, reads the rows and closes the dialog with Escape.
  w.BeforeLookup = [&](TLookUpPais& lookup) {
    ui::qt::test::WhenModal([&](QWidget*) {
      listed = lookup.List()->List().Count();
      QTest::keyClick(lookup.Filter(), Qt::Key_Escape);
    });
  };
  // The middle of the second row: with rows 18 high, y is 27, and row 1 covers 18 to 35. It is the
  // "JP, KR" row selected above.
  const int y = w.Paises()->Model().ItemHeight() * 3 / 2;
  // The click goes to the viewport, since a scroll area receives its mouse events there and not on
  // its frame.
  QTest::mouseDClick(w.Paises()->viewport(), Qt::LeftButton, {}, QPoint(20, y));
  QApplication::processEvents();
  EXPECT_EQ(listed, 2);
}

}  // namespace
}  // namespace velor::navi::qt
