#include "windows/qt/qt_window_factory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "ui/qt/qt_canvas.h"
#include "ui/windows/qt/derechos_form.h"
#include "windows/qt/duties_binding.h"
#include "windows/qt/busquedas_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/main_form_updates.h"
#include "windows/qt/note_viewers_qt.h"
#include "windows/qt/splash_screen.h"
#include "windows/qt/texts_form.h"

namespace velor::navi::qt {
namespace {

// How long the splash waits to be shown before it is painted anyway.
constexpr int kSplashExposeMs = 2000;

// Once the main window has been painted for the first time, the duties
// window, still hidden, is painted once into an image of its own: the fonts
// of its controls are realised, their glyphs rasterised and the style's
// pictures drawn then; and the common characters of those fonts are
// measured and shaped (a code's texts bring characters the picture did not
// show), so that a code's first look at its duties costs what a later one
// does. Nothing is shown; the window stays as it is.
class DutiesWarmUp : public QObject {
 public:
  // A child of the main window: it goes with it also when no paint came.
  DutiesWarmUp(QWidget* main, QWidget* duties) : QObject(main), main_(main), duties_(duties) {
    main->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == main_ && event->type() == QEvent::Paint) {
      main_->removeEventFilter(this);
      // After this paint, with the loop's next turn.
      QTimer::singleShot(0, this, [this] {
        if (duties_ != nullptr && !duties_->isVisible()) {
          QImage picture(duties_->size(), QImage::Format_RGB32);
          ui::qt::PrepareFontsOf([&] { duties_->render(&picture); });
        }
        deleteLater();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> main_;
  QPointer<QWidget> duties_;
};

}  // namespace

QtWindowFactory::QtWindowFactory() = default;

QtWindowFactory::~QtWindowFactory() {
  DestroyWindows();
}

void QtWindowFactory::ShowSplash() {
  auto* splash = new TSplashScreen;
  splash_ = splash;
  splash->show();
  // The window system shows the window a moment after it is asked to, and
  // what is painted before that is lost. The start-up's work that follows
  // runs no events until its first box (a missing news file), so the splash
  // is painted once it is there, waiting for that a short while at most.
  QElapsedTimer waited;
  waited.start();
  QTimer wake;  // the wait below looks at the window at least this often
  wake.start(10);
  while (splash->windowHandle() != nullptr && !splash->windowHandle()->isExposed() &&
         waited.elapsed() < kSplashExposeMs)
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  splash->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::sync();
}

MainWindow& QtWindowFactory::CreateMainForm() {
  if (BeforeCreate) BeforeCreate("MainForm");
  main_ = std::make_unique<TMainForm>();
  if (auto* splash = dynamic_cast<TSplashScreen*>(splash_.data()))
    splash->CloseOnFirstShow(main_.get());
  main_->Updates().SetWindowOwner(this);
  return main_->Logic();
}

void QtWindowFactory::CreateResults() {
  if (BeforeCreate) BeforeCreate("FBusquedas");
  results_ = std::make_unique<TFBusquedas>(*main_);
  Windows().results = results_.get();
}

void QtWindowFactory::CreateTexts() {
  if (BeforeCreate) BeforeCreate("FPartidas");
  texts_ = std::make_unique<TFPartidas>(*main_);
  Windows().texts = texts_.get();
}

void QtWindowFactory::CreateDuties() {
  if (BeforeCreate) BeforeCreate("FDerechos");
  duties_ = std::make_unique<TFDerechos>();
  Windows().duties = duties_.get();
  BindDuties(*duties_, *main_);
}

void QtWindowFactory::CreateHtmlView() {
  if (BeforeCreate) BeforeCreate("FHtmlView");
  viewers_ = std::make_unique<QtNoteViewers>(main_.get());
  SetNoteViewers(viewers_.get());
}

int QtWindowFactory::RunMessageLoop() {
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(qApp, &QApplication::lastWindowClosed, [] {});
  if (duties_) new DutiesWarmUp(main_.get(), duties_.get());
  main_->show();
  if (OnFirstShow) QTimer::singleShot(0, [this] { OnFirstShow(); });
  // The program ends when the main window has closed.
  main_->setAttribute(Qt::WA_QuitOnClose, false);
  QObject::connect(main_.get(), &QObject::destroyed, qApp, [] { QApplication::quit(); });
  // The program ends on the hide that follows a close the window accepted;
  // a close it refuses (the Transfer question answered No) leaves it
  // showing. The close event comes before that decision, and the question
  // and the window may change in any order between the two: only the hide
  // says that the window has gone.
  struct Closer : QObject {
    QWidget* main;
    explicit Closer(QWidget* w) : main(w) {}
    // Once no modal window is up (a box opened from the close runs its own
    // loop, which must end first), and when the window is still hidden.
    static void QuitWhenHidden(QWidget* w, int after_ms) {
      QTimer::singleShot(after_ms, w, [w] {
        if (w->isVisible()) return;
        if (QApplication::activeModalWidget() != nullptr) {
          QuitWhenHidden(w, 50);
          return;
        }
        // quit() first closes the other windows as a last window's close
        // would; it gives up when one of them stays, and the main window
        // has closed all the same.
        QApplication::quit();
        QApplication::exit(0);
      });
    }
    bool eventFilter(QObject*, QEvent* e) override {
      // A minimised window's hide comes from the window system; it stays
      // visible to the program.
      if (e->type() == QEvent::Hide && !e->spontaneous()) QuitWhenHidden(main, 0);
      return false;
    }
  } closer(main_.get());
  main_->installEventFilter(&closer);
  int code = QApplication::exec();
  main_->removeEventFilter(&closer);
  return code;
}

void QtWindowFactory::DestroyWindows() {
  delete splash_.data();
  FreeDataWindows();
  main_.reset();
}

void QtWindowFactory::ReleaseDataWindows() {
  AppWindows& w = Windows();
  if (w.results != nullptr) w.results->Close();
  if (w.texts != nullptr) w.texts->Close();
  if (w.duties != nullptr) w.duties->Close();
  FreeDataWindows();
}

void QtWindowFactory::FreeDataWindows() {
  AppWindows& w = Windows();
  w.duties = nullptr;
  w.texts = nullptr;
  w.results = nullptr;
  if (duties_) SaveDutiesPlace(*duties_);
  SetNoteViewers(nullptr);
  viewers_.reset();
  duties_.reset();
  texts_.reset();
  results_.reset();
}

void QtWindowFactory::CreateDataWindows() {
  CreateResults();
  CreateTexts();
  CreateDuties();
  CreateHtmlView();
}

}  // namespace velor::navi::qt
