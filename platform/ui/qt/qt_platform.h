// The Qt implementation of the GUI layer's services. The program creates its
// QApplication, then one QtPlatform, which installs itself (and the Fusion
// style, and Qt's own texts in Spanish where the system has them) for its
// lifetime and puts back the previous services on destruction.
//
//   QApplication app(argc, argv);
//   velor::ui::qt::QtPlatform platform;
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/platform.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_printer.h"
#include "ui/qt/qt_translations.h"

namespace velor::ui::qt {

class QtPlatform : public PlatformServices {
 public:
  // Qt's catalogue is read from `translations` (Qt's own folder by
  // default); a folder without it leaves Qt's texts in English.
  // requires: a QApplication exists.
  explicit QtPlatform(const QString& translations = QtTranslationsFolder());
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // Whether Qt's own texts are in Spanish (the catalogue was found).
  bool QtTextsTranslated() const { return qt_texts_ != nullptr; }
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
  // The active window; while none of the program's is (the activation on
  // its way from a closed box back to its owner, or nowhere on an X server
  // without a window manager), the window last active that still shows, as
  // Windows gives the activation back to the owner at once.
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
  // The window a box is asked from (ActiveWindow), or nullptr.
  QWidget* AskingWindow();
  Rect CentreOver(QWidget* asking);
  void NoteActivated();

  PlatformServices* previous_ = nullptr;
  std::unique_ptr<QTranslator> qt_texts_;  // installed while it lives; nullptr: none
  QtCanvas screen_canvas_;
  QtPrinter printer_;
  QElapsedTimer clock_;
  Cursor cursor_ = Cursor::Default;
  bool terminated_ = false;
  QString save_folder_;  // where the save dialog was last left
  QObject activations_;  // receives the application's activation changes
  std::vector<QPointer<QWidget>> recent_;  // windows in the order they were active, last latest
};

}  // namespace velor::ui::qt
