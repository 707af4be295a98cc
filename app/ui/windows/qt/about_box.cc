/*
 * Builds the about dialog in code and fills its page when the dialog appears. The constructor
 * keeps the facts and lays out a sunken panel above a scrolled HTML viewer; the facts become HTML
 * only in the show event. That loading and the click on the picture run inside Guarded, which
 * keeps an exception from travelling out into Qt's event code. The picture is painted by the
 * program at run time and also serves as the button for the libraries message.
 */
#include "windows/qt/about_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "ui/qt/qt_bitmap.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/about_texts.h"

namespace velor::navi::qt {

using ui::qt::FromAnsi;

// Each measure is a fraction of the side, so the drawing scales: at size 72 the ellipse is 0.88 *
// 72 = 63.36 wide with 4.32 left around it. The fill comes first because a new QImage holds
// uninitialised pixels.
QImage AboutPicture(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // A blue disc with a lighter rim and a white "V" over ruled lines.
  QRadialGradient disc(s * 0.4, s * 0.35, s * 0.6);
  disc.setColorAt(0, QColor(0x4A, 0x7F, 0xD8));
  disc.setColorAt(1, QColor(0x0B, 0x2A, 0x6E));
  p.setBrush(disc);
  p.setPen(QPen(QColor(0x9C, 0xB8, 0xE8), s * 0.03));
  p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
  p.setPen(QPen(QColor(0x6E, 0x94, 0xD6), s * 0.015));
  // The rules fall at 0.37, 0.49, 0.61 and 0.73 of the height, evenly inside the disc.
  for (int i = 1; i <= 4; ++i) {
    const qreal y = s * (0.25 + 0.12 * i);
    p.drawLine(QPointF(s * 0.22, y), QPointF(s * 0.78, y));
  }
  QPainterPath v;
  v.moveTo(s * 0.27, s * 0.26);
  v.lineTo(s * 0.5, s * 0.76);
  v.lineTo(s * 0.73, s * 0.26);
  // Without this the disc's gradient would still be the brush, and drawPath would fill the open V
  // as a triangle. The V comes last so that it covers the rules.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(v);
  return image;
}

TAboutBox::TAboutBox(AboutFacts facts, QWidget* parent) : QDialog(parent), facts_(std::move(facts)) {
  setObjectName(QStringLiteral("AboutBox"));
  FormCreate();
}

void TAboutBox::FormCreate() {
  setWindowTitle(FromAnsi(AppCaption("Acerca de")));
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  picture_ = new TransImageWidget(panel);
  picture_->setObjectName(QStringLiteral("TransImage1"));
  picture_->setFixedSize(80, 80);
  // The picture is 72 pixels in a widget of 80, hence the centring set next.
  picture_->Model().SetPicture(ui::qt::FromQImage(AboutPicture(72)));
  picture_->Model().SetCenter(true);
  picture_->Model().SetTransparent(false);
  picture_->Model().OnClick = [this] { TransImage1Click(); };

  auto label = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, panel);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  QLabel* product = label("ProductName", QString::fromLatin1(kProductName));
  QFont big = product->font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  product->setFont(big);
  QLabel* version = label("Version", FromAnsi(VersionText()));
  QLabel* copyright = label("Copyright", FromAnsi(CopyrightText()));
  copyright->setWordWrap(true);

  auto* texts = new QVBoxLayout;
  texts->addWidget(product);
  texts->addWidget(version);
  texts->addWidget(copyright);
  texts->addStretch();
  auto* top = new QHBoxLayout(panel);
  top->addWidget(picture_, 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  htInfo_ = new HtmlViewer;
  htInfo_->setObjectName(QStringLiteral("htInfo"));
  htInfo_->SetSelectable(false);
  htInfo_->SetBorder(false);
  htInfo_->SetMargins(8, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollBox1"));
  scroll->setWidgetResizable(true);
  // The scroll area takes ownership of the viewer, which was created without a parent.
  scroll->setWidget(htInfo_);

  auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
  ok->setObjectName(QStringLiteral("btnAceptar"));
  ok->setDefault(true);
  // Leaving by this button gives Rejected, the same result as Escape or the title bar's close
  // button.
  connect(ok, &QPushButton::clicked, this, &QDialog::reject);  // the cancel button

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
  resize(420, 360);
  // Centring depends on the dialog's size, so it follows the resize.
  CenterOnActiveForm(ui::qt::HandleOf(this));
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([&] { FormShow(); });
}

void TAboutBox::FormShow() {
  htInfo_->LoadHtml(AboutPage(facts_));
}

void TAboutBox::TransImage1Click() {
  Guarded([&] {
    CenteredMessageBox(UsedLibrariesText(), AppCaption(codepage::Ansi("Librerías usadas").view()),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
  });
}

}  // namespace velor::navi::qt
