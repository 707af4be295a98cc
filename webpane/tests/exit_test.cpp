// The host's exit while the view of a destroyed pane still waits for its
// print: the application ends with the print under way. It has a program of
// its own, as an application cannot start again once it has ended.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "qt/qt_engine.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "webpane.h"

namespace {

using velor::ui::qt::test::kWaitMs;

int AnswerKeys(THtml*, const char*, int, void*) { return -1; }

TEST(WebpaneExit, TheApplicationEndsWhileADestroyedPanePrints) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QString home = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane-exit-home");
  qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (home + "/cache").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  velor::ui::qt::test::App();

  auto* host = new QWidget;
  host->resize(320, 200);
  host->show();
  THtml* html = nullptr;
  ASSERT_EQ(HtmlCreate(&html, host), 0);
  HtmlNotifier(html, &AnswerKeys, nullptr);
  QPointer<QWebEngineView> view = host->findChild<QWebEngineView*>();
  ASSERT_EQ(HtmlSetText(html, "<p>Partida 0101</p>"), 0);
  int length = 0;
  HtmlGetText(html, nullptr, &length);  // the text is in

  bool asked = false;
  webpane::qt::SetPrintDialog([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane_exit.pdf"));
    asked = true;
    return true;
  });
  ASSERT_EQ(HtmlPrint(html), 0);
  // The print is handed to the engine as the dialog returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, kWaitMs));
  HtmlDestroy(html);
  delete host;
  EXPECT_FALSE(view.isNull()) << "the view went before its print ended";
  QSignalSpy printed(view->page(), &QWebEnginePage::pdfPrintingFinished);
  // The host's loop returns at once, and the application goes.
  velor::ui::qt::test::EndApp();
  EXPECT_TRUE(view.isNull());
  ASSERT_EQ(printed.size(), 1) << "the print was not waited for";
  EXPECT_TRUE(printed.at(0).at(1).toBool());
}

}  // namespace
