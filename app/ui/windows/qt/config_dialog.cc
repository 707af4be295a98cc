/*
 * Shows the program's settings on four tabbed pages and moves them between the widgets and logic_.
 * FormShow fills the widgets from a ConfigValues, Values reads them back into one, and Apply hands
 * that to the logic, which may refuse it. User edits call Changed, while a successful Apply
 * disables the button again. Closing goes through done, which applies on acceptance and cancels
 * otherwise. Hint mode and level fonts reach the logic as soon as they are changed, without
 * waiting for Apply.
 */
#include "windows/qt/config_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {
namespace {

// For captions written in this source as UTF-8; text from the logic is ANSI and goes through
// FromAnsi instead.
QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// The margin edits' width in the design.
constexpr int kMarginEditWidth = 60;

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

}  // namespace

TConfigForm::TConfigForm(ConfigTargets& targets, ConfigOptions& options, const MarginTexts& margins,
                         QWidget* parent)
    : QDialog(parent), logic_(targets, options), targets_(targets), margins_(margins) {
  setObjectName(QStringLiteral("ConfigForm"));
  setWindowTitle(ui::qt::FromAnsi(AppCaption(codepage::Ansi("Configuración"))));
  notebook_ = Named(new QStackedWidget(this), "Notebook");
  // The order of these four calls must match the order of the tab captions below, since a tab's
  // index is used directly as the page's index.
  notebook_->addWidget(AppPage());
  notebook_->addWidget(OriginsPage());
  notebook_->addWidget(TransferPage());
  notebook_->addWidget(TextsPage());
  tabs_ = Named(new QTabBar(this), "TabSet");
  tabs_->setShape(QTabBar::RoundedSouth);
  for (const char* name : {"&Aplicación", "&Orígenes", "&Transfer", "Te&xtos"}) tabs_->addTab(T(name));
  // Connected after the tabs are added: a QTabBar emits currentChanged for its first tab, which
  // would otherwise run this handler during construction.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // In Transfer mode the origins page cannot be reached.
    if (index == 1 && targets_.TransferMode()) {
      // Putting the old tab back would emit currentChanged again, so the signal is blocked. Going
      // from tab 2 to tab 1 in Transfer mode returns the bar to 2, and the notebook has not moved.
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(last_tab_);
      return;
    }
    last_tab_ = index;
    notebook_->setCurrentIndex(index);
  });

  auto* ok = Named(new QPushButton(T("Aceptar"), this), "btnAceptar");
  apply_ = Named(new QPushButton(T("Apli&car"), this), "btnApply");
  auto* cancel = Named(new QPushButton(T("Cancelar"), this), "btnCancelar");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(notebook_);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // Touches widgets of all four pages, so it runs once they are built.
  FormShow();
  // The design to the desktop font, then the size its layout asks for.
  ui::qt::ScaleForm(*this);
  adjustSize();
  // Placed last because centring needs the final size.
  CenterOnActiveForm(ui::qt::HandleOf(this));
}

QWidget* TConfigForm::AppPage() {
  auto* page = new QWidget;
  auto* hints = Named(new QGroupBox(T(" A&yudas Contextuales ")), "rgAyudas");
  floating_ = new QRadioButton(T("&Flotante"), hints);
  panel_ = new QRadioButton(T("&Panel inferior"), hints);
  auto* hl = new QVBoxLayout(hints);
  hl->addWidget(floating_);
  hl->addWidget(panel_);
  // clicked is emitted for the user's action but not for setChecked, so FormShow can fill the
  // buttons without calling Changed. The same holds for the check boxes on the other pages.
  connect(floating_, &QRadioButton::clicked, this, [this] {
    logic_.SetHintFloating(true);
    Changed();
  });
  connect(panel_, &QRadioButton::clicked, this, [this] {
    logic_.SetHintFloating(false);
    Changed();
  });

  auto* margins = new QGroupBox(T(" &Márgenes impresión  (en centímetros) "));
  auto* ml = new QHBoxLayout(margins);
  auto edit = [&](const char* label, const char* name) {
    ml->addWidget(new QLabel(T(label)));
    auto* e = Named(new QLineEdit, name);
    // A margin such as "2.00" shows whole, whatever the dialog's width.
    e->setFixedWidth(kMarginEditWidth);
    // Lets eventFilter judge each key before the edit inserts it.
    e->installEventFilter(this);
    ml->addWidget(e);
    return e;
  };
  ebSup_ = edit("Superior:", "ebSup");
  ebIzq_ = edit("Izquierdo:", "ebIzq");
  ebInf_ = edit("Inferior:", "ebInf");
  ebDer_ = edit("Derecho:", "ebDer");

  cbInforme_ = Named(new QCheckBox(T("Mostrar &Informe maximizado")), "cbInforme");
  cbAskPrint_ = Named(new QCheckBox(T("P&reguntar antes de imprimir")), "cbAskPrint");
  for (QCheckBox* b : {cbInforme_, cbAskPrint_}) connect(b, &QCheckBox::clicked, this, [this] { Changed(); });

  auto* l = new QVBoxLayout(page);
  l->addWidget(hints);
  l->addWidget(margins);
  l->addWidget(cbInforme_);
  l->addWidget(cbAskPrint_);
  l->addStretch();
  return page;
}

