/*
 * Shows a progress window whose contents its owner lays out. The setters of QtProgressWindow store
 * what they get in a ProgressWidget or its child controls and ask for a repaint where the widget
 * draws the part itself; paintEvent then draws the icon, an owner-painted gauge and the text lines
 * from that state. A click on the cancel button, Escape and closing the window all end in the
 * owner's on_close_request, and none of them hides the window: that is left to Hide. A bar painter
 * must be set before the SetBar call that is to use it.
 */
#include "ui/qt/qt_progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <array>
#include <string>

#include "path/path.h"
#include "ui/draw_text.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"

namespace velor::ui::qt {

namespace {

struct Line {
  Rect box;
  std::string text;
  TextAlignment align = TextAlignment::Left;
  bool visible = false;
  // True lets DrawText treat "&" as the accelerator prefix; false draws it as it stands.
  bool accel = true;
};

// Windows' predefined icon names and the Qt standard icons standing for them.
bool SystemIcon(std::string_view name, QStyle::StandardPixmap& out) {
  struct Entry {
    const char* name;
    QStyle::StandardPixmap pixmap;
  };
  static const Entry kIcons[] = {{"IDI_APPLICATION", QStyle::SP_DesktopIcon},
                                 {"IDI_HAND", QStyle::SP_MessageBoxCritical},
                                 {"IDI_ERROR", QStyle::SP_MessageBoxCritical},
                                 {"IDI_QUESTION", QStyle::SP_MessageBoxQuestion},
                                 {"IDI_EXCLAMATION", QStyle::SP_MessageBoxWarning},
                                 {"IDI_WARNING", QStyle::SP_MessageBoxWarning},
                                 {"IDI_ASTERISK", QStyle::SP_MessageBoxInformation},
                                 {"IDI_INFORMATION", QStyle::SP_MessageBoxInformation}};
  // Names match without regard to case, and the length is passed because a string_view need not
  // end in a null. `out` is left alone when nothing matches.
  for (const Entry& e : kIcons)
    if (QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))
            .compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
      out = e.pixmap;
      return true;
    }
  return false;
}

}  // namespace

class ProgressWidget : public QWidget {
 public:
  ProgressWidget() : QWidget(nullptr, Qt::Dialog) {
    setWindowModality(Qt::ApplicationModal);
    // QtProgressWindow owns the widget through a unique_ptr, so Qt must not delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    bar_ = new QProgressBar(this);
    bar_->hide();
    cancel_ = new QPushButton(this);
    cancel_->hide();
    QObject::connect(cancel_, &QPushButton::clicked, [this] { Request(); });
    QPalette pal = palette();
    // The same colour as the text background in paintEvent, so the lines show no box around them.
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);
  }

  ProgressWindow* owner = nullptr;
  Font font;
  std::array<Line, 4> lines;
  QPixmap icon;
  Point icon_at;
  QProgressBar* bar_;
  QPushButton* cancel_;
  std::function<void(Canvas&)> bar_painter;
  bool painted_bar = false;  // a gauge the owner paints is showing

  void Request() {
    if (owner && owner->on_close_request) owner->on_close_request();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!icon.isNull()) painter.drawPixmap(icon_at.x, icon_at.y, icon);
    QtCanvas canvas(&painter);
    if (painted_bar && bar_painter) bar_painter(canvas);
    // Set after the bar painter has run, as that draws on the same canvas and may change font and
    // background.
    canvas.SetFont(font);
    canvas.SetTextBackground(clBtnFace, true);
    for (const Line& line : lines) {
      if (!line.visible || line.text.empty()) continue;
      unsigned flags = DT_WORDBREAK | DT_EXPANDTABS | (line.accel ? 0u : unsigned{DT_NOPREFIX});
      if (line.align == TextAlignment::Right) flags |= DT_RIGHT;
      if (line.align == TextAlignment::Center) flags |= DT_CENTER;
      // DrawText gets a copy, so the stored box stays as SetLine gave it for the next paint.
      Rect box = line.box;
      DrawText(canvas, line.text, box, flags);
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      e->accept();
      Request();
      return;
    }
    QWidget::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    // An accepted close would hide the window; the owner decides instead.
    e->ignore();
    Request();
  }
};

QtProgressWindow::QtProgressWindow() : widget_(std::make_unique<ProgressWidget>()) {
  widget_->owner = this;
}

// Defined here because the unique_ptr needs the complete ProgressWidget to delete it, and the
// header only declares the class.
QtProgressWindow::~QtProgressWindow() = default;

void* QtProgressWindow::Widget() const {
  // Cast to QWidget* first, so that a caller turning the void* back into a QWidget* gets the right
  // address.
  return static_cast<QWidget*>(widget_.get());
}

void QtProgressWindow::SetCaption(std::string_view caption, bool caption_bar) {
  widget_->setWindowTitle(FromAnsi(caption));
  Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
  flags |= caption_bar ? Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                       : Qt::FramelessWindowHint;
  // Changing the window flags hides a visible window, so its state is read before and restored
  // after.
  const bool shown = widget_->isVisible();
  widget_->setWindowFlags(flags);
  if (shown) widget_->show();
}

