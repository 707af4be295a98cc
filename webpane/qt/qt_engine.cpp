/*
 * Runs one web view in the host's widget and carries calls and events between it and the library.
 * Page signals, bridge messages and key presses reach EngineEvents through a shared Link, whose
 * events pointer is cleared when the engine goes; most document operations are scripts run in an
 * isolated world, with results coming back through Run. Page holds back loads requested while a
 * navigation question is being answered. Prints and saves are counted in Jobs and can outlast the
 * engine, in which case Lingering holds the view until they end or the application quits.
 */
#include "qt_engine.h"

#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <vector>

#include "find_bar.h"
#include "key_map.h"
#include "qt_engine_objects.h"
#include "scripts.h"

namespace webpane::qt {
namespace {

// Scripts in this world share the document with the page but not its JavaScript objects, so page
// scripts cannot reach the bridge object.
constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;

// Returned by reference so that SetPrintDialog can replace the stored function; the default is
// built at first use.
PrintDialog& CurrentPrintDialog() {
  static PrintDialog dialog = [](QPrinter& printer, QWidget* parent) {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                           QStringLiteral("No hay impresoras instaladas en el sistema."));
      return false;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };
  return dialog;
}

SaveDialog& CurrentSaveDialog() {
  static SaveDialog dialog = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Guardar como"), QString(),
                                        QStringLiteral("Página web (*.html *.htm)"));
  };
  return dialog;
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The first variable counts as soon as it is set, whatever its value. The flags variable is
// searched for the switch as a substring, while a command-line argument must equal it.
bool SandboxOff() {
  if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
  if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
    return true;
  return QCoreApplication::arguments().contains(QLatin1String("--no-sandbox"));
}

// The web channel's own client script, run before the library's in the
// isolated world.
QString ChannelClientScript() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Document creation comes before the page's own scripts run, and subframes get the script too.
// Scripts apply to documents loaded afterwards, so the constructor adds them before its first
// load.
void AddScript(QWebEnginePage* page, const QString& name, const QString& source, quint32 world) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(true);
  page->scripts().insert(script);
}

// The prints and saves of one view, from their dialog to the engine's word
// that they are done. While any runs the view stays: the engine delivers
// their results to it, and a printer is in use until its print has finished.
// Once the pane has gone (closed) nothing new starts, and the view goes with
// the last one.
struct Jobs {
  // Becomes null if the view is deleted by other means, such as with its parent widget.
  QPointer<QWebEngineView> view;
  int running = 0;
  bool closed = false;

  // Each increment of `running` needs exactly one End. If the pane closes with two jobs running,
  // the first End leaves 1 and the view stays; the second reaches 0 and deletes it. Deletion is
  // deferred because End can run inside a signal of the view itself.
  void End() {
    if (--running == 0 && closed && view) view->deleteLater();
  }
};

// How long the application's end waits for prints and saves still under way.
constexpr int kExitWaitMs = 60000;

// Views whose pane was destroyed while a print or save of theirs was under
// way. Each goes once its work has ended. When the application's loop
// returns, the work still under way is waited for (within kExitWaitMs) and
// the views are deleted there, before the engine shuts down: it needs every
// page gone first.
class Lingering : public QObject {
 public:
  explicit Lingering(QCoreApplication* app) : QObject(app) {
    connect(app, &QCoreApplication::aboutToQuit, this, &Lingering::Finish);
  }
  // Covers an application that is destroyed without having announced its end. After Finish the
  // list is already empty, so nothing is deleted twice.
  ~Lingering() override { DeleteAll(); }
  void Keep(QWebEngineView* view, std::shared_ptr<Jobs> jobs) {
    // Entries whose view has gone are dropped here, so the list does not grow with every pane
    // closed.
    std::erase_if(kept_, [](const auto& kept) { return kept.first.isNull(); });
    kept_.emplace_back(view, std::move(jobs));
  }

