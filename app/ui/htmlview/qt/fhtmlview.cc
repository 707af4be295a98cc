/*
 * Binds the Qt dialog to HtmlViewLogic: button, menu, viewer and key events call the logic inside
 * Run, and Sync then copies the logic's state to the widgets. A Show call begins the show in the
 * logic and runs the dialog modally; showEvent triggers FormShow, closeEvent triggers Closing, and
 * EndShow follows once exec() has returned. The closing_ flag keeps the closing work to one run
 * per show, since close() and reject() lead into each other.
 */
#include "ui/htmlview/qt/fhtmlview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/controls/qt/combo_edit_form.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using ui::qt::FromAnsi;


QToolButton* ToolButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(FromAnsi(caption));
  b->setToolTip(FromAnsi(hint));
  b->setAutoRaise(true);
  // Clicking a button leaves the keyboard focus where it was, for instance in the viewer with its
  // selection.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A menu item showing its key after a tab; the window's own key handling
// runs it, so that keys reach the window before the viewer.
QAction* Item(QMenu* menu, const std::string& caption, const char* key) {
  QString text = FromAnsi(caption);
  if (key && *key) text += QLatin1Char('\t') + QLatin1String(key);
  return menu->addAction(text);
}

}  // namespace

ComboEditPrompt& TFHtmlView::FindPrompt() {
  // Made after the QApplication and kept for the process: destroying a
  // widget after the application is gone is not allowed.
  static QPointer<TComboEditForm> prompt;
  // The form has no parent, so it outlives the viewer windows. Should it be deleted anyway, the
  // QPointer turns null and the next call makes a new one.
  if (!prompt) {
    prompt = new TComboEditForm();
    prompt->SetCaption("Buscar");
    prompt->SetPrompt("Introduzca texto a buscar:");
  }
  return *prompt;
}

