#include "windows/qt/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "foundation/xinifile.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_window_frame.h"

namespace velor::navi::qt {
namespace {

QRect WorkArea(const QWidget* main) {
  const QScreen* screen = main != nullptr && main->screen() != nullptr
                              ? main->screen()
                              : QGuiApplication::primaryScreen();
  return screen->availableGeometry();
}

struct Default {
  QPointer<QWidget> window;
  int gap;
  QSize size;
  QPoint placed;  // where it was put last; elsewhere, something else moved it
};

QPoint Place(Default& d, QWidget* main) {
  const QRect area = WorkArea(main);
  const int top = main != nullptr ? OuterRect(*main).bottom() + 1 + d.gap : area.top();
  const QSize size = d.size.isValid() ? d.size : d.window->size();
  const int minimum = std::max(d.window->minimumHeight(), 1);
  const QRect r = InsideArea(QRect(QPoint(area.left(), top), size), area, minimum);
  d.window->resize(r.size());
  d.window->move(r.topLeft());
  d.placed = d.window->pos();
  return d.placed;
}

// Follows the main window for the windows whose default place still waits
// for its frame; a child of the main window.
class Follower : public QObject {
 public:
  explicit Follower(QWidget* main) : QObject(main), main_(main) {
    setObjectName(QStringLiteral("DefaultPlaces"));
    main->installEventFilter(this);
    // The window manager frames the main window a moment after it shows.
    ui::qt::WhenFrameKnown(main, this, [this] { Queue(); });
  }
  static Follower& Of(QWidget* main) {
    if (auto* f = main->findChild<Follower*>(QStringLiteral("DefaultPlaces"),
                                             Qt::FindDirectChildrenOnly))
      return *f;
    return *new Follower(main);
  }
  void Add(const Default& d) {
    pending_.push_back(d);
    d.window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (watched == main_ && (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize)) {
      if (main_->isVisible()) Queue();
    } else if (t == QEvent::Show && ui::qt::FrameKnown(main_)) {
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->window != watched) continue;
        if (it->window->pos() == it->placed) Place(*it, main_);
        it->window->removeEventFilter(this);
        pending_.erase(it);
        break;
      }
    }
    return false;
  }

 private:
  // After the main window's own handling: its height and frame are set then.
  void Queue() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] { Follow(); });
  }

  void Follow() {
    queued_ = false;
    // Below the main window's outer bottom, which is known only once the
    // window manager has framed it.
    if (!ui::qt::FrameKnown(main_)) return;
    for (auto it = pending_.begin(); it != pending_.end();) {
      const bool moved = it->window == nullptr || it->window->pos() != it->placed;
      if (!moved) Place(*it, main_);
      // A window already showing has its place now; the others take theirs
      // again when they are shown.
      if (moved || it->window->isVisible()) {
        if (it->window != nullptr) it->window->removeEventFilter(this);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

  QWidget* main_;
  std::vector<Default> pending_;
  bool queued_ = false;
};

}  // namespace

QRect OuterRect(const QWidget& main) {
  return main.isVisible() ? main.frameGeometry() : main.geometry();
}

QRect InsideArea(QRect rect, const QRect& area, int minimum_height) {
  if (rect.width() > area.width()) rect.setWidth(area.width());
  if (rect.height() > area.height()) rect.setHeight(area.height());
  // Below the area: shorter first, as far as the window may shrink.
  if (rect.bottom() > area.bottom()) {
    const int fits = area.bottom() + 1 - std::max(rect.top(), area.top());
    rect.setHeight(std::max(std::min(rect.height(), std::max(fits, minimum_height)), 1));
  }
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

void PlaceBelowMain(QWidget& window, QWidget* main, int gap, QSize size,
                    const std::string& section, const std::optional<std::string>& path) {
  bool stored = false;
  {
    foundation::TXIniFile ini(path ? *path : foundation::DefaultIniFileName());
    std::vector<std::string> keys;
    ini.ReadSection(section, keys);
    stored = !keys.empty();
  }
  Default d{&window, gap, size, {}};
  Place(d, main);
  foundation::RestoreFormPlacement(path, section,
                                   ui::qt::HandleOf(&window));
  if (!stored && main != nullptr && !main->isVisible()) Follower::Of(main).Add(d);
}

}  // namespace velor::navi::qt