 private:
  bool Running() const {
    // An entry whose view has gone counts as finished, whatever its counter says.
    for (const auto& [view, jobs] : kept_)
      if (view && jobs->running > 0) return true;
    return false;
  }
  void Finish() {
    QDeadlineTimer deadline(kExitWaitMs);
    // Events have to be processed while waiting, since the signals and callbacks that lower the
    // counters arrive through them.
    while (Running() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    DeleteAll();
  }
  void DeleteAll() {
    // Views that are already gone read as null, and deleting null does nothing.
    for (const auto& [view, jobs] : kept_) delete view.data();
    kept_.clear();
  }

  std::vector<std::pair<QPointer<QWebEngineView>, std::shared_ptr<Jobs>>> kept_;
};

QPointer<Lingering>& LingeringKeeper() {
  // Turns null when the application deletes the keeper, so no stale pointer is left behind.
  static QPointer<Lingering> keeper;
  return keeper;
}

Lingering* LingeringViews() {
  SharedProfile();  // makes the keeper with the profile
  return LingeringKeeper();
}

// The engine proper.
class QtEngine final : public Engine {
 public:
  explicit QtEngine(QWidget* host);
  ~QtEngine() override;

  void SetEvents(EngineEvents* events) override;
  // The host may ask for a load while it is answering a navigation request, so the page decides
  // whether to start it now or later.
  void Load(const std::string& url) override { page_->LoadOrDefer(QString::fromStdString(url)); }
  void Back() override { page_->Move(-1); }
  void Forward() override { page_->Move(1); }
  void Resize(int width, int height) override {
    view_->resize(view_->width(), height);
    view_->resize(width, height);
  }
  WaitEnd Wait(const std::function<bool()>& done) override;
  void Wake() override;
  void WriteDocument(const std::string& html, Done<bool> done) override;
  void GetBodyHtml(Done<std::optional<std::string>> done) override;
  void FindStep(const FindRequest& request, Done<std::optional<FindResult>> done) override;
  void ScrollToAnchor(const std::string& name) override {
    page_->runJavaScript(QString::fromStdString(ScrollToAnchorScript(name)), kWorld);
  }
  bool Focus() override;
  void SendCtrlKey(int virtual_key) override;
  void ShowFindBar() override;
  void Print() override;
  void Save() override;
  void ReleaseForm(int64_t form, bool send) override {
    // The id crosses to JavaScript as a double, which is exact for whole numbers up to 2^53.
    emit bridge_->release(static_cast<double>(form), send);
  }

 private:
  // Runs `code` in the isolated world; `done` gets the string result or
  // none, unless the events are gone by then.
  void Run(const std::string& code, std::function<void(std::optional<std::string>)> done);
  void HookKeys();

