// The program's windows as the window factory makes them, offscreen on the
// sample and its variants: the splash from start-up to the main window's
// first show, the texts window's explanatory-note commands, and the duties
// window's symbol tables, logo, status panel and hints, driven with the
// mouse. Pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutyentries.h"
#include "tariff/dutytables.h"
#include "tariff/symboltables.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/dialogs.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/mainsettings.h"
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "ui/xwutil.h"
#include "windows/app_windows.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/derechos_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/note_viewers_qt.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/qt/texts_form.h"
#include "windows/program.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::KeyOpensModal;
using ui::qt::test::kQuietMs;
using ui::qt::test::kWaitMs;
using ui::qt::test::WhenModal;

void Save(const QImage& image, const char* name) {
  ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR), name);
  EXPECT_TRUE(ui::qt::test::NotBlank(image)) << name;
}

// The code key of a full code's digits: blank-padded, the marker blank.
std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ';
}

// The Qt layer with the shell recorded instead of run.
class ShellRecorder : public ui::qt::QtPlatform {
 public:
  bool ShellOpen(std::string_view target) override {
    opened.emplace_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

// What the shared viewer shows when it opens: its title and page.
struct Shown {
  bool opened = false;
  QString title;
  std::string page;
};

// Answers the next viewer by looking at it and closing it.
void LookAtTheViewer(Shown& shown) {
  WhenModal([&](QWidget* w) {
    shown.opened = true;
    if (auto* label = w->findChild<QLabel*>("RightToolBar")) shown.title = label->text();
    if (auto* view = dynamic_cast<TFHtmlView*>(w)) shown.page = ui::qt::ToAnsi(view->Viewer()->toPlainText());
    w->close();
  });
}

class ProgramWindowsQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::qt::test::App(); }

  // The settings of one test in a file of its own (the cases may run at
  // once), `settings` written into it, then the windows made on `variant`.
  void Open(const char* variant, const std::string& settings = "") {
    tariff::ResetTariffState();
    ResetStartup();
    MainSettings() = TMainSettings();
    ini_ = ::testing::TempDir() + "program_windows_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::ofstream(ini_, std::ios::trunc) << settings;
    foundation::SetIniFileName(ini_);
    Startup().DataPath = std::string(VELOR_TARIFF_DATA) + "/" + variant + "/";
    tariff::OpenDatabase(Startup().DataPath.c_str());
    tariff::SetCanaryMode(false);
    SetApplicationTitle("dbVelor");
    factory_ = std::make_unique<QtWindowFactory>();
    factory_->CreateMainForm();
    factory_->CreateResults();
    factory_->CreateTexts();
    factory_->CreateDuties();
    factory_->CreateHtmlView();
    Main()->show();
    QApplication::setActiveWindow(Main());
    QApplication::processEvents();
  }
  void CloseWindows() {
    factory_.reset();
    tariff::SetCanaryMode(false);
    Windows() = AppWindows{};
    NewsCommand() = nullptr;
    tariff::CloseDatabase();
    tariff::ResetTariffState();
  }
  void TearDown() override {
    CloseWindows();
    std::remove(ini_.c_str());
  }

  TMainForm* Main() { return factory_->Main(); }
  TFPartidas* Texts() { return factory_->Texts(); }
  TFDerechos* Duties() { return factory_->Duties(); }
  // The duties of `digits` shown, the window active.
  void ShowDuties(const char* digits) {
    Texts()->GotoCode(Key(digits).c_str());
    Duties()->Show();
    QApplication::setActiveWindow(Duties());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Duties()));
  }
  template <class W>
  W* Control(QWidget* form, const char* name) {
    W* w = form->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  ShellRecorder platform_;
  std::string ini_;
  std::unique_ptr<QtWindowFactory> factory_;
};

