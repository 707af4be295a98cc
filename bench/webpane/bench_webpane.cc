// The web-browser host library on the real engine, offscreen: the cost of
// showing and reading back text as it grows, against the engine's own
// setHtml/toHtml, and of a find step as the page grows. Ratios within one run.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "qt/qt_engine.h"
#include "webpane.h"

namespace {

// A body of about `bytes` bytes in the form the engine writes back.
std::string Body(size_t bytes, const char* last_word = nullptr) {
  std::string body;
  for (int i = 0; body.size() < bytes; ++i)
    body += "<p>Partida " + std::to_string(i) + " caballos asnos mulos y burd\xC3\xA9ganos vivos</p>\n";
  if (last_word) body += std::string("<p>") + last_word + "</p>\n";
  return body;
}

void RoundTrip(THtml* html, const std::string& text) {
  HtmlSetText(html, text.c_str());
  int length = 0;
  HtmlGetText(html, nullptr, &length);
  std::string back(length, '\0');
  if (HtmlGetText(html, back.data(), &length) != 0) std::fprintf(stderr, "read back failed\n");
}

void EngineRoundTrip(QWebEnginePage& page, const QString& html) {
  QEventLoop loop;
  auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
  page.setHtml(html);
  loop.exec();
  QObject::disconnect(connection);
  page.toHtml([&](const QString&) { loop.quit(); });
  loop.exec();
}

// One find step on a freshly written page (no bookmark yet), best of three.
double FindStepMs(THtml* html, const std::string& text) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    RoundTrip(html, text);
    best = std::min(best, velor::bench::BestMs(1, [&] { HtmlFind(html, "zafiro", 0); }));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine as root needs its sandbox off; this program says so for
  // itself, and keeps its profile beside itself.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string home = std::filesystem::absolute(argv[0]).parent_path() / "webpane-home";
  qputenv("XDG_DATA_HOME", (home + "/data").c_str());
  qputenv("XDG_CACHE_HOME", (home + "/cache").c_str());
  qputenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str());
  std::filesystem::create_directories(home + "/runtime");
  std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);

  QWidget host;
  host.resize(800, 600);
  host.show();
  THtml* html = nullptr;
  if (HtmlCreate(&html, &host) != 0) {
    std::fprintf(stderr, "engine did not start: %s\n", qPrintable(webpane::qt::CannotStart()));
    return 1;
  }

  const std::string one = Body(1 << 20), eight = Body(8 << 20);
  RoundTrip(html, one);  // warm up
  double one_ms = velor::bench::BestMs(3, [&] { RoundTrip(html, one); });
  double eight_ms = velor::bench::BestMs(3, [&] { RoundTrip(html, eight); });

  QWebEnginePage page(webpane::qt::SharedProfile());
  const QString one_q = QString::fromStdString("<html><body>" + one + "</body></html>");
  EngineRoundTrip(page, one_q);
  double engine_ms = velor::bench::BestMs(3, [&] { EngineRoundTrip(page, one_q); });

  const std::string small = Body(100 << 10, "zafiro"), large = Body(1000 << 10, "zafiro");
  double find_small = FindStepMs(html, small);
  double find_large = FindStepMs(html, large);

  HtmlDestroy(html);
  velor::bench::Figure("webpane.text.scaling", eight_ms / one_ms);
  velor::bench::Figure("webpane.text.vs_sethtml", one_ms / engine_ms);
  velor::bench::Figure("webpane.find.scaling", find_large / find_small);
  return 0;
}