  // Shared with the page, the bridge, the key filter and pending callbacks: clearing its events
  // pointer once silences them all, and it stays valid after the engine has gone.
  std::shared_ptr<Link> link_ = std::make_shared<Link>();
  // The host owns its widget, and the view is a child of it, so either can be deleted before the
  // engine; these pointers then read as null.
  QPointer<QWidget> host_;
  QPointer<QWebEngineView> view_;
  QPointer<Page> page_;
  QPointer<Bridge> bridge_;
  QPointer<KeyFilter> filter_;
  QPointer<QWidget> filtered_;
  QPointer<FindBar> find_bar_;
  std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();
  // Lives on the stack of Wait. `woken` tells an end caused by Wake from any other end of the
  // loop.
  struct Waiting {
    QEventLoop* loop;
    bool woken;
  };
  std::vector<Waiting*> waits_;
};

QtEngine::QtEngine(QWidget* host) : host_(host) {
  view_ = new QWebEngineView(host);
  jobs_->view = view_;
  page_ = new Page(SharedProfile(), link_, view_);
  view_->setPage(page_);
  bridge_ = new Bridge(link_, page_);
  auto* channel = new QWebChannel(page_);
  channel->registerObject(QStringLiteral("bridge"), bridge_);
  page_->setWebChannel(channel, kWorld);
  AddScript(page_, QStringLiteral("velor-forms"),
            ChannelClientScript() + QString::fromStdString(FormReportScript()), kWorld);
  // This script goes into the page's own world, where what it defines is visible to page scripts.
  AddScript(page_, QStringLiteral("velor-submit"), QString::fromStdString(SubmitShimScript()),
            QWebEngineScript::MainWorld);
  filter_ = new KeyFilter(link_, view_);

  // The handlers hold their own reference to the link. The page can outlive the engine, so the
  // loading handler may use `this` only after finding the events pointer set.
  std::shared_ptr<Link> link = link_;
  QObject::connect(page_, &QWebEnginePage::loadingChanged, page_,
                   [this, link](const QWebEngineLoadingInfo& info) {
                     if (!link->events) return;
                     if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                       link->events->OnLoadStarted();
                       return;
                     }
                     // Must come before the report: OnLoadFinished may destroy the engine, and
                     // `this` is not touched after it.
                     HookKeys();
                     link->events->OnLoadFinished(
                         Utf8(info.url().toString()),
                         info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                   });
  QObject::connect(page_, &QWebEnginePage::urlChanged, page_, [link](const QUrl& url) {
    if (link->events) link->events->OnUrlChanged(Utf8(url.toString()));
  });
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, page_, [link] {
    if (link->events) link->events->OnRendererGone();
  });
  view_->setGeometry(0, 0, host->width(), host->height());
  view_->show();
  // Loaded directly and not through Start, so this first blank page is not put to the host as a
  // navigation.
  page_->load(QUrl(QStringLiteral("about:blank")));
}

QtEngine::~QtEngine() {
  // Comes first so that nothing reports to the owner during the teardown, and waits are woken.
  SetEvents(nullptr);
  // A print or save that was queued but has not begun sees this and does nothing.
  jobs_->closed = true;
  if (!view_) return;
  view_->hide();
  if (jobs_->running == 0) {
    // Deferred because the destructor can run inside one of the page's own signals, which still
    // needs the page when it returns.
    view_->deleteLater();
    return;
  }
  // A print or save is under way: the view leaves the host's widget (which
  // may go right after) and waits for it hidden; a dialog still open for it
  // is cancelled, as the pane it was asked from is gone.
  view_->setParent(nullptr);
  LingeringViews()->Keep(view_, jobs_);
  // Rejecting ends the dialog's nested loop; the print or save code then resumes, finds the jobs
  // closed and calls End. The view is handed to the keeper before that, so it is tracked
  // throughout.
  for (QDialog* dialog : view_->findChildren<QDialog*>()) dialog->reject();
}

void QtEngine::SetEvents(EngineEvents* events) {
  link_->events = events;
  if (events) return;
  // Every signal handler and script callback checks the emptied link.
  if (filtered_ && filter_) filtered_->removeEventFilter(filter_);
  // Waits in progress test their condition once more, then find no events and return kQuit.
  Wake();
}

// Keyboard input goes to the view's focus proxy, a widget that the engine creates and may replace,
// so this runs after each load. If the proxy is unchanged nothing happens; otherwise the filter
// moves from the old widget to the new one.
void QtEngine::HookKeys() {
  QWidget* target = view_ ? view_->focusProxy() : nullptr;
  if (!target || target == filtered_) return;
  if (filtered_) filtered_->removeEventFilter(filter_);
  filtered_ = target;
  target->setProperty("VelorHWND", QVariant::fromValue(static_cast<void*>(host_.data())));
  target->installEventFilter(filter_);
}