QWidget* TConfigForm::OriginsPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  const char* captions[kOriginCount] = {"&CEE",  "AC. P&REFERENCIAL", "&MEDITERRÁNEOS", "AC&P",
                                        "&TERCEROS", "&SPG", "SP&G-Pmd"};
  const char* names[kOriginCount] = {"cbCEE", "cbEfta", "cbMedit", "cbLome", "cbTerc", "cbSpg", "cbSpgpmd"};
  // One index ties together the caption, the object name, the origins_ entry and the slot in
  // ConfigValues. Index 1, for example, is the box captioned "AC. P&REFERENCIAL", named cbEfta,
  // and it reads and writes origins.checked[1]. Reordering one array alone would attach a caption
  // to another setting.
  for (int i = 0; i < kOriginCount; ++i) {
    origins_[i] = Named(new QCheckBox(T(captions[i])), names[i]);
    connect(origins_[i], &QCheckBox::clicked, this, [this] { Changed(); });
    l->addWidget(origins_[i]);
  }
  auto* all = Named(new QPushButton(T("&Todos")), "btnTodos");
  all->setToolTip(T("Selecciona todos los orígenes"));
  connect(all, &QPushButton::clicked, this, [this] {
    for (QCheckBox* b : origins_) b->setChecked(true);
    // setChecked emits no clicked signal, so the change is reported by hand, once for the whole
    // set.
    Changed();
  });
  l->addWidget(all);
  l->addStretch();
  return page;
}

QWidget* TConfigForm::TransferPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  cbANSIMode_ = Named(new QCheckBox(T("&Exportar en modo ANSI")), "cbANSIMode");
  cbANSIMode_->setToolTip(T("Exporta los datos del Transfer en modo MSDOS o Windows (ANSI)"));
  cbPaisSigla_ = Named(new QCheckBox(T("Exportar &sigla del pais")), "cbPaisSigla");
  cbPaisSigla_->setToolTip(T("Exporta la sigla o código del pais"));
  cbCheckLiq_ = Named(new QCheckBox(T("&Comprobar clave de preferencia")), "cbCheckLiq");
  cbCheckLiq_->setToolTip(
      T("Si se activa esta opción se mostrará una confirmación\nsi no concuerda la clave de preferencia de "
        "entrada con\nla calculada por la aplicación.\n\nSi no se activa se exportará siempre la clave "
        "calculada\npor la aplicación."));
  for (QCheckBox* b : {cbANSIMode_, cbPaisSigla_, cbCheckLiq_}) {
    connect(b, &QCheckBox::clicked, this, [this] { Changed(); });
    l->addWidget(b);
  }
  l->addStretch();
  return page;
}

QWidget* TConfigForm::TextsPage() {
  auto* page = new QWidget;
  levels_ = Named(new QListWidget, "CodigosList");
  for (const char* s : kLevelSamples) levels_->addItem(QString::fromLatin1(s));
  memo_ = Named(new QPlainTextEdit, "Memo");
  // The memo only displays a sample in the selected level's font; its filter sends the focus back
  // to the list.
  memo_->setReadOnly(true);
  memo_->setPlainText(T("2456.10  Descripción de ejemplo"));
  memo_->installEventFilter(this);
  auto* change = Named(new QPushButton(T("Cambiar &Fuente")), "Button2");
  // The row number is the level's number for the logic, so the samples have to stay in level
  // order.
  connect(levels_, &QListWidget::currentRowChanged, this, [this](int row) { ShowLevel(row); });
  auto change_font = [this] {
    Guarded([&] {
      // currentRow is -1 when nothing is selected; max(0, -1) then picks level 0.
      const int level = std::max(0, levels_->currentRow());
      // On false nothing is marked as changed and the sample stays as it was.
      if (logic_.ChangeFont(level)) {
        Changed();
        ShowLevel(level);
      }
    });
  };
  connect(levels_, &QListWidget::itemDoubleClicked, this, change_font);
  connect(change, &QPushButton::clicked, this, change_font);
  auto* l = new QHBoxLayout(page);
  l->addWidget(levels_);
  auto* right = new QVBoxLayout;
  right->addWidget(memo_);
  right->addWidget(change);
  l->addLayout(right);
  return page;
}

