// The library on the real engine, in-process and offscreen, against pages
// served on loopback by the test itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "html.h"
#include "qt/key_map.h"
#include "qt/qt_engine.h"
#include "test_server.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "webpane.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using velor::ui::qt::test::kQuietMs;
using velor::ui::qt::test::kWaitMs;
using velor::ui::qt::test::WaitForValue;
using webpane::test::TestServer;

namespace {

class EngineTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // The engine refuses root with its sandbox on; the test turns it off for
    // itself and keeps the profile and runtime folders in the build tree.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QString home = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane-home");
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    velor::ui::qt::test::App();
  }
  void SetUp() override {
    host.resize(640, 400);
    host.show();
    ASSERT_EQ(HtmlCreate(&html, &host), 0);
    HtmlNotifier(html, &Callback, this);
    view = host.findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override { HtmlDestroy(html); }

  static int Callback(THtml*, const char* message, int, void* user) {
    auto* self = static_cast<EngineTest*>(user);
    self->messages.push_back(message);
    return self->answer ? self->answer(message) : 1;
  }
  std::string Text() {
    int length = 0;
    HtmlGetText(html, nullptr, &length);
    std::string text(length > 0 ? length : 1, '\0');
    EXPECT_EQ(HtmlGetText(html, text.data(), &length), 0);
    text.resize(length > 0 ? length - 1 : 0);
    return text;
  }
  void SetText(const std::string& text) {
    ASSERT_EQ(HtmlSetText(html, text.c_str()), 0);
    Text();  // waits for the written page
  }
  // Runs a script in the page's own world and waits for its result.
  QVariant PageScript(const QString& code) {
    QVariant out;
    bool done = false;
    view->page()->runJavaScript(code, [&](const QVariant& v) {
      out = v;
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << code.toStdString();
    return out;
  }
  bool Saw(const std::string& message, int ms = kWaitMs) {
    return QTest::qWaitFor([&] {
      return std::find(messages.begin(), messages.end(), message) != messages.end();
    }, ms);
  }
  QWidget* PageWidget() { return view->focusProxy() ? view->focusProxy() : view; }

  QWidget host;
  THtml* html = nullptr;
  QWebEngineView* view = nullptr;
  std::vector<std::string> messages;
  std::function<int(const std::string&)> answer;
  TestServer server;
};

// The application, and the engine with it, ends after the last test and
// before the exit's static destruction.
class EndApplication : public ::testing::Environment {
 public:
  void TearDown() override { velor::ui::qt::test::EndApp(); }
};
[[maybe_unused]] ::testing::Environment* const kEndApplication =
    ::testing::AddGlobalTestEnvironment(new EndApplication);

TEST_F(EngineTest, UrlsTextsAndForms) {
  server.Serve("/page", "<html><body><p>served</p></body></html>");
  std::string page = server.Url("/page").toStdString();

  answer = [](const std::string&) { return 0; };
  EXPECT_EQ(HtmlSetUrl(html, page.c_str()), 0);
  EXPECT_TRUE(Saw("N:" + page));
  EXPECT_EQ(Text(), "");  // the blank page it had
  EXPECT_THAT(server.requests, IsEmpty());

  answer = nullptr;
  EXPECT_EQ(HtmlSetUrl(html, page.c_str()), 0);
  EXPECT_EQ(Text(), "<p>served</p>");

  // A host that answers a report by navigating elsewhere: that navigation
  // starts once the answer is given.
  server.Serve("/instead", "<html><body><p>instead</p></body></html>");
  std::string instead = server.Url("/instead").toStdString();
  answer = [&](const std::string& m) {
    if (m != "N:" + server.Url("/refused").toStdString()) return 1;
    EXPECT_EQ(HtmlSetUrl(html, instead.c_str()), 0);
    return 0;
  };
  EXPECT_EQ(HtmlSetUrl(html, server.Url("/refused").toUtf8().constData()), 0);
  EXPECT_TRUE(Saw("N:" + instead));
  EXPECT_EQ(Text(), "<p>instead</p>");
  answer = nullptr;

  const std::string text = "<p title=\"a&amp;b\">Año <b>ñandú</b> \xE2\x82\xAC</p>";
  SetText(text);
  EXPECT_EQ(Text(), text);
  EXPECT_THAT(messages, Contains("N:about:blank"));

  // Forms: GET by its URL; POST held back until the host answers, the
  // submitter among the fields in document order; page-script submit() too.
  server.Serve("/forms",
               "<html><body>"
               "<form id=g action=/get><input name=q value='a b'></form>"
               "<form id=p method=post action='/post?k=v'><input name=a value=1>"
               "<button name=go value=yes>Go</button><input name=b value='x y'></form>"
               "</body></html>");
  EXPECT_EQ(HtmlSetUrl(html, server.Url("/forms").toUtf8().constData()), 0);
  Text();
  messages.clear();
  PageScript("document.getElementById('g').submit()");
  EXPECT_TRUE(Saw("N:" + server.Url("/get?q=a+b").toStdString()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 4; }, kWaitMs));
  EXPECT_EQ(server.requests.back().path, "/get?q=a+b");  // after /page, /instead, /forms
  Text();

  HtmlSetUrl(html, server.Url("/forms").toUtf8().constData());
  Text();
  const std::string post = "N:" + server.Url("/post?k=v").toStdString() + "&a=1&go=yes&b=x+y";
  answer = [&](const std::string& m) { return m == post ? 0 : 1; };
  PageScript("document.querySelector('button').click()");
  EXPECT_TRUE(Saw(post));
  // Refused: nothing is sent after /forms again, however long one watches.
  QTest::qWait(kQuietMs);
  EXPECT_EQ(server.requests.size(), 5);

  answer = nullptr;
  messages.clear();
  PageScript("document.querySelector('button').click()");
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 6; }, kWaitMs));
  EXPECT_EQ(server.requests.back().method, "POST");
  EXPECT_EQ(server.requests.back().body, "a=1&go=yes&b=x+y");
  EXPECT_THAT(messages, ElementsAre(post));  // reported once
  Text();

  // A page script cannot reach the bridge to post a report of its own.
  SetText(
      "<p>x</p><script>try { qt.webChannelTransport.send(JSON.stringify({type: 6, object: "
      "'bridge', method: 'post', args: ['{\"type\":\"form\",\"form\":1,\"action\":\"http://evil/\","
      "\"data\":\"\"}']})); document.title = 'sent'; } catch (e) { document.title = 'no bridge'; "
      "}</script>");
  EXPECT_EQ(PageScript("document.title").toString(), "no bridge");
  QTest::qWait(kQuietMs);  // no report comes
  for (const auto& m : messages) EXPECT_EQ(m.find("evil"), std::string::npos) << m;
}