// Blocks the caller while events go on being handled. The condition is tested before the first
// loop and after every wake, so a wake meant for something else only causes another round. Waits
// can nest, each with its own loop.
Engine::WaitEnd QtEngine::Wait(const std::function<bool()>& done) {
  while (!done()) {
    if (!link_->events) return WaitEnd::kQuit;
    QEventLoop loop;
    Waiting waiting{&loop, false};
    waits_.push_back(&waiting);
    loop.exec();
    // The entry points into this stack frame and must be gone before the frame is.
    std::erase(waits_, &waiting);
    // Ended by anything but Wake: the application's exit, which has ended
    // the host's own loop as well.
    if (!waiting.woken) return WaitEnd::kQuit;
  }
  return WaitEnd::kDone;
}

// Wakes every nested wait, not just the innermost, since any of their conditions may have changed.
// An outer wait can return only after the inner ones have unwound.
void QtEngine::Wake() {
  for (Waiting* waiting : waits_) {
    waiting->woken = true;
    waiting->loop->exit();
  }
}

// A script result that is not a string, such as undefined, is passed on as none. Once the events
// are gone `done` is not called at all, so a caller must not rely on it for cleanup.
void QtEngine::Run(const std::string& code, std::function<void(std::optional<std::string>)> done) {
  std::shared_ptr<Link> link = link_;
  page_->runJavaScript(QString::fromStdString(code), kWorld,
                       [link, done = std::move(done)](const QVariant& result) {
                         if (!link->events) return;
                         if (result.typeId() == QMetaType::QString) {
                           done(Utf8(result.toString()));
                         } else {
                           done(std::nullopt);
                         }
                       });
}

void QtEngine::WriteDocument(const std::string& html, Done<bool> done) {
  Run(WriteDocumentScript(html), [done](const std::optional<std::string>& result) {
    // A missing result becomes an empty string, so it counts as failure like every text other than
    // "ok".
    done(result.value_or(std::string()).compare("ok") == 0);
  });
}

void QtEngine::GetBodyHtml(Done<std::optional<std::string>> done) {
  Run(BodyHtmlScript(), std::move(done));
}

void QtEngine::FindStep(const FindRequest& request, Done<std::optional<FindResult>> done) {
  Run(FindStepScript(request), [done](std::optional<std::string> result) {
    done(result ? ParseFindResult(*result) : std::nullopt);
  });
}

// Returns false without moving the focus when the view is gone, hidden or disabled. The focus
// proxy is preferred because it is the widget that takes the keys.
bool QtEngine::Focus() {
  if (!view_ || !view_->isVisible()) return false;
  QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_.data();
  if (!target->isEnabled()) return false;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

// For 0x43 this sends Ctrl+C straight to the widget that takes the keys. Once HookKeys has run,
// these presses pass through KeyFilter and are reported to the host like typed ones.
void QtEngine::SendCtrlKey(int virtual_key) {
  QPointer<QWidget> target = view_->focusProxy() ? view_->focusProxy() : view_.data();
  int key = QtKeyForLetter(virtual_key);
  QKeyEvent ctrl_down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QKeyEvent key_down(QEvent::KeyPress, key, Qt::ControlModifier);
  QKeyEvent ctrl_up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QKeyEvent key_up(QEvent::KeyRelease, key, Qt::NoModifier);
  for (QKeyEvent* event : {&ctrl_down, &key_down, &ctrl_up, &key_up}) {
    // Handling one event may delete the widget, so it is checked before each send. sendEvent
    // delivers synchronously, which is why the events can live on the stack.
    if (!target) return;
    QCoreApplication::sendEvent(target, event);
  }
}

void QtEngine::ShowFindBar() {
  QPointer<QWebEngineView> view = view_;
  // Runs from the event loop, with the view as context so that it is dropped if the view is
  // deleted first. The view may still outlive the engine, hence the check of the link before
  // `this` is used.
  QTimer::singleShot(0, view, [this, view, link = link_] {
    if (!link->events) return;
    if (!find_bar_) find_bar_ = new FindBar(view);
    find_bar_->Open();
  });
}

void QtEngine::Print() {
  QPointer<QWebEngineView> view = view_;
  // Captures the jobs and the view but not `this`, because the engine may be destroyed while the
  // dialog is open or the print is running.
  QTimer::singleShot(0, view, [view, jobs = jobs_] {
    if (jobs->closed) return;  // the pane went before the print began
    // Counted before the dialog opens: its nested loop can destroy the pane, and only a nonzero
    // count makes the destructor keep the view.
    ++jobs->running;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    bool go = CurrentPrintDialog()(*printer, view);
    // The view and the pane are checked again, as both may have gone while the dialog was open.
    if (!go || !view || jobs->closed) {
      jobs->End();
      return;
    }
    // Printing to a PDF file keeps the text (the printer path draws the
    // pages as pictures).
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
      // Connected before the print starts so the signal cannot be missed, and single-shot so that
      // this handler does not lower the counter again at a later print.
      QObject::connect(view->page(), &QWebEnginePage::pdfPrintingFinished, view,
                       [jobs](const QString&, bool) { jobs->End(); }, Qt::SingleShotConnection);
      view->page()->printToPdf(printer->outputFileName(), printer->pageLayout());
      return;
    }
    // The printer lives until the engine has finished with it.
    QObject::connect(view, &QWebEngineView::printFinished, view,
                     [printer, jobs](bool) { jobs->End(); }, Qt::SingleShotConnection);
    view->print(printer.get());
  });
}

