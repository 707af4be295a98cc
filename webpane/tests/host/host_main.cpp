// An outside host of libwebpane.so, as a real one would be: a Qt Widgets
// program that loads the library at run time, finds the eleven functions by
// name and drives pages it serves itself on loopback. It checks the messages
// and results, writes a picture of its window and exits 0 when all held.
//   webpane_host <libwebpane.so> <picture.png>
#include <dlfcn.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "../test_server.h"
#include "webpane.h"

// Fontconfig and the web engine keep process-wide objects until exit on
// purpose; the sanitizer build's leak checker ignores them (and only them).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WebEngineCore.so\n";
}

namespace {

int failures = 0;

#define CHECK(condition)                                                  \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                         \
    }                                                                     \
  } while (0)

struct Api {
  decltype(&HtmlCreate) create;
  decltype(&HtmlDestroy) destroy;
  decltype(&HtmlNotifier) notifier;
  decltype(&HtmlResize) resize;
  decltype(&HtmlSetUrl) set_url;
  decltype(&HtmlSetText) set_text;
  decltype(&HtmlGetText) get_text;
  decltype(&HtmlFind) find;
  decltype(&HtmlPrint) print;
  decltype(&HtmlSetFocus) set_focus;
  decltype(&HtmlNavigate) navigate;
};

template <typename F>
bool Resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  if (!out) std::fprintf(stderr, "missing export %s\n", name);
  return out != nullptr;
}

std::vector<std::string> messages;

int WEBPANE_API Notify(THtml*, const char* message, int zero, void* user) {
  CHECK(zero == 0);
  CHECK(user == &messages);
  messages.push_back(message);
  return 1;
}

std::string Text(const Api& api, THtml* html) {
  int length = 0;
  CHECK(api.get_text(html, nullptr, &length) == -1);
  if (length <= 0) return {};
  std::string text(length, '\0');
  CHECK(api.get_text(html, text.data(), &length) == 0);
  text.resize(length - 1);
  return text;
}

bool Seen(const std::string& message) {
  for (const auto& m : messages)
    if (m == message) return true;
  return false;
}

// Lets the event loop run until `message` has come (history moves are
// reported from the loop); false after two minutes, long enough for two
// cores shared by ten busy processes each.
bool AwaitMessage(const std::string& message) {
  QDeadlineTimer deadline(120000);
  while (!Seen(message) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  return Seen(message);
}

void Run(const Api& api, QWidget& window, webpane::test::TestServer& server, const char* png) {
  THtml* html = nullptr;
  CHECK(api.create(&html, &window) == 0);
  if (!html) return;
  CHECK(api.notifier(html, &Notify, &messages) == &messages);
  CHECK(api.resize(html, window.width(), window.height()) == 0);

  server.Serve("/hello", "<html><body><h1>Hola</h1></body></html>");
  std::string hello = server.Url("/hello").toStdString();
  CHECK(api.set_url(html, hello.c_str()) == 0);
  CHECK(Text(api, html) == "<h1>Hola</h1>");
  CHECK(Seen("N:" + hello));

  const std::string text =
      "<h2 style=\"color:#1040c0\">Arancel</h2><p>Partida 0101 caballos vivos</p>";
  CHECK(api.set_text(html, text.c_str()) == 0);
  CHECK(Text(api, html) == text);
  char small[8];
  int length = sizeof small;
  CHECK(api.get_text(html, small, &length) == -1);
  CHECK(length == static_cast<int>(text.size()) + 1);
  CHECK(std::string(small) == text.substr(0, 7));

  CHECK(api.find(html, "caballos", 0) == 0);
  CHECK(api.set_focus(html) == 0);
  CHECK(api.navigate(html, 2) == 0);
  messages.clear();
  CHECK(api.navigate(html, -1) == 0);  // back to the served page
  CHECK(AwaitMessage("N:" + hello));
  CHECK(Text(api, html) == "<h1>Hola</h1>");
  // Forward goes to the blank page again; the text was written once.
  CHECK(api.navigate(html, 1) == 0);
  CHECK(AwaitMessage("N:about:blank"));
  CHECK(Text(api, html).empty());
  CHECK(api.set_text(html, text.c_str()) == 0);
  CHECK(Text(api, html) == text);
  CHECK(api.set_url(html, nullptr) == -1);
  CHECK(api.find(nullptr, "x", 0) == -1);

  QImage picture = window.grab().toImage();
  CHECK(picture.save(png));
  std::printf("picture: %s\n", png);
  CHECK(api.destroy(html) == 0);
}

// A pane destroyed while its print dialog is up (the library's own: a
// printer's, or the notice that there is none), and the program ending at
// once: the dialog is cancelled and nothing reaches the gone pane.
void DestroyWhilePrintDialogIsUp(const Api& api, QWidget& window, QApplication& app) {
  THtml* html = nullptr;
  CHECK(api.create(&html, &window) == 0);
  if (!html) {
    app.exit(1);
    return;
  }
  CHECK(api.set_text(html, "<p>Partida 0101</p>") == 0);
  CHECK(Text(api, html) == "<p>Partida 0101</p>");
  auto* poll = new QTimer(&app);
  QDeadlineTimer deadline(120000);
  QObject::connect(poll, &QTimer::timeout, [=, &api, &app] {
    bool up = QApplication::activeModalWidget() != nullptr;
    if (!up && !deadline.hasExpired()) return;
    poll->stop();
    CHECK(up);
    CHECK(api.destroy(html) == 0);
    app.exit(failures ? 1 : 0);
  });
  poll->start(5);
  CHECK(api.print(html) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: webpane_host <libwebpane.so> <picture.png>\n");
    return 2;
  }
  // As root the engine needs its sandbox off; this program says so for
  // itself, the library never does.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);

  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  Api api{};
  bool all = Resolve(library, "HtmlCreate", api.create) & Resolve(library, "HtmlDestroy", api.destroy) &
             Resolve(library, "HtmlNotifier", api.notifier) & Resolve(library, "HtmlResize", api.resize) &
             Resolve(library, "HtmlSetUrl", api.set_url) & Resolve(library, "HtmlSetText", api.set_text) &
             Resolve(library, "HtmlGetText", api.get_text) & Resolve(library, "HtmlFind", api.find) &
             Resolve(library, "HtmlPrint", api.print) & Resolve(library, "HtmlSetFocus", api.set_focus) &
             Resolve(library, "HtmlNavigate", api.navigate);
  if (!all) return 1;

  QWidget window;
  window.setWindowTitle(QStringLiteral("webpane host"));
  window.resize(640, 360);
  window.show();
  webpane::test::TestServer server;
  QTimer::singleShot(0, [&] {
    Run(api, window, server, argv[2]);
    DestroyWhilePrintDialogIsUp(api, window, app);
  });
  int rc = app.exec();
  dlclose(library);  // stays mapped: the library is linked nodelete
  return rc;
}