void TConfigForm::ShowLevel(int level) {
  // The list reports row -1 when it has no current item, and there is no font to show for that.
  if (level < 0) return;
  const ui::Font f = logic_.LevelFont(level);
  QFont font = ui::qt::ToQFont(f, logicalDpiY());
  memo_->setFont(font);
  // A QFont carries no colour, so the level's colour goes into the memo's palette.
  QPalette p = memo_->palette();
  p.setColor(QPalette::Text, ui::qt::ToQColor(f.color));
  memo_->setPalette(p);
}

// Only the checked state of the origins is set here; Values also reports whether each box is
// enabled.
void TConfigForm::FormShow() {
  const ConfigValues v = logic_.Show(margins_);
  (v.hint_floating ? floating_ : panel_)->setChecked(true);
  ebSup_->setText(ui::qt::FromAnsi(v.margins.top));
  ebIzq_->setText(ui::qt::FromAnsi(v.margins.left));
  ebInf_->setText(ui::qt::FromAnsi(v.margins.bottom));
  ebDer_->setText(ui::qt::FromAnsi(v.margins.right));
  cbInforme_->setChecked(v.max_informe);
  cbAskPrint_->setChecked(v.ask_print);
  for (int i = 0; i < kOriginCount; ++i) origins_[i]->setChecked(v.origins.checked[i]);
  cbANSIMode_->setChecked(v.transfer_ansi);
  cbPaisSigla_->setChecked(v.pais_sigla);
  cbCheckLiq_->setChecked(v.check_liq);
  // Moving to row 0 fires currentRowChanged, which draws the sample through ShowLevel.
  levels_->setCurrentRow(0);
  // Widgets and stored values agree at this point, so there is nothing to apply yet.
  apply_->setEnabled(false);
}

ConfigValues TConfigForm::Values() const {
  ConfigValues v;
  v.hint_floating = floating_->isChecked();
  // Filled by position as top, left, bottom, right, which is the pairing of edits and margins
  // FormShow uses.
  v.margins = {ui::qt::ToAnsi(ebSup_->text()), ui::qt::ToAnsi(ebIzq_->text()), ui::qt::ToAnsi(ebInf_->text()),
               ui::qt::ToAnsi(ebDer_->text())};
  v.max_informe = cbInforme_->isChecked();
  v.ask_print = cbAskPrint_->isChecked();
  for (int i = 0; i < kOriginCount; ++i) {
    v.origins.checked[i] = origins_[i]->isChecked();
    v.origins.enabled[i] = origins_[i]->isEnabled();
  }
  v.transfer_ansi = cbANSIMode_->isChecked();
  v.pais_sigla = cbPaisSigla_->isChecked();
  v.check_liq = cbCheckLiq_->isChecked();
  return v;
}

// False covers two cases: the logic raised, for example on text that does not convert, or it
// refused the values. In both the button keeps its state, so the user can correct the entry and
// try again.
bool TConfigForm::Apply() {
  bool applied = false;
  if (!Guarded([&] { applied = logic_.ApplySettings(Values()); })) return false;
  if (applied) apply_->setEnabled(false);
  return applied;
}

// accept, reject, Escape and the title bar's close button all end here, so one override covers
// them. Accepting applies the values even if Apply was pressed just before.
void TConfigForm::done(int result) {
  if (result == QDialog::Rejected) {
    logic_.Cancel();
  } else if (!Apply()) {
    // Skipping the base call is what keeps the dialog open.
    return;  // refused or not converted: the dialog stays
  }
  QDialog::done(result);
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == memo_) {
    // Returning false still lets the memo process its own event.
    levels_->setFocus();
    return false;
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Sorts keys by the text they carry. "5" is ASCII and goes to the margin check; "ñ" is 0xF1,
    // above 0x80, and ends in the last branch, which drops it. Arrow keys carry no text and pass
    // through to the edit.
    if (text.size() == 1 && text[0].unicode() < 0x80 && (text[0].isPrint() || text[0] == QChar('\b'))) {
      const char c = static_cast<char>(text[0].unicode());
      // Asked before the edit has changed: typing "5" at the end of "2." passes "2.", position 2
      // and '5'.
      if (!MarginKeyAccepted(ui::qt::ToAnsi(edit->text()), edit->cursorPosition(), c,
                             foundation::DecimalSeparator()))
        return true;  // dropped
      Changed();
    } else if (key->key() == Qt::Key_Backspace) {
      Changed();
    } else if (text.size() == 1 && text[0].isPrint()) {
      return true;  // letters beyond ASCII never go into a margin
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velor::navi::qt
