/*
 * Lays out a window over a DutiesWindow, which holds the state the widgets here show. Clicks and
 * keys change that logic, mostly inside Guarded or Run, and Sync then copies its labels, tabs,
 * rows and selection back to the widgets. The constructor builds at design coordinates, scales,
 * fits to the font and connects, in that order, since the later steps measure what the earlier
 * ones made. Note buttons hand the decoded record to the tariff builders, whose HTML or TNota
 * comes back through callbacks into one viewer. Focus is steered back to the country list, so that
 * the keys keep working there.
 */
#include "ui/windows/qt/derechos_form.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/countries.h"
#include "tariff/docbuilders.h"
#include "tariff/dutyentries.h"
#include "tariff/informe.h"
#include "tariff/dutyrecord.h"
#include "tariff/symboltables.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/controls/qt/list_box_control.h"
#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/readerrors.h"
#include "ui/windows/origin_row.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "ui/xguard.h"
#include "ui/xwlist.h"
#include "ui/xwutil.h"
#include "windows/note_viewers.h"
#include "windows/qt/note_viewers_qt.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using ui::qt::FromAnsi;

// Takes no focus, so a click on the button leaves the keys with the widget that had them. Captions
// go through FromAnsi, which is why the accented ones are passed through Ansi first.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const QRect& at) {
  auto* b = new QPushButton(FromAnsi(caption), parent);
  b->setObjectName(name);
  b->setGeometry(at);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A button at least as wide as the widest of `captions` needs in its font.
void FitToCaptions(QPushButton* b, std::initializer_list<const char*> captions) {
  // The size hint depends on the text being shown, so each caption is set in turn, measured, and
  // the first one put back at the end. The width starts from the present one, so a button can grow
  // here but not shrink.
  const QString shown = b->text();
  int width = b->width();
  for (const char* caption : captions) {
    b->setText(FromAnsi(caption));
    width = std::max(width, b->sizeHint().width());
  }
  b->setText(shown);
  b->resize(width, b->height());
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& at) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setReadOnly(true);
  m->setGeometry(at);
  // It takes the focus as a memo does, and gives it on to the country list
  // at once (ebOrdenEnter).
  m->setFocusPolicy(Qt::StrongFocus);
  return m;
}

// The viewport height at which two lines of `memo`'s font show whole with no
// vertical scroll bar: the lines as the memo's own layout makes them (line
// spacing with its leading, the document margin under the last one), the
// document margin above them and the pixel the memo keeps free below.
int TwoLineViewportHeight(QPlainTextEdit& memo) {
  // A scratch document is measured so that the memo's own text, layout and revision stay
  // untouched; ShowMemoText relies on that revision.
  QTextDocument probe;
  auto* layout = new QPlainTextDocumentLayout(&probe);
  // Font sizes are resolved against the memo's viewport, and font and margin are copied from the
  // memo; otherwise the probe's lines could differ in height from the ones the memo draws.
  layout->setPaintDevice(memo.viewport());
  probe.setDocumentLayout(layout);
  probe.setDefaultFont(memo.font());
  probe.setDocumentMargin(memo.document()->documentMargin());
  probe.setPlainText(QStringLiteral("Wg\nWg"));
  qreal lines = 0;
  for (QTextBlock b = probe.firstBlock(); b.isValid(); b = b.next())
    lines += layout->blockBoundingRect(b).height();
  return static_cast<int>(std::ceil(lines + probe.documentMargin() + 1));
}

// `memo` shows `text` as setPlainText leaves it: from the start, nothing
// selected. A memo that already shows it so is left as it is: the form
// syncs after every command and key, and laying the same text out again
// costs more than the rest of the sync together. The text last set is kept
// with the memo, with the document's revision then (its own text reads
// back with line breaks and blanks changed).
void ShowMemoText(QPlainTextEdit& memo, const QString& text) {
  static const char* const kShown = "velorShownText";
  static const char* const kRevision = "velorShownRevision";
  const QTextCursor cursor = memo.textCursor();
  // The memo is left alone only if cursor and both scroll bars are at the start, the document has
  // not been edited since the last call and the text is the same. The isValid test tells a memo
  // never filled here from one filled with an empty text.
  if (cursor.position() == 0 && !cursor.hasSelection() && memo.verticalScrollBar()->value() == 0 &&
      memo.horizontalScrollBar()->value() == 0 &&
      memo.property(kRevision).toInt() == memo.document()->revision() &&
      memo.property(kShown).toString() == text && memo.property(kShown).isValid())
    return;
  memo.setPlainText(text);
  memo.setProperty(kShown, text);
  // Read after setPlainText, which itself changes the revision; a value taken before it would make
  // the next call lay the text out again.
  memo.setProperty(kRevision, memo.document()->revision());
}

}  // namespace

