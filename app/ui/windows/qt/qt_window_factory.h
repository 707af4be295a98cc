// The Qt window factory: the program's windows as Qt forms, registered in
// Windows() as they are made and freed in reverse order. A fault seam lets
// tests make one creation fail.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "windows/program.h"

namespace velor::navi::qt {

class TMainForm;
class TFPartidas;
class TFBusquedas;
class TFDerechos;
class QtNoteViewers;

class QtWindowFactory : public WindowFactory {
 public:
  QtWindowFactory();
  ~QtWindowFactory() override;

  // The splash, shown and painted at once; it goes at the main window's
  // first show (or with the windows, when start-up never gets there).
  void ShowSplash() override;
  MainWindow& CreateMainForm() override;
  void CreateResults() override;
  void CreateTexts() override;
  void CreateDuties() override;
  void CreateHtmlView() override;
  int RunMessageLoop() override;
  bool HasMainForm() const override { return main_ != nullptr; }
  void DestroyWindows() override;
  // "/F:", "/L:", "/P:" into the duties window and the start-up state.
  void SetupTransferMode(foundation::TProgramArgs& args) override;

  // Called with each window's object name before it is made; what it
  // throws is that creation's failure.
  std::function<void(const std::string&)> BeforeCreate;
  // Called once the main window has been shown for the first time.
  std::function<void()> OnFirstShow;

  TMainForm* Main() const { return main_.get(); }

  // The web update: the results, texts and duties windows closed, their
  // references cleared and the windows freed / made again in the
  // program's order, new instances at their stored places.
  void ReleaseDataWindows();
  void CreateDataWindows();
  TFPartidas* Texts() const { return texts_.get(); }
  TFDerechos* Duties() const { return duties_.get(); }

 private:
  // The references cleared, then the results, texts and duties windows freed.
  void FreeDataWindows();

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFBusquedas> results_;
  std::unique_ptr<TFPartidas> texts_;
  std::unique_ptr<TFDerechos> duties_;
  std::unique_ptr<QtNoteViewers> viewers_;
  QPointer<QWidget> splash_;  // deletes itself at the main window's first show
};

}  // namespace velor::navi::qt
