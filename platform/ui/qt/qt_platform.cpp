/*
 * Gives the UI layer its platform services on Qt: dialogs, window placement, cursor, clipboard,
 * clock and desktop queries. The constructor installs the object as the layer's current platform
 * and the destructor puts the former one back, so instances must be nested. Focus changes feed a
 * list of recently active windows, from which the modal dialogs take their owner and the place
 * they are centred on. The window calls instead take handles, which are looked up among the
 * application's top-level widgets at each call, so a handle whose window is gone makes them fail.
 */
#include "ui/qt/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "codepage/codepage.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/qt_progress_window.h"
#include "ui/qt/qt_timer.h"
#include "ui/qt/qt_window_frame.h"

namespace velor::ui::qt {

namespace {

QWidget* FindTopLevel(WindowHandle handle) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (HandleOf(w) == handle) return w;
  return nullptr;
}

// Only the first UTF-16 unit of the text counts. The narrow no-break space U+202F, the group
// separator of some locales, has no Cp1252 code and becomes the ordinary no-break space 0xA0;
// other characters without a code give the fallback.
char AnsiChar(const QString& s, char fallback) {
  if (s.isEmpty()) return fallback;
  int b = codepage::FromUnicode(codepage::Page::Cp1252, s.at(0).unicode());
  if (b < 0) return s.at(0).unicode() == 0x202F ? '\xA0' : fallback;
  return static_cast<char>(b);
}

}  // namespace

QtPlatform::QtPlatform(const QString& translations)
    : qt_texts_(InstallQtTranslations(translations)), screen_canvas_(ScreenDpi()) {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  clock_.start();
  // With activations_ as its context the connection ends when that member is destroyed, so the
  // captured pointer is not used after the platform is gone.
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &activations_,
                   [this] { NoteActivated(); });
  // A window that is already active sends no change signal, so it is noted here.
  NoteActivated();
  previous_ = SetPlatform(this);
}

QtPlatform::~QtPlatform() {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  SetPlatform(previous_);
}

// Keeps recent_ ordered from the oldest activation to the latest, each window once.
void QtPlatform::NoteActivated() {
  QWidget* active = QApplication::activeWindow();
  // The focus window changes before the application's active window does:
  // the widget is found from the window itself.
  if (QWindow* focus = QGuiApplication::focusWindow())
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == focus) active = w;
  // With the focus in another application there may be no active window here; the list then stays
  // as it was, and AskingWindow can still find an owner in it.
  if (!active) return;
  // Dropping the window's former entry before appending moves it to the end: A, B, C becomes B, C,
  // A when A is activated. Entries of destroyed windows go at the same time.
  std::erase_if(recent_, [active](const QPointer<QWidget>& w) { return w.isNull() || w == active; });
  recent_.push_back(active);
  // A few are enough: the owner of a box is one of the last.
  constexpr std::size_t kKept = 16;
  // A call adds at most one entry, so removing the oldest one is enough to hold the limit.
  if (recent_.size() > kKept) recent_.erase(recent_.begin());
}

QWidget* QtPlatform::AskingWindow() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  // Searched from the latest activation back. Hidden and minimized windows are passed over, as a
  // box centred on one would have no visible window beneath it.
  for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
    if (QWidget* w = *it; w && w->isVisible() && !w->isMinimized()) return w;
  return nullptr;
}

Rect QtPlatform::CentreOver(QWidget* asking) {
  return asking ? FromQRect(asking->frameGeometry()) : ScreenRect();
}

int QtPlatform::ShowMessage(const MessageDialog& dialog) {
  QWidget* asking = AskingWindow();
  // The braces follow the field order of DialogPlace: centre, work area, screen, owner. The first
  // three are all Rect, so the compiler would not notice a swap.
  return ExecMessageDialog(dialog, {CentreOver(asking), WorkArea(), ScreenRect(), asking});
}

std::optional<std::string> QtPlatform::ShowInput(const InputDialog& dialog) {
  QWidget* asking = AskingWindow();
  return ExecInputDialog(dialog, {CentreOver(asking), WorkArea(), ScreenRect(), asking});
}

std::optional<std::string> QtPlatform::AskSaveFileName(const SaveFileDialog& dialog) {
  // save_folder_ is passed by reference: an accepted dialog leaves the chosen file's folder in it,
  // and the next one starts there.
  return ExecSaveFileDialog(dialog, save_folder_, AskingWindow());
}

bool QtPlatform::ChooseFont(Font& font) {
  return ExecFontDialog(font, AskingWindow());
}

bool QtPlatform::PrinterSetup() {
  return ExecPrinterSetupDialog(printer_, AskingWindow());
}

int QtPlatform::PopupMenu(const std::vector<std::string>& items, Point at) {
  QMenu menu;
  std::vector<QAction*> actions;
  for (const std::string& item : items) actions.push_back(menu.addAction(FromAnsi(item)));
  // Blocks until the menu closes. A dismissed menu gives nullptr, which matches none of the
  // actions, so the result is -1.
  QAction* chosen = menu.exec(QPoint(at.x, at.y));
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] == chosen) return static_cast<int>(i);
  return -1;
}

int QtPlatform::SystemMetric(int id) {
  QStyle* style = QApplication::style();
  switch (id) {
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXHTHUMB:
      return style->pixelMetric(QStyle::PM_ScrollBarSliderMin);
    case SM_CYBORDER:
      return 1;
    default:
      return 0;
  }
}

