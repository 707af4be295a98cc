#include "windows/qt/qt_window_factory.h"

#include <QApplication>
#include <QTimer>

#include "windows/qt/busquedas_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/placeholders.h"
#include "windows/qt/texts_form.h"

namespace velor::navi::qt {

QtWindowFactory::QtWindowFactory() = default;

QtWindowFactory::~QtWindowFactory() {
  DestroyWindows();
}

MainWindow& QtWindowFactory::CreateMainForm() {
  if (BeforeCreate) BeforeCreate("MainForm");
  main_ = std::make_unique<TMainForm>();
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
  // The note viewer takes the documents once the program has it.
  duties_ = std::make_unique<DutiesPlaceholder>(nullptr);
  Windows().duties = duties_.get();
}

int QtWindowFactory::RunMessageLoop() {
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(qApp, &QApplication::lastWindowClosed, [] {});
  main_->show();
  if (OnFirstShow) QTimer::singleShot(0, [this] { OnFirstShow(); });
  // The program ends when the main window has closed.
  main_->setAttribute(Qt::WA_QuitOnClose, false);
  QObject::connect(main_.get(), &QObject::destroyed, qApp, [] { QApplication::quit(); });
  struct Closer : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) QTimer::singleShot(0, [] { QApplication::quit(); });
      return false;
    }
  } closer;
  main_->installEventFilter(&closer);
  int code = QApplication::exec();
  main_->removeEventFilter(&closer);
  return code;
}

void QtWindowFactory::DestroyWindows() {
  AppWindows& w = Windows();
  w.duties = nullptr;
  w.texts = nullptr;
  w.results = nullptr;
  duties_.reset();
  texts_.reset();
  results_.reset();
  main_.reset();
}

}  // namespace velor::navi::qt
