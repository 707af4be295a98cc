// The main and texts windows as Qt forms on the sample, driven by keys and
// clicks under the offscreen platform; pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "codepage/codepage.h"
#include "dblayer/dberror.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "tariff/dutyentries.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include <QPushButton>
#include <QTabBar>
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/search.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/mainsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "ui/xwutil.h"
#include "windows/qt/about_box.h"
#include "windows/qt/busquedas_form.h"
#include "windows/config_targets.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/derechos_form.h"
#include "windows/qt/tests/exchanged_records.h"
#include "windows/qt/derechos_options.h"
#include "windows/qt/main_form.h"
#include "ui/windows/qt/derechos_form.h"
#include "windows/qt/duties_binding.h"
#include "windows/qt/note_viewers_qt.h"
#include "windows/qt/reconstruction_form.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::KeyOpensModal;
using ui::qt::test::kQuietMs;
using ui::qt::test::kWaitMs;
using ui::qt::test::WhenModal;

void Save(QWidget* w, const char* name) {
  std::string path = std::string(VELOR_SCREENS_DIR) + "/" + name;
  ASSERT_TRUE(w->grab().save(QString::fromStdString(path)));
  std::printf("screen %s\n", path.c_str());
}

class WindowsQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    tariff::ResetTariffState();
    ResetStartup();
    MainSettings() = TMainSettings();
    // One file a test: the cases run in parallel processes.
    ini_ = ::testing::TempDir() + "windows_qt_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase(DataDir().c_str());
    main_ = std::make_unique<TMainForm>();
    results_ = std::make_unique<TFBusquedas>(*main_);
    Windows().results = results_.get();
    texts_ = std::make_unique<TFPartidas>(*main_);
    Windows().texts = texts_.get();
    duties_ = std::make_unique<TFDerechos>();
    Windows().duties = duties_.get();
    BindDuties(*duties_, *main_);
    viewers_ = std::make_unique<QtNoteViewers>(main_.get());
    SetNoteViewers(viewers_.get());
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    Windows() = AppWindows{};
    SetNoteViewers(nullptr);
    viewers_.reset();
    duties_.reset();
    texts_.reset();
    results_.reset();
    main_.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    std::remove(ini_.c_str());
  }
  // The tariff the windows show.
  virtual std::string DataDir() const { return std::string(VELOR_TARIFF_DATA) + "/sample/"; }
  // Presses `key` on `target`: true when it opens a modal window (closed
  // again), false when none opens while the test watches.
  static bool OpensModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
    return KeyOpensModal(target, key, mods, kWaitMs);
  }
  static bool OpensNoModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
    return !KeyOpensModal(target, key, mods, kQuietMs);
  }

  std::string ini_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFBusquedas> results_;
  std::unique_ptr<TFPartidas> texts_;
  std::unique_ptr<TFDerechos> duties_;
  std::unique_ptr<QtNoteViewers> viewers_;
};

// The texts window's line as digits and marker.
std::string TextsLine(TFPartidas& texts) {
  tariff::TCodeKey key;
  texts.GetCurrentCode(key);
  return tariff::CodeKeyText(key);
}

