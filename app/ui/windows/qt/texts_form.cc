#include "windows/qt/texts_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/xguard.h"
#include "ui/xwtoolbar.h"
#include "ui/xwutil.h"
#include "windows/qt/main_form.h"
#include "windows/qt/speed_button.h"
#include "windows/qt/window_places.h"

namespace velor::navi::qt {

using codepage::Ansi;
using ui::qt::FromAnsi;

namespace {

// The height of the page's header in the design.
constexpr int kHeaderHeight = 17;

// The least size of the window: from its left edge to twice the width of
// "Observaciones:" past that label's left, and six tool bars high.
void KeepMinimumSize(QWidget& window) {
  window.layout()->activate();
  const auto* bar = window.findChild<QWidget*>("ToolBar");
  const auto* label = window.findChild<QLabel*>("Label1");
  if (bar == nullptr || label == nullptr) return;
  const int width = label->mapTo(&window, QPoint(0, 0)).x() + 2 * label->width();
  window.setMinimumSize(std::max(width, window.layout()->minimumSize().width()),
                        6 * bar->height());
}

// A tool-bar separator: a lowered vertical line between two groups, as
// high as the bar less 2 pixels above and below; the bar's layout gives it
// its place and width.
QFrame* Separator(QWidget* bar, const char* name) {
  auto* bevel = new QFrame(bar);
  bevel->setObjectName(name);
  bevel->setFrameShape(QFrame::VLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(0, 2, 2, bar->height() - 4);
  return bevel;
}

}  // namespace

TFPartidas::TFPartidas(TMainForm& main) : main_(main) {
  setObjectName("FPartidas");
  setWindowTitle(FromAnsi(AppCaption("Textos")));
  resize(629, 346);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName("ToolBar");
  bar->setFixedHeight(29);
  bar_ = bar;
  layout->addWidget(bar);
  QToolButton* print = MakeSpeedButton(bar, "btnPrint", "Imprimir", "Imprimir Partidas");
  QToolButton* find =
      MakeSpeedButton(bar, "btnFind", "Buscar",
                      FromAnsi(Ansi("Buscar Texto en Partidas o Selecciona un Código - F2")));
  connect(find, &QToolButton::clicked, this,
          [this] { Guarded([&] { main_.Logic().FormKeyDown(kVkF2, 0); }); });
  btnnotas_ = MakeSpeedButton(bar, "btnnotas", "Info",
                              FromAnsi(Ansi("Información Adicional - Control+A")));
  connect(btnnotas_, &QToolButton::clicked, this,
          [this] { Guarded([&] { logic_->ShowAdditionalInfo(); }); });
  btnprevFind_ =
      MakeSpeedButton(bar, "btnprevFind", "<", FromAnsi(Ansi("Anterior Búsqueda - F5")));
  connect(btnprevFind_, &QToolButton::clicked, this,
          [this] { Guarded([&] { main_.Logic().Anterior(); }); });
  btnnextFind_ =
      MakeSpeedButton(bar, "btnnextFind", ">", FromAnsi(Ansi("Siguiente Búsqueda - F6")));
  connect(btnnextFind_, &QToolButton::clicked, this,
          [this] { Guarded([&] { main_.Logic().Siguiente(); }); });
  btnExplicativas_ =
      MakeSpeedButton(bar, "btnExplicativas", "Nota Explicativa", "Muestra Nota Explicativa");
  connect(btnExplicativas_, &QToolButton::clicked, this, [this] { ShowNotaExplicativa(); });
  QFont bold_notes = btnnotas_->font();
  bold_notes.setBold(true);
  btnnotas_->setFont(bold_notes);
  auto* label = new QLabel("Observaciones:", bar);
  label->setObjectName("Label1");
  observ_ = new QLabel(bar);
  observ_->setObjectName("ObservText");
  observ_->setFrameShape(QFrame::Panel);
  observ_->setFrameShadow(QFrame::Sunken);
  // Window-coloured, as the page beside it.
  observ_->setBackgroundRole(QPalette::Base);
  observ_->setAutoFillBackground(true);
  QFont bold = observ_->font();
  bold.setBold(true);
  observ_->setFont(bold);
  // The bar in its order, with the three separators between its groups
  // (Reconst goes in after btnFind once the main window's command is
  // bound); each control keeps the size it asks for.
  bar_controls_ = {print,  find, btnnotas_, Separator(bar, "Bevel2"), btnprevFind_,
                   btnnextFind_, Separator(bar, "Bevel1"), btnExplicativas_,
                   Separator(bar, "Bevel3"), label, observ_};

  page_ = new ObjectPageWidget(this);
  page_->setObjectName("DBPage");
  layout->addWidget(page_, 1);
  header_ = new NewHeaderWidget(page_);
  header_->setObjectName("Header");
  header_->Model().SetFont(ui::Font{"MS Sans Serif", 8, 0, ui::clWindowText});
  page_->AddAlignedChild(header_, TAlign::alTop);
  falseBar_ = new QWidget(page_);
  falseBar_->setObjectName("FalseScrollBar");
  auto* fb = new QVBoxLayout(falseBar_);
  fb->setContentsMargins(0, 0, 0, 0);
  btnUp_ = new QToolButton(falseBar_);
  btnUp_->setObjectName("btnUp");
  btnUp_->setArrowType(Qt::UpArrow);
  btnDown_ = new QToolButton(falseBar_);
  btnDown_->setObjectName("btnDown");
  btnDown_->setArrowType(Qt::DownArrow);
  fb->addWidget(btnUp_);
  fb->addStretch(1);
  fb->addWidget(btnDown_);
  const ui::Size arrow = TextsWindow::ArrowSize();
  for (QToolButton* b : {btnUp_, btnDown_}) b->setFixedSize(arrow.width, arrow.height);
  falseBar_->setFixedWidth(arrow.width);
  falseBar_->installEventFilter(this);
  page_->AddAlignedChild(falseBar_, TAlign::alRight);
  for (QToolButton* b : {btnUp_, btnDown_}) {
    connect(b, &QToolButton::pressed, this,
            [this, b] { Guarded([&] { logic_->ArrowPressed(b == btnUp_ ? 1 : 2); }); });
    connect(b, &QToolButton::released, this, [this] { Guarded([&] { logic_->ArrowReleased(); }); });
  }
  popup_ = new QMenu(this);
  popup_->setObjectName("DBPagePopUp");
  auto add = [this](QMenu* menu, const char* name, const QString& caption,
                    std::function<void()> run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { Guarded(run); });
    return a;
  };
  ppNotas_ = add(popup_, "ppInformacionAdicional", FromAnsi(Ansi("&Información Adicional")),
                 [this] { logic_->ShowAdditionalInfo(); });
  ppNotas_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  QAction* chapter_note = add(popup_, "opcNotadeCaptulo", FromAnsi(Ansi("&Nota de Capítulo")),
                              [this] { main_.Notes().NotasCapitulo(); });
  chapter_note->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  add(popup_, "ppNotaExplicativa", FromAnsi(Ansi("Nota &Explicativa")), [this] {
    ShowNotaExplicativa();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  popup_->addSeparator();
  add(popup_, "opcIAVs", "IAVs", [this] { logic_->OpenIAVs(); });
  popup_->addSeparator();
  auto chapter = [this] { main_.Logic().PrintChapter(); };
  auto heading = [this] { main_.Logic().PrintHeading(); };
  auto view = [this] { logic_->PrintCurrentView(main_.Logic().Settings().NoAskToPrint); };
  add(popup_, "ppImprimirCapitulo", FromAnsi(Ansi("Imprimir &Capítulo")), chapter);
  ppPartida_ = add(popup_, "opcImprimirPartida", "Imprimir &Partida", heading);
  add(popup_, "btnPrintVistaActual", "Imprimir Vista &Actual", view);
  // Opening the menu brings the main window's listing captions up to date.
  connect(popup_, &QMenu::aboutToShow, this, [this] { Guarded([&] { main_.Logic().ArchivoClick(); }); });
  printMenu_ = new QMenu(this);
  printMenu_->setObjectName("PopupMenu1");
  add(printMenu_, "ppImprimirCapitulo1", FromAnsi(Ansi("Imprimir &Capítulo")), chapter);
  printPartida_ = add(printMenu_, "opcImprimirPartida1", "Imprimir &Partida", heading);
  add(printMenu_, "btnPrintVistaActual1", "Imprimir &Vista Actual", view);
  connect(print, &QToolButton::clicked, this, [this] {
    ui::Point p;
    GetMessagePoint(p);
    printMenu_->popup(QPoint(p.x, p.y));
  });

  logic_ = std::make_unique<TextsWindow>(page_->Page(), MakeTextsPage(), main_.Logic());
  logic_->SetHeader(&header_->Model());
  // The tool bar follows every change of the selected line.
  page_->Page().OnChange = [this, change = page_->Page().OnChange](TObjectPage& p,
                                                                   TObjectPageItem* item) {
    change(p, item);
    SyncState();
  };
  page_->Page().OnDblClick = [this](TObjectPage&) { logic_->OpenDuties(); };
  page_->Page().OnKeyDown = [this](TObjectPage&, int& key, TShiftState) {
    if (key == kVkReturn) {
      key = 0;
      // The window's own keys see Enter first (the main window's Enter shows
      // this window); the duties window, shown after, comes out on top.
      QTimer::singleShot(0, this, [this] { Guarded([&] { logic_->OpenDuties(); }); });
    }
  };
  page_->Page().OnMouseDown = [this](TObjectPage& page, TMouseButton button, TShiftState, int x,
                                     int y) {
    if (button != TMouseButton::mbRight) return;
    // The page takes no calls while it handles the press: the row is
    // selected, and the menu opened, once the press is over.
    QTimer::singleShot(0, this, [this, &page, x, y] {
      Guarded([&] { page.SelectRow(page.RowAt(y)); });
      popup_->popup(page_->mapToGlobal(QPoint(x, y)));
    });
  };
  installEventFilter(this);
  page_->installEventFilter(this);
  observ_->installEventFilter(this);
  // The hints go here while they do not float.
  statusBar_ = new QLabel(this);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setFixedHeight(18);
  statusBar_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(statusBar_);

  // The design to the desktop font; the bar's controls then take the size
  // their captions ask for in it.
  const ui::qt::FormScale scale = ui::qt::ScaleForm(*this);
  header_->setFixedHeight(ui::qt::Scaled(kHeaderHeight, scale.size));
  for (QWidget* w : bar_controls_)
    if (w != observ_ && !w->objectName().startsWith(QLatin1String("Bevel"))) w->resize(w->sizeHint());
  KeepMinimumSize(*this);
  // 2 pixels below the main window, three quarters of the screen wide and
  // high; then the stored place.
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  PlaceBelowMain(*this, &main_, 2, {screen.width() * 3 / 4, screen.height() * 3 / 4},
                 foundation::UserSectionName("Partidas"));
  Guarded([&] { logic_->Start(); });
  ApplyHintMode();
  WireReconst();
  ArrangeBar();
  SyncState();
}

TFPartidas::~TFPartidas() {
  Guarded([&] {
    foundation::SaveFormPlacement(std::nullopt, foundation::UserSectionName("Partidas"),
                                  ui::qt::HandleOf(this));
  });
  logic_.reset();
}

void TFPartidas::SyncState() {
  const TextsState& s = logic_->State();
  btnnotas_->setEnabled(s.Notas);
  ppNotas_->setEnabled(s.Notas);
  if (QAction* info = main_.findChild<QAction*>("opcInformacionAdicional"))
    info->setEnabled(s.Notas);
  btnprevFind_->setEnabled(s.PrevFind);
  btnnextFind_->setEnabled(s.NextFind);
  // The explanatory note of the line, here and in the main window's menu.
  btnExplicativas_->setEnabled(s.Explicativas);
  if (QAction* note = popup_->findChild<QAction*>("ppNotaExplicativa"))
    note->setEnabled(s.Explicativas);
  if (QAction* ver = main_.findChild<QAction*>("opcNotasExplicativas"))
    ver->setEnabled(s.Explicativas);
  ppPartida_->setEnabled(s.Partida);
  printPartida_->setEnabled(s.Partida);
  QString text = FromAnsi(s.Observ);
  observ_->setText(observ_->fontMetrics().elidedText(text, Qt::ElideRight, observ_->width() - 4));
  QString hint = FromAnsi(s.ObservHint);
  hint.replace('\r', '\n');
  observ_->setToolTip(hint);
}

void TFPartidas::GotoCode(const char* key) {
  logic_->GotoCode(key);
  SyncState();
}

void TFPartidas::Show() {
  ShowRestored(ui::qt::HandleOf(this));
  show();
  raise();
  activateWindow();
}

void TFPartidas::EnableSearchButtons(bool previous, bool next) {
  logic_->EnableSearchButtons(previous, next);
  SyncState();
}

void TFPartidas::ApplyHintMode() {
  statusBar_->setVisible(!main_.Logic().Settings().HintFloating);
}

void TFPartidas::ReloadSettings() {
  logic_->ReloadSettings();
  update();
}

bool TFPartidas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == falseBar_ && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      Guarded([&] { logic_->FalseBarClick(press->position().toPoint().y(), falseBar_->height()); });
      return true;
    }
  }
  // ObservTextResize: the observations fitted again to the panel's width.
  if (watched == observ_ && event->type() == QEvent::Resize) SyncState();
  if (watched == observ_ && event->type() == QEvent::MouseButtonDblClick) {
    Guarded([&] { main_.Notes().ShowSymbolTable(1); });
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    int vk = VirtualKeyOf(key->key());
    // Keys the page moves by stay with it.
    if (vk != 0 && !(watched == page_ && IsPageOwnKey(vk))) {
      TextsWindow::KeyResult r = TextsWindow::KeyResult::kNone;
      // A handler that raised has spent its key (see TMainForm::ForwardKey).
      if (!Guarded([&] { r = logic_->KeyDown(vk, ShiftStateOf(key->modifiers(), Qt::NoButton)); }))
        return true;
      if (r == TextsWindow::KeyResult::kClose) close();
      if (r != TextsWindow::KeyResult::kNone) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFPartidas::ArrangeBar() {
  std::vector<ToolBarEntry> entries;
  for (QWidget* w : bar_controls_) {
    const bool bevel = w->objectName().startsWith(QLatin1String("Bevel"));
    entries.push_back({bevel ? ToolBarEntry::Kind::Separator : ToolBarEntry::Kind::Control,
                       !w->isHidden(), ui::qt::FromQRect(w->geometry())});
  }
  ArrangeToolBar(ui::qt::FromQRect(bar_->rect()), {}, entries);
  for (std::size_t i = 0; i < entries.size(); ++i)
    bar_controls_[i]->setGeometry(ui::qt::ToQRect(entries[i].bounds));
  FitObservText();
}

void TFPartidas::FitObservText() {
  // As high as "Wg" and 4 pixels, centred in the bar, up to 4 pixels
  // before its right edge.
  const int height = observ_->fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 4;
  const int left = observ_->x();
  observ_->setGeometry(left, (bar_->height() - height) / 2, std::max(0, bar_->width() - 4 - left),
                       height);
}

void TFPartidas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ArrangeBar();
  ApplyHintMode();
  KeepMinimumSize(*this);
  Guarded([&] {
    logic_->ReloadSettings();
    logic_->Resized();
  });
  main_.StateChanged();
  page_->setFocus();
}

void TFPartidas::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  main_.StateChanged();
}

void TFPartidas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!isVisible()) return;
  bar_->resize(width(), bar_->height());
  FitObservText();
  Guarded([&] { logic_->Resized(); });
}

void TFPartidas::closeEvent(QCloseEvent* event) {
  Guarded([&] { logic_->Closed(); });
  event->accept();
  // A duties window left open comes back to the front, restored.
  if (DutiesView* duties = Windows().duties; duties != nullptr && duties->Visible())
    Guarded([&] { duties->Show(); });
}

void TFPartidas::ShowNotaExplicativa() {
  // The main window's "&Ver Nota": the note of the current code.
  if (QAction* ver = main_.findChild<QAction*>("opcNotasExplicativas")) ver->trigger();
}

}  // namespace velor::navi::qt
