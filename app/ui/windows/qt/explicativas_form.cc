/*
 * Puts the explanatory-notes search on the screen and passes the user's actions to
 * ExplicativasWindow, which holds the behaviour. Buttons, menu, double click and keys all end in
 * calls on logic_, and the status text comes back from it through SyncStatus. The column width
 * comes back the same way through Resized. The constructor has to create the page before the
 * logic, which works on it, and the destructor stores the window's place.
 */
#include "windows/qt/explicativas_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/qt/speed_button.h"
#include "windows/qt/window_places.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using ui::qt::FromAnsi;

std::string ExplicativasPlaceSection() { return foundation::UserSectionName(ExplicativasWindow::kSection); }

constexpr int kPageTimerDelay = 25;

}  // namespace

TFExplicativas::TFExplicativas(ExplicativasHost& host, QWidget* main) {
  setObjectName("FExplicativas");
  setWindowTitle(FromAnsi(AppCaption(Ansi("Búsqueda Notas Explicativas").view())));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName("ToolBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  QToolButton* partidas =
      MakeSpeedButton(bar, "btnPartidas", "Textos", QStringLiteral("Ventana de Textos - Espacio"));
  QToolButton* notas =
      MakeSpeedButton(bar, "btnNotas", "Nota", QStringLiteral("Ver Nota Explicativa - Intro"));
  // The page keeps the keys.
  partidas->setFocusPolicy(Qt::NoFocus);
  notas->setFocusPolicy(Qt::NoFocus);
  row->addWidget(partidas);
  row->addWidget(notas);
  row->addStretch(1);
  layout->addWidget(bar);

  page_ = new ObjectPageWidget(this);
  page_->setObjectName("DBPage");
  page_->Page().SetTimerDelay(kPageTimerDelay);
  header_ = new NewHeaderWidget(page_);
  header_->setObjectName("Header");
  header_->Model().SetSections({{Ansi("Código").c_str(), 100}, {Ansi("Descripción").c_str(), 400}});
  // The user cannot drag the columns; the first one takes the width the logic computes in Resized.
  header_->Model().SetAllowResize(false);
  header_->setFixedHeight(header_->sizeHint().height());
  page_->AddAlignedChild(header_, TAlign::alTop);
  layout->addWidget(page_, 1);

  status_ = new QLabel(this);
  status_->setObjectName("StatusBar");
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setMinimumHeight(status_->fontMetrics().height() + 6);
  layout->addWidget(status_);

  logic_ = std::make_unique<ExplicativasWindow>(page_->Page(), host);

  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu1");
  // Both menu entries are built alike: the command runs guarded, and the status text is refreshed
  // afterwards even when the command raised.
  auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
    QAction* a = popup_->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
      Guarded(run);
      SyncStatus();
    });
  };
  add("opcTextos", QStringLiteral("&Ventana de Textos"), [this] { logic_->OpenTexts(); });
  add("opcNota", QStringLiteral("Ver &nota explicativa"), [this] { logic_->OpenNote(); });
  connect(partidas, &QToolButton::clicked, this, [this] { Guarded([&] { logic_->OpenTexts(); }); });
  connect(notas, &QToolButton::clicked, this, [this] { Guarded([&] { logic_->OpenNote(); }); });

  TObjectPage& page = page_->Page();
  page.OnDblClick = [this](TObjectPage&) { logic_->OpenNote(); };
  // The logic works out its status text first; SyncStatus then merely copies it to the panel.
  page.OnMouseMove = [this](TObjectPage&, TShiftState, int, int) {
    logic_->UpdateStatus();
    SyncStatus();
  };
  page.OnMouseDown = [this](TObjectPage& p, TMouseButton button, TShiftState, int x, int y) {
    if (button != TMouseButton::mbRight) return;
    // The row is selected, and the menu opened, once the press is over.
    QTimer::singleShot(0, this, [this, &p, x, y] {
      Guarded([&] { p.SelectRow(p.RowAt(y)); });
      popup_->popup(page_->mapToGlobal(QPoint(x, y)));
    });
  };
  // The page has the focus in normal use, so its keys must be caught there as well as on the
  // window. A key the page ignores travels on to its parent and can pass the filter a second time,
  // now as the window's.
  installEventFilter(this);
  page_->installEventFilter(this);

  // The left edge, 20 pixels below the main window, three quarters of the
  // screen wide and half of it high; then the stored place.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  PlaceBelowMain(*this, main, 20, {screen.width() * 3 / 4, screen.height() / 2}, ExplicativasPlaceSection());
}

TFExplicativas::~TFExplicativas() {
  // No exception may leave a destructor, hence the guard. The place is saved here because the
  // window and its handle still exist.
  Guarded([&] { foundation::SaveFormPlacement(std::nullopt, ExplicativasPlaceSection(), ui::qt::HandleOf(this)); });
  // The logic goes before the page it was built on; the child widgets are deleted later, by the
  // QWidget destructor.
  logic_.reset();
}

void TFExplicativas::SyncStatus() { status_->setText(FromAnsi(logic_->StatusText())); }

void TFExplicativas::ShowRestored() {
  SyncStatus();
  navi::ShowRestored(ui::qt::HandleOf(this));
  show();
  raise();
  activateWindow();
  // The focus comes last, once the window is active, so that the next key goes to the page.
  page_->setFocus();
}

void TFExplicativas::Resized() {
  // Section 0 must match the first column the page draws, so the width comes from the logic and
  // header and page are both repainted.
  const int width = logic_->Resized();
  header_->Model().SetSectionWidth(0, width);
  header_->update();
  page_->update();
}

void TFExplicativas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, as when a minimised window is restored. The
  // logic is told just of shows the program asked for.
  if (event->spontaneous()) return;
  Guarded([&] {
    logic_->Shown();
    Resized();
  });
  SyncStatus();
}

void TFExplicativas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes of a hidden window are skipped without loss, as showEvent calls Resized itself.
  if (isVisible()) Guarded([&] { Resized(); });
}

bool TFExplicativas::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int vk = VirtualKeyOf(key->key());
    // Keys the page moves by stay with it.
    const bool page_key = watched == page_ && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR ||
                                               vk == VK_NEXT || vk == VK_HOME || vk == VK_END);
    // A zero code means the key has no virtual-key counterpart, and it takes the normal route.
    if (vk != 0 && !page_key) {
      ExplicativasWindow::KeyResult r = ExplicativasWindow::KeyResult::kNone;
      // A handler that raised has spent its key (see TMainForm::ForwardKey).
      if (!Guarded([&] { r = logic_->KeyDown(vk, ShiftStateOf(key->modifiers(), Qt::NoButton)); }))
        return true;
      // A close request counts as a used key too: both kClose and any other result but kNone stop
      // the event here.
      if (r == ExplicativasWindow::KeyResult::kClose) close();
      if (r != ExplicativasWindow::KeyResult::kNone) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velor::navi::qt