// The logic is made first and keeps this form as its DutiesHost, a private base, so the cast works
// only from inside the class. The handlers connected below use logic_ and must not run before it
// exists.
TFDerechos::TFDerechos(QWidget* parent) : QWidget(parent), logic_(new DutiesWindow(static_cast<DutiesHost&>(*this))) {
  setObjectName("FDerechos");
  setFixedSize(563, 366);
  title_code_ = new QToolButton(this);
  title_code_->setObjectName("BtnTitleCode");
  title_code_->setGeometry(2, 2, 110, 26);
  title_code_->setToolTip(FromAnsi("Ventana de Textos - Control+T"));
  cod_add_ = Button(this, "btnCodAdd", Ansi("Códig&o Adicional").c_str(), {114, 2, 110, 26});
  cod_add_->setToolTip(FromAnsi(Ansi("Códigos Adicionales")));
  paises_button_ = Button(this, "btnPaises", Ansi("Países").c_str(), {226, 2, 70, 26});
  informe_ = Button(this, "btnInforme", "Informe", {298, 2, 70, 26});
  canarias_ = Button(this, "btnCanarias", "Cambiar Arancel", {370, 2, 110, 26});
  canarias_->setToolTip(
      FromAnsi("Cambia entre Arancel Peninsular y de Canarias - Control+K"));
  connect(canarias_, &QPushButton::clicked, this, [this] { ClickTariffButton(); });

  tabs_ = new QTabBar(this);
  tabs_->setObjectName("Tabs");
  tabs_->setGeometry(2, 32, 559, 24);
  tabs_->setExpanding(false);
  for (const char* caption : OriginTabs::kCaptions) tabs_->addTab(FromAnsi(caption));
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // SyncTabs sets the current tab too, and without the flag that would come back here as if the
    // user had clicked. The bar reports -1 when no tab is current.
    if (syncing_ || index < 0) return;
    Guarded([&] {
      logic_->Tabs().Select(index);
      logic_->ShowOrigin(index);
      Sync();
    });
    // Outside Guarded, so the list gets the keys back even when showing the origin raised an
    // error.
    FocusPaises();
  });
  // A click on a tab, the current one included, leaves the keys to the list.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this] { FocusPaises(); });

  paises_ = new ListBoxExWidget(this);
  paises_->SetName(QStringLiteral("lbPaises"));
  paises_->setGeometry(4, 76, 270, 160);
  paises_control_ = std::make_unique<ListBoxControl>(*paises_);
  // The list holds only texts; the entry is found in the logic's rows by index at paint time. List
  // and rows must therefore keep the same order, as SyncRows fills them.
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
  Label("lbPaisesCaption", 4, 60, 200, 14)->Model().SetCaption(Ansi("Países y Reducciones"));

  canarias_label_ = Label("lbCanarias", 280, 60, 276, 14);
  derechos_ = Memo(this, "lbDerechos", {280, 76, 276, 60});
  // The selected entry's duty, centred.
  QTextOption centred = derechos_->document()->defaultTextOption();
  // Set as the document's default option rather than on the text, so the centring outlasts the
  // setPlainText calls of ShowMemoText.
  centred.setAlignment(Qt::AlignHCenter);
  derechos_->document()->setDefaultTextOption(centred);
  reduccion_ = Button(this, "btnReduccion", kReduccionCaption.c_str(), {280, 140, 90, 24});
  ie_ = Button(this, "BtnIE", "&Impuestos Especiales", {374, 140, 130, 24});
  franquicias_ = Button(this, "btnFranquicias", "&Franquicias", {280, 168, 90, 24});
  transfer_ = Button(this, "btnTransfer", "Transfer", {374, 168, 90, 24});
  // Hidden until SetTransferMode shows it.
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
  // The trade regimes of import and export in a group box of their own.
  reg_com_group_ = new QGroupBox(FromAnsi(Ansi(" Régimen de Comercio ")), this);
  reg_com_group_->setObjectName("gbRegCom");
  reg_com_group_->setGeometry(4, 258, 552, 46);
  // The group box is a sibling of its labels and buttons, not their parent, so it goes to the
  // bottom of the stacking order and leaves them visible and clickable.
  reg_com_group_->lower();
  reg_com_label_ = Label("lbRegCom", 10, 278, 194, 16);
  reg_com_ = Button(this, "btnRegCom", "...", {206, 276, 22, 20});
  reg_com_exp_label_ = Label("lbRegComExp", 280, 278, 200, 16);
  reg_com_exp_ = Button(this, "btnRegComExp", "...", {482, 276, 22, 20});
  orden_label_ = Label("lbOrden", 4, 308, 270, 16);
  orden_ = Memo(this, "ebOrden", {4, 326, 270, 40});
  dump_button_ = Button(this, "btnDump", "AntiDum&ping", {280, 306, 100, 22});
  dump_ = Memo(this, "lbDump", {280, 330, 276, 36});
  // The design to the desktop font; what follows fits the font itself.
  scale_ = ui::qt::ScaleForm(*this);
  // The note buttons take the width of their captions; the second of each
  // row follows the first.
  FitToCaptions(reduccion_, {kReduccionCaption.c_str(), "Nota &Derechos"});
  FitToCaptions(ie_, {"&Impuestos Especiales"});
  FitToCaptions(franquicias_, {"&Franquicias"});
  FitToCaptions(transfer_, {"Transfer"});
  // Both rows share one second column, placed after the wider of the two first buttons. In design
  // units a first button at 280, 90 wide, has its right edge at 369, and 369 + 5 gives 374, the x
  // the second buttons were created with.
  const int second = std::max(reduccion_->geometry().right(), franquicias_->geometry().right()) +
                     ui::qt::Scaled(5, scale_.size);
  ie_->move(second, ie_->y());
  transfer_->move(second, transfer_->y());
  FitMemosToFont();
  WireNotes();
  WireHints();
  // The search goes down to nested children, so the memos' viewports are covered, which the double
  // click in eventFilter needs. A widget created after this line would not have its keys seen by
  // the form.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  paises_->setFocus();
}

