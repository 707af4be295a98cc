#include "ui/qt/qt_window_frame.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ui/qt/qt_dialogs.h"

namespace velor::ui::qt {

namespace {

// Watches a window until its frame is known, then runs its task once.
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget* window, QObject* context, std::function<void()> then)
      : QObject(context), window_(window), then_(std::move(then)) {
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] { deleteLater(); });
    WatchHandle();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (watched == window_ && t == QEvent::Show) WatchHandle();
    // A framed window is moved into its frame (a frame placed from its
    // top-left) or has its frame extents set before it is mapped; a window
    // without a frame is known to have none once it is exposed.
    if ((watched == window_ && (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize)) ||
        (watched == handle_ && watched != nullptr && t == QEvent::Expose))
      Check();
    return false;
  }

 private:
  // The window system's window exists from the widget's first show on, and
  // may be made anew (a change of its window flags).
  void WatchHandle() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_) handle_->installEventFilter(this);
  }

  void Check() {
    if (done_ || !window_ || !FrameKnown(window_)) return;
    done_ = true;
    window_->removeEventFilter(this);
    if (handle_) handle_->removeEventFilter(this);
    deleteLater();
    std::function<void()> then = std::move(then_);
    then();
  }

  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  std::function<void()> then_;
  bool done_ = false;
};

constexpr const char* kWantedFrame = "WantedFrame";

// The frame a window was placed by before its frame was known. The window
// system got the frame's top-left (or, for a window already made, the
// client's, the frame being unknown) and the frame's size as the client's:
// once the frame is known the client is moved and shrunk into it. A size
// the program itself set meanwhile (a fixed height, the form's design) is
// kept; a move by anyone else ends the wish.
class WantedFrame : public QObject {
 public:
  WantedFrame(QWidget* window, const QRect& frame)
      : QObject(window), window_(window), frame_(frame), client_(window->geometry()) {
    setObjectName(kWantedFrame);
    WhenFrameKnown(window, this, [this] { Settle(); });
  }

  static WantedFrame* Of(const QWidget* window) {
    return window->findChild<WantedFrame*>(kWantedFrame, Qt::FindDirectChildrenOnly);
  }

  // Whether the window is where it was put: its client where it was set, or
  // its frame at the wanted top-left (the window system framed it there).
  bool InPlace() const {
    return window_->geometry().topLeft() == client_.topLeft() ||
           window_->frameGeometry().topLeft() == frame_.topLeft();
  }

  // The wanted frame, with the sizes the program has set since in place of
  // the wanted ones.
  QRect Frame() const {
    const QSize now = window_->size();
    return {frame_.topLeft(), QSize(now.width() == client_.width() ? frame_.width() : now.width(),
                                    now.height() == client_.height() ? frame_.height() : now.height())};
  }

 private:
  void Settle() {
    // Done: no longer found as pending, deleted once the event is over.
    setObjectName(QString());
    deleteLater();
    const QMargins m = FrameMarginsOf(window_);
    if (m.isNull() || !InPlace() || window_->windowState() != Qt::WindowNoState) return;
    const QRect wanted = frame_.marginsRemoved(m);
    const QSize now = window_->size();
    QRect client(wanted.topLeft(),
                 QSize(now.width() == client_.width() ? wanted.width() : now.width(),
                       now.height() == client_.height() ? wanted.height() : now.height()));
    client.setSize(client.size().expandedTo(window_->minimumSize()).boundedTo(window_->maximumSize()));
    // A size the program kept (or fixed) makes the frame larger than the one
    // wanted: a frame wanted inside the work area stays inside it.
    if (const QScreen* screen = window_->screen()) {
      const QRect area = screen->availableGeometry();
      const QRect outer = client.marginsAdded(m);
      if (area.contains(frame_) && !area.contains(outer)) {
        const int dx = std::max(std::min(area.right() - outer.right(), 0), area.left() - outer.left());
        const int dy = std::max(std::min(area.bottom() - outer.bottom(), 0), area.top() - outer.top());
        client.translate(dx, dy);
      }
    }
    window_->setGeometry(client);
  }

  QWidget* window_;
  QRect frame_;   // the outer rectangle wanted
  QRect client_;  // the client geometry the window had once placed
};

}  // namespace

bool FrameKnown(const QWidget* window) {
  if (window == nullptr || !window->isVisible()) return false;
  if (!FrameMarginsOf(window).isNull()) return true;
  const QWindow* handle = window->windowHandle();
  return handle != nullptr && handle->isExposed();
}

void WhenFrameKnown(QWidget* window, QObject* context, std::function<void()> then) {
  if (FrameKnown(window)) {
    then();
    return;
  }
  new FrameWatch(window, context, std::move(then));
}

void PlaceFrame(QWidget* window, const QRect& frame) {
  delete WantedFrame::Of(window);
  const QMargins m = FrameMarginsOf(window);
  // A frame known, or known to be none (a frameless window, or one shown
  // where no window manager draws one), gives the client at once.
  if (!m.isNull() || FrameKnown(window) || (window->windowFlags() & Qt::FramelessWindowHint)) {
    window->setGeometry(frame.marginsRemoved(m));
    return;
  }
  if (window->testAttribute(Qt::WA_WState_Created)) {
    window->setGeometry(frame);
  } else {
    // A move before the window is made places its frame's top-left (the
    // window manager frames it there); the size is the client's until the
    // frame is known.
    window->resize(frame.size());
    window->move(frame.topLeft());
  }
  new WantedFrame(window, frame);
}

QRect NormalFrame(const QWidget* window) {
  if (const WantedFrame* wanted = WantedFrame::Of(window); wanted && wanted->InPlace())
    return wanted->Frame();
  const QRect normal = window->normalGeometry();
  if (normal.isEmpty()) return window->frameGeometry();
  return normal.marginsAdded(FrameMarginsOf(window));
}

}  // namespace velor::ui::qt
