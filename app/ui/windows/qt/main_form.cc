/*
 * Builds the tool bar and the menus in code and binds their working commands to the Qt-free logic,
 * each call inside Guarded so that a raise stays within the command. The logic reports back
 * through StateChanged, which redraws captions, checks and enabled states from the logic's menu
 * state, its settings and the visibility of the other windows. Items that other wiring brings to
 * life are made disabled and later found by object name, so the Wire calls come after the whole
 * bar and menu. A filter on the application feeds the key preview and watches the other windows,
 * and the first close saves the session.
 */
#include "windows/qt/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwtoolbar.h"
#include "ui/xwutil.h"
#include "windows/qt/speed_button.h"
#include "windows/startup.h"

namespace velor::navi::qt {

using codepage::Ansi;
using ui::qt::FromAnsi;

TMainForm::TMainForm() {
  setObjectName("MainForm");
  // The logic keeps company with the prompt it is given here, so the prompt is made first. Members
  // are destroyed in reverse order of declaration, which takes the logic down before the prompt,
  // and both before the base widget deletes its remaining children.
  prompt_ = std::make_unique<navi::qt::TComboEditForm>(this);
  logic_ = std::make_unique<MainWindow>(*prompt_, *this);
  setWindowTitle(FromAnsi(BuildMainCaption()));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menus_ = new QMenuBar(this);
  layout->addWidget(menus_);
  auto* bar = new QWidget(this);
  bar->setObjectName("ToolBar");
  bar_ = bar;
  layout->addWidget(bar);

  btnsearch_ =
      MakeSpeedButton(bar, "btnsearch", "Buscar",
                      FromAnsi(Ansi("Buscar Texto en Partidas o Selecciona un Código - F2")));
  connect(btnsearch_, &QToolButton::clicked, this,
          [this] { Guarded([&] { logic_->SearchCodeWord(); }); });
  QToolButton* reconst =
      MakeSpeedButton(bar, "Reconst", "Reconst", FromAnsi(Ansi("Reconstrucción Jerárquica")));
  reconst->setEnabled(false);
  // WireDuties looks this button up by its object name and enables it; with another name the
  // search finds nothing and the button stays grey.
  QToolButton* paises =
      MakeSpeedButton(bar, "btnPaises", FromAnsi(Ansi("Países")), FromAnsi(Ansi("Países")));
  paises->setEnabled(false);
  btnPartidas_ = MakeSpeedButton(bar, "btnPartidas", "Textos", "Textos");
  // For a checkable button `down` is the state after the click has toggled it, so the logic gets
  // the state before. With the texts hidden the button is up, the click makes `down` true and
  // PartidasClick receives false, the same value the "&Textos" menu item passes.
  connect(btnPartidas_, &QToolButton::clicked, this,
          [this](bool down) { Guarded([&] { logic_->PartidasClick(!down); }); });
  btnDerechos_ = MakeSpeedButton(bar, "btnDerechos", "Derechos", "Derechos");
  connect(btnDerechos_, &QToolButton::clicked, this,
          [this](bool down) { Guarded([&] { logic_->DerechosClick(!down); }); });
  btnSymbols_ =
      MakeSpeedButton(bar, "btnSymbols", QString(QChar(0x03A9)), FromAnsi(Ansi("Símbolos")));
  btnSymbols_->setEnabled(false);
  // The speed buttons side by side from the left (ArrangeToolBar), each
  // the size it asks for; the bar as high as the search button and 2
  // pixels above and below it.
  bar_buttons_ = {btnsearch_, reconst, paises, btnPartidas_, btnDerechos_, btnSymbols_};
  // Sizes come first because the bar's height is read from the search button and ArrangeBar starts
  // from these geometries. A search button 22 pixels high gives a bar of 22 + 2 * 2 = 26.
  for (QToolButton* b : bar_buttons_) b->resize(b->sizeHint());
  bar->setFixedHeight(btnsearch_->height() + 2 * 2);
  // Needed by the handlers above: a button that is not checkable reports false on each click, and
  // the negated argument would then be true each time.
  btnPartidas_->setCheckable(true);
  btnDerechos_->setCheckable(true);
  btnsearch_->setCheckable(true);
  // Kept out of bar_buttons_, so ArrangeToolBar does not place it among the others; PlaceTitleCode
  // does.
  btnTitleCode_ = new QToolButton(bar);
  btnTitleCode_->setObjectName("btnTitleCode");
  connect(btnTitleCode_, &QToolButton::clicked, this,
          [this] { Guarded([&] { logic_->PartidasClick(false); }); });
  // Must follow the creation of btnTitleCode_, since it ends by moving that button.
  ArrangeBar();

  QMenu* archivo = menus_->addMenu("&Archivo");
  connect(archivo, &QMenu::aboutToShow, this, [this] { Guarded([&] { logic_->ArchivoClick(); }); });
  QMenu* listados = archivo->addMenu("Listados");
  archivoCapitulo_ = AddItem(listados, "opcPrintCapitulo", FromAnsi(Ansi("&Capítulo")), {},
                             [this] { logic_->PrintChapter(); });
  archivoPartida_ =
      AddItem(listados, "opcPrintPartida", "&Partida", {}, [this] { logic_->PrintHeading(); });
  // Commands of windows this program does not have yet: shown, disabled.
  auto later = [](QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& keys = {}) {
    // The shortcut is set at once although the action is disabled: Qt does not fire shortcuts of
    // disabled actions, so enabling the action later turns on the menu item and its key together.
    // The object name is what findChild uses to reach it.
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::ApplicationShortcut);
    a->setEnabled(false);
    return a;
  };
  later(archivo, "opcApp", FromAnsi(Ansi("&Aplicación...")));
  QAction* printer =
      AddItem(archivo, "opcPrinter", "&Impresora...", {}, [] { ui::Platform().PrinterSetup(); });
  // Enabled only when the system has a printer. Asked when the menu opens:
  // asking loads the system's print support, which the program's start need
  // not wait for.
  printer->setEnabled(false);
  // An empty device name means no printer. If the query raises, the item keeps the state it had
  // before this opening.
  connect(archivo, &QMenu::aboutToShow, this, [printer] {
    Guarded([&] { printer->setEnabled(!ui::Platform().GlobalPrinter().DeviceName().empty()); });
  });
  QMenu* actualizar = archivo->addMenu("A&ctualizar");
  later(actualizar, "opcActualizarCDROM", "&CD-ROM");
  later(actualizar, "ActualizarWeb", "&Web");
  QMenu* notifier = archivo->addMenu("Vavazezozev");
  later(notifier, "opcBellmanInstall", "&Activar...");
  later(notifier, "opcBellmanUninstall", "&Desactivar...");
  later(notifier, "opcBellmanExecute", "&Ejecutar...");
  archivo->addSeparator();
  // Goes through close() rather than quitting the application, so the Transfer question and the
  // saving in closeEvent take place here too.
  AddItem(archivo, "opcSalir", "&Salir", {}, [this] { close(); });