// Defined here because the header only forward-declares some of the classes held by unique_ptr,
// and deleting them needs the full types.
TFDerechos::~TFDerechos() = default;

void TFDerechos::FitMemosToFont() {
  // Two text lines of the order memo's font and a 4-pixel margin above and
  // below them is the least; the anti-dumping memo takes the same font.
  dump_->setFont(orden_->font());
  const ui::TextMetrics tm = ui::qt::QtFontMetrics(orden_->font(), this).tm;
  // With a text height of 15 and no external leading this gives 2 * 15 + 8 = 38.
  const int least = (tm.external_leading + tm.height) * 2 + 8;
  for (QPlainTextEdit* memo : {orden_, dump_}) {
    // The larger of the two heights wins, for instance 39 from the layout over a least of 38. The
    // difference between the memo's height and its contents is then added for the frame: 40
    // outside and 38 inside add 2, giving 41.
    const int client = std::max(least, TwoLineViewportHeight(*memo));
    // The frame as the style draws it, and any contents margins.
    memo->resize(memo->width(), client + memo->height() - memo->contentsRect().height());
  }
}

void TFDerechos::FocusPaises() {
  FocusIfPossible(paises_control_.get());
}

FontLabelWidget* TFDerechos::Label(const char* name, int x, int y, int w, int h) {
  auto* label = new FontLabelWidget(this);
  label->Model().SetName(name);
  // SetBounds takes edges, not sizes: x 4, y 60, width 200 and height 14 become {4, 60, 204, 74}.
  // With auto-size off, the captions Sync sets later do not change these bounds.
  label->Model().SetBounds({x, y, x + w, y + h});
  label->Model().SetAutoSize(false);
  return label;
}

void TFDerechos::Create(const OriginTabs::Flags& switches, bool cee_visible) {
  logic_->Create(switches, cee_visible);
  Sync();
}

