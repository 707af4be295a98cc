#include "ui/windows/qt/derechos_form.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <cstdint>

#include "tariff/dutyentries.h"
#include "tariff/dutyrecord.h"
#include "tariff/symboltables.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_convert.h"
#include "ui/readerrors.h"
#include "ui/windows/origin_row.h"
#include "ui/xguard.h"

namespace velor::navi::qt {
namespace {

using ui::qt::FromAnsi;

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const QRect& at) {
  auto* b = new QPushButton(FromAnsi(caption), parent);
  b->setObjectName(name);
  b->setGeometry(at);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& at) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setReadOnly(true);
  m->setGeometry(at);
  m->setFocusPolicy(Qt::NoFocus);
  return m;
}

}  // namespace

TFDerechos::TFDerechos(QWidget* parent) : QWidget(parent), logic_(new DutiesWindow(static_cast<DutiesHost&>(*this))) {
  setObjectName("FDerechos");
  setFixedSize(563, 366);
  title_code_ = new QToolButton(this);
  title_code_->setObjectName("BtnTitleCode");
  title_code_->setGeometry(2, 2, 110, 26);
  title_code_->setToolTip(FromAnsi("Ventana de Textos - Control+T"));
  cod_add_ = Button(this, "btnCodAdd", "C\xf3\x64ig&o Adicional", {114, 2, 110, 26});
  cod_add_->setToolTip(FromAnsi("C\xf3\x64igos Adicionales"));
  paises_button_ = Button(this, "btnPaises", "Pa\xedses", {226, 2, 70, 26});
  informe_ = Button(this, "btnInforme", "Informe", {298, 2, 70, 26});
  canarias_ = Button(this, "btnCanarias", "Cambiar Arancel", {370, 2, 110, 26});
  canarias_->setToolTip(
      FromAnsi("Cambia entre Arancel Peninsular y de Canarias - Control+K"));
  connect(canarias_, &QPushButton::clicked, this, [this] {
    Guarded([&] { SetCanaryMode(!logic_->CanaryMode()); });
  });

  tabs_ = new QTabBar(this);
  tabs_->setObjectName("Tabs");
  tabs_->setGeometry(2, 32, 559, 24);
  tabs_->setExpanding(false);
  for (const char* caption : OriginTabs::kCaptions) tabs_->addTab(FromAnsi(caption));
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (syncing_ || index < 0) return;
    Guarded([&] {
      logic_->Tabs().Select(index);
      logic_->ShowOrigin(index);
      Sync();
    });
  });

  paises_ = new ListBoxExWidget(this);
  paises_->setObjectName("lbPaises");
  paises_->setGeometry(4, 76, 270, 160);
  paises_->Model().OnDrawItem = [this](ui::Canvas& canvas, int index, const ui::Rect& rect,
                                       unsigned state) {
    const auto& rows = logic_->Rows();
    // Rows of an older read are not drawn: their entries are gone.
    if (!logic_->RowsCurrent() || index < 0 || index >= static_cast<int>(rows.size())) return;
    const bool selected = state & kOdsSelected;
    const ui::Font base = paises_->Model().Font();
    DrawOriginRow(canvas, base, canvas.GetBrushColor(),
                  OriginRowRuns(rows[index]->Der(), selected,
                                tariff::GetEftaRestCountries(rows[index]->Der())),
                  rect);
  };
  paises_->Model().OnClick = [this] {
    Guarded([&] {
      logic_->SelectRow(paises_->Model().ItemIndex());
      Sync();
    });
  };
  Label("lbPaisesCaption", 4, 60, 200, 14)->Model().SetCaption("Pa\xedses y Reducciones");

  canarias_label_ = Label("lbCanarias", 280, 60, 276, 14);
  derechos_ = Memo(this, "lbDerechos", {280, 76, 276, 60});
  reduccion_ = Button(this, "btnReduccion", "&Reducci\xf3n", {280, 140, 90, 24});
  ie_ = Button(this, "BtnIE", "&Impuestos Especiales", {374, 140, 130, 24});
  franquicias_ = Button(this, "btnFranquicias", "&Franquicias", {280, 168, 90, 24});
  transfer_ = Button(this, "btnTransfer", "Transfer", {374, 168, 90, 24});
  transfer_->hide();
  connect(transfer_, &QPushButton::clicked, this, [this] {
    Guarded([&] {
      if (OnTransfer) OnTransfer();
    });
  });
  iva_ = Label("IVALabel", 280, 198, 130, 16);
  dl_iva_ = Button(this, "dlIVA", "...", {412, 196, 22, 20});
  apic_ = Label("APICLabel", 440, 198, 90, 16);
  dl_apic_ = Button(this, "dlApic", "...", {532, 196, 22, 20});
  tarifa_ = Label("TARIFALabel", 280, 220, 240, 16);
  dl_tarif_esp_ = Button(this, "dlTarifEsp", "...", {532, 218, 22, 20});
  unidad_ = Label("lbUnidad", 4, 240, 270, 16);
  reg_com_label_ = Label("lbRegCom", 4, 262, 200, 16);
  reg_com_ = Button(this, "btnRegCom", "...", {206, 260, 22, 20});
  reg_com_exp_label_ = Label("lbRegComExp", 280, 262, 200, 16);
  reg_com_exp_ = Button(this, "btnRegComExp", "...", {482, 260, 22, 20});
  orden_label_ = Label("lbOrden", 4, 286, 270, 16);
  orden_ = Memo(this, "ebOrden", {4, 304, 270, 40});
  dump_button_ = Button(this, "btnDump", "AntiDum&ping", {280, 284, 100, 22});
  dump_ = Memo(this, "lbDump", {280, 308, 276, 36});
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  paises_->setFocus();
}

