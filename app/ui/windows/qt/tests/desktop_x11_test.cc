// The program's windows on an X server of the test's own (Xvfb, 1600 x 1000,
// no window manager) with fresh settings: what only a real X server shows.
// The window the user's last command asked for ends on top of the server's
// stacking whatever closes on the way, and a question shows centred on the
// window it is asked from, every time. Pictures of the screen go to
// <build>/screens/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs.h"
#include "ui/geometry.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_translations.h"
#include "ui/qt/tests/own_x_server.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "windows/qt/tests/program_windows_fixture.h"

namespace velor::navi::qt {
namespace {

const bool kOwnX = ui::qt::test::UseOwnXServer({1600, 1000});

using ui::qt::test::StackingPlace;
using ui::qt::test::WhenModal;

constexpr int kDeadlineMs = ui::qt::test::kWaitMs;

class DesktopX11 : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kOwnX);
    if (!ui::qt::test::OwnXServerUp()) GTEST_SKIP() << ui::qt::test::OwnXServerProblem();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  }
  void TearDown() override {
    if (factory_) Free();
  }

  // F2, the text typed in the search prompt, Enter; done once the prompt is
  // gone and the windows it asked for are up.
  void Search(const char* text) {
    WhenModal([text](QWidget* prompt) {
      // Over the text the prompt offers, whatever of it is selected.
      QTest::keyClick(prompt->focusWidget(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(prompt->focusWidget(), text);
      QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(&Main(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; },
                                kDeadlineMs))
        << "the search prompt for \"" << text << "\" is still up";
  }

  // The shown windows of the program by their place in the server's
  // stacking, top first: what a failure names.
  std::string Stacking() {
    std::string out;
    for (QWidget* w : {static_cast<QWidget*>(&Main()), static_cast<QWidget*>(&Texts()),
                       static_cast<QWidget*>(&Duties()), static_cast<QWidget*>(&Results())})
      out += "\n  " + std::to_string(StackingPlace(w)) + " " + w->windowTitle().toStdString();
    return out;
  }

  void Screen(const char* name) {
    ui::qt::test::SavePicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                              QStringLiteral(VELOR_SCREENS_DIR), name);
  }
};

TEST_F(DesktopX11, TheWindowTheLastCommandAskedForEndsOnTop) {
  struct Case {
    const char* name;
    // After the code and "caballos": what closes the duties window.
    std::function<void()> then;
    // The window that must end above the other of the two.
    bool results_on_top;
  };
  const Case cases[] = {
      // The first line found has no duties: the duties window closes on the
      // way, and the results window the search asked for stays in front.
      {"a word search whose first line has no duties",
       [this] { Search("bufalos"); }, true},
      // The user closes the duties window: the texts window takes the front.
      {"Esc in the duties window",
       [this] {
         Duties().Show();
         QTest::keyClick(Duties().Paises(), Qt::Key_Escape);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    Start({});
    Search("0101210000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Duties().isVisible(); }, kDeadlineMs))
        << "a code with duties opens the duties window";
    Search("caballos");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Results().isVisible() && Texts().isVisible(); },
                                kDeadlineMs));
    ASSERT_TRUE(Duties().isVisible()) << "the first line found has duties";
    c.then();
    // The duties window's close is posted when a line without duties is
    // reached: done once it has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Duties().isVisible(); }, kDeadlineMs))
        << "the duties window did not close";
    QApplication::processEvents();
    const int results = StackingPlace(&Results());
    const int texts = StackingPlace(&Texts());
    ASSERT_GE(results, 0) << Stacking();
    ASSERT_GE(texts, 0) << Stacking();
    if (c.results_on_top)
      EXPECT_LT(results, texts) << "stacking, top first:" << Stacking();
    else
      EXPECT_LT(texts, results) << "stacking, top first:" << Stacking();
    Screen(c.results_on_top ? "x11_results_on_top.png" : "x11_texts_on_top.png");
    Free();
  }
}

TEST_F(DesktopX11, TheTransferKeyQuestionShowsCentredOnTheDutiesWindowEveryTime) {
  // The caller's key 118 is not the one the line computes: the question.
  Make("[DBVelor]\nTransferCheckLiq=1\nShowNews=0\nForceNews=0\n");
  Start({"-sp", "/F:" + dir_.path() + "out.txt", "/L:118", "/P:US", "0401100000"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Duties().isVisible(); }, kDeadlineMs));
  auto* transfer = Duties().findChild<QPushButton*>("btnTransfer");
  ASSERT_NE(transfer, nullptr);
  ASSERT_TRUE(transfer->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Duties(), kDeadlineMs));
  const QRect over = Duties().frameGeometry();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (int ask = 1; ask <= 3; ++ask) {
    SCOPED_TRACE("question " + std::to_string(ask));
    QRect box;
    QString text;
    WhenModal([&](QWidget* w) {
      box = w->frameGeometry();
      if (ask == 1 && QTest::qWaitForWindowExposed(w, kDeadlineMs)) {
        w->repaint();
        Screen("x11_transfer_question.png");
      }
      QTest::keyClick(w, Qt::Key_Escape);  // Cancelar: the session goes on
    });
    QTest::mouseClick(transfer, Qt::LeftButton);
    ASSERT_TRUE(box.isValid()) << "no question";
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; },
                                kDeadlineMs));
    // Centred on the window, inside the work area.
    const ui::Point centred = ui::CentredInside({box.width(), box.height()}, ui::qt::FromQRect(over),
                                                ui::qt::FromQRect(area));
    EXPECT_EQ(std::pair(box.x(), box.y()), std::pair(centred.x, centred.y))
        << "box " << box.width() << "x" << box.height() << " over " << over.x() << ","
        << over.y() << " " << over.width() << "x" << over.height();
  }
  EXPECT_TRUE(Duties().isVisible()) << "the session ended";
}