TEST_F(WindowsQt, F2CodeEnterOpensTheDutiesThenTheTexts) {
  WhenModal([&](QWidget* prompt) {
    QTest::keyClicks(prompt->focusWidget(), "0101210000");
    Save(prompt, "search_prompt.png");
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(main_.get(), Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_TRUE(duties_->isVisible());
  EXPECT_EQ(duties_->findChild<QToolButton*>("BtnTitleCode")->text(), "0101.21.00.00");
  // The code typed, in the dotted form the title shows, then the code shown
  // before the search on top of it.
  EXPECT_EQ(main_->Prompt().History(), (std::vector<std::string>{"01", "0101.21.00.00"}));
  EXPECT_EQ(main_->findChild<QToolButton*>("btnTitleCode")->text(), "0101.21.00.00");
  Save(main_.get(), "main_window.png");

  QTest::keyClick(main_.get(), Qt::Key_T, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(texts_->isVisible());
  QTest::keyClick(texts_->DBPage(), Qt::Key_PageDown);
  QApplication::processEvents();
  // The observations follow the line selected by the key.
  EXPECT_EQ(texts_->findChild<QLabel*>("ObservText")->text().isEmpty(),
            texts_->Logic().State().Observ.empty());
  Save(texts_.get(), "texts_window.png");

  // Esc closes the texts window.
  QTest::keyClick(texts_->DBPage(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(texts_->isVisible());
}

TEST_F(WindowsQt, F2OnlyWithoutModifiersAlsoFromTheTextsWindow) {
  texts_->Show();
  QApplication::processEvents();
  EXPECT_TRUE(OpensModal(texts_->DBPage(), Qt::Key_F2, Qt::NoModifier));
  EXPECT_TRUE(OpensNoModal(main_.get(), Qt::Key_F2, Qt::ShiftModifier));
  EXPECT_TRUE(OpensNoModal(texts_->DBPage(), Qt::Key_F2, Qt::ControlModifier));
  EXPECT_TRUE(OpensModal(main_.get(), Qt::Key_F2, Qt::NoModifier));
}

TEST_F(WindowsQt, ARightClickSelectsTheRowThenOpensThePopUp) {
  texts_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts_.get()));
  TObjectPage& page = texts_->DBPage()->Page();
  // The window's first resizes lay the rows out again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.VisibleCount() > 3; }, kWaitMs));
  const int y = page.Row(3).Top + page.Row(3).Height / 2;
  QTest::mouseClick(texts_->DBPage(), Qt::RightButton, {}, QPoint(page.ContentRect().left + 40, y));
  auto* popup = texts_->findChild<QMenu*>("DBPagePopUp");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kWaitMs));
  EXPECT_EQ(page.SelectedIndex(), 3);
  popup->hide();
}

TEST_F(WindowsQt, AltDigitsDoNothingWithoutCheck) {
  ASSERT_FALSE(Startup().CheckMode);
  texts_->GotoCode("9701210000 ");
  for (Qt::Key key : {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
    EXPECT_TRUE(OpensNoModal(main_.get(), key, Qt::AltModifier)) << key;
  }
  EXPECT_EQ(TextsLine(*texts_), "9701210000 ");
}

TEST_F(WindowsQt, CtrlAltVRereadsWithItsBox) {
  QString title;
  WhenModal([&](QWidget* box) {
    title = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::keyClick(main_.get(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(title, QString::fromUtf8("Atención"));
}

// "&Impresora..." follows whether there is a printer each time the file
// menu opens (asking loads the print support, which the start does not).
TEST_F(WindowsQt, PrinterItemFollowsThePrinterWhenTheMenuOpens) {
  QAction* item = main_->findChild<QAction*>("opcPrinter");
  ASSERT_NE(item, nullptr);
  QMenu* archivo = nullptr;
  for (QMenu* m : main_->findChildren<QMenu*>())
    if (m->title() == "&Archivo") archivo = m;
  ASSERT_NE(archivo, nullptr);
  const std::string pdf = ::testing::TempDir() + "printer_item.pdf";
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  emit archivo->aboutToShow();
  EXPECT_TRUE(item->isEnabled()) << "a PDF file counts as a printer";
  platform.QtGlobalPrinter().SetPdfOutput("");
  emit archivo->aboutToShow();
  EXPECT_EQ(item->isEnabled(), !platform.QtGlobalPrinter().DeviceName().empty());
}

TEST_F(WindowsQt, FormsCarryTheirNames) {
  for (const char* name :
       {"ToolBar", "btnsearch", "Reconst", "btnPartidas", "btnDerechos", "btnSymbols", "btnTitleCode"}) {
    EXPECT_NE(main_->findChild<QWidget*>(name), nullptr) << name;
  }
  for (const char* name : {"ToolBar", "btnFind", "Reconst", "btnnotas", "btnprevFind", "btnnextFind",
                           "ObservText", "DBPage", "FalseScrollBar", "btnUp", "btnDown"}) {
    EXPECT_NE(texts_->findChild<QWidget*>(name), nullptr) << name;
  }
  // The show and clear search items wait for a search; later windows'
  // commands are there with their shortcuts, disabled.
  for (const char* name : {"opcMostrarBusqueda", "opcLimpiarBusqueda"}) {
    QAction* a = main_->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_FALSE(a->isEnabled()) << name;
  }
  EXPECT_EQ(main_->findChild<QAction*>("opcInformacionAdicional")->shortcut(),
            QKeySequence(Qt::CTRL | Qt::Key_A));
  // The duties window's commands are bound.
  EXPECT_TRUE(main_->findChild<QAction*>("opcPaises")->isEnabled());
  EXPECT_EQ(main_->findChild<QAction*>("opcPaises")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_TRUE(main_->findChild<QAction*>("opcInforme")->isEnabled());
  EXPECT_EQ(main_->findChild<QAction*>("opcInforme")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  EXPECT_TRUE(main_->findChild<QWidget*>("btnPaises")->isEnabled());
  // F5/F6 start disabled.
  EXPECT_FALSE(texts_->findChild<QWidget*>("btnprevFind")->isEnabled());
  EXPECT_FALSE(texts_->findChild<QWidget*>("btnnextFind")->isEnabled());
}

TEST_F(WindowsQt, TextsToolBarInItsGroupsWithTheNotesButtonBold) {
  texts_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts_.get()));
  QWidget* bar = texts_->findChild<QWidget*>("ToolBar");
  ASSERT_NE(bar, nullptr);
  // Left to right, the separators between the groups.
  const char* order[] = {"btnPrint",    "btnFind",     "Reconst", "btnnotas",        "Bevel2",
                         "btnprevFind", "btnnextFind", "Bevel1",  "btnExplicativas", "Bevel3",
                         "Label1",      "ObservText"};
  int right = -1;
  for (const char* name : order) {
    auto* w = bar->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->isVisible()) << name;
    EXPECT_GT(w->x(), right) << name;
    right = w->geometry().right();
  }
  for (const char* name : {"Bevel1", "Bevel2", "Bevel3"}) {
    auto* bevel = bar->findChild<QFrame*>(name);
    ASSERT_NE(bevel, nullptr) << name;
    EXPECT_EQ(bevel->frameShape(), QFrame::VLine) << name;
    EXPECT_EQ(bevel->frameShadow(), QFrame::Sunken) << name;
    EXPECT_GT(bevel->height(), 0) << name;
  }
  EXPECT_TRUE(bar->findChild<QWidget*>("btnnotas")->font().bold());
  for (const char* name : {"btnPrint", "btnFind", "Reconst", "btnprevFind", "btnExplicativas"})
    EXPECT_FALSE(bar->findChild<QWidget*>(name)->font().bold()) << name;
  Save(bar, "texts_toolbar.png");
}

TEST_F(WindowsQt, MainBarLaidOutFromTheLeftWithTheTitleCodeAtTheRight) {
  QWidget* bar = main_->findChild<QWidget*>("ToolBar");
  const auto at = [bar](const char* name) { return bar->findChild<QWidget*>(name)->geometry(); };
  EXPECT_EQ(at("btnsearch").topLeft(), QPoint(4, 2));
  EXPECT_EQ(bar->height(), at("btnsearch").height() + 4);
  const char* order[] = {"btnsearch", "Reconst", "btnPaises", "btnPartidas", "btnDerechos",
                         "btnSymbols"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_EQ(at(order[i]).left(), at(order[i - 1]).right() + 1 + 4) << order[i];
  main_->resize(main_->width() + 120, main_->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return at("btnTitleCode").right() + 1 == bar->width() - 4; },
                              kWaitMs))
      << at("btnTitleCode").right() << " in " << bar->width();
  EXPECT_EQ(main_->minimumWidth(),
            at("btnSymbols").right() + 1 + at("btnTitleCode").width() + 16);
}

TEST_F(WindowsQt, TextsBarLaidOutFromTheLeftOverAPageWithItsFixedHeader) {
  // A line with symbols chosen while the window is hidden.
  texts_->GotoCode("0201100000 ");
  texts_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts_.get()));
  QWidget* bar = texts_->findChild<QWidget*>("ToolBar");
  const auto at = [bar](const char* name) { return bar->findChild<QWidget*>(name)->geometry(); };
  // Each control 4 pixels after the one before, a separator 2 wide in the
  // middle of its 14 pixels, everything centred in the bar's height.
  EXPECT_EQ(at("btnPrint").left(), 4);
  EXPECT_EQ(at("btnFind").left(), at("btnPrint").right() + 1 + 4);
  EXPECT_EQ(at("Reconst").left(), at("btnFind").right() + 1 + 4);
  EXPECT_EQ(at("Bevel2").left(), at("btnnotas").right() + 1 + 4 + 4);
  EXPECT_EQ(at("Bevel2").width(), 2);
  EXPECT_EQ(at("btnprevFind").left(), at("btnnotas").right() + 1 + 4 + 14);
  for (const char* name : {"btnPrint", "btnnotas", "Label1", "ObservText"})
    EXPECT_LE(std::abs(at(name).top() - (bar->height() - at(name).bottom() - 1)), 1) << name;
  EXPECT_EQ(at("ObservText").right() + 1, bar->width() - 4);
  auto* observ = bar->findChild<QLabel*>("ObservText");
  EXPECT_EQ(observ->height(), observ->fontMetrics().boundingRect("Wg").height() + 4);
  // Its symbols fitted again to the panel as shown: whole.
  ASSERT_FALSE(texts_->Logic().State().Observ.empty());
  EXPECT_EQ(observ->text(), ui::qt::FromAnsi(texts_->Logic().State().Observ));

  // The header: "Código" as wide as the code column, never pressed.
  NewHeaderWidget* header = texts_->Header();
  ASSERT_TRUE(header->isVisible());
  TObjectPage& page = texts_->DBPage()->Page();
  EXPECT_EQ(header->geometry().top(), page.ContentRect().top - header->height());
  EXPECT_GE(page.ContentRect().top, header->height()) << "the rows start under the header";
  ASSERT_EQ(header->Model().Sections().size(), 2u);
  EXPECT_EQ(header->Model().SectionWidth(1), 80);
  for (int x : {10, header->Model().SectionWidth(0) + 20}) {
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(header->Model().ActiveSection(), -1) << x;
  }

  // The observations panel is window-coloured, as the page is.
  const QImage shown = texts_->grab().toImage();
  const QRect panel(observ->mapTo(texts_.get(), QPoint(0, 0)), observ->size());
  const QPoint page_corner = texts_->DBPage()->mapTo(
      texts_.get(), QPoint(page.ContentRect().left + 2, texts_->DBPage()->height() - 4));
  EXPECT_EQ(shown.pixelColor(panel.right() - 3, panel.center().y()),
            shown.pixelColor(page_corner));
  EXPECT_EQ(shown.pixelColor(page_corner), ui::qt::ToQColor(ui::clWindow));
  Save(texts_.get(), "texts_window.png");

  // Ctrl+End selects the last row in view, not the tariff's last line.
  ASSERT_EQ(TextsLine(*texts_), "0201100000 ");
  texts_->DBPage()->setFocus();
  QTest::keyClick(texts_->DBPage(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(page.SelectedIndex(), page.VisibleCount() - 1);
  EXPECT_NE(TextsLine(*texts_), "9706900000 ");
  QTest::keyClick(texts_->DBPage(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(page.SelectedIndex(), 0);
}

// Shows the duties of `digits` through the search prompt.
void TypeCode(TMainForm& main, const char* digits) {
  WhenModal([digits](QWidget* prompt) {
    QTest::keyClicks(prompt->focusWidget(), digits);
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(&main, Qt::Key_F2);
  QApplication::processEvents();
}

std::string SelectedRowText(TFDerechos& duties) {
  const tariff::TVaskDerFull* e = duties.Logic().SelectedEntry();
  return e ? e->Der().GetText() : "<none>";
}

TEST_F(WindowsQt, PaisesPicksTheOriginTabAndTheEntryNamingTheCountry) {
  TypeCode(*main_, "2208701000");
  ASSERT_TRUE(duties_->isVisible());
  struct Case {
    const char* typed;
    int tab;
    const char* row;  // the entry selected; nil: row 0
  } cases[] = {
      {"Jap", 4, "JP, KR"},        // named by a preference of TER
      {"Estados", 4, "K1CA, US"},  // first named by a measure
      {"Francia", 0, nullptr},     // no entry names it: the first
  };
  for (const Case& c : cases) {
    QTabBar* tabs = duties_->Tabs();
    tabs->setCurrentIndex(5);  // elsewhere first
    WhenModal([&](QWidget* lookup) {
      auto* l = static_cast<TLookUpPais*>(lookup);
      l->Filter()->clear();  // it starts with the last country chosen
      QTest::keyClicks(l->Filter(), c.typed);
      QTest::keyClick(l->Filter(), Qt::Key_Return);

    });
    QApplication::setActiveWindow(main_.get());
    QTest::keyClick(main_.get(), Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), c.tab) << c.typed;
    EXPECT_EQ(duties_->Logic().Tabs().Current(), c.tab) << c.typed;
    if (c.row)
      EXPECT_EQ(SelectedRowText(*duties_), c.row) << c.typed;
    else
      EXPECT_EQ(duties_->Logic().SelectedRow(), 0) << c.typed;
    EXPECT_EQ(duties_->Paises()->Model().ItemIndex(), duties_->Logic().SelectedRow()) << c.typed;
  }
  Save(duties_.get(), "duties_after_paises.png");
}

TEST_F(WindowsQt, CtrlIReportsForTheEntrysOnlyCountryAndCtrlKSwitchesTheTariff) {
  TypeCode(*main_, "0401100000");
  duties_->Tabs()->setCurrentIndex(4);
  const auto& rows = duties_->Logic().Rows();
  int za = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->Der().GetText() == "S1JP") za = static_cast<int>(i);
  ASSERT_GE(za, 0);
  duties_->ShowLine(4, za);
  std::string title;
  bool report_down = false;
  WhenModal([&](QWidget* viewer) {
    title = viewer->windowTitle().toStdString();
    report_down = duties_->findChild<QPushButton*>("btnInforme")->isDown();
    viewer->close();
  });
  QApplication::setActiveWindow(main_.get());
  QTest::keyClick(main_.get(), Qt::Key_I, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_NE(title.find("Informe"), std::string::npos) << title;
  EXPECT_TRUE(report_down);
  EXPECT_FALSE(duties_->findChild<QPushButton*>("btnInforme")->isDown());

  // Hidden, the window shows first (on row 0, which names no country): the
  // look-up asks, Cancel ends the report.
  duties_->close();
  title.clear();
  WhenModal([&](QWidget* lookup) {
    title = lookup->windowTitle().toStdString();
    QTest::keyClick(lookup, Qt::Key_Escape);
  });
  QApplication::setActiveWindow(main_.get());
  QTest::keyClick(main_.get(), Qt::Key_I, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(duties_->isVisible());
  EXPECT_NE(title.find("pa\xc3\xadses"), std::string::npos) << title;
  EXPECT_FALSE(duties_->findChild<QPushButton*>("btnInforme")->isDown());

  const bool canary = duties_->CanaryMode();
  QTest::keyClick(main_.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_NE(duties_->CanaryMode(), canary);
  QTest::keyClick(duties_->Paises(), Qt::Key_K, Qt::ControlModifier);  // forwarded
  EXPECT_EQ(duties_->CanaryMode(), canary);
  duties_->SetTransferMode(true);  // no tariff switch in a Transfer session
  QTest::keyClick(main_.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(duties_->CanaryMode(), canary);
}

TEST_F(WindowsQt, ClosingAPendingTransferAsksWithNoAsDefault) {
  Startup().TransferSettled = false;
  QString default_button;
  WhenModal([&](QWidget* box) {
    for (QPushButton* b : box->findChildren<QPushButton*>())
      if (b->isDefault()) default_button = b->text().remove('&');
    QTest::keyClick(box, Qt::Key_Return);  // the default: No
  });
  main_->close();
  QApplication::processEvents();
  EXPECT_EQ(default_button, "No");
  EXPECT_TRUE(main_->isVisible());
  Startup().TransferSettled = true;  // settled: no question
  main_->close();
  EXPECT_FALSE(main_->isVisible());
}

TEST_F(WindowsQt, OnlyHorizontalResizingAndStayOnTop) {
  // The height is the tool bar's; the width is the user's, down to the buttons'.
  EXPECT_EQ(main_->minimumHeight(), main_->maximumHeight());
  EXPECT_GT(main_->maximumWidth(), main_->minimumWidth());
  EXPECT_GE(main_->minimumWidth(), main_->findChild<QWidget*>("btnTitleCode")->sizeHint().width());
  QAction* on_top = main_->findChild<QAction*>("opcOnTop");
  on_top->trigger();
  EXPECT_TRUE(main_->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(on_top->isChecked());
  EXPECT_TRUE(main_->isVisible());
  on_top->trigger();
  EXPECT_FALSE(main_->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WindowsQt, TheSymbolTablesShowWithTheButtonDown) {
  auto* button = main_->findChild<QToolButton*>("btnSymbols");
  ASSERT_TRUE(button->isEnabled());
  bool down = false;
  QString title;
  WhenModal([&](QWidget* view) {
    down = button->isChecked();
    title = view->findChild<QLabel*>("RightToolBar")->text();
    Save(view, "symbol_tables.png");
    view->close();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(down);
  EXPECT_EQ(title, QString::fromUtf8("Tablas de Símbolos"));
  EXPECT_FALSE(button->isChecked());
}

TEST_F(WindowsQt, TheIndexChapterLinkSearchesForTheChapter) {
  bool selection_menu = true;
  WhenModal([&](QWidget* w) {
    auto* view = static_cast<TFHtmlView*>(w);
    selection_menu = view->SelectionMenu()->isEnabled();
    EXPECT_NE(ui::qt::ToAnsi(view->Viewer()->toPlainText()).find("Animales vivos"), std::string::npos);
    // What a click on "Cap. 09" hands the window.
    view->Viewer()->OnHotSpotClick("C9");
  });
  main_->findChild<QAction*>("opcIndiceArancel")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(selection_menu);  // the index is shown with the selection off
  // The window closed, then the chapter was searched as if typed.
  EXPECT_EQ(TextsLine(*texts_), "09         ");
  EXPECT_TRUE(texts_->isVisible());
}

TEST_F(WindowsQt, CtrlNShowsTheChapterNoteOfTheCurrentLine) {
  texts_->GotoCode("0101210000 ");
  QString title;
  WhenModal([&](QWidget* view) {
    title = view->findChild<QLabel*>("RightToolBar")->text();
    view->close();
  });
  QTest::keyClick(main_.get(), Qt::Key_N, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(title, QString::fromUtf8("Capítulo 1"));
  // Ctrl+A follows the line's notes, as btnnotas does.
  EXPECT_EQ(main_->findChild<QAction*>("opcInformacionAdicional")->isEnabled(),
            texts_->findChild<QToolButton*>("btnnotas")->isEnabled());
}

TEST_F(WindowsQt, CtrlAltF12CentresTheActiveWindow) {
  texts_->Show();
  // The place goes back at the end: the program's settings file keeps it
  // for the other cases.
  const QRect place = texts_->geometry();
  struct Restore {
    QWidget* w;
    QRect r;
    ~Restore() { w->setGeometry(r); }
  } restore{texts_.get(), place};
  texts_->resize(300, 200);
  texts_->move(0, 0);
  QApplication::setActiveWindow(texts_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(texts_.get()));
  // Shift held: not the key.
  QTest::keyClick(texts_->DBPage(), Qt::Key_F12,
                  Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(texts_->pos(), QPoint(0, 0));
  QTest::keyClick(texts_->DBPage(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
  const QPoint centre = texts_->frameGeometry().center();
  EXPECT_LE((centre - screen).manhattanLength(), 4) << centre.x() << "," << centre.y();
}

TEST_F(WindowsQt, HintsGoToTheStatusPanelWhileTheyDoNotFloat) {
  MainSettings().HintFloating = false;
  texts_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts_.get()));
  auto* bar = texts_->findChild<QLabel*>("StatusBar");
  ASSERT_TRUE(bar->isVisible());
  auto hint = [](QWidget* control) {
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &e);
  };
  hint(texts_->findChild<QWidget*>("btnFind"));
  EXPECT_EQ(bar->text(),
            QString::fromUtf8(" Buscar Texto en Partidas o Selecciona un Código - F2"));
  EXPECT_FALSE(QToolTip::isVisible());
  // A disabled control shows no hint at all.
  hint(texts_->findChild<QWidget*>("btnprevFind"));
  EXPECT_EQ(bar->text(),
            QString::fromUtf8(" Buscar Texto en Partidas o Selecciona un Código - F2"));
  // Floating again: the panel goes with the next show.
  MainSettings().HintFloating = true;
  texts_->hide();
  texts_->Show();
  EXPECT_FALSE(bar->isVisible());
  // A floating hint comes up at once, over the control, and the panel keeps
  // its text.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
  hint(texts_->findChild<QWidget*>("btnFind"));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(),
            QString::fromUtf8("Buscar Texto en Partidas o Selecciona un Código - F2"));
  QToolTip::hideText();
}

std::string HitLine(tariff::TCustomSearch& search, int hit) {
  tariff::TCodeKey key;
  const int current = search.GetCurrent();
  search.GetResultKey(hit, key);
  std::string text = tariff::CodeKeyText(key);
  if (current >= 0) search.GetResultKey(current, key);
  return text;
}

TEST_F(WindowsQt, ResultsWindowMovedByKeysReturnedWithEscAndChosen) {
  texts_->Show();
  texts_->GotoCode("8471       ");
  const std::string before = TextsLine(*texts_);
  main_->Logic().SearchFor("aparatos");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  auto* btnsearch = main_->findChild<QToolButton*>("btnsearch");
  EXPECT_TRUE(btnsearch->isChecked());
  tariff::TCustomSearch& search = results_->Search();
  const tariff::TSCodeList& list = search.ResultList();
  ASSERT_GE(list.Count(), 3);
  EXPECT_EQ(results_->StatusText().toStdString(),
            " Encontradas " + std::to_string(search.Count()) + " apariciones en " +
                std::to_string(list.Count()) + " partidas");
  ObjectPageWidget* page = results_->DBPage();
  // Each row moved to puts the texts window on the code's first hit.
  for (int row = 1; row < 3; ++row) {
    QTest::keyClick(page, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(page->Page().SelectedIndex(), row);
    EXPECT_EQ(search.GetCurrent(), list.Item(row).Tag);
    EXPECT_EQ(TextsLine(*texts_), HitLine(search, list.Item(row).Tag));
  }
  // The header's sections stay titles.
  QTest::mouseClick(results_->Header(), Qt::LeftButton, {}, QPoint(20, 8));
  EXPECT_EQ(results_->Header()->Model().ActiveSection(), -1);
  EXPECT_EQ(page->Page().SelectedIndex(), 2);
  Save(results_.get(), "results.png");
  // A key the window does not keep reaches the main window's router: F2
  // opens its prompt.
  EXPECT_TRUE(OpensModal(page, Qt::Key_F2, Qt::NoModifier));

  QTest::keyClick(page, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(results_->isVisible());
  EXPECT_FALSE(btnsearch->isChecked());
  EXPECT_EQ(TextsLine(*texts_), before);

  // Shown again, moved and chosen with Enter: the texts keep the code.
  main_->Logic().MostrarBusqueda();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  QTest::keyClick(page, Qt::Key_End);
  QApplication::processEvents();
  const std::string chosen = TextsLine(*texts_);
  EXPECT_NE(chosen, before);
  QTest::keyClick(page, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(results_->isVisible());
  EXPECT_TRUE(texts_->isVisible());
  EXPECT_EQ(TextsLine(*texts_), chosen);

  // A double click on a row chooses it likewise.
  main_->Logic().MostrarBusqueda();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->Page().VisibleCount() > 1; }, kWaitMs));
  const TObjectPageListItem& r1 = page->Page().Row(1);
  const QPoint at(page->Page().ContentRect().left + 40, r1.Top + r1.Height / 2);
  QTest::mouseClick(page, Qt::LeftButton, {}, at);
  QTest::mouseDClick(page, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_FALSE(results_->isVisible());
  EXPECT_EQ(TextsLine(*texts_), HitLine(search, list.Item(1).Tag));
}

TEST_F(WindowsQt, ResultsPlacementSurvivesARestart) {
  // Nothing stored yet: under the main window, 3/4 of the screen wide and
  // half as high.
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(results_->x(), 0);
  EXPECT_EQ(results_->size(), QSize(screen.width() * 3 / 4, screen.height() / 2));
  results_->move(40, 60);
  results_->resize(500, 300);
  const QRect placed = results_->geometry();
  Windows().results = nullptr;
  results_.reset();
  results_ = std::make_unique<TFBusquedas>(*main_);
  Windows().results = results_.get();
  EXPECT_EQ(results_->geometry(), placed);
}

// The windows on a copy of the sample that Damage has changed.
class DamagedSampleQt : public WindowsQt {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    dir_ = fs::path(::testing::TempDir()) /
           ("damaged_sample_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::copy(fs::path(VELOR_TARIFF_DATA) / "sample", dir_, fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(Damage(dir_));
    WindowsQt::SetUp();
  }
  void TearDown() override {
    WindowsQt::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string DataDir() const override { return dir_.string() + "/"; }
  virtual void Damage(const std::filesystem::path& data) = 0;

  std::filesystem::path dir_;
};

// A copy of the sample whose description records are cut in half: the
// search still finds its codes (the word indexes are whole), their texts
// cannot be read.
class UnreadableTextsQt : public DamagedSampleQt {
 protected:
  void Damage(const std::filesystem::path& data) override {
    const std::filesystem::path texts = data / "FILE-I.DTF";
    std::filesystem::resize_file(texts, std::filesystem::file_size(texts) / 2);
  }
};

TEST_F(UnreadableTextsQt, RowsSayTheirTextCannotBeReadAndOneBoxNamesTheFile) {
  // Every box the run brings, by the text it shows, answered with Enter.
  std::vector<std::string> boxes;
  std::function<void(QWidget*)> answer = [&](QWidget* box) {
    std::string text;
    for (QWidget* part : box->findChildren<QWidget*>())
      text += part->accessibleDescription().toStdString();
    boxes.push_back(text);
    QTest::keyClick(box, Qt::Key_Return);
    WhenModal(answer);
  };
  WhenModal(answer);
  main_->Logic().SearchFor("productos");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  // The box comes from the paint that first reads the cut texts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kWaitMs)) << "no box came";
  Save(results_.get(), "results_unreadable.png");

  // The codes are all there, as on the whole sample; those whose text is
  // beyond the cut say so instead of showing an empty row.
  const tariff::TSCodeList& list = results_->Search().ResultList();
  EXPECT_EQ(results_->StatusText().toStdString(), " Encontradas 5 apariciones en 4 partidas");
  const TObjectPage& page = results_->DBPage()->Page();
  ASSERT_EQ(page.VisibleCount(), list.Count());
  int unreadable = 0;
  for (int row = 0; row < page.VisibleCount(); ++row) {
    const auto& item = static_cast<const TDBPageItem&>(*page.Row(row).Item);
    EXPECT_EQ(std::string(item.Desc().Key(), 11), std::string(list.Item(row).Key, 11)) << row;
    const std::string text = item.Desc().DisplayText();
    EXPECT_FALSE(text.empty()) << row;
    if (text == "texto ilegible") ++unreadable;
  }
  EXPECT_GT(unreadable, 0);
  EXPECT_LT(unreadable, list.Count());
  // One box, after the paint, naming the file the fault lies in.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("FILE-I.DTF"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("17803"), std::string::npos) << boxes[0];
  // Painting and refilling the page again brings no second box.
  results_->DBPage()->Page().Invalidate();
  results_->DBPage()->update();
  QTest::qWait(kQuietMs);
  EXPECT_EQ(boxes.size(), 1u);
}

// A copy of the sample whose word index has one damaged chain: the first
// record of the word PRODUCTOS names itself as the next one, so a search
// for it stops with the engine's damaged-tree code partway through.
class DamagedChainQt : public DamagedSampleQt {
 protected:
  void Damage(const std::filesystem::path& data) override {
    BreakChain(data / "FILE-S.IDF", "PRODUCTOS");
  }

  static unsigned Get16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
  }
  static void Put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  }
  // Finds the leaf entry of `word` under key 0 (every page of the tree is
  // visited: the file is small) and makes the first item of its chain of
  // records name itself as the next. The index layout: a header page
  // (page size at 832, key descriptors from 41), internal pages {u16 count,
  // u16 child 0, items {key, u16 child}}, leaves {u16 count, items {key,
  // u16 set page, u16 item}}, chain items of 14 bytes {prev page, prev item,
  // next page, next item, ...} from the descriptor's first-item offset.
  static void BreakChain(const std::filesystem::path& index, const std::string& word) {
    std::ifstream in(index, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t page = Get16(b, 832), key = 41;
    ASSERT_TRUE(b[key + 42] & 1) << "key 0 is not chained";
    const std::size_t length = static_cast<unsigned char>(b[key + 41]);
    const std::size_t leaf_item = static_cast<unsigned char>(b[key + 50]);
    const int height = static_cast<unsigned char>(b[key + 51]);
    const std::size_t first_item = Get16(b, key + 62);
    std::string wanted = word;
    wanted.resize(length, ' ');
    std::size_t chain_at = 0;
    std::function<void(unsigned, int)> visit = [&](unsigned p, int level) {
      const std::size_t at = p * page;
      ASSERT_LT(at + page, b.size() + 1);
      const unsigned count = Get16(b, at);
      if (level < height) {
        visit(Get16(b, at + 2), level + 1);
        for (unsigned i = 1; i < count; ++i)
          visit(Get16(b, at + 4 + (i - 1) * (length + 2) + length), level + 1);
        return;
      }
      for (unsigned i = 0; i < count; ++i) {
        const std::size_t item = at + 2 + i * leaf_item;
        if (b.compare(item, length, wanted) != 0) continue;
        const unsigned set = Get16(b, item + length), n = Get16(b, item + length + 2);
        chain_at = set * page + first_item + 14 * n;
        ASSERT_FALSE(Get16(b, chain_at + 4) == set && Get16(b, chain_at + 6) == n)
            << word << " has a single record";
        Put16(b, chain_at + 4, set);
        Put16(b, chain_at + 6, n);
      }
    };
    visit(Get16(b, key + 52), 1);
    ASSERT_NE(chain_at, 0u) << word << " not found";
    std::ofstream(index, std::ios::binary | std::ios::trunc) << b;
  }
};

// A search that stops on damage leaves an empty search: "Mostrar Búsqueda"
// and "Limpiar Búsqueda" off, no results window, nothing of the previous
// search's status; the next search works as on a fresh start.
TEST_F(DamagedChainQt, ASearchStoppedByDamageLeavesAnEmptySearch) {
  auto* mostrar = main_->findChild<QAction*>("opcMostrarBusqueda");
  auto* limpiar = main_->findChild<QAction*>("opcLimpiarBusqueda");
  ASSERT_NE(mostrar, nullptr);
  ASSERT_NE(limpiar, nullptr);
  tariff::TCustomSearch& search = results_->Search();
  const auto status = [&] {
    return " Encontradas " + std::to_string(search.Count()) + " apariciones en " +
           std::to_string(search.ResultList().Count()) + " partidas";
  };
  main_->Logic().SearchFor("leche");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  ASSERT_GT(search.Count(), 0);
  EXPECT_EQ(results_->StatusText().toStdString(), status());
  EXPECT_TRUE(mostrar->isEnabled());

  std::int32_t code = 0;
  try {
    main_->Logic().SearchFor("productos");
  } catch (const dblayer::EDBError& e) {
    code = e.ErrorCode();
  }
  EXPECT_EQ(code, 17805) << "the engine's code for a damaged tree";
  QApplication::processEvents();
  EXPECT_EQ(search.Count(), 0);
  EXPECT_EQ(search.ResultList().Count(), 0);
  EXPECT_FALSE(results_->isVisible());
  EXPECT_FALSE(mostrar->isEnabled());
  EXPECT_FALSE(limpiar->isEnabled());
  // Alt+F2 has nothing to show.
  QTest::keyClick(main_.get(), Qt::Key_F2, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_FALSE(results_->isVisible());

  main_->Logic().SearchFor("leche");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(results_.get()));
  EXPECT_GT(search.Count(), 0);
  EXPECT_EQ(results_->StatusText().toStdString(), status());
  EXPECT_TRUE(mostrar->isEnabled());
}

// F2 whose search stops on damage shows the error box once, and the prompt
// does not come back after it: from the main window and from the texts
// window that passes its keys on.
TEST_F(DamagedChainQt, TheSearchKeyIsSpentByItsErrorBox) {
  texts_->Show();
  QApplication::processEvents();
  const struct {
    const char* name;
    QWidget* target;
  } rows[] = {{"main window", main_.get()}, {"texts window", texts_->DBPage()}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The modal windows in the order they came: the prompt, answered with
    // the word the first time and closed with Esc any later time, and the
    // boxes by their text, answered with Enter. The watch for a window
    // after the last one stays armed; it does nothing once the row is done.
    std::vector<std::string> seen;
    auto watching = std::make_shared<bool>(true);
    std::function<void(QWidget*)> answer = [&, watching](QWidget* modal) {
      if (!*watching) return;
      if (modal == &main_->Prompt()) {
        const bool first = seen.empty();
        seen.push_back("prompt");
        QWidget* field = modal->focusWidget();
        if (first) {
          QTest::keyClicks(field, "productos");
          WhenModal(answer, modal);
          QTest::keyClick(field, Qt::Key_Return);
        } else {
          QTest::keyClick(field, Qt::Key_Escape);
        }
        return;
      }
      std::string text;
      for (QWidget* part : modal->findChildren<QWidget*>())
        text += part->accessibleDescription().toStdString();
      const bool damage = text.find("17805") != std::string::npos &&
                          text.find("FILE-S.IDF") != std::string::npos;
      seen.push_back(damage ? "box 17805 FILE-S.IDF" : "box " + text);
      WhenModal(answer, modal);
      QTest::keyClick(modal, Qt::Key_Return);
    };
    WhenModal(answer);
    QTest::keyClick(r.target, Qt::Key_F2);
    QApplication::processEvents();
    *watching = false;
    EXPECT_EQ(seen, (std::vector<std::string>{"prompt", "box 17805 FILE-S.IDF"}));
    // The key works again afterwards.
    EXPECT_TRUE(OpensModal(r.target, Qt::Key_F2, Qt::NoModifier));
  }
}

// Copies of the sample whose duty table leads the code 0101.21.00.00 to
// another code's record (Damage of the two fixtures below; their tests'
// names differ, for the copies and settings files are named by them).
class ExchangedDutiesQt : public DamagedSampleQt {
 protected:
  // F2, `code` typed at the prompt and Return: the texts of the boxes that
  // came, each answered with Enter.
  std::vector<std::string> F2(const char* code) {
    std::vector<std::string> boxes;
    auto watching = std::make_shared<bool>(true);
    std::function<void(QWidget*)> answer = [&, watching, code](QWidget* modal) {
      if (!*watching) return;
      if (modal == &main_->Prompt()) {
        QTest::keyClicks(modal->focusWidget(), code);
        WhenModal(answer, modal);
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        return;
      }
      std::string text;
      for (QWidget* part : modal->findChildren<QWidget*>())
        text += part->accessibleDescription().toStdString();
      boxes.push_back(text);
      WhenModal(answer, modal);
      QTest::keyClick(modal, Qt::Key_Return);
    };
    WhenModal(answer);
    QTest::keyClick(main_.get(), Qt::Key_F2);
    QApplication::processEvents();
    *watching = false;
    return boxes;
  }
  std::string TitleCode(QWidget* w, const char* name) {
    auto* button = w->findChild<QToolButton*>(name);
    return button ? button->text().toStdString() : "";
  }
  // F2 0101210000 gives the damage box naming the index file and leaves
  // the windows without duties; a code whose entry is sound reads as ever.
  void ExpectTheDamageBoxAndNoOtherCodesDuties() {
    const std::vector<std::string> boxes = F2("0101210000");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Error 17794 en el archivo  'FILE-D.IDF'"), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Archivo IDF dañado"), std::string::npos) << boxes[0];
    for (const std::string& title :
         {TitleCode(duties_.get(), "BtnTitleCode"), TitleCode(main_.get(), "btnTitleCode")}) {
      EXPECT_NE(title, "0101.29.00.00");
      EXPECT_NE(title, "0102.21.00.00");
    }
    EXPECT_EQ(duties_->Paises()->Model().Count(), 0);
    EXPECT_TRUE(duties_->Logic().Rows().empty());

    EXPECT_TRUE(F2("0101300000").empty());
    EXPECT_EQ(TitleCode(duties_.get(), "BtnTitleCode"), "0101.30.00.00");
    EXPECT_GT(duties_->Paises()->Model().Count(), 0);
  }
};

// The first two keys of the duty index exchanged: 0101.21.00.00 leads to
// the record of 0101.29.00.00 (11.5 % for 0 %).
class ExchangedDutyKeysQt : public ExchangedDutiesQt {
 protected:
  void Damage(const std::filesystem::path& data) override {
    test::ExchangeFirstLeafKeys(data / "FILE-D.IDF");
  }
};

TEST_F(ExchangedDutyKeysQt, TheCodeOfAnExchangedKeyGivesTheDamageBoxAndNoOtherCodesDuties) {
  ExpectTheDamageBoxAndNoOtherCodesDuties();
}

// Two duty records of the same length exchanged in the record file: the
// place of 0101.21.00.00 holds the record of 0102.21.00.00.
class ExchangedDutyRecordsQt : public ExchangedDutiesQt {
 protected:
  void Damage(const std::filesystem::path& data) override {
    test::ExchangeRecords(data / "FILE-D.DTF", 0, "0101210000 ", "0102210000 ");
  }
};

TEST_F(ExchangedDutyRecordsQt, TheCodeOfAnExchangedRecordGivesTheDamageBoxAndNoOtherCodesDuties) {
  ExpectTheDamageBoxAndNoOtherCodesDuties();
}

// ---------------------------------------------------------------------------
// The smaller windows the main and texts windows open: the about box, the
// reconstruction window and the configuration dialog.

tariff::TCodeKey& PaddedKey(const char* digits) {
  static tariff::TCodeKey key;
  tariff::PadCodeKey(digits, static_cast<int>(std::strlen(digits)), key);
  return key;
}

void Picture(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR), name);
  EXPECT_TRUE(ui::qt::test::NotBlank(image)) << name;
}

// The smaller windows' tests change the settings file: each on a file of
// its own, as the cases may run at once.
class SecondaryMain : public WindowsQt {
 protected:
  void SetUp() override {
    WindowsQt::SetUp();
    ini_ = ::testing::TempDir() + "windows_qt_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
  }
};

TEST_F(SecondaryMain, AboutBoxFromItsMenuItemAndTheLibrariesFromItsPicture) {
  QAction* about = main_->findChild<QAction*>("opcAcercade");
  ASSERT_TRUE(about->isEnabled());
  std::string page;
  QString libraries_caption;
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* box = dynamic_cast<TAboutBox*>(w);
    ASSERT_NE(box, nullptr);
    shown = true;
    page = ui::qt::ToAnsi(box->Info()->toPlainText());
    EXPECT_EQ(box->findChild<QLabel*>("ProductName")->text(), "dbVelor");
    EXPECT_EQ(box->findChild<QLabel*>("Version")->text(), QString::fromUtf8("Versión 8.24"));
    Picture(box, "about.png");
    WhenModal(
        [&](QWidget* m) {
          libraries_caption = m->windowTitle();
          QTest::keyClick(m, Qt::Key_Return);
        },
        box);
    QTest::mouseClick(box->Picture(), Qt::LeftButton);
    QTest::mouseClick(box->findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  });
  about->trigger();
  ASSERT_TRUE(shown);
  EXPECT_NE(page.find("Tipo:\n" + std::to_string(sizeof(void*) * 8) + " bits"), std::string::npos) << page;
  EXPECT_NE(page.find("INI:\n" + ini_), std::string::npos) << page;
  EXPECT_NE(page.find("navi_windows_qt_test"), std::string::npos) << page;  // EXE
  EXPECT_EQ(libraries_caption, ui::qt::FromAnsi(AppCaption(codepage::Ansi("Librerías usadas").view())));
}

// The reconstruction of the texts window's code from `button`; the window
// is looked at, pictured when `picture` is set, and closed with Esc.
struct Seen {
  int rows = -1;
  bool main_down = false, texts_down = false;
  QString title, header;
};

Seen Reconstruct(TMainForm& main, TFPartidas& texts, const std::function<void()>& open,
                 const char* picture) {
  Seen seen;
  WhenModal([&](QWidget* w) {
    auto* window = dynamic_cast<TFReconstruccion*>(w);
    if (window == nullptr) return;
    seen.rows = window->Page()->Page().VisibleCount();
    seen.title = window->windowTitle();
    seen.header = ui::qt::FromAnsi(window->Header()->Model().Sections()[1].text);
    seen.main_down = main.findChild<QToolButton*>("Reconst")->isChecked();
    seen.texts_down = texts.findChild<QToolButton*>("Reconst")->isChecked();
    if (picture != nullptr) Picture(window, picture);
    QTest::keyClick(window->Page(), Qt::Key_Escape);
  });
  open();
  QApplication::processEvents();
  return seen;
}

TEST_F(SecondaryMain, ReconstructionFromBothButtonsShowsTheHeadingsAndReleasesThem) {
  texts_->Show();
  texts_->GotoCode(PaddedKey("8471300000"));
  QToolButton* main_button = main_->findChild<QToolButton*>("Reconst");
  QToolButton* texts_button = texts_->findChild<QToolButton*>("Reconst");
  ASSERT_NE(texts_button, nullptr);
  ASSERT_TRUE(main_button->isEnabled());

  Seen heading = Reconstruct(
      *main_, *texts_, [&] { QTest::mouseClick(main_button, Qt::LeftButton); }, "reconstruccion.png");
  EXPECT_EQ(heading.rows, 2);
  EXPECT_EQ(heading.title, ui::qt::FromAnsi(AppCaption(codepage::Ansi("Reconstrucción Jerárquica").view())));
  EXPECT_EQ(heading.header, QString::fromUtf8("Descripción"));
  EXPECT_TRUE(heading.main_down && heading.texts_down);
  EXPECT_FALSE(main_button->isChecked());
  EXPECT_FALSE(texts_button->isChecked());
  // Its place is kept on closing, in the program's own settings file as
  // every window's.
  foundation::TXIniFile ini(foundation::DefaultIniFileName());
  EXPECT_NE(ini.ReadString(foundation::UserSectionName("Reconstruccion"), "Width", ""), "");

  texts_->GotoCode(PaddedKey("84"));
  Seen chapter =
      Reconstruct(*main_, *texts_, [&] { QTest::mouseClick(texts_button, Qt::LeftButton); }, nullptr);
  EXPECT_EQ(chapter.rows, 1);
  EXPECT_TRUE(chapter.main_down && chapter.texts_down);
  EXPECT_FALSE(main_button->isChecked());
  EXPECT_FALSE(texts_button->isChecked());

  // Ctrl+R from the texts window.
  QApplication::setActiveWindow(texts_.get());
  Seen by_key = Reconstruct(*main_, *texts_, [&] {
    QTest::keyClick(texts_->DBPage(), Qt::Key_R, Qt::ControlModifier);
  }, nullptr);
  EXPECT_EQ(by_key.rows, 1);
  EXPECT_FALSE(texts_button->isChecked());
}

TEST_F(SecondaryMain, ConfigurationAppliesReachTheWindowsAndTheSettings) {
  foundation::SetDecimalSeparator('.');
  QAction* app = main_->findChild<QAction*>("opcApp");
  ASSERT_TRUE(app->isEnabled());
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    shown = true;
    form->findChildren<QRadioButton*>()[1]->click();  // "&Panel inferior"
    auto* top = form->findChild<QLineEdit*>("ebSup");
    top->setText("");
    QTest::keyClicks(top, "1.5");
    form->TabSet()->setCurrentIndex(1);
    form->findChild<QCheckBox*>("cbMedit")->click();
    form->TabSet()->setCurrentIndex(2);
    form->findChild<QCheckBox*>("cbANSIMode")->click();
    QTest::mouseClick(form->findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  });
  app->trigger();
  foundation::ResetSeparatorsFromLocale();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(main_->Logic().Settings().HintFloating);
  EXPECT_TRUE(main_->Logic().Settings().TransferANSI);
  EXPECT_FALSE(MainSettings().HintFloating);
  EXPECT_TRUE(MainSettings().TransferANSI);
  foundation::TXIniFile ini(ini_);
  const std::string origins = foundation::UserSectionName("ORIGENES");
  EXPECT_EQ(ini.ReadInteger(origins, "MEDIT", -1), 0);
  EXPECT_EQ(ini.ReadInteger(origins, "TER", -1), 1);
  EXPECT_EQ(ini.ReadString(foundation::UserSectionName("DBVelor"), "HTMLTOP", ""), "1.50");

  // Shown again, the dialog shows what was applied; Cancel leaves it.
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->findChild<QCheckBox*>("cbMedit")->isChecked());
    EXPECT_TRUE(form->findChild<QCheckBox*>("cbTerc")->isChecked());
    EXPECT_TRUE(form->findChildren<QRadioButton*>()[1]->isChecked());
    form->findChildren<QRadioButton*>()[0]->click();
    QTest::mouseClick(form->findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
  });
  app->trigger();
  EXPECT_FALSE(main_->Logic().Settings().HintFloating);
  EXPECT_FALSE(MainSettings().HintFloating);
}

TEST_F(SecondaryMain, TheDutiesWindowsTabsFollowTheOriginsApplied) {
  TFDerechos duties;
  OriginTabs::Flags all;
  all.fill(true);
  duties.CurrentTextsCode = [] { return std::string(PaddedKey("2208701000"), sizeof(tariff::TCodeKey)); };
  duties.Create(all, true);
  duties.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&duties));
  ASSERT_EQ(duties.Tabs()->currentIndex(), 4);  // TER at the first show
  DerechosOptions options(duties);
  MainConfigTargets targets(Windows(), &options);
  ConfigOptions config;
  TConfigLogic logic(targets, config);
  ConfigValues v = logic.Show({"2", "2", "2", "2"});
  EXPECT_TRUE(v.origins.checked[4]);
  v.origins.checked[0] = false;
  v.origins.checked[1] = false;
  v.origins.checked[4] = false;  // the tab shown
  ASSERT_TRUE(logic.ApplySettings(v));
  EXPECT_FALSE(duties.Tabs()->isTabVisible(4));
  EXPECT_FALSE(duties.Tabs()->isTabVisible(1));
  EXPECT_EQ(duties.Tabs()->currentIndex(), 2);  // the first origin still checked
  EXPECT_EQ(duties.Logic().Tabs().Current(), 2);
  EXPECT_FALSE(duties.Logic().CeeVisible());
  foundation::TXIniFile ini(ini_);
  EXPECT_EQ(ini.ReadInteger(foundation::UserSectionName("ORIGENES"), "TER", -1), 0);

  // In Transfer mode the tabs stay.
  duties.SetTransferMode(true);
  EXPECT_TRUE(options.TransferMode());
  v.origins.checked.fill(true);
  ASSERT_TRUE(logic.ApplySettings(v));
  EXPECT_FALSE(duties.Tabs()->isTabVisible(4));
}

}  // namespace
}  // namespace velor::navi::qt