// Not run through Guarded: an error that leaves the logic goes on to the caller and the widgets
// are not synced. Create and SetCanaryMode work the same way.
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
  // The logic's work on showing may raise; Guarded keeps the exception from leaving a Qt event
  // handler, and the focus is still set afterwards.
  Guarded([&] {
    logic_->Show();
    Sync();
  });
  FocusPaises();
}

// Sees the events of the form's child widgets before they do. Returning true ends the event here;
// false or the base call lets the child have it. That is how the window's keys work whichever
// child has the focus.
bool TFDerechos::eventFilter(QObject* watched, QEvent* e) {
  // ebOrdenEnter: entering lbDerechos, lbDump or ebOrden.
  if (e->type() == QEvent::FocusIn && (watched == derechos_ || watched == orden_ || watched == dump_)) {
    FocusPaises();
    return false;
  }
  // A double click on the anti-dumping countries lists them.
  if (e->type() == QEvent::MouseButtonDblClick && watched == dump_->viewport() &&
      !logic_->Labels().dump.empty()) {
    Run([&] {
      std::unique_ptr<TLookUpPais> lookup = EntryLookup(true);
      // Copied, so the dialog's callback does not depend on the labels, which may change while the
      // dialog is open. This callback replaces the one EntryLookup set, which lists the selected
      // entry's countries.
      const std::string dump = logic_->Labels().dump;
      lookup->EntryCodes = [dump]() -> std::optional<std::vector<std::string>> {
        std::vector<std::string> codes = tariff::ParseCountryList(dump);
        if (codes.empty()) return std::nullopt;
        return codes;
      };
      if (BeforeLookup) BeforeLookup(*lookup);
      lookup->exec();
    });
    // The double click is spent, so the memo does not also select the word under the mouse.
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    const int vk = VirtualKeyOf(key->key());
    const TShiftState shift = ShiftStateOf(key->modifiers(), Qt::NoButton);
    // Up and Down stay the list's.
    if (vk != 0 && vk != VK_UP && vk != VK_DOWN) {
      // Remembered to tell afterwards whether the key changed the page.
      const int tab = logic_->Tabs().Current();
      bool handled = false;
      // A handler that raised has spent its key (see TMainForm::ForwardKey).
      if (!Guarded([&] { handled = logic_->KeyDown(vk, shift); })) handled = true;
      // Runs even for a key the logic did not handle or that raised an error, so the widgets match
      // whatever state was reached.
      Sync();
      // Left and Right change the page as a click on its tab would.
      if (logic_->Tabs().Current() != tab) FocusPaises();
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
  Run([&] {
    // The texts follow only if the step succeeded. The key is built with its explicit size, as the
    // field is read as kCodeKeySize characters and not up to a terminator.
    if (logic_->Step(false) && OnTextsGoto)
      OnTextsGoto(std::string(logic_->Record().Fields().CodeKey, tariff::kCodeKeySize));
  });
}

void TFDerechos::Next() {
  Run([&] {
    if (logic_->Step(true) && OnTextsGoto)
      OnTextsGoto(std::string(logic_->Record().Fields().CodeKey, tariff::kCodeKeySize));
  });
}

void TFDerechos::SyncTabs() {
  // Hiding a tab or setting the current one can make the bar emit currentChanged; the flag makes
  // that handler return at once instead of running ShowOrigin and Sync again.
  syncing_ = true;
  const OriginTabs& tabs = logic_->Tabs();
  // Only the tabs that change: QTabBar takes a call that changes nothing as
  // a layout no longer due, so a hidden bar would keep the places of tabs
  // hidden since and show a lone tab in its old place.
  for (int i = 0; i < OriginTabs::kCount; ++i)
    if (tabs_->isTabVisible(i) != tabs.Visible(i)) tabs_->setTabVisible(i, tabs.Visible(i));
  tabs_->setCurrentIndex(tabs.Current());
  syncing_ = false;
}

void TFDerechos::SyncRows() {
  const std::uint64_t generation = logic_->Record().Generation();
  TListBoxEx& list = paises_->Model();
  // The list is refilled only for another record generation, another tab or another row count,
  // because Sync runs after every command and clearing would lose the scroll position. The
  // starting values, all bits set and -1, make the first call fill it.
  if (generation != shown_generation_ || shown_tab_ != logic_->Tabs().Current() ||
      list.Count() != static_cast<int>(logic_->Rows().size())) {
    list.Clear();
    for (const tariff::TVaskDerFull* e : logic_->Rows()) list.AddObject(e->Der().GetText(), nullptr);
    shown_generation_ = generation;
    shown_tab_ = logic_->Tabs().Current();
    paises_->SyncScrollBars();
  }
  if (list.ItemIndex() != logic_->SelectedRow()) list.SetItemIndex(logic_->SelectedRow());
  // Repainted even without a refill, since the draw handler reads the entries when painting and
  // the same index may now stand for other contents.
  paises_->viewport()->update();
}

void TFDerechos::Sync() {
  // State flows one way here, from the labels to the widgets. A change made directly to one of
  // these captions or enabled flags lasts only until the next Sync.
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
  // The caption depends on the selected entry's state; the constructor has already widened the
  // button for both captions it measured, so the text can change without a new layout.
  reduccion_->setText(FromAnsi(l.notes_caption));
  reduccion_->setToolTip(FromAnsi(l.notes_hint));
  reduccion_->setEnabled(l.notes_enabled);
  ShowMemoText(*derechos_, FromAnsi(l.derechos));
  orden_label_->Model().SetCaption(l.orden);
  ShowMemoText(*orden_, FromAnsi(l.orden_lines));
  orden_->setEnabled(l.orden_enabled);
  ShowMemoText(*dump_, FromAnsi(l.dump));
  dump_->setEnabled(l.dump_enabled);
  dump_button_->setEnabled(l.dump_enabled);
  // Two conditions: the labels must allow it and a row must be selected, as most of the choices
  // behind the button need an entry.
  cod_add_->setEnabled(logic_->SelectedEntry() != nullptr && l.cod_add);
  SyncHints();
}

void TFDerechos::Run(const std::function<void()>& command) {
  // Once Guarded has dealt with an error, Sync still follows, so a command that failed halfway
  // leaves the widgets showing the state it reached.
  Guarded(command);
  Sync();
}

void TFDerechos::Show() {
  ShowRestored(ui::qt::HandleOf(this));
  show();
  raise();
  activateWindow();
}

void TFDerechos::PostClose() {
  // Queued, so the caller finishes its own work before the window closes. With this form as
  // context, the call is dropped if the form is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // close() runs closeEvent, and so OnClosed, before it returns; the flag is therefore set
        // exactly while that hook can ask ClosingForTextsLine.
        closing_for_line_ = true;
        close();
        closing_for_line_ = false;
      },
      Qt::QueuedConnection);
}