TEST_F(EngineTest, AnchorsFindKeysAndFrames) {
  // An anchor jump scrolls without a report: the red target at the top.
  SetText(
      "<body style='margin:0'><a id=go href='about:blank#Fin%20al'>go</a>"
      "<div style='height:3000px'></div><a name='Fin al'></a>"
      "<div style='background:#ff0000;height:600px'>target</div></body>");
  messages.clear();
  PageScript("document.getElementById('go').click()");
  // The engine scrolls, then paints: the view is grabbed afresh until the
  // target shows.
  QImage grab;
  EXPECT_EQ(WaitForValue(
                [&] {
                  grab = view->grab().toImage();
                  return grab.pixelColor(20, 20);
                },
                QColor(255, 0, 0)),
            QColor(255, 0, 0));
  EXPECT_GT(PageScript("window.scrollY").toInt(), 2000);
  EXPECT_THAT(messages, IsEmpty());
  QDir().mkpath(VELOR_SCREENS_DIR);
  grab.save(VELOR_SCREENS_DIR "/webpane_anchor.png");

  // Find steps read back by copying the selection.
  SetText("<p style='margin-top:60px'>Alpha beta alpha gamma ALPHA</p>");
  HtmlSetFocus(html);
  std::vector<std::string> copied;
  for (int step = 0; step < 4; ++step) {
    ASSERT_EQ(HtmlFind(html, "alpha", 0), 0);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(PageWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, kWaitMs))
        << "no copy at step " << step;
    copied.push_back(QGuiApplication::clipboard()->text().toStdString());
  }
  EXPECT_THAT(copied, ElementsAre("Alpha", "alpha", "ALPHA", "Alpha"));
  ASSERT_EQ(HtmlFind(html, "alpha", 4 | 8), 0);  // match case, backwards
  QTest::keyClick(PageWidget(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == "alpha"; }, kWaitMs));

  // Keys typed into the page.
  messages.clear();
  QTest::keyClick(PageWidget(), Qt::Key_A);
  QTest::keyClick(PageWidget(), Qt::Key_X, Qt::AltModifier);
  QTest::keyClick(PageWidget(), Qt::Key_F5, Qt::ShiftModifier);
  QTest::keyClick(PageWidget(), Qt::Key_Shift);
  EXPECT_THAT(messages, ElementsAre("K:65:", "K:88:A", "K:116:S"));
  EXPECT_EQ(PageWidget()->property("VelorHWND").value<void*>(), &host);

  // Ctrl+F, answered -1, opens the library's find bar; Esc closes it.
  answer = [](const std::string&) { return -1; };
  ASSERT_EQ(HtmlFind(html, nullptr, 0), 0);
  QFrame* bar = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    bar = view->findChild<QFrame*>();
    return bar && bar->isVisible();
  }, kWaitMs));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(bar->findChild<QLabel*>()->text(), "Buscar:");
  QSignalSpy found(view->page(), &QWebEnginePage::findTextFinished);
  QTest::keyClicks(bar->findChild<QLineEdit*>(), "beta");
  QTest::keyClick(bar->findChild<QLineEdit*>(), Qt::Key_Return);
  ASSERT_TRUE(found.wait(kWaitMs)) << "the bar's search never ended";
  EXPECT_EQ(found.takeFirst().at(0).value<QWebEngineFindTextResult>().numberOfMatches(), 1);
  view->grab().save(VELOR_SCREENS_DIR "/webpane_find_bar.png");
  QTest::keyClick(bar->findChild<QLineEdit*>(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  answer = nullptr;

  // A frame's navigation is reported and leaves the document ready.
  server.Serve("/inner", "<html><body>inner</body></html>");
  std::string inner = server.Url("/inner").toStdString();
  bool ready_at_report = false;
  answer = [&](const std::string& m) {
    if (m == "N:" + inner) ready_at_report = html->DocumentReady();
    return 1;
  };
  SetText("<iframe name=f></iframe><a id=l target=f href='" + inner + "'>l</a>");
  messages.clear();
  PageScript("document.getElementById('l').click()");
  EXPECT_TRUE(Saw("N:" + inner));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, kWaitMs));
  EXPECT_TRUE(ready_at_report);
  EXPECT_TRUE(html->DocumentReady());
}