std::unique_ptr<ProgressWindow> QtPlatform::CreateProgressWindow() {
  return std::make_unique<QtProgressWindow>();
}

Rect QtPlatform::ScreenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? FromQRect(s->geometry()) : Rect{0, 0, 1024, 768};
}

// The primary screen comes first, whatever its place in Qt's list. Without a screen the result is
// empty, unlike ScreenRect, which falls back to 1024 by 768.
std::vector<Rect> QtPlatform::WorkAreas() {
  std::vector<Rect> areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(FromQRect(primary->availableGeometry()));
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) areas.push_back(FromQRect(s->availableGeometry()));
  return areas;
}

std::optional<WindowInfo> QtPlatform::ActiveWindow() {
  // Pinned is tested apart from Window because a pinned nullptr is a valid answer: the dialog
  // being placed was asked from no window.
  QWidget* w = CreatingOver::Pinned() ? CreatingOver::Window() : AskingWindow();
  if (!w) return std::nullopt;
  return WindowInfo{HandleOf(w), FromQRect(w->frameGeometry()),
                    w->isVisible()};
}

std::optional<WindowPlacement> QtPlatform::GetWindowPlacement(WindowHandle window) {
  QWidget* w = FindTopLevel(window);
  if (!w) return std::nullopt;
  WindowPlacement p;
  p.normal = FromQRect(NormalFrame(w));
  const Qt::WindowStates s = w->windowState();
  // Qt's state flags can be combined, so the order decides: a maximized window that is then
  // minimized reports Maximized.
  p.state = s & Qt::WindowFullScreen  ? WindowState::FullScreen
            : s & Qt::WindowMaximized ? WindowState::Maximized
            : s & Qt::WindowMinimized ? WindowState::Minimized
                                      : WindowState::Normal;
  return p;
}

bool QtPlatform::SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) {
  QWidget* w = FindTopLevel(window);
  if (!w) return false;
  // The state is cleared first so that the rectangle goes to the window in its normal state; the
  // wanted state follows, leaving that rectangle as the one to return to.
  w->setWindowState(Qt::WindowNoState);
  PlaceFrame(w, ToQRect(placement.normal));
  switch (placement.state) {
    case WindowState::Normal:
      break;
    case WindowState::Minimized:
      w->setWindowState(Qt::WindowMinimized);
      break;
    case WindowState::Maximized:
      w->setWindowState(Qt::WindowMaximized);
      break;
    case WindowState::FullScreen:
      w->setWindowState(Qt::WindowFullScreen);
      break;
  }
  return true;
}

bool QtPlatform::ShowWindow(WindowHandle window) {
  QWidget* w = FindTopLevel(window);
  if (!w) return false;
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

Point QtPlatform::MessagePos() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

std::unique_ptr<Timer> QtPlatform::CreateTimer(std::function<void()> on_tick) {
  return std::make_unique<QtTimer>(std::move(on_tick));
}

std::uint64_t QtPlatform::TickCount() {
  return static_cast<std::uint64_t>(clock_.elapsed());
}

DateTime QtPlatform::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

LocaleInfo QtPlatform::Locale() {
  QLocale locale;
  LocaleInfo info;
  info.decimal_separator = AnsiChar(locale.decimalPoint(), '.');
  info.thousand_separator = AnsiChar(locale.groupSeparator(), ',');
  return info;
}

// Qt stacks override cursors, so the whole stack is unwound first and at most one remains. Default
// leaves none, and widgets show their own cursors; Arrow forces the arrow over all of them.
void QtPlatform::SetCursor(Cursor cursor) {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (cursor) {
    case Cursor::Default:
      return;
    case Cursor::Arrow:
      shape = Qt::ArrowCursor;
      break;
    case Cursor::HourGlass:
      shape = Qt::WaitCursor;
      break;
    case Cursor::IBeam:
      shape = Qt::IBeamCursor;
      break;
    case Cursor::HandPoint:
      shape = Qt::PointingHandCursor;
      break;
  }
  QGuiApplication::setOverrideCursor(QCursor(shape));
}

void QtPlatform::Beep() {
  QApplication::beep();
}

void QtPlatform::SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(FromAnsi(text));
}

std::string QtPlatform::ClipboardText() {
  return ToAnsi(QGuiApplication::clipboard()->text());
}

bool QtPlatform::ShellOpen(std::string_view target) {
  // Paths and addresses are passed as one argument; no shell parses them.
  const QString arg = QString::fromStdString(codepage::ToUtf8(codepage::Page::Cp1252, target));
  // The result tells whether xdg-open was started, not whether it could open the target.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {arg});
}

bool QtPlatform::HasShellAssociation(std::string_view path) {
  const QString file = QString::fromStdString(codepage::ToUtf8(codepage::Page::Cp1252, path));
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
  // The default type is Qt's answer for content it does not recognise, and counts as no
  // association.
  if (!type.isValid() || type.isDefault()) return false;
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type.name()});
  // Blocks the caller for up to three seconds. A missing xdg-mime, a timeout and an error code all
  // count as no association.
  if (!query.waitForFinished(3000) || query.exitCode() != 0) return false;
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

void QtPlatform::ProcessMessages() {
  QCoreApplication::processEvents();
}

void QtPlatform::Terminate() {
  // quit only ends an event loop that is running, and returns to the caller; the flag keeps the
  // request on record.
  terminated_ = true;
  QCoreApplication::quit();
}

void QtPlatform::ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace velor::ui::qt