TEST_F(DesktopX11, ABoxAskedNearTheRightEdgeLiesInsideTheWorkAreaOnceShown) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget near_edge;
  near_edge.setGeometry(area.right() - 150, 300, 120, 80);
  near_edge.show();
  near_edge.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&near_edge, kDeadlineMs));
  QRect shown;
  WhenModal([&](QWidget* w) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kDeadlineMs));
    shown = w->frameGeometry();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  ui::MessageBox("Un aviso bastante largo para que la caja sea ancha", "Aviso", ui::MB_OK);
  ASSERT_TRUE(shown.isValid()) << "no box";
  // Moved left until its right edge meets the area's, at the window's height.
  EXPECT_EQ(shown.right(), area.right());
  EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                    << shown.height();
}

// Qt's own save dialog, as the "Archivo PDF" printer shows it, and the
// question it asks before it replaces a file: in Spanish, with the size and
// type of the files listed in full.
TEST_F(DesktopX11, QtsOwnSaveDialogAndItsQuestionReadInSpanish) {
  if (!QFile::exists(ui::qt::QtTranslationsFolder() + "/" + ui::qt::kQtCatalogue + ".qm"))
    GTEST_SKIP() << "Qt's Spanish catalogue is not installed (Debian package qt6-translations-l10n)";
  ASSERT_TRUE(platform.QtTextsTranslated());
  const QString folder = QString::fromStdString(dir_.path());
  {
    QFile existing(folder + "informe arancelario.pdf");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(25 * 1024 + 300, 'x'));
  }
  ui::SaveFileDialog d;
  d.caption = "Guardar como";
  d.suggested_name = "informe arancelario.pdf";
  d.filter_name = "Documentos PDF";
  d.extension = "pdf";
  std::map<std::string, QString> seen;
  QStringList answers;
  std::vector<std::pair<int, int>> columns;  // per column: width shown, width its texts need
  WhenModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(box, nullptr);
    box->setDirectory(folder);
    auto* list = box->findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; },
                                kDeadlineMs))
        << "the folder's file is not listed";
    box->repaint();
    Screen("x11_save_dialog.png");
    for (int c = 1; c <= 2; ++c) {
      const int shown = list->header()->sectionSize(c);
      list->resizeColumnToContents(c);
      columns.push_back({shown, list->header()->sectionSize(c)});
    }
    seen["look in"] = box->findChild<QLabel*>("lookInLabel")->text();
    seen["file name"] = box->findChild<QLabel*>("fileNameLabel")->text();
    auto* buttons = box->findChild<QDialogButtonBox*>("buttonBox");
    seen["accept"] = buttons->button(QDialogButtonBox::Save)
                         ? buttons->button(QDialogButtonBox::Save)->text()
                         : buttons->buttons().front()->text();
    seen["cancel"] = buttons->button(QDialogButtonBox::Cancel)->text();
    // The name of the file there: the question whether to replace it.
    WhenModal(
        [&](QWidget* question) {
          if (QTest::qWaitForWindowExposed(question, kDeadlineMs)) {
            question->repaint();
            Screen("x11_save_question.png");
          }
          for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
            answers << b->text();
          QTest::keyClick(question, Qt::Key_Escape);
        },
        box);
    QTest::keyClick(box->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(platform.AskSaveFileName(d)) << "cancelled";
  const std::map<std::string, QString> spanish = {
      {"look in", QString::fromUtf8("Ver en:")},
      {"file name", QString::fromUtf8("&Nombre de fichero:")},
      {"accept", QString::fromUtf8("&Guardar")},
      {"cancel", QString::fromUtf8("Cancelar")},
  };
  for (const auto& [what, text] : spanish)
    EXPECT_EQ(seen[what].toStdString(), text.toStdString()) << what;
  EXPECT_EQ(answers.join('|').toStdString(), QString::fromUtf8("&Sí|&No").toStdString())
      << "the question whether to replace the file";
  for (std::size_t c = 0; c < columns.size(); ++c)
    EXPECT_GE(columns[c].first, columns[c].second) << "column " << c + 1 << " cut";
}

}  // namespace
}  // namespace velor::navi::qt
