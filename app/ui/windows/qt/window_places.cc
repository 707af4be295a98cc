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
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"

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

// A window whose stored place lies over the main window moves down to `gap`
// pixels below the main window's real bottom, its left and size kept: the
// place was stored while the main window was less high (at a smaller
// desktop font). The place is set again as a stored one is, so that the
// window's frame comes off it as it would.
void KeepStoredPlaceBelow(QWidget& window, QWidget& main, int gap) {
  const ui::WindowHandle handle = ui::qt::HandleOf(&window);
  std::optional<ui::WindowPlacement> placement = ui::Platform().GetWindowPlacement(handle);
  if (!placement) return;
  const QRect outer = OuterRect(main);
  QRect r = ui::qt::ToQRect(placement->normal);
  if (!r.intersects(outer) || r.top() > outer.bottom()) return;
  r.moveTop(outer.bottom() + 1 + gap);
  placement->normal = ui::qt::FromQRect(r);
  ui::Platform().SetWindowPlacement(handle, *placement);
}

// Follows the main window for the windows whose default place still waits
// for its frame; a child of the main window.
class Follower : public QObject {
 public:
  explicit Follower(QWidget* main) : QObject(main), main_(main) {
    setObjectName(QStringLiteral("DefaultPlaces"));
    main->installEventFilter(this);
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
      // After the window's own handling: its height and frame are set then.
      if (main_->isVisible() && !queued_) {
        queued_ = true;
        QTimer::singleShot(0, this, [this] { Follow(); });
      }
    } else if (t == QEvent::Show && main_->isVisible()) {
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
  void Follow() {
    queued_ = false;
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
  if (stored && main != nullptr) KeepStoredPlaceBelow(window, *main, gap);
}

}  // namespace velor::navi::qt