bool TFDerechos::TariffButtonEnabled() const { return canarias_->isEnabled(); }

void TFDerechos::ClickTariffButton() {
  // Switches whether or not the button is enabled; in transfer mode it is disabled, which a caller
  // learns from TariffButtonEnabled.
  Run([&] { logic_->SetCanaryMode(!logic_->CanaryMode()); });
  FocusPaises();
}

void TFDerechos::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (OnClosed) Guarded(OnClosed);
}

TFHtmlView& TFDerechos::Viewer() {
  // The program's shared viewer once it has one; a window of its own else.
  if (auto* viewers = dynamic_cast<QtNoteViewers*>(GetNoteViewers())) return viewers->Shared();
  // Made on first use and kept. It has this form as parent and is also held by viewer_; the member
  // is destroyed before the QWidget base deletes its children, so the viewer is deleted once.
  if (!viewer_) viewer_ = std::make_unique<TFHtmlView>(this);
  return *viewer_;
}

void TFDerechos::ShowHtml(const std::string& title, const std::string& html) {
  Viewer().ShowHtmlText(title, html, true);
}

void TFDerechos::ShowNoteDocument(const std::string& title, const std::string& html) {
  Guarded([&] { ShowHtml(title, html); });
}

void TFDerechos::ShowNote(const std::string& title, tariff::TNota& note,
                          const std::string& heading) {
  // An empty heading is passed as a null pointer. The viewer gets the text of the caller's string,
  // which lasts for the length of this call.
  Viewer().ShowNote(title, note, heading.empty() ? nullptr : heading.c_str());
  FocusPaises();
}