void QtProgressWindow::SetFont(const Font& font) {
  widget_->font = font;
  widget_->update();
}

void QtProgressWindow::SetClientSize(Size size) {
  widget_->setFixedSize(size.width, size.height);
}

Size QtProgressWindow::ClientSize() const {
  return {widget_->width(), widget_->height()};
}

// Returns whether the window ends up as asked: an empty name leaves no icon and counts as success,
// while an unknown system name or a missing picture gives false.
bool QtProgressWindow::SetIcon(std::string_view name, bool system) {
  widget_->icon = QPixmap();
  if (name.empty()) return true;
  const int size = widget_->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  if (system) {
    QStyle::StandardPixmap sp;
    if (!SystemIcon(name, sp)) return false;
    widget_->icon = widget_->style()->standardIcon(sp).pixmap(size, size);
  } else {
    // A program icon is a picture file beside the program.
    for (const char* ext : {".png", ".ico", ".svg"}) {
      // The first file found ends the search, even if it holds no readable picture: with both a
      // .png and an .ico present, the .png is taken.
      const std::string file = path::Join(path::ProgramDir(), std::string(name) + ext);
      if (QFileInfo::exists(QString::fromStdString(file))) {
        widget_->icon = QIcon(QString::fromStdString(file)).pixmap(size, size);
        break;
      }
    }
  }
  widget_->update();
  return !widget_->icon.isNull();
}

Size QtProgressWindow::IconSize() const {
  if (widget_->icon.isNull()) return {};
  // Layout works in logical units: a 96-pixel pixmap with a device pixel ratio of 2 counts as 48.
  const QSize s = widget_->icon.deviceIndependentSize().toSize();
  return {s.width(), s.height()};
}

void QtProgressWindow::SetIconPosition(Point at) {
  widget_->icon_at = at;
  widget_->update();
}

void QtProgressWindow::SetLine(int line, const Rect& box, std::string_view text,
                               TextAlignment align, bool visible, bool accel) {
  // There are four lines, 0 to 3; another index is ignored.
  if (line < 0 || line >= 4) return;
  widget_->lines[line] = {box, std::string(text), align, visible, accel};
  widget_->update();
}

void QtProgressWindow::SetBar(BarKind kind, const Rect& box, int min, int max, int position) {
  QProgressBar* bar = widget_->bar_;
  // Decided at each call: a gauge is painted by the owner only if a painter is set by now, else
  // the QProgressBar shows it with its text.
  widget_->painted_bar = kind == BarKind::Gauge && widget_->bar_painter;
  widget_->update();
  if (kind == BarKind::None || widget_->painted_bar) {
    bar->hide();
    return;
  }
  bar->setGeometry(ToQRect(box));
  // A maximum below the minimum is raised to it, so 10 to 5 becomes 10 to 10. A range of 0 to 0
  // makes QProgressBar show its busy indicator.
  bar->setRange(min, max < min ? min : max);
  // The value follows the range, as QProgressBar ignores one outside its current range: 300 would
  // be lost while the bar still ran to 100.
  bar->setValue(position);
  bar->setTextVisible(kind == BarKind::Gauge);
  bar->show();
}

void QtProgressWindow::SetBarPainter(std::function<void(Canvas&)> painter) {
  // The base class gets its copy before the move below empties `painter`.
  ProgressWindow::SetBarPainter(painter);
  widget_->bar_painter = std::move(painter);
  // Without a painter nothing draws the gauge; the QProgressBar appears with the next SetBar.
  if (!widget_->bar_painter) widget_->painted_bar = false;
  widget_->update();
}

void QtProgressWindow::SetCancelButton(bool present, const Rect& box, std::string_view caption) {
  QPushButton* b = widget_->cancel_;
  if (!present) {
    b->hide();
    return;
  }
  b->setGeometry(ToQRect(box));
  b->setText(FromAnsi(caption));
  b->show();
}

void QtProgressWindow::Show() {
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void QtProgressWindow::Hide() {
  widget_->hide();
}

bool QtProgressWindow::Visible() const {
  return widget_->isVisible();
}

void QtProgressWindow::Centre(bool horizontally_only) {
  QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  // The frame is measured, not the client, because move places the frame. A 400 by 150 frame on a
  // 1920 by 1080 screen at the origin goes to 760, 465.
  const QRect f = widget_->frameGeometry();
  const int x = s.x() + (s.width() - f.width()) / 2;
  const int y = horizontally_only ? f.y() : s.y() + (s.height() - f.height()) / 2;
  widget_->move(x, y);
}

void QtProgressWindow::Repaint() {
  // Paints at once, without waiting for the event loop as update does, so progress shows while the
  // owner is busy.
  widget_->repaint();
}

}  // namespace velor::ui::qt