TFDerechos::~TFDerechos() = default;

FontLabelWidget* TFDerechos::Label(const char* name, int x, int y, int w, int h) {
  auto* label = new FontLabelWidget(this);
  label->Model().SetName(name);
  label->Model().SetBounds({x, y, x + w, y + h});
  label->Model().SetAutoSize(false);
  return label;
}

void TFDerechos::Create(const OriginTabs::Flags& switches, bool cee_visible) {
  logic_->Create(switches, cee_visible);
  Sync();
}

void TFDerechos::ShowCode(const std::string& key) {
  logic_->ShowCode(key);
  Sync();
}

void TFDerechos::SetCanaryMode(bool on) {
  logic_->SetCanaryMode(on);
  Sync();
}

void TFDerechos::SetTransferMode(bool on) {
  transfer_->setVisible(on);
  canarias_->setEnabled(!on);
}

void TFDerechos::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Guarded([&] {
    logic_->Show();
    Sync();
  });
  paises_->setFocus();
}

bool TFDerechos::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    const int vk = VirtualKeyOf(key->key());
    const TShiftState shift = ShiftStateOf(key->modifiers(), Qt::NoButton);
    // Up and Down stay the list's.
    if (vk != 0 && vk != VK_UP && vk != VK_DOWN) {
      bool handled = false;
      Guarded([&] { handled = logic_->KeyDown(vk, shift); });
      Sync();
      if (handled) return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TFDerechos::SetTitleCode(const std::string& dotted) {
  if (OnTitleCode) OnTitleCode(dotted);
}

void TFDerechos::CodeReadError(const std::string& code) {
  if (OnReadError)
    OnReadError(code);
  else
    ShowCodeReadError("derechos", code.c_str());
}

void TFDerechos::ForwardKey(int key, TShiftState shift) {
  if (OnForwardKey) OnForwardKey(key, shift);
}

void TFDerechos::Previous() {
  if (OnPrevious) OnPrevious();
}

void TFDerechos::Next() {
  if (OnNext) OnNext();
}

void TFDerechos::SyncTabs() {
  syncing_ = true;
  const OriginTabs& tabs = logic_->Tabs();
  for (int i = 0; i < OriginTabs::kCount; ++i) tabs_->setTabVisible(i, tabs.Visible(i));
  tabs_->setCurrentIndex(tabs.Current());
  syncing_ = false;
}

void TFDerechos::SyncRows() {
  const std::uint64_t generation = logic_->Record().Generation();
  TListBoxEx& list = paises_->Model();
  if (generation != shown_generation_ || shown_tab_ != logic_->Tabs().Current() ||
      list.Count() != static_cast<int>(logic_->Rows().size())) {
    list.Clear();
    for (const tariff::TVaskDerFull* e : logic_->Rows()) list.AddObject(e->Der().GetText(), nullptr);
    shown_generation_ = generation;
    shown_tab_ = logic_->Tabs().Current();
    paises_->SyncScrollBars();
  }
  if (list.ItemIndex() != logic_->SelectedRow()) list.SetItemIndex(logic_->SelectedRow());
  paises_->viewport()->update();
}

void TFDerechos::Sync() {
  const DutiesLabels& l = logic_->Labels();
  setWindowTitle(FromAnsi(l.caption));
  title_code_->setText(FromAnsi(l.title_code));
  SyncTabs();
  SyncRows();
  canarias_label_->Model().SetCaption(l.canarias);
  iva_->Model().SetCaption(l.iva);
  dl_iva_->setToolTip(FromAnsi(l.iva_hint));
  dl_iva_->setEnabled(l.dl_iva);
  apic_->Model().SetCaption(l.apic);
  apic_->Model().SetVisible(l.apic_shown);
  dl_apic_->setVisible(l.apic_shown);
  dl_apic_->setEnabled(l.dl_apic);
  tarifa_->Model().SetCaption(l.aiem);
  tarifa_->Model().SetVisible(l.canary_widgets);
  dl_tarif_esp_->setVisible(l.canary_widgets);
  dl_tarif_esp_->setEnabled(l.dl_tarif_esp);
  unidad_->Model().SetCaption(l.unidad);
  unidad_->setToolTip(FromAnsi(l.unidad_hint));
  reg_com_label_->Model().SetCaption(l.regcom);
  reg_com_->setEnabled(l.regcom_button);
  reg_com_exp_label_->Model().SetCaption(l.regcom_exp);
  reg_com_exp_->setEnabled(l.regcom_exp_button);
  ie_->setEnabled(l.btn_ie);
  franquicias_->setEnabled(l.franquicias);
  reduccion_->setText(FromAnsi(l.notes_caption));
  reduccion_->setToolTip(FromAnsi(l.notes_hint));
  reduccion_->setEnabled(l.notes_enabled);
  derechos_->setPlainText(FromAnsi(l.derechos));
  orden_label_->Model().SetCaption(l.orden);
  orden_->setPlainText(FromAnsi(l.orden_lines));
  orden_->setEnabled(l.orden_enabled);
  dump_->setPlainText(FromAnsi(l.dump));
  dump_->setEnabled(l.dump_enabled);
  dump_button_->setEnabled(l.dump_enabled);
  cod_add_->setEnabled(logic_->SelectedEntry() != nullptr);
}

}  // namespace velor::navi::qt