// The logic receives this object as its page control before viewer_ exists, so Create, which sets
// the page's look, has to wait until the widgets are built.
TFHtmlView::TFHtmlView(QWidget* parent)
    : QDialog(parent), logic_(*this, [] () -> ComboEditPrompt& { return FindPrompt(); }) {
  setObjectName(QStringLiteral("FHtmlView"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* menu_bar = new QMenuBar(this);
  QMenu* archivo = menu_bar->addMenu(QStringLiteral("&Archivo"));
  act_print_ = Item(archivo, "&Imprimir", "Ctrl+I");
  QAction* salir = Item(archivo, "&Salir", nullptr);
  QMenu* buscar = menu_bar->addMenu(QStringLiteral("&Buscar"));
  QAction* act_find = Item(buscar, "&Buscar", "F2");
  QAction* act_next = Item(buscar, "&Siguiente", "F6");
  menu_selection_ = menu_bar->addMenu(FromAnsi(Ansi("&Selección")));
  QAction* act_all = Item(menu_selection_, "Seleccionar &todo", "Ctrl+E");
  act_copy_ = Item(menu_selection_, "&Copiar al portapapeles", "Ctrl+C");
  QMenu* ayuda = menu_bar->addMenu(QStringLiteral("A&yuda"));
  Item(ayuda, "A&yuda", "F1");  // the help viewer is not part of this program
  layout->setMenuBar(menu_bar);

  tool_bar_ = new QWidget(this);
  tool_bar_->setObjectName(QStringLiteral("ToolBar"));
  auto* tools = new QHBoxLayout(tool_bar_);
  tools->setContentsMargins(2, 2, 2, 2);
  btn_print_ = ToolButton(tool_bar_, "btnPrint", "Imprimir", "Imprime el documento - Control+I");
  btn_find_ = ToolButton(tool_bar_, "btnFind", "Buscar", "Busca texto dentro del documento - F2");
  btn_copy_ = ToolButton(tool_bar_, "btnCopy", "Copiar", "Copia el texto seleccionado al portapapeles");
  btn_back_ = ToolButton(tool_bar_, "btnBack", "Volver", "Vuelve a la nota general");
  btn_back_->hide();
  right_tool_bar_ = new QLabel(tool_bar_);
  right_tool_bar_->setObjectName(QStringLiteral("RightToolBar"));
  right_tool_bar_->setStyleSheet(QStringLiteral("color: #0000FF; font-weight: bold;"));
  tools->addWidget(btn_print_);
  tools->addWidget(btn_find_);
  tools->addWidget(btn_copy_);
  tools->addWidget(btn_back_);
  tools->addSpacing(8);
  tools->addWidget(right_tool_bar_, 1);
  layout->addWidget(tool_bar_);

  viewer_ = new HtmlViewer(this);
  viewer_->setObjectName(QStringLiteral("Viewer"));
  layout->addWidget(viewer_, 1);

  status_bar_ = new QLabel(this);
  status_bar_->setObjectName(QStringLiteral("StatusBar"));
  status_bar_->setFrameShape(QFrame::StyledPanel);
  // Room for one line of text plus 6 pixels, so that the bar keeps its height while its text is
  // empty.
  status_bar_->setMinimumHeight(status_bar_->fontMetrics().height() + 6);
  layout->addWidget(status_bar_);

  viewer_->OnHotSpotClick = [this](const std::string& link) {
    // Stays false if HotSpotClick throws, so the viewer is then told that the link was not
    // handled.
    bool handled = false;
    Run([&] { handled = logic_.HotSpotClick(link); });
    return handled;
  };
  viewer_->OnHotSpotCovered = [this](const std::string& link) {
    Run([&] { logic_.HotSpotCovered(link); });
    // Set after Run, when the logic has updated the hint for the link now under the mouse.
    viewer_->viewport()->setToolTip(FromAnsi(logic_.Hint()));
  };
  viewer_->OnFormSubmit = [this](const std::string& action, const std::vector<std::string>& f) {
    Run([&] { logic_.FormSubmit(action, f); });
  };
  viewer_->OnMouseUp = [this] { Run([&] { logic_.UpdateCopyState(); }); };
  // An event filter sees events ahead of the watched widget's own handlers, which is how WindowKey
  // gets a key first. The viewport is a widget of its own and needs its own filter.
  viewer_->installEventFilter(this);
  viewer_->viewport()->installEventFilter(this);

  connect(btn_print_, &QToolButton::clicked, this, [this] { Run([&] { logic_.Print(); }); });
  connect(act_print_, &QAction::triggered, this, [this] { Run([&] { logic_.Print(); }); });
  connect(salir, &QAction::triggered, this, [this] { close(); });
  connect(btn_find_, &QToolButton::clicked, this, [this] { Run([&] { logic_.Find(); }); });
  connect(act_find, &QAction::triggered, this, [this] { Run([&] { logic_.Find(); }); });
  connect(act_next, &QAction::triggered, this, [this] { Run([&] { logic_.FindNext(); }); });
  connect(act_all, &QAction::triggered, this, [this] { Run([&] { logic_.SelectAll(); }); });
  connect(btn_copy_, &QToolButton::clicked, this, [this] { Run([&] { logic_.Copy(); }); });
  connect(act_copy_, &QAction::triggered, this, [this] { Run([&] { logic_.Copy(); }); });
  connect(btn_back_, &QToolButton::clicked, this, [this] { Run([&] { logic_.Back(); }); });
  connect(menu_selection_, &QMenu::aboutToShow, this, [this] { Run([&] { logic_.UpdateCopyState(); }); });
  // close() delivers the close event before it returns, so Closing runs nested inside the logic
  // call that invoked OnClose. Code in the logic after OnClose therefore finds the page and note
  // already dropped.
  logic_.OnClose = [this] { close(); };

  // Half the screen, centred; then the stored place; then the look and the
  // margins.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // An available area of 1920 by 1040 gives a window of 960 by 520.
  resize(screen.width() / 2, screen.height() / 2);
  move(screen.center() - rect().center());
  foundation::RestoreFormPlacement(std::nullopt, foundation::UserSectionName("Notas"),
                                   ui::qt::HandleOf(this));
  Guarded([&] { logic_.Create(); });
  // Measured once the tool bar is filled, as both hints depend on its contents. A print button 60
  // wide and a bar 30 high give a minimum of 900 by 240.
  setMinimumSize(15 * btn_print_->sizeHint().width(), 8 * tool_bar_->sizeHint().height());
  Sync();
}

TFHtmlView::~TFHtmlView() = default;

template <typename Fn>
void TFHtmlView::Run(Fn fn) {
  Guarded(fn);
  // Reached after a failed call too, since Guarded shows the error, so the widgets match whatever
  // state the logic was left in.
  Sync();
}

// Copies the whole visible state, whatever changed. State added to the logic needs a line here to
// reach the window.
void TFHtmlView::Sync() {
  setWindowTitle(FromAnsi(logic_.Caption()));
  right_tool_bar_->setText(FromAnsi(logic_.DocumentTitle()));
  btn_back_->setVisible(logic_.BackVisible());
  btn_copy_->setEnabled(logic_.CopyEnabled());
  act_copy_->setEnabled(logic_.CopyEnabled());
  act_print_->setVisible(logic_.PrintEnabled());
  menu_selection_->setEnabled(logic_.SelectionMenuEnabled());
  status_bar_->setVisible(logic_.StatusVisible());
  status_bar_->setText(FromAnsi(logic_.StatusText()));
}

void TFHtmlView::RunModal() {
  // The same window can be shown repeatedly; without this reset the next close would skip Closing.
  closing_ = false;
  exec();
  // Runs after exec() so that a chapter link's search starts with the dialog closed. It is not
  // wrapped in Guarded, so an exception goes to the caller of the Show method.
  logic_.EndShow();
  Sync();
}

void TFHtmlView::ShowHtmlText(std::string_view title, std::string_view body, bool links) {
  // Throws while a show is in progress, before RunModal is reached, so the running show and its
  // closing_ flag stay untouched.
  logic_.BeginShowHtmlText(title, body, links);
  RunModal();
}

// The logic keeps a bare pointer to the note until Closing, so the note must live until this call
// returns.
void TFHtmlView::ShowNote(std::string_view title, tariff::TNota& note, const char* heading) {
  logic_.BeginShowNote(title, note, heading);
  RunModal();
}

void TFHtmlView::ShowWithSearch(std::string_view title, std::string_view body,
                                const std::vector<std::string>& words) {
  logic_.BeginShowWithSearch(title, body, words);
  RunModal();
}

void TFHtmlView::ApplyHintMode() {
  logic_.ApplyHintMode();
  Sync();
}

void TFHtmlView::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Without this test each of them would run FormShow again.
  if (e->spontaneous()) return;
  Run([&] { logic_.FormShow(); });
  // Over the window it was called from, with the keys.
  raise();
  activateWindow();
}

void TFHtmlView::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    // Set before the work begins, so a close event arriving during it does not save and clear a
    // second time.
    closing_ = true;
    Guarded([&] {
      foundation::SaveFormPlacement(std::nullopt, foundation::UserSectionName("Notas"),
                                    ui::qt::HandleOf(this));
      logic_.Closing();
    });
  }
  // QDialog answers a close event on a visible dialog by calling reject(). With closing_ already
  // true, that call goes straight to QDialog::reject(), which hides the window and ends exec().
  QDialog::closeEvent(e);
}