// Returns a dialog set up with common defaults, even when no entry is selected. Callers change
// what differs, then run BeforeLookup and exec, in that order, so the hook sees the final
// settings.
std::unique_ptr<TLookUpPais> TFDerechos::EntryLookup(bool from_text) {
  auto lookup = std::make_unique<TLookUpPais>(this);
  CountryLookup& m = lookup->Model();
  m.StartEmpty = true;
  m.AllowEmpty = true;
  m.FromCountryText = from_text;
  m.AskOrigin = false;
  m.FromTable = false;
  m.CheckOnOK = false;
  lookup->Tabs = &logic_->Tabs();
  lookup->Canary = logic_->CanaryMode();
  // Asks for the countries when called, so it gives those of the row selected at that moment.
  lookup->EntryCodes = [this] { return logic_->SelectedCountries(); };
  // Tabs count from 0 and the dialog's origins from 1, so the first tab is origin 1.
  lookup->SetOrigin(logic_->Tabs().Current() + 1);
  return lookup;
}

void TFDerechos::WireNotes() {
  // These two return a fresh callback at each call, one for builders that give HTML text and one
  // for those that give a TNota.
  const auto html = [this] {
    return [this](const std::string& title, const std::string& text) { ShowHtml(title, text); };
  };
  const auto nota = [this] {
    return [this](const std::string& title, tariff::TNota& note, const std::string& heading) {
      ShowNote(title, note, heading);
    };
  };
  // Connects through Run, so these buttons share its error handling and the Sync after it. The
  // command is copied into the connection and outlives this method.
  const auto on = [this](QPushButton* b, std::function<void()> command) {
    connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
  };
  // The handlers keep this reference as long as the form lives, so it must go on naming the same
  // object while records are read into it.
  const tariff::DutyDecoded& record = logic_->Record().Decoded();
  on(dl_iva_, [&record, html] { tariff::ShowNotaIva(record, html()); });
  on(ie_, [&record, html] { tariff::ShowNotaImpuestosEspeciales(record, html()); });
  on(dl_apic_, [&record, html] { tariff::ShowNotaAPIC(record, html()); });
  on(dl_tarif_esp_, [&record, html] { tariff::ShowNotaAIEM(record, 0, html()); });
  on(reg_com_, [this, &record, html] {
    tariff::ShowNotaRegComImportacion(record, logic_->Tabs().Current(), html());
  });
  on(reg_com_exp_, [&record, html] { tariff::ShowNotaRegComExportacion(record, html()); });
  on(franquicias_, [&record, html] { tariff::ShowNotaFranquicias(record, html()); });
  on(reduccion_, [this, &record, nota] {
    // With no row selected the click does nothing; the same holds for the anti-dumping button.
    if (const tariff::TVaskDerFull* e = logic_->SelectedEntry())
      tariff::ShowNotaDerechos(record, e->Der(), nota());
  });
  on(dump_button_, [this, &record, html] {
    if (const tariff::TVaskDerFull* e = logic_->SelectedEntry())
      tariff::ShowNotaAntiDumping(record, e->Der(), html());
    FocusPaises();
  });
  on(cod_add_, [this, &record, html, nota] {
    // Two callbacks: the first asks the user, the second shows the chosen kind. The list given to
    // the first is ignored in favour of CodAddFor.
    logic_->AskCodAdd(
        [this](const std::vector<CodAddItem>&) { return TFAskCodAdd::Ask(logic_->CodAddFor(), this); },
        [this, &record, html, nota](int kind) {
          // Taken again after the question has been answered. Franchises belong to the whole
          // record and need no entry; the other two kinds do.
          const tariff::TVaskDerFull* e = logic_->SelectedEntry();
          if (kind == kCodAddFranchises) {
            tariff::ShowNotaFranquicias(record, html());
          } else if (e && kind == kCodAddExtended) {
            tariff::ShowNotaCodigosAdicionales(record, e->Der(), html());
          } else if (e && kind == kCodAddCodes) {
            tariff::ShowSeleccionCodAdd(record, e->Der(), nota());
            FocusPaises();
          }
        });
  });
  on(informe_, [this] { ClickReport(); });
  on(paises_button_, [this] {
    if (OnPaises) OnPaises();
  });
  connect(title_code_, &QToolButton::clicked, this, [this] {
    Run([&] {
      if (OnTextsShow)
        OnTextsShow(std::string(logic_->Record().Fields().CodeKey, tariff::kCodeKeySize));
    });
  });
  paises_->Model().OnDblClick = [this] {
    Run([&] {
      const tariff::TVaskDerFull* e = logic_->SelectedEntry();
      // An entry text of fewer than two characters opens no look-up, so an empty or one-letter
      // text is passed over.
      if (!e || e->Der().GetText().size() < 2) return;
      std::unique_ptr<TLookUpPais> lookup = EntryLookup(true);
      lookup->Model().EftaOnly = logic_->SelectedRow() == 0;
      if (BeforeLookup) BeforeLookup(*lookup);
      lookup->exec();
    });
  };
}