  QMenu* buscar = menus_->addMenu("&Buscar");
  AddItem(buscar, "SearchAll", "&Buscar Texto...", {},
          [this] { logic_->SearchWords(MainWindow::WordSearch::kNew); });
  AddItem(buscar, "opcBuscarY", "&Y...", {},
          [this] { logic_->SearchWords(MainWindow::WordSearch::kAnd); });
  AddItem(buscar, "opcBuscarO", "&O...", {},
          [this] { logic_->SearchWords(MainWindow::WordSearch::kOr); });
  AddItem(buscar, "opcBuscarYNo", "Y &No...", {},
          [this] { logic_->SearchWords(MainWindow::WordSearch::kAndNot); });
  buscar->addSeparator();
  mostrar_ = AddItem(buscar, "opcMostrarBusqueda", FromAnsi(Ansi("&Mostrar Búsqueda")),
                     QKeySequence(Qt::ALT | Qt::Key_F2), [this] { logic_->MostrarBusqueda(); });
  limpiar_ = AddItem(buscar, "opcLimpiarBusqueda", FromAnsi(Ansi("&Limpiar Búsqueda")),
                     QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { logic_->LimpiarBusqueda(); });
  prefijos_ = AddItem(buscar, "opcPrefijos", "&Prefijos", {}, [this] { logic_->TogglePrefijos(); });
  prefijos_->setCheckable(true);
  capitulo_ = buscar->addMenu(FromAnsi(Ansi("&Capítulo [Todos]")));
  AddItem(capitulo_, "opcCapituloTodos", "&Todos", {}, [this] { logic_->CapituloTodos(); });
  AddItem(capitulo_, "opcCapituloRestringir", FromAnsi(Ansi("&Restringir Capítulo...")), {},
          [this] { logic_->CapituloRestringir(); });