TEST_F(ProgramWindowsQt, TheSplashShowsFromStartUpUntilTheMainWindowsFirstShow) {
  tariff::ResetTariffState();
  ResetStartup();
  MainSettings() = TMainSettings();
  ini_ = ::testing::TempDir() + "program_windows_splash.ini";
  std::remove(ini_.c_str());
  foundation::SetIniFileName(ini_);
  tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
  factory_ = std::make_unique<QtWindowFactory>();
  SetApplicationTitle("dbVelor");

  // What happens to the splash and the main window, in order.
  std::vector<std::string> seen;
  struct Watch : QObject {
    std::vector<std::string>& seen;
    QObject* main = nullptr;
    QObject* splash = nullptr;
    explicit Watch(std::vector<std::string>& s) : seen(s) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (o == main && e->type() == QEvent::Show) seen.push_back("main shown");
      if (o == splash && e->type() == QEvent::Hide) seen.push_back("splash hidden");
      return false;
    }
  } watch(seen);

  factory_->ShowSplash();
  QWidget* splash = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "SplashScreen" && w->isVisible()) splash = w;
  ASSERT_NE(splash, nullptr);
  QPointer<QWidget> alive = splash;
  watch.splash = splash;
  splash->installEventFilter(&watch);
  QObject::connect(splash, &QObject::destroyed, [&] { seen.push_back("splash released"); });
  Save(splash->grab().toImage(), "startup_splash.png");

  // It stays up while the windows are made.
  factory_->CreateMainForm();
  factory_->CreateResults();
  factory_->CreateTexts();
  factory_->CreateDuties();
  factory_->CreateHtmlView();
  watch.main = Main();
  Main()->installEventFilter(&watch);
  EXPECT_TRUE(alive && alive->isVisible());
  EXPECT_TRUE(seen.empty());

  bool splash_at_first_show = true;
  factory_->OnFirstShow = [&] {
    splash_at_first_show = alive && alive->isVisible();
    Main()->close();
  };
  EXPECT_EQ(factory_->RunMessageLoop(), 0);
  EXPECT_FALSE(splash_at_first_show);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(seen, (std::vector<std::string>{"main shown", "splash hidden", "splash released"}));
}

// The program ends once its main window has closed, whatever comes between
// the close and the window going: Archivo > Salir replayed at a varied
// moment after the loop starts, and in Transfer mode with the question
// whether to drop the Transfer data answered Sí after a varied delay (the
// answer and the loop's other timers then fall in every order).
TEST_F(ProgramWindowsQt, TheProgramEndsWheneverItsMainWindowHasClosed) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool asks;
  };
  const std::string out = ::testing::TempDir() + "program_windows_close_transfer.txt";
  const Case cases[] = {
      {"normal mode", {}, false},
      {"Transfer mode", {"-sp", "/F:" + out, "/P:US", "0401100000"}, true},
  };
  const QString yes = ui::qt::FromAnsi(ui::ButtonCaption(ui::IDYES));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("sample", "[DBVelor]\nShowNews=0\nForceNews=0\n");
    {
      foundation::TProgramArgs args(nullptr, c.args);
      WindowStartupActions actions(Main()->Logic());
      actions.factory = factory_.get();
      RunStartupSwitches(args, actions);
    }
    ASSERT_EQ(Startup().TransferSettled, !c.asks);
    auto* salir = Main()->findChild<QAction*>("opcSalir");
    ASSERT_NE(salir, nullptr);
    for (int replay = 0; replay < 150; ++replay) {
      const int delay_ms = replay % 75;
      SCOPED_TRACE("replay " + std::to_string(replay) + ", " + std::to_string(delay_ms) + " ms");
      int asked = 0;
      QElapsedTimer up;  // since the question showed
      QTimer answer;
      answer.setTimerType(Qt::PreciseTimer);
      answer.setInterval(1);
      QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) return;
        if (!up.isValid()) {
          up.start();
          ++asked;
        }
        if (up.elapsed() < delay_ms) return;
        up.invalidate();
        for (QPushButton* b : box->findChildren<QPushButton*>())
          if (b->text() == yes) b->click();
      });
      bool stuck = false;
      QTimer deadline;
      deadline.setSingleShot(true);
      deadline.setInterval(kWaitMs);
      QObject::connect(&deadline, &QTimer::timeout, [&] {
        stuck = true;
        QApplication::exit(1);
      });
      QTimer::singleShot(c.asks ? 0 : delay_ms, salir, &QAction::trigger);
      answer.start();
      deadline.start();
      const int code = factory_->RunMessageLoop();
      ASSERT_FALSE(stuck) << "the main window closed ("
                          << (Main()->isVisible() ? "still showing" : "hidden")
                          << ") and the program went on";
      EXPECT_EQ(code, 0);
      EXPECT_FALSE(Main()->isVisible());
      EXPECT_EQ(asked, c.asks ? 1 : 0);
    }
    CloseWindows();
  }
  std::remove(out.c_str());
}