void QtEngine::Save() {
  QPointer<QWebEngineView> view = view_;
  QTimer::singleShot(0, view, [view, jobs = jobs_] {
    if (jobs->closed) return;  // the pane went before the save began
    ++jobs->running;
    QString path = CurrentSaveDialog()(view);
    if (path.isEmpty() || !view || jobs->closed) {
      jobs->End();
      return;
    }
    // The HTML arrives later through a callback, so the job stays counted until the file has been
    // dealt with.
    view->page()->toHtml([path, jobs](const QString& html) {
      // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
      // write leaves an existing file untouched.
      QSaveFile file(path);
      if (file.open(QIODevice::WriteOnly)) {
        file.write(html.toUtf8());
        file.commit();
      }
      jobs->End();
    });
  });
}

}  // namespace

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) {
  std::shared_ptr<Link> link = link_;  // THtml may let the adapter go meanwhile
  if (!link->events) return false;
  if (blank_asked_ && main_frame && url == QUrl(QStringLiteral("about:blank"))) {
    blank_asked_ = false;
    return true;
  }
  // While this is above zero, LoadOrDefer queues instead of loading. If the host asks for "b"
  // while answering for "a", "b" is queued, the count returns to 0, and RunDeferred starts "b"
  // from the event loop.
  ++answering_;
  bool go = link->events->OnNavigationRequest(
      Utf8(url.toString()), main_frame,
      type == NavigationTypeFormSubmitted ? NavigationKind::kFormSubmission : NavigationKind::kOther);
  --answering_;
  RunDeferred();
  return go;
}

void Page::LoadOrDefer(const QString& url) {
  if (answering_ > 0) {
    deferred_.append(url);
  } else {
    Start(url);
  }
}

void Page::Start(const QString& url) {
  // Only the exact text takes the blank-page path; "about:blank#name" is loaded like any other
  // URL.
  if (url != QLatin1String("about:blank")) {
    load(QUrl(url));
    return;
  }
  AskForBlank([this] { load(QUrl(QStringLiteral("about:blank"))); });
}

// Only the sign of `step` matters, and with no entry in that direction nothing happens. The target
// entry is looked up first because a blank page has to be put to the host here.
void Page::Move(int step) {
  QWebEngineHistory* list = history();
  if (step < 0 ? !list->canGoBack() : !list->canGoForward()) return;
  QWebEngineHistoryItem item = step < 0 ? list->backItem() : list->forwardItem();
  QWebEnginePage::WebAction action = step < 0 ? Back : Forward;
  if (item.url() != QUrl(QStringLiteral("about:blank"))) {
    triggerAction(action);
    return;
  }
  AskForBlank([this, action] { triggerAction(action); });
}