  QMenu* explicativas = menus_->addMenu("&Explicativas");
  later(explicativas, "opcNotasExplicativas", "&Ver Nota", QKeySequence(Qt::CTRL | Qt::Key_E));
  later(explicativas, "opcFindExplicativas", "&Buscar Texto...", QKeySequence(Qt::Key_F7));
  later(explicativas, "opcMostrarExplicativas", FromAnsi(Ansi("Mo&strar Búsqueda")),
        QKeySequence(Qt::ALT | Qt::Key_F7));
  later(explicativas, "opcLimpiarExplicativas", FromAnsi(Ansi("L&impiar Búsqueda")),
        QKeySequence(Qt::CTRL | Qt::Key_F7));

  QMenu* notas = menus_->addMenu("&Notas");
  later(notas, "opcIndiceArancel", "Indice Arancelario");
  later(notas, "opcIntroduccion", FromAnsi(Ansi("Introducción al Arancel")));
  later(notas, "opcEnlaces", "&Enlaces");
  later(notas, "opcOrigen", "&Origen preferencial");
  notas->addSeparator();
  later(notas, "opcNotasCapitulo", FromAnsi(Ansi("&Capítulo")), QKeySequence(Qt::CTRL | Qt::Key_N));
  later(notas, "opcInformacionAdicional", FromAnsi(Ansi("&Información Adicional")),
        QKeySequence(Qt::CTRL | Qt::Key_A));
  later(notas, "opcNotasActualizacion", FromAnsi(Ansi("&Actualización Capítulo")));
  notas->addSeparator();
  later(notas, "opcNoticias", "&Noticias");
  showNews_ = AddItem(notas, "opcMostrarNoticias", "&Mostrar Noticias al Entrar", {},
                      [this] { logic_->ToggleShowNews(); });
  showNews_->setCheckable(true);
  notas->addSeparator();
  later(notas, "opcInforme", "&Informe Arancelario...", QKeySequence(Qt::CTRL | Qt::Key_I));

  QMenu* ventana = menus_->addMenu("&Ventana");
  later(ventana, "opcReconst", FromAnsi(Ansi("&Reconstrucción")),
        QKeySequence(Qt::CTRL | Qt::Key_R));
  later(ventana, "opcPaises", FromAnsi(Ansi("&Países")), QKeySequence(Qt::CTRL | Qt::Key_P));
  later(ventana, "opcSimbolos", FromAnsi(Ansi("&Símbolos")), QKeySequence(Qt::CTRL | Qt::Key_S));
  AddItem(ventana, "opcTextos", "&Textos", QKeySequence(Qt::CTRL | Qt::Key_T),
          [this] { logic_->PartidasClick(false); });
  AddItem(ventana, "opcDerechos", "&Derechos", QKeySequence(Qt::CTRL | Qt::Key_D),
          [this] { logic_->DerechosClick(false); });
  onTop_ = AddItem(ventana, "opcOnTop", "Mantener Siempre Visible", {},
                   [this] { logic_->ToggleOnTop(); });
  onTop_->setCheckable(true);

  QMenu* ayuda = menus_->addMenu("Ay&uda");
  AddItem(ayuda, "opcProductosVelor", "&Productos de Velor", {},
          [this] { logic_->OpenProductsPage(); });
  AddItem(ayuda, "opcManualesdeuso", "&Manuales de uso", {}, [this] { logic_->OpenManualsPage(); });
  AddItem(ayuda, "opcInternet", "Velor en &Internet", {}, [] { OpenMakerWebSite(); });
  later(ayuda, "opcAcercade", "Acerca &de");

