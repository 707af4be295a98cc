/*
 * Builds the modal news dialog and ties its controls to the Qt-free logic object, which handles
 * the text, links and printing. A caller constructs it and calls ShowNews(), which stores the text
 * and flags before exec() blocks. The show event then restores the window's place and hands the
 * text to the logic; the first close event hands back the check box and saves the place. `closed_`
 * keeps that closing work to one run per showing, whichever way the window is closed.
 */
#include "windows/qt/news_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using ui::qt::FromAnsi;

// Shared by the restore in showEvent() and the save in closeEvent(), which must name the same
// section for the place to be found again.
std::string NewsPlaceSection() { return foundation::UserSectionName("Noticias"); }

}  // namespace

Tfnoticias::Tfnoticias(QWidget* owner) : QDialog(owner), logic_(*this) {
  setObjectName(QStringLiteral("fnoticias"));
  setWindowTitle(FromAnsi(AppCaption("Noticias")));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  tool_bar_ = new QWidget(this);
  tool_bar_->setObjectName(QStringLiteral("ToolBar"));
  tool_bar_->setAutoFillBackground(true);
  auto* bar = new QHBoxLayout(tool_bar_);
  bar->setContentsMargins(2, 2, 2, 2);
  btn_print_ = new QToolButton(tool_bar_);
  btn_print_->setObjectName(QStringLiteral("btnPrint"));
  btn_print_->setText(QStringLiteral("Imprimir"));
  btn_print_->setToolTip(QStringLiteral("Imprime el documento"));
  btn_print_->setAutoRaise(true);
  btn_print_->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(btn_print_);
  auto* caption = new QLabel(FromAnsi(Ansi("Noticias de actualización")), tool_bar_);
  caption->setObjectName(QStringLiteral("ToolBarCaption"));
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  QPalette blue = caption->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  caption->setPalette(blue);
  bar->addWidget(caption, 1, Qt::AlignCenter);
  layout->addWidget(tool_bar_);

  viewer_ = new HtmlViewer(this);
  viewer_->setObjectName(QStringLiteral("Viewer"));
  viewer_->SetSelectable(false);
  layout->addWidget(viewer_, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  auto* row = new QHBoxLayout(bottom);
  // btnCerrar keeps 8 pixels to the panel's right edge.
  row->setContentsMargins(8, 4, 8, 4);
  cb_show_next_ = new QCheckBox(QStringLiteral("&Mostrar noticias al entrar"), bottom);
  cb_show_next_->setObjectName(QStringLiteral("cbShowNext"));
  cb_show_next_->setToolTip(FromAnsi(Ansi("Habilita o deshabilita esta ventana al entrar en la aplicación")));
  btn_cerrar_ = new QPushButton(QStringLiteral("&Cerrar"), bottom);
  btn_cerrar_->setObjectName(QStringLiteral("btnCerrar"));
  btn_cerrar_->setDefault(true);
  row->addWidget(cb_show_next_);
  row->addStretch(1);
  row->addWidget(btn_cerrar_);
  layout->addWidget(bottom);

  // `handled` starts as true, so when LinkClick() throws before the assignment the link still
  // counts as handled.
  viewer_->OnHotSpotClick = [](const std::string& link) {
    bool handled = true;
    Guarded([&] { handled = NewsWindow::LinkClick(link); });
    return handled;
  };
  // The flag is read at the click, because ShowNews() sets it only after this connection is made.
  connect(btn_print_, &QToolButton::clicked, this,
          [this] { Guarded([&] { logic_.Print(no_ask_to_print_); }); });
  connect(btn_cerrar_, &QPushButton::clicked, this, [this] { close(); });
  connect(cb_show_next_, &QCheckBox::toggled, this, [this](bool on) { logic_.ShowNext = on; });

  // The size hints depend on the controls' texts and fonts, so this comes after they are set.
  const ui::Size min =
      NewsWindow::MinimumSize(btn_cerrar_->sizeHint().width(), tool_bar_->sizeHint().height());
  setMinimumSize(min.width, min.height);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  resize(screen.width() / 2, screen.height() / 2);
  // On a free area of 1920 by 1080 at the origin, the 960 by 540 window goes to 959 - 479 = 480
  // and 539 - 269 = 270. showEvent() may replace this place with the saved one.
  move(screen.center() - rect().center());
  // Comes last: logic_ was given this window before its viewer and controls existed.
  Guarded([&] { logic_.Create(); });
}

Tfnoticias::~Tfnoticias() = default;

void Tfnoticias::ShowNews(const std::string& news, bool& show_news, bool no_ask_to_print) {
  news_ = news;
  no_ask_to_print_ = no_ask_to_print;
  closed_ = false;
  // Set directly as well as through the check box, since toggled is emitted only on a change: with
  // `show_news` false and the box already unchecked, setChecked() would leave ShowNext untouched.
  logic_.ShowNext = show_news;
  cb_show_next_->setChecked(show_news);
  exec();
  show_news = logic_.ShowNext;
}

void Tfnoticias::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example after minimising; restoring the
  // place and loading the news again would undo what the user did.
  if (e->spontaneous()) return;
  Guarded([&] {
    foundation::RestoreFormPlacement(std::nullopt, NewsPlaceSection(), ui::qt::HandleOf(this));
    logic_.Show(cb_show_next_->isChecked(), news_);
  });
}

void Tfnoticias::closeEvent(QCloseEvent* e) {
  if (!closed_) {
    // Set before the base call below: QDialog::closeEvent() calls reject() on a visible dialog,
    // and reject() would otherwise ask for another close.
    closed_ = true;
    Guarded([&] {
      logic_.ShowNext = cb_show_next_->isChecked();
      logic_.Close();
      foundation::SaveFormPlacement(std::nullopt, NewsPlaceSection(), ui::qt::HandleOf(this));
    });
  }
  QDialog::closeEvent(e);
}

// Esc arrives here without a close event, so close() is called first to get the state saved. When
// closeEvent() leads back here, `closed_` is already true and QDialog::reject() hides the dialog
// and ends exec().
void Tfnoticias::reject() {
  // Esc and btnCerrar close the window the same way.
  if (!closed_) close();
  QDialog::reject();
}

}  // namespace velor::navi::qt