TEST_F(EngineTest, PrintAndSave) {
  QString pdf = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane_print.pdf");
  QString saved = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane_saved.html");
  QFile::remove(pdf);
  QFile::remove(saved);
  webpane::qt::SetPrintDialog([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  webpane::qt::SetSaveDialog([&](QWidget*) { return saved; });
  answer = [](const std::string&) { return -1; };
  SetText("<p>Arancel aduanero comun</p>");
  // The engine says when the file is written; it is read once after that.
  QSignalSpy printed(view->page(), &QWebEnginePage::pdfPrintingFinished);
  ASSERT_EQ(HtmlPrint(html), 0);
  EXPECT_THAT(messages, Contains("K:80:C"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, kWaitMs)) << "no print ended";
  EXPECT_EQ(printed.at(0).at(0).toString(), pdf);
  EXPECT_TRUE(printed.at(0).at(1).toBool());
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(kWaitMs));
  EXPECT_THAT(text.readAllStandardOutput().toStdString(), HasSubstr("Arancel aduanero comun"));

  // The saved page is committed whole under its name: it is read once it is
  // there.
  QTest::keyClick(PageWidget(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saved); }, kWaitMs)) << "nothing saved";
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_THAT(file.readAll().toStdString(), HasSubstr("<p>Arancel aduanero comun</p>"));
}

// A pane destroyed, and its host widget with it, while a print or save of
// it is on its way: work begun is finished (the view stays hidden until the
// engine is done, then goes), work not yet begun or still in its dialog is
// dropped, and nothing reaches the gone pane.
TEST_F(EngineTest, APaneDestroyedWhileItPrintsOrSavesGoesSafely) {
  enum class When { kAtOnce, kInTheDialog, kOnceStarted };
  struct Case {
    const char* name;
    When when;
    bool save;
    bool written;  // the file comes all the same
  };
  const Case cases[] = {
      {"print, destroyed at once", When::kAtOnce, false, false},
      {"print, destroyed in its dialog", When::kInTheDialog, false, false},
      {"print, destroyed once started", When::kOnceStarted, false, true},
      {"save, destroyed in its dialog", When::kInTheDialog, true, false},
      {"save, destroyed once started", When::kOnceStarted, true, true},
  };
  QString out = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/webpane_gone");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(out);
    auto* pane_host = new QWidget;
    pane_host->resize(320, 200);
    pane_host->show();
    THtml* pane = nullptr;
    ASSERT_EQ(HtmlCreate(&pane, pane_host), 0);
    HtmlNotifier(pane, &Callback, this);
    answer = [](const std::string&) { return -1; };
    QPointer<QWebEngineView> pane_view = pane_host->findChild<QWebEngineView*>();
    ASSERT_EQ(HtmlSetText(pane, "<p>Partida 0101</p>"), 0);
    int length = 0;
    HtmlGetText(pane, nullptr, &length);  // the text is in

    auto destroy = [&] {
      HtmlDestroy(pane);
      delete pane_host;
      pane_host = nullptr;
    };
    bool dialog_up = false;
    // The dialog, modal as the real ones are, stays up until the pane goes
    // (the library cancels it) or a deadline passes.
    auto dialog = [&](QWidget* parent) {
      if (c.when == When::kAtOnce) return true;
      if (c.when == When::kOnceStarted) {
        QTimer::singleShot(0, destroy);  // right after the work is handed over
        return true;
      }
      QDialog box(parent);
      QTimer::singleShot(0, destroy);
      QTimer::singleShot(kWaitMs, &box, &QDialog::accept);
      dialog_up = true;
      return box.exec() == QDialog::Accepted;
    };
    webpane::qt::SetPrintDialog([&](QPrinter& printer, QWidget* parent) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(out);
      return dialog(parent);
    });
    webpane::qt::SetSaveDialog([&](QWidget* parent) { return dialog(parent) ? out : QString(); });
    messages.clear();
    if (c.save) {
      QTest::keyClick(pane_view->focusProxy(), Qt::Key_S, Qt::ControlModifier);
    } else {
      ASSERT_EQ(HtmlPrint(pane), 0);
    }
    if (c.when == When::kAtOnce) destroy();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane_view.isNull(); }, kWaitMs)) << "the view stays";
    EXPECT_EQ(dialog_up, c.when == When::kInTheDialog);
    EXPECT_EQ(QFile::exists(out), c.written);
    EXPECT_EQ(messages, std::vector<std::string>{c.save ? "K:83:C" : "K:80:C"});
    if (pane_host) destroy();
  }
}