void TFHtmlView::reject() {
  // Esc goes through the window's keys; closing the window closes it.
  if (!closing_) close();
  QDialog::reject();
}

bool TFHtmlView::WindowKey(QKeyEvent* e) {
  // The mask drops flags such as the keypad one, and the comparisons below are exact: Ctrl+C is a
  // window key, while plain C and Ctrl+Shift+C return false and go on to the focused widget.
  const Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool ctrl = mods == Qt::ControlModifier;
  const bool none = mods == Qt::NoModifier;
  switch (e->key()) {
    case Qt::Key_Escape:
      if (!none) return false;
      Run([&] { logic_.Escape(); });
      return true;
    case Qt::Key_F12:
      if (!ctrl) return false;
      Run([&] { logic_.Save(); });
      return true;
    case Qt::Key_I:
      if (!ctrl) return false;
      Run([&] { logic_.Print(); });
      return true;
    case Qt::Key_F2:
      if (!none) return false;
      Run([&] { logic_.Find(); });
      return true;
    case Qt::Key_F6:
      if (!none) return false;
      Run([&] { logic_.FindNext(); });
      return true;
    case Qt::Key_E:
      if (!ctrl) return false;
      Run([&] { logic_.SelectAll(); });
      return true;
    case Qt::Key_C:
      if (!ctrl) return false;
      Run([&] { logic_.Copy(); });
      return true;
    case Qt::Key_F1:
      return none;  // the help topic of the window's context: no help viewer here
    default:
      return false;
  }
}

// Receives keys that did not pass through the viewer's filter, or that the viewer left unhandled.
void TFHtmlView::keyPressEvent(QKeyEvent* e) {
  if (!WindowKey(e)) QDialog::keyPressEvent(e);
}

bool TFHtmlView::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
      // Keep the viewer from taking the window's keys as its own shortcuts.
      const int k = key->key();
      if (k == Qt::Key_C || k == Qt::Key_E || k == Qt::Key_I || k == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which comes
        // back through this filter and reaches WindowKey.
        e->accept();
        return false;
      }
      return false;
    }
    // Returning true ends delivery here, so the viewer does not act on the same key as well.
    if (WindowKey(key)) return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace velor::navi::qt