TEST_F(ProgramWindowsQt, TheExplanatoryNoteOfTheLineFromTheButtonAndThePopUp) {
  Open("sample");
  TFPartidas* texts = Texts();
  texts->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts));
  texts->GotoCode(Key("0101210000").c_str());
  auto* button = Control<QToolButton>(texts, "btnExplicativas");
  ASSERT_TRUE(button->isEnabled());

  Shown by_button;
  LookAtTheViewer(by_button);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(by_button.opened);
  EXPECT_EQ(by_button.title, "Nota Explicativa");
  // The note of the line's heading, under the heading.
  EXPECT_NE(by_button.page.find("Partida 01.01"), std::string::npos) << by_button.page;

  // The pop-up: a right click on a row selects it and opens the menu, whose
  // opening brings the main window's listing captions up to the row.
  TObjectPage& page = texts->DBPage()->Page();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.VisibleCount() > 3; }, kWaitMs));
  QAction* chapter = Control<QAction>(Main(), "opcPrintCapitulo");
  chapter->setText("stale");
  const int y = page.Row(2).Top + page.Row(2).Height / 2;
  QTest::mouseClick(texts->DBPage(), Qt::RightButton, {}, QPoint(page.ContentRect().left + 40, y));
  auto* popup = Control<QMenu>(texts, "DBPagePopUp");
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kWaitMs));
  tariff::TCodeKey key;
  texts->GetCurrentCode(key);
  const std::string digits = tariff::CodeKeyToStr(key);
  EXPECT_EQ(chapter->text(), QString::fromUtf8("&Capítulo\t[ %1 ]").arg(QString::fromStdString(digits.substr(0, 2))));

  QAction* note = Control<QAction>(popup, "ppNotaExplicativa");
  ASSERT_TRUE(note->isEnabled());
  Shown by_menu;
  LookAtTheViewer(by_menu);
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(note).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return by_menu.opened; }, kWaitMs));
  EXPECT_EQ(by_menu.title, "Nota Explicativa");
  EXPECT_NE(by_menu.page.find(std::string("Partida ") + digits.substr(0, 2) + "." + digits.substr(2, 2)),
            std::string::npos)
      << by_menu.page;
}

TEST_F(ProgramWindowsQt, TheExplanatoryNoteCommandsFollowTheLineAndTheModule) {
  struct Case {
    const char* shows;
    const char* variant;
    const char* digits;
    bool on;
  } cases[] = {
      {"a line with its notes module", "sample", "0101210000", true},
      {"a line of chapter 99", "notes-cases", "9901000000", false},
      {"no notes module", "no-notes", "0101210000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // Without the module's files the opening says so first.
    if (std::string(c.variant) == "no-notes") WhenModal([](QWidget* box) { box->close(); });
    Open(c.variant);
    Texts()->Show();
    Texts()->GotoCode(Key(c.digits).c_str());
    EXPECT_EQ(Control<QToolButton>(Texts(), "btnExplicativas")->isEnabled(), c.on);
    EXPECT_EQ(Control<QAction>(Texts(), "ppNotaExplicativa")->isEnabled(), c.on);
    QAction* ver = Control<QAction>(Main(), "opcNotasExplicativas");
    EXPECT_EQ(ver->isEnabled(), c.on);
    // Ctrl+E opens the note only where the command is on.
    EXPECT_EQ(KeyOpensModal(Texts()->DBPage(), Qt::Key_E, Qt::ControlModifier,
                            c.on ? kWaitMs : kQuietMs),
              c.on);
    CloseWindows();
  }
}

TEST_F(ProgramWindowsQt, ClosingTheTextsBringsBackTheDutiesWindowRestored) {
  Open("sample");
  ShowDuties("2208701000");
  Texts()->Show();
  Duties()->showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(Duties()->isMinimized());
  Texts()->close();
  QApplication::processEvents();
  EXPECT_FALSE(Texts()->isVisible());
  EXPECT_TRUE(Duties()->isVisible());
  EXPECT_FALSE(Duties()->isMinimized());
}

TEST_F(ProgramWindowsQt, DoubleClicksOnTheLabelsOpenTheirSymbolTables) {
  Open("sample");
  ShowDuties("2208701000");
  struct Case {
    const char* control;
    bool canary;  // the label shows in the Canary tariff only
    int list;
  } cases[] = {
      {"lbUnidad", false, 0},    {"lbDerechos", false, 2}, {"lbCanarias", false, 2},
      {"TARIFALabel", true, 2},  {"lbRegCom", false, 3},   {"lbRegComExp", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    if (Duties()->CanaryMode() != c.canary)
      QTest::mouseClick(Control<QPushButton>(Duties(), "btnCanarias"), Qt::LeftButton);
    ASSERT_EQ(Duties()->CanaryMode(), c.canary);
    QWidget* control = Control<QWidget>(Duties(), c.control);
    ASSERT_TRUE(control->isVisible());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) control = memo->viewport();
    std::string title;
    tariff::GetSymbolTable(c.list, title);
    Shown shown;
    LookAtTheViewer(shown);
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(10, control->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.opened; }, kWaitMs));
    EXPECT_EQ(shown.title, ui::qt::FromAnsi(title));
  }
}