TEST_F(EngineTest, ALargeBodyRoundTripsByteForByte) {
  // Three MiB, beyond the 2 MB that the engine takes as a page's own
  // content, in some two hundred long paragraphs: the bytes make the case,
  // and few elements keep the engine's layout of them cheap (tens of
  // thousands of short ones took four times as long).
  std::string body;
  for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) {
    body += "<p class=\"r\">Partida " + std::to_string(i) + " <b>x</b>";
    for (int j = 0; j < 1000; ++j) body += " &amp; a\xC3\xB1o " + std::to_string(j);
    body += "</p>\n";
  }
  SetText(body);
  std::string back = Text();
  EXPECT_EQ(back.size(), body.size());
  EXPECT_TRUE(back == body);
}

TEST_F(EngineTest, TheApplicationsQuitEndsAWaitAndTheHostsLoop) {
  server.Hold("/slow");
  int result = 0;
  int length = 7;
  QTimer::singleShot(0, [&] {
    HtmlSetUrl(html, server.Url("/slow").toUtf8().constData());
    QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    char buffer[8];
    result = HtmlGetText(html, buffer, &length);
  });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(length, 7);
}

TEST_F(EngineTest, CreateRefusesWhereTheEngineCannotRun) {
  THtml* other = nullptr;
  EXPECT_EQ(HtmlCreate(&other, nullptr), -1);
  // Off the GUI thread.
  QThread* thread = QThread::create([&] { EXPECT_EQ(HtmlCreate(&other, &host), -1); });
  thread->start();
  thread->wait();
  delete thread;
  // As root with the engine's sandbox on (the engine would abort the host).
  if (geteuid() == 0) {
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_EQ(HtmlCreate(&other, &host), -1);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  EXPECT_EQ(other, nullptr);
}

// Key events need the application (their keyboard device belongs to it).
class KeyMapTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { EngineTest::SetUpTestSuite(); }
};

TEST_F(KeyMapTest, QtKeysAndScanCodesToWindowsCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scan_code;  // X keycode
    int virtual_key;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 0, 0x41},        {Qt::Key_Z, Qt::ShiftModifier, 0, 0x5A},
      {Qt::Key_7, Qt::NoModifier, 0, 0x37},        {Qt::Key_7, Qt::KeypadModifier, 0, 0x67},
      {Qt::Key_Plus, Qt::KeypadModifier, 0, 0x6B}, {Qt::Key_F12, Qt::NoModifier, 0, 0x7B},
      {Qt::Key_PageDown, Qt::NoModifier, 0, 0x22}, {Qt::Key_Delete, Qt::NoModifier, 0, 0x2E},
      {Qt::Key_Return, Qt::NoModifier, 0, 0x0D},   {Qt::Key_Enter, Qt::KeypadModifier, 0, 0x0D},
      {Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x31},  // Shift+1 on the digit row
      {Qt::Key_Ntilde, Qt::NoModifier, 47, 0xBA},     // the US ';' key
      {Qt::Key_Minus, Qt::NoModifier, 20, 0xBD},      {Qt::Key_Less, Qt::NoModifier, 94, 0xE2},
      {Qt::Key_Ntilde, Qt::NoModifier, 0, 0},         {Qt::Key_Exclam, Qt::NoModifier, 200, 0},
  };
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scan_code, 0, 0);
    EXPECT_EQ(webpane::qt::VirtualKey(event), c.virtual_key) << std::hex << c.key;
  }
}

}  // namespace