  installEventFilter(this);
  // On the application the filter sees events of all the program's widgets before they do, which
  // the window watching and Ctrl+Alt+F12 rely on. It goes on only now because it uses the bar, the
  // title button and the logic.
  qApp->installEventFilter(this);
  // A starting place, in force until the saved placement is applied over it.
  move(0, 0);
  Guarded([&] {
    foundation::RestoreFormPlacement(std::nullopt, foundation::UserSectionName("MainForm"),
                                     Handle());
  });
  // Has to come before the next two calls, which read the settings. A raise here does not stop the
  // construction; the window then goes on with the settings as they stand.
  Guarded([&] { logic_->ReadSettings(); });
  SetStayOnTop(logic_->Settings().OnTop);
  StateChanged();
  // The Wire calls look up buttons and actions by name, so an item created after them would not be
  // found and would stay without its command.
  WireNotes();
  WireHints();
  WireNews();
  WireExplicativas();
  WireSecondary();
  WireDuties();
  WireUpdates();
  // Laid out from the start: the windows placed below it are made before it
  // shows.
  setFixedHeight(sizeHint().height());
}

TMainForm::~TMainForm() {
  // The members are destroyed right after this body. A Show or Hide passing through the
  // application filter after that could reach StateChanged with the logic already gone.
  qApp->removeEventFilter(this);
}

// Makes an enabled item whose command runs guarded. The menu owns the action; callers keep the
// returned pointer only where StateChanged has to update it.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& keys, std::function<void()> run) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!keys.isEmpty()) {
    a->setShortcut(keys);
    a->setShortcutContext(Qt::ApplicationShortcut);
  }
  connect(a, &QAction::triggered, this, [run = std::move(run)] { Guarded(run); });
  return a;
}

// Redraws everything from current state instead of tracking what changed, so it can be called at
// any time once the constructor has made the controls. setChecked emits neither clicked nor
// triggered, the signals the commands hang on, so syncing a check does not run its command again.
void TMainForm::StateChanged() {
  const MainMenuState& m = logic_->Menu();
  mostrar_->setEnabled(m.MostrarBusqueda);
  limpiar_->setEnabled(m.MostrarBusqueda);
  prefijos_->setChecked(m.Prefijos);
  capitulo_->setTitle(FromAnsi(m.CapituloCaption));
  archivoCapitulo_->setText(FromAnsi(m.ArchivoCapitulo));
  archivoPartida_->setText(FromAnsi(m.ArchivoPartida));
  archivoPartida_->setEnabled(m.ArchivoPartidaEnabled);
  btnTitleCode_->setText(FromAnsi(m.TitleCode));
  // Text, size, place, in that order: the position and the minimum width both use the new width.
  // With the last button ending at pixel 299 and a title 80 wide, the minimum is 299 + 1 + 80 + 16
  // = 396, which leaves 12 pixels between them.
  btnTitleCode_->resize(btnTitleCode_->sizeHint());
  PlaceTitleCode();
  // Wide enough for the buttons and the whole title code.
  setMinimumWidth(btnSymbols_->geometry().right() + 1 + btnTitleCode_->width() + 16);
  // The click has already toggled the button by itself; this puts it back to what the logic holds.
  btnsearch_->setChecked(m.SearchDown);
  onTop_->setChecked(logic_->Settings().OnTop);
  showNews_->setChecked(logic_->Settings().ShowNews);
  AppWindows& w = Windows();
  // Taken from the window itself, so a texts window not yet made or hidden by other means shows
  // the button up.
  btnPartidas_->setChecked(w.texts != nullptr && w.texts->Visible());
  btnDerechos_->setChecked(w.duties != nullptr && w.duties->Visible());
}

void TMainForm::SetStayOnTop(bool on) {
  // Read before the flag changes, because Qt hides a window when its flags are set. A visible
  // window is shown again; one still under construction stays hidden.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();
}