TEST_F(ProgramWindowsQt, TheLogoOpensTheProductsPageThroughTheShell) {
  Open("sample");
  ShowDuties("2208701000");
  QWidget* logo = Control<QWidget>(Duties(), "btnLogo");
  EXPECT_EQ(logo->toolTip(), "Productos Velor");
  // As high as the anti-dumping button and memo together, and 4 more.
  EXPECT_EQ(logo->height(), Control<QWidget>(Duties(), "lbDump")->height() +
                                Control<QWidget>(Duties(), "btnDump")->height() + 4);
  QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
  ASSERT_EQ(platform_.opened.size(), 1u);
  EXPECT_EQ(platform_.opened[0].substr(platform_.opened[0].size() - 23), "/productos-y-servicios/");
}

// The pointer rests over `control` at `at` (its centre by default); the
// caller waits for the hint it brings.
void PointAt(QWidget* control, QPoint at = {}) {
  if (at.isNull()) at = control->rect().center();
  // Moving on from where the pointer is: a pointer that is already there
  // moves nothing.
  QTest::mouseMove(control, at + QPoint(1, 1));
  QTest::mouseMove(control, at);
}

TEST_F(ProgramWindowsQt, HintsFloatOrGoToTheStatusPanel) {
  Open("sample");
  ShowDuties("2208701000");
  auto* status = Control<QLabel>(Duties(), "StatusBar");
  EXPECT_FALSE(status->isVisible());
  const int floating_height = Duties()->height();
  QWidget* informe = Control<QWidget>(Duties(), "btnInforme");
  PointAt(informe);
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, kWaitMs));
  EXPECT_EQ(QToolTip::text(), "Muestra Informe Arancelario - Control+I");
  // The picture carries the floating hint where it shows.
  QImage picture = Duties()->grab().toImage();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) {
      QPainter painter(&picture);
      painter.drawPixmap(Duties()->mapFromGlobal(w->pos()), w->grab());
    }
  Save(picture, "duties_hints_floating.png");
  QToolTip::hideText();
  // Floating hints show what the trade-regime codes mean.
  EXPECT_EQ(Control<QWidget>(Duties(), "lbRegCom")->toolTip(),
            QString::fromUtf8("VP: Vigilancia previa comunitaria\nAU: Autorización administrativa de importación"));
  CloseWindows();

  Open("sample", "[DBVelor]\nHint=0\n");
  ShowDuties("2208701000");
  status = Control<QLabel>(Duties(), "StatusBar");
  ASSERT_TRUE(status->isVisible());
  EXPECT_EQ(Duties()->height(), floating_height + status->height());
  EXPECT_EQ(status->geometry().bottom(), Duties()->rect().bottom());
  struct Case {
    const char* control;
    const char* hint;
  } cases[] = {
      {"btnInforme", " Muestra Informe Arancelario - Control+I"},
      {"btnPaises", " Ventana de Paises - Control+P"},
      {"lbRegCom", " Doble click para ver descripciones"},
      {"btnDump", " Nota AntiDumping"},
      {"lbDump", " Doble Click para mostrar nombres de países"},
      {"lbDerechos", " Doble click para ver descripciones"},
      {"btnLogo", " Productos Velor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* control = Control<QWidget>(Duties(), c.control);
    // A memo's pointer is over its viewport.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) control = memo->viewport();
    PointAt(control);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QString::fromUtf8(c.hint); }, kWaitMs))
        << status->text().toStdString();
    EXPECT_FALSE(QToolTip::isVisible());
  }
  // Over the list, the row under the pointer decides: a row of countries
  // has its hint, an additional-code row ("&" entry, the last) has none.
  auto* list = Control<ListBoxExWidget>(Duties(), "lbPaises");
  const int rows = list->Model().Count();
  ASSERT_EQ(rows, 6);
  const int h = list->Model().ItemHeight();
  PointAt(list->viewport(), QPoint(20, h / 2));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return status->text() == QString::fromUtf8(" Doble Click para mostrar nombres de países"); },
      kWaitMs))
      << status->text().toStdString();
  PointAt(Control<QWidget>(Duties(), "btnInforme"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(" Muestra"); }, kWaitMs));
  PointAt(list->viewport(), QPoint(20, (rows - 1) * h + h / 2));
  QTest::qWait(kQuietMs);  // no hint of its own comes
  EXPECT_TRUE(status->text().startsWith(" Muestra")) << status->text().toStdString();
  PointAt(Control<QWidget>(Duties(), "btnLogo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == " Productos Velor"; }, kWaitMs));
  Save(Duties()->grab().toImage(), "duties_hints_panel.png");
}

TEST_F(ProgramWindowsQt, TheConfigurationsHintModeReachesTheDutiesTextsAndViewerWindows) {
  Open("sample");
  ShowDuties("2208701000");
  auto* status = Control<QLabel>(Duties(), "StatusBar");
  ASSERT_FALSE(status->isVisible());
  const int floating_height = Duties()->height();
  auto* texts_status = Control<QLabel>(Texts(), "StatusBar");
  ASSERT_TRUE(texts_status->isHidden());
  auto* viewers = dynamic_cast<QtNoteViewers*>(GetNoteViewers());
  ASSERT_NE(viewers, nullptr);
  TFHtmlView& viewer = viewers->Shared();
  viewer.ApplyHintMode();
  ASSERT_TRUE(viewer.StatusBar()->isHidden());
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    shown = true;
    form->findChildren<QRadioButton*>()[1]->click();  // "&Panel inferior"
    QTest::mouseClick(form->findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  });
  Control<QAction>(Main(), "opcApp")->trigger();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(status->isVisible());
  EXPECT_EQ(Duties()->height(), floating_height + status->height());
  // The texts window and the shared viewer show their status panels at once.
  EXPECT_FALSE(texts_status->isHidden());
  EXPECT_FALSE(viewer.StatusBar()->isHidden());
  Save(Texts()->grab().toImage(), "texts_hint_panel.png");
  // The trade-regime hints take the panel's prompt.
  EXPECT_EQ(Control<QWidget>(Duties(), "lbRegCom")->toolTip(), "Doble click para ver descripciones");
}

TEST_F(ProgramWindowsQt, ARowWiderThanTheListScrollsItSideways) {
  Open("sample");
  ShowDuties("2208701000");
  auto* list = Control<ListBoxExWidget>(Duties(), "lbPaises");
  TListBoxEx& model = list->Model();
  ASSERT_EQ(model.Count(), 6);
  // The heading row is drawn as "TERCEROS" in bold, not as its entry's
  // text "TER": the measure is the drawn row's.
  ui::Canvas& canvas = ui::Platform().ScreenCanvas();
  ui::Font bold = model.Font();
  bold.style |= ui::kBold;
  canvas.SetFont(bold);
  EXPECT_GE(model.ItemWidth(0), canvas.TextWidth("TERCEROS"));
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  // Narrower than its rows, the list scrolls sideways over the widest one
  // once they are shown again (another tab and back).
  list->resize(60, list->height());
  QTest::keyClick(list, Qt::Key_Right);
  QTest::keyClick(list, Qt::Key_Left);
  ASSERT_EQ(Duties()->Tabs()->currentIndex(), 4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->isVisible(); }, kWaitMs));
  EXPECT_EQ(model.HorizontalExtent(), model.Widest() + 4);
}

}  // namespace
}  // namespace velor::navi::qt