void TFDerechos::ShowCountry(int group, const std::string& sigla) {
  Run([&] { logic_->ShowCountry(group, sigla); });
}

void TFDerechos::ShowLine(int tab, int row) {
  Run([&] {
    // If the tab cannot be selected the present one stays, and the row below is then selected on
    // that tab.
    if (logic_->Tabs().Select(tab)) logic_->ShowOrigin(tab);
    logic_->SelectRow(row);
  });
}

std::optional<std::string> TFDerechos::PickTransferCountry() {
  std::unique_ptr<TLookUpPais> lookup = EntryLookup(false);
  CountryLookup& m = lookup->Model();
  // Reverses three defaults of EntryLookup: here a country has to be chosen, and it is checked on
  // OK.
  m.StartEmpty = false;
  m.AllowEmpty = false;
  m.CheckOnOK = true;
  if (BeforeLookup) BeforeLookup(*lookup);
  // OK without a selected country counts as no answer, the same as closing the dialog. The model
  // belongs to the dialog, so the code is read before the dialog goes.
  if (lookup->exec() != QDialog::Accepted || m.SelectedCountry() == nullptr) return std::nullopt;
  return m.SelectedCountry()->Code();
}

// Settles the country, builds the report, then shows it in the viewer. Each early return gives up
// quietly, and Run still syncs the window.
void TFDerechos::ClickReport() {
  Run([&] {
    const tariff::TVaskDerFull* entry = logic_->SelectedEntry();
    if (!entry) return;
    const std::vector<std::string> countries = logic_->ReportCountries();
    informe_->setDown(true);
    // Lets the button up on every way out, including the early returns and an exception from the
    // builder.
    struct Release {
      TFDerechos* w;
      ~Release() { w->informe_->setDown(false); }
    } release{this};
    std::string country;
    if (countries.size() == 1) {
      country = countries[0];
    } else {
      std::unique_ptr<TLookUpPais> lookup = EntryLookup(true);
      // Reached with no country or with several. Two countries set EftaOnly on whichever row; none
      // sets it only on row 0, so none on row 3 leaves it off.
      lookup->Model().EftaOnly = !countries.empty() || logic_->SelectedRow() == 0;
      if (BeforeLookup) BeforeLookup(*lookup);
      if (lookup->exec() != QDialog::Accepted) return;
      // The report takes the country's Sigla, unlike PickTransferCountry, which returns its Code.
      // OK without a choice leaves the country empty and the report is still built.
      if (const tariff::TDBPais* c = lookup->Model().SelectedCountry()) country = c->Sigla();
    }
    // The look-up may have read records; the entry is taken again.
    entry = logic_->SelectedEntry();
    if (!entry) return;
    std::string title;
    const std::string html =
        tariff::BuildInforme(logic_->Record().Decoded(), entry->Der(), country, title);
    if (html.empty()) return;
    TFHtmlView& viewer = Viewer();
    // Taken before maximising, as the viewer is shared with the notes and has to get this state
    // back.
    const Qt::WindowStates state = viewer.windowState();
    struct Restore {
      TFHtmlView& v;
      Qt::WindowStates s;
      ~Restore() {
        // The state goes back first and the placement is saved second, so what is stored under
        // "Notas" is the earlier state and not the maximised one used for the report.
        v.setWindowState(s);
        foundation::SaveFormPlacement(std::nullopt, foundation::UserSectionName("Notas"),
                                      ui::qt::HandleOf(&v));
      }
    } restore{viewer, state};
    // With the hook unset the report is maximised. The flag is added to the present state, so the
    // other state bits are kept.
    if (!MaxInforme || MaxInforme()) viewer.setWindowState(state | Qt::WindowMaximized);
    ShowHtml(title, html);
  });
}

}  // namespace velor::navi::qt
