/*
 * Hosts the search results list: it builds the page, header and status line, gives the first two
 * to a ResultsWindow, and turns Qt's key, show, resize and close events into calls on it. Keys
 * arrive through one event filter set on both the window and the page. A choice is handed to the
 * logic first and the window closed after. The placement is restored by the constructor and saved
 * by the destructor.
 */
#include "windows/qt/busquedas_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/qt/main_form.h"
#include "windows/qt/window_places.h"

namespace velor::navi::qt {

using ui::qt::FromAnsi;

namespace {

}  // namespace

TFBusquedas::TFBusquedas(TMainForm& main) : main_(main) {
  setObjectName("FBusquedas");
  setWindowTitle(FromAnsi(AppCaption(codepage::Ansi("Búsquedas"))));
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont font("Arial");
  font.setPixelSize(14);
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  page_ = new ObjectPageWidget(this);
  page_->setObjectName("DBPage");
  page_->Page().SetTimerDelay(25);
  page_->Page().SetBevelInner(TPanelBevel::bvLowered);
  page_->Page().SetBevelOuter(TPanelBevel::bvLowered);
  page_->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(page_, 1);
  header_ = new NewHeaderWidget(page_);
  header_->setObjectName("Header");
  header_->Model().SetFont(ui::Font{"MS Sans Serif", 8, 0, ui::clWindowText});
  header_->setFixedHeight(17);
  page_->AddAlignedChild(header_, TAlign::alTop);
  status_ = new QLabel(this);
  status_->setObjectName("statusbar");
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Sunken);
  QFont small("MS Sans Serif");
  small.setPixelSize(11);
  status_->setFont(small);
  layout->addWidget(status_);

  // Built from the page's and the header's models and the main window's logic, so all three must
  // exist by now.
  logic_ = std::make_unique<ResultsWindow>(page_->Page(), header_->Model(), main_.Logic());
  logic_->OnMainStateChanged = [this] { main_.StateChanged(); };
  page_->Page().OnDblClick = [this](TObjectPage&) { Choose(); };
  page_->Page().OnKeyDown = [this](TObjectPage&, int& key, TShiftState) {
    // Other keys stay unchanged for the page.
    if (key != kVkReturn) return;
    key = 0;
    Choose();
  };
  // Installed only now because the filter uses logic_.
  installEventFilter(this);
  page_->installEventFilter(this);

  // Under the main window, three quarters of the screen wide, half as high;
  // a stored placement overrides it.
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  PlaceBelowMain(*this, &main_, 20, {screen.width() * 3 / 4, screen.height() / 2},
                 foundation::UserSectionName("PartidasFind"), foundation::GetIniFileName());
}

// The settings and placement are saved while the window still exists, and the logic is dropped
// before Qt deletes the page and header it was built on. Each step has its own guard, so a failure
// in one does not skip the next.
TFBusquedas::~TFBusquedas() {
  Guarded([&] { logic_->SaveSettings(); });
  Guarded([&] {
    foundation::SaveFormPlacement(foundation::GetIniFileName(),
                                  foundation::UserSectionName("PartidasFind"), ui::qt::HandleOf(this));
  });
  Guarded([&] { logic_.reset(); });
}

void TFBusquedas::SetStatusText(std::string_view text) {
  status_->setText(FromAnsi(std::string(text)));
}

void TFBusquedas::Show() {
  show();
  raise();
  activateWindow();
}

void TFBusquedas::Close() {
  if (isVisible()) close();
}

void TFBusquedas::Choose() {
  // Must precede close(), whose close event runs the logic's Closed steps.
  logic_->Choose();
  close();
}

bool TFBusquedas::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int vk = VirtualKeyOf(key->key());
    // A zero code means no matching virtual key. On the page, the page's own keys are left to it;
    // if it ignores one, Qt passes the event to this window, where the filter offers it to the
    // logic.
    if (vk != 0 && !(watched == page_ && IsPageOwnKey(vk))) {
      ResultsWindow::KeyResult r = ResultsWindow::KeyResult::kNone;
      // A handler that raised has spent its key (see TMainForm::ForwardKey).
      if (!Guarded([&] { r = logic_->KeyDown(vk, ShiftStateOf(key->modifiers(), Qt::NoButton)); }))
        return true;
      // kClose also counts as handled, so the event stops at the next line.
      if (r == ResultsWindow::KeyResult::kClose) close();
      if (r != ResultsWindow::KeyResult::kNone) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFBusquedas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guarded([&] { logic_->Shown(); });
  page_->setFocus();
}

void TFBusquedas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes while hidden are skipped; Shown runs when the window appears.
  if (isVisible()) Guarded([&] { logic_->Resized(); });
}

void TFBusquedas::closeEvent(QCloseEvent* event) {
  Guarded([&] { logic_->Closed(); });
  // Accepted even if Closed raised, so a failure there cannot keep the window open.
  event->accept();
}

}  // namespace velor::navi::qt