void Page::AskForBlank(std::function<void()> go_on) {
  // The engine asks nobody before it loads about:blank: the report is made
  // here, from the event loop, and the request that may still come for it
  // passes unasked.
  QTimer::singleShot(0, this, [this, link = link_, go_on = std::move(go_on)] {
    if (!link->events) return;
    ++answering_;
    bool go = link->events->OnNavigationRequest("about:blank", true, NavigationKind::kOther);
    --answering_;
    if (!go || !link->events) return;
    blank_asked_ = true;
    go_on();
    RunDeferred();
  });
}

void Page::RunDeferred() {
  if (answering_ > 0 || deferred_.isEmpty()) return;
  // Started from the event loop because the engine may still be waiting for the answer to the
  // current request.
  QTimer::singleShot(0, this, [this] {
    QStringList urls;
    // Emptied before any load starts, so a load queued meanwhile goes into a fresh list, and a
    // second timer finds nothing left to do.
    urls.swap(deferred_);
    for (const QString& next : urls) Start(next);
  });
}

// New windows and tabs requested by the page open in this same page.
QWebEnginePage* Page::createWindow(WebWindowType) { return this; }

void Bridge::post(const QString& message) {
  std::shared_ptr<Link> link = link_;
  if (link->events) link->events->OnBridgeMessage(Utf8(message));
}

// Always returns false: a key press is reported to the host but never withheld from the page. Keys
// without a code are not reported.
bool KeyFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  std::shared_ptr<Link> link = link_;
  if (!link->events) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  int code = VirtualKey(*key);
  if (code == 0) return false;
  Qt::KeyboardModifiers held = key->modifiers();
  link->events->OnKey({code, held.testFlag(Qt::AltModifier), held.testFlag(Qt::ControlModifier),
                       held.testFlag(Qt::ShiftModifier)});
  return false;
}

QWebEngineProfile* SharedProfile() {
  // The application owns the profile. The pointer turns null when the profile is deleted, and the
  // next call then makes a new one.
  static QPointer<QWebEngineProfile> profile;
  if (!profile) {
    // The application deletes its children in the order they were made.
    LingeringKeeper() = new Lingering(QCoreApplication::instance());
    profile = new QWebEngineProfile(QStringLiteral("webpane"), QCoreApplication::instance());
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) {
                       // Every download is cancelled, and the page it came from, if it is one of
                       // ours, tells the host that the navigation was dropped.
                       download->cancel();
                       if (auto* page = qobject_cast<Page*>(download->page())) page->Dropped();
                     });
  }
  return profile;
}

void Page::Dropped() {
  std::shared_ptr<Link> link = link_;
  if (link->events) link->events->OnNavigationDropped();
}

void SetPrintDialog(PrintDialog dialog) { CurrentPrintDialog() = std::move(dialog); }
void SetSaveDialog(SaveDialog dialog) { CurrentSaveDialog() = std::move(dialog); }

// The order matters: the thread check needs the application object, and SandboxOff reads its
// arguments. The root check is there because Chromium refuses to run as root with its sandbox on.
QString CannotStart() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return QStringLiteral("no QApplication");
  if (QThread::currentThread() != app->thread()) return QStringLiteral("not the GUI thread");
  if (geteuid() == 0 && !SandboxOff())
    return QStringLiteral("running as root with the engine's sandbox on");
  return QString();
}

}  // namespace webpane::qt

// `host_window` must really point to a QWidget, as the cast from void* cannot check it. Null is
// returned when the engine cannot start here.
std::unique_ptr<webpane::Engine> webpane::CreateEngine(void* host_window) {
  if (!host_window || !qt::CannotStart().isEmpty()) return nullptr;
  return std::make_unique<qt::QtEngine>(static_cast<QWidget*>(host_window));
}
