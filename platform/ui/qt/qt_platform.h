// The Qt implementation of the GUI layer's services. The program creates its
// QApplication, then one QtPlatform, which installs itself (and the Fusion
// style) for its lifetime and puts back the previous services on destruction.
//
//   QApplication app(argc, argv);
//   velor::ui::qt::QtPlatform platform;
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "ui/platform.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_printer.h"

namespace velor::ui::qt {

class QtPlatform : public PlatformServices {
 public:
  // requires: a QApplication exists.
  QtPlatform();
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // The global printer as the Qt class (tests send it to a PDF file).
  QtPrinter& QtGlobalPrinter() { return printer_; }

  int ShowMessage(const MessageDialog& dialog) override;
  std::optional<std::string> ShowInput(const InputDialog& dialog) override;
  std::optional<std::string> AskSaveFileName(const SaveFileDialog& dialog) override;
  bool ChooseFont(Font& font) override;
  bool PrinterSetup() override;
  int PopupMenu(const std::vector<std::string>& items, Point at) override;
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  Printer& GlobalPrinter() override { return printer_; }
  Canvas& ScreenCanvas() override { return screen_canvas_; }
  Rect ScreenRect() override;
  std::vector<Rect> WorkAreas() override;
  std::optional<WindowInfo> ActiveWindow() override;
  std::optional<WindowPlacement> GetWindowPlacement(WindowHandle window) override;
  bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) override;
  bool ShowWindow(WindowHandle window) override;
  Point MessagePos() override;
  std::unique_ptr<Timer> CreateTimer(std::function<void()> on_tick) override;
  std::uint64_t TickCount() override;
  DateTime Now() override;
  LocaleInfo Locale() override;
  int SystemMetric(int id) override;
  void SetCursor(Cursor cursor) override;
  Cursor GetCursor() override { return cursor_; }
  void Beep() override;
  void SetClipboardText(std::string_view text) override;
  std::string ClipboardText() override;
  bool ShellOpen(std::string_view target) override;
  bool HasShellAssociation(std::string_view path) override;
  void ProcessMessages() override;
  void Terminate() override;
  bool Terminated() override { return terminated_; }
  [[noreturn]] void ExitProcess(int code) override;

 private:
  Rect CentreOver();

  PlatformServices* previous_ = nullptr;
  QtCanvas screen_canvas_;
  QtPrinter printer_;
  QElapsedTimer clock_;
  Cursor cursor_ = Cursor::Default;
  bool terminated_ = false;
  QString save_folder_;  // where the save dialog was last left
};

}  // namespace velor::ui::qt