bool TMainForm::ForwardKey(QKeyEvent* event) {
  int vk = VirtualKeyOf(event->key());
  // A key without a virtual-key counterpart is left to the widgets.
  if (vk == 0) return false;
  bool handled = false;
  // A handler that raised has run: its key is spent, or the key would go on
  // to the parent widgets and run the same handler again (F2 reopening the
  // prompt after the error box of its search).
  if (!Guarded([&] {
        handled = logic_->FormKeyDown(vk, ShiftStateOf(event->modifiers(), Qt::NoButton));
      }))
    return true;
  return handled;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The bar follows the window's width: the title code keeps to its right.
  if (watched == bar_ && event->type() == QEvent::Resize) PlaceTitleCode();
  // The buttons of the windows it shows follow those windows, whatever shows
  // or hides them.
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
    // The views are compared as QObjects, since `watched` is one. A window not made yet casts to
    // null and matches nothing.
    const AppWindows& w = Windows();
    if (watched == dynamic_cast<QObject*>(w.texts) || watched == dynamic_cast<QObject*>(w.duties))
      StateChanged();
  }
  // The steps above only observe, and their events go on to the receiver; from here on a key may
  // be consumed.
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  // Shift is in the mask below so that Ctrl+Alt+Shift+F12 does not match, while other modifier
  // bits, such as the keypad's, are ignored.
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+Alt+F12 anywhere: the active window to the middle of the screen.
  if (watched == QApplication::activeWindow() && key->key() == Qt::Key_F12 &&
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ==
          (Qt::ControlModifier | Qt::AltModifier)) {
    if (QWidget* active = QApplication::activeWindow()) {
      Guarded([&] { CenterOnScreen(ui::qt::HandleOf(active)); });
    }
    return true;
  }
  // The key preview of this window.
  if (watched == this ||
      (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this &&
       watched != prompt_.get())) {
    // Runs before the focused child sees the key. An unhandled key climbs through the parent
    // widgets and is offered again at each one in this window, so the logic has to report as
    // handled whatever it acted on.
    if (ForwardKey(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Measured again because the size hint can change once the widgets are styled for showing.
  setFixedHeight(sizeHint().height());
  PlaceTitleCode();
}

void TMainForm::ArrangeBar() {
  std::vector<ToolBarEntry> entries;
  // Hidden buttons are entered with their flag instead of being skipped, which keeps entry i
  // matched to button i for the copy back below. isHidden is asked rather than isVisible, because
  // before the window shows no child counts as visible.
  for (QToolButton* b : bar_buttons_)
    entries.push_back({ToolBarEntry::Kind::Control, !b->isHidden(), ui::qt::FromQRect(b->geometry())});
  ArrangeToolBar(ui::qt::FromQRect(bar_->rect()), {}, entries);
  for (std::size_t i = 0; i < entries.size(); ++i)
    bar_buttons_[i]->setGeometry(ui::qt::ToQRect(entries[i].bounds));
  PlaceTitleCode();
}

// Has to follow each change of the title's or the bar's size. In a bar of 600 by 26, a title of 80
// by 22 goes to x = 600 - 4 - 80 = 516 and y = (26 - 22) / 2 = 2.
void TMainForm::PlaceTitleCode() {
  // 4 pixels from the bar's right edge, centred in its height.
  btnTitleCode_->move(bar_->width() - 4 - btnTitleCode_->width(),
                      (bar_->height() - btnTitleCode_->height()) / 2);
}

// Two separate guards, so a failure to store the placement does not cost the settings. A direct
// call leaves saved_ alone, and a later close writes again.
void TMainForm::SaveSession() {
  Guarded([&] {
    foundation::SaveFormPlacement(std::nullopt, foundation::UserSectionName("MainForm"), Handle());
  });
  Guarded([&] { logic_->SaveOnClose(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!saved_) {
    // Set before saving, so a second close arriving meanwhile, for example during an error box,
    // does not save again.
    saved_ = true;
    SaveSession();
  }
  event->accept();
}

}  // namespace velor::navi::qt
