/*
 * Builds a frameless start-up window, sizes it from its measured labels and centres it on the
 * primary screen. Two event filters can end it: one on the main window, set by CloseOnFirstShow(),
 * and one on the whole application, installed when the splash itself is shown. Both lead to
 * Release(), which acts once, takes the filters off, closes the window and leaves its deletion to
 * the event loop.
 */
#include "windows/qt/splash_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <utility>

#include "codepage/codepage.h"
#include "ui/qt/qt_convert.h"
#include "ui/xwutil.h"
#include "windows/about_texts.h"

namespace velor::navi::qt {

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashScreen"));
  FormCreate();
}

void TSplashScreen::FormCreate() {
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel_->setLineWidth(2);
  panel_->setAutoFillBackground(true);

  title_ = new LabelEffectWidget(panel_, [](TLabelEffect& t) {
    t.SetName("LabelEffect1");
    t.SetFont({"Times New Roman", 36, ui::kBold, ui::clBlue});
    t.SetShadowColor(ui::clGray);
    t.SetDepth(5);
    t.SetStyle(TEffectStyle::esExtruded);
    t.SetCaption(ApplicationTitle());
  });
  TLabelEffect& t = title_->Model();

  platform_ = new LabelEffectWidget(panel_, [](TLabelEffect& p) {
    p.SetName("LabelEffect2");
    p.SetFont({"Times New Roman", 18, ui::kBold | ui::kItalic, ui::clBlue});
    p.SetShadowColor(ui::clGray);
    p.SetDepth(2);
    p.SetStyle(TEffectStyle::esExtruded);
    p.SetCaption(kSplashPlatformText);
  });
  TLabelEffect& p = platform_->Model();

  version_ = new QLabel(ui::qt::FromAnsi(VersionText()), panel_);
  version_->setObjectName(QStringLiteral("Version"));

  // Placed top to bottom, centred in the panel.
  const int width = std::max({t.BoundsRect().Width(), p.BoundsRect().Width(), 240}) + 48;
  int y = 16;
  // Centres a label and moves y below it with a gap of 6. With a width of 288, a label 200 wide
  // and 40 high at y 16 spans x 44 to 244, and y becomes 62.
  auto centre = [&](TLabelEffect& label) {
    const int w = label.BoundsRect().Width(), h = label.BoundsRect().Height();
    label.SetBounds({(width - w) / 2, y, (width - w) / 2 + w, y + h});
    y += h + 6;
  };
  centre(t);
  centre(p);
  version_->adjustSize();
  version_->move((width - version_->width()) / 2, y + 6);
  // The version sits 6 below the old y, so 16 of these 22 pixels remain under it, the same margin
  // as at the top.
  y += version_->height() + 22;
  panel_->setGeometry(0, 0, width, y);
  // Without a caption bar the window is exactly the panel.
  resize(width, y);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width) / 2, area.top() + (area.height() - y) / 2);
  }
}

void TSplashScreen::CloseOnFirstShow(QWidget* main) {
  // Kept to recognise the main window's events and to take the filter off again; `main` must not
  // be null.
  main_ = main;
  main->installEventFilter(this);
}

namespace {

// Sees every window's show while the splash is up: a box or dialog of the
// start-up (a warning, a question) shows on its own, and the splash goes
// before it is mapped, so that it never shows around the box.
class BoxWatch : public QObject {
 public:
  BoxWatch(QWidget* splash, std::function<void()> release)
      : QObject(splash), splash_(splash), release_(std::move(release)) {
    // A filter on the application object sees events before the filters and handlers of the
    // widgets they are sent to.
    qApp->installEventFilter(this);
  }
  ~BoxWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* w = qobject_cast<QWidget*>(watched);
      // release_() deletes this watch while the call is still running, so nothing after it may
      // touch a member.
      if (w != nullptr && w != splash_ && w->isWindow() && w->isModal()) release_();
    }
    return false;
  }

 private:
  QWidget* splash_;
  std::function<void()> release_;
};

}  // namespace

void TSplashScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Made at the first show only; a later show keeps the same watch.
  if (box_watch_ == nullptr) box_watch_ = new BoxWatch(this, [this] { Release(); });
}

bool TSplashScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == main_ && event->type() == QEvent::Show) Release();
  return QWidget::eventFilter(watched, event);
}

void TSplashScreen::Release() {
  // Either filter may come first; a second call must not close the window again.
  if (released_) return;
  released_ = true;
  delete box_watch_;
  box_watch_ = nullptr;
  if (main_ != nullptr) main_->removeEventFilter(this);
  main_ = nullptr;
  close();
  // Release() can run inside this object's own event filter, so the splash must outlive the
  // current event.
  deleteLater();
}

}  // namespace velor::navi::qt
