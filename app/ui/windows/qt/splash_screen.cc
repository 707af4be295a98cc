#include "windows/qt/splash_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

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

  title_ = new LabelEffectWidget(panel_);
  TLabelEffect& t = title_->Model();
  t.SetName("LabelEffect1");
  t.SetFont({"Times New Roman", 36, ui::kBold, ui::clBlue});
  t.SetShadowColor(ui::clGray);
  t.SetDepth(5);
  t.SetStyle(TEffectStyle::esExtruded);
  t.SetCaption(ApplicationTitle());

  platform_ = new LabelEffectWidget(panel_);
  TLabelEffect& p = platform_->Model();
  p.SetName("LabelEffect2");
  p.SetFont({"Times New Roman", 18, ui::kBold | ui::kItalic, ui::clBlue});
  p.SetShadowColor(ui::clGray);
  p.SetDepth(2);
  p.SetStyle(TEffectStyle::esExtruded);
  p.SetCaption(kSplashPlatformText);

  version_ = new QLabel(ui::qt::FromAnsi(VersionText()), panel_);
  version_->setObjectName(QStringLiteral("Version"));

  // Placed top to bottom, centred in the panel.
  const int width = std::max({t.BoundsRect().Width(), p.BoundsRect().Width(), 240}) + 48;
  int y = 16;
  auto centre = [&](TLabelEffect& label) {
    const int w = label.BoundsRect().Width(), h = label.BoundsRect().Height();
    label.SetBounds({(width - w) / 2, y, (width - w) / 2 + w, y + h});
    y += h + 6;
  };
  centre(t);
  centre(p);
  version_->adjustSize();
  version_->move((width - version_->width()) / 2, y + 6);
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
  main_ = main;
  main->installEventFilter(this);
}

void TSplashScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Every window's show passes here while the splash is up.
  if (!watching_) qApp->installEventFilter(this);
  watching_ = true;
}

bool TSplashScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && !released_) {
    // A box or dialog of the start-up (a warning, a question) shows on its
    // own: the splash goes before it is mapped, so that it never shows
    // around the box.
    auto* w = qobject_cast<QWidget*>(watched);
    const bool box = w != nullptr && w != this && w->isWindow() && w->isModal();
    if (watched == main_ || box) Release();
  }
  return QWidget::eventFilter(watched, event);
}

void TSplashScreen::Release() {
  released_ = true;
  if (watching_) qApp->removeEventFilter(this);
  watching_ = false;
  if (main_ != nullptr) main_->removeEventFilter(this);
  main_ = nullptr;
  close();
  deleteLater();
}

}  // namespace velor::navi::qt
