// The updater's windows on Qt: the GUI host of the windowed seam.
//
//   velor::updater::gui::QtHost host;
//   velor::updater::gui::XWindowUi ui(&host);
//   host.SetOwner(&ui);
//
// Init looks for a display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)
// before any QApplication exists, since Qt ends the process without one;
// an existing QApplication is reused. Closing the last window never ends
// the application.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "ui/window_ui.h"

class QApplication;

namespace velor::ui::qt {
class QtPlatform;
}

namespace velor::updater::gui {

class XProgressDlg;

// Whether Qt can have a display in this process.
bool DisplayAvailable();

class QtHost : public GuiHost {
 public:
  QtHost();
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  void SetOwner(XWindowUi* owner) { owner_ = owner; }

  bool Init(unsigned* major, unsigned* minor) override;
  void Wake() override;
  void RunUntil(const std::function<bool()>& done) override;
  std::chrono::milliseconds PumpInterval() override { return std::chrono::milliseconds(20); }
  bool ShowProgress(XProgressModel* model, XWindowUi* owner) override;
  void Refresh() override;
  void CloseProgress() override;
  std::optional<velor::ui::Rect> ProgressFrame() override;
  velor::ui::Size BoxSize(const velor::ui::MessageDialog& dialog) override;
  int ShowBox(const velor::ui::MessageDialog& dialog, bool owned) override;
  bool Select(XUpdaterState* state, bool owned) override;
  bool Password(XUpdaterState* state, bool proxy, bool owned, std::string* user,
                std::string* password) override;

 private:
  void PlaceOwned(QWidget* window);

  XWindowUi* owner_ = nullptr;
  std::unique_ptr<QApplication> app_;  // only when none existed
  std::unique_ptr<velor::ui::qt::QtPlatform> platform_;  // only when none was installed
  std::unique_ptr<QObject> target_;    // receives the wake-ups on the GUI thread
  std::atomic<bool> wake_pending_{false};
  QPointer<XProgressDlg> dialog_;
  QEventLoop* loop_ = nullptr;
  std::function<bool()> done_;
};

}  // namespace velor::updater::gui
