/*
 * Runs the country look-up dialog, in which a filter, an origin box and sortable columns narrow a
 * list to the country wanted. The state lives in model_: each handler changes the model and then
 * calls Sync or SyncList, which copy rows, selection, filter text and button state back to the
 * controls. Rows are drawn straight from the model, with the header's widths as columns. A run
 * goes from exec, which starts the model, through accept, which lets the model decide whether the
 * dialog may close, to done. Column widths and placement are stored when the dialog is destroyed.
 */
#include "ui/windows/qt/lookup_pais_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <vector>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "tariff/dutytables.h"
#include "tariff/tablespec.h"
#include "ui/canvas.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/controls/qt/list_box_control.h"
#include "ui/draw_text.h"
#include "ui/footertext.h"
#include "ui/platform.h"
#include "ui/print/confirmprint.h"
#include "ui/print/xprinter.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/windows/app_windows.h"
#include "ui/windows/country_print.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/xguard.h"
#include "ui/xwlist.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {
namespace {

using ui::qt::FromAnsi;
using ui::qt::ToAnsi;

// The list and the printout share this font, so a change here alters both.
const ui::Font kListFont{"Arial", 9, 0, ui::clWindowText};
// The design's least filter width and window height.
constexpr int kFilterLeastWidth = 150;
// Stated in design pixels; showEvent scales it by the form's scale before use.
constexpr int kLeastHeight = 250;

// The height of "Wg" in `font` on the screen of `w`.
int WgHeight(QWidget* w, const ui::Font& font) {
  ui::qt::QtCanvas canvas(w->logicalDpiY());
  canvas.SetFont(font);
  return canvas.TextExtent("Wg").height;
}

// The order is that of the header's sections, Nombre, Sigla, Código and Origen. Drawing and
// printing pair texts and widths by index, so the two must change together.
std::array<std::string, 4> RowTexts(const tariff::TDBPais& c) {
  return {c.Name(), c.Sigla(), c.Code(), c.InfoText()};
}

// The "Origen" column wide enough for the widest origin text of the country
// table and for its own title, drawn as the rows draw it (2 pixels each
// side); `design` when the table is not open. A table that fails while it
// is read gives its box, and the width of the rows read before.
int OriginColumnWidth(QWidget* w, const ui::Font& header_font, const ui::Font& list_font,
                      int design) {
  ui::qt::QtCanvas canvas(w->logicalDpiY());
  canvas.SetFont(header_font);
  // With a design of 48, a title 34 wide needs 42 and leaves 48 standing; an origin text 60 wide
  // then raises the result to 65.
  int width = std::max(design, canvas.TextExtent("Origen").width + 8);
  if (!tariff::IsOpenTable(tariff::CountryTable())) return width;
  canvas.SetFont(list_font);
  Guarded([&] {
    tariff::TDBPais record;
    record.ShowErrors = false;
    for (bool ok = record.ReadRecord(dblayer::kModeFirst); ok;
         ok = record.ReadRecord(dblayer::kModeNext))
      width = std::max(width, canvas.TextExtent(record.InfoText()).width + 5);
  });
  return width;
}

}  // namespace

TLookUpPais::TLookUpPais(QWidget* parent) : QDialog(parent), origin_dialog_(new TPaisOrigen(this)) {
  setObjectName("LookUpPais");
  resize(482, 353);
  print_ = new QPushButton(QStringLiteral("Imprimir"));
  print_->setObjectName("btnImprimir");
  print_->setToolTip(FromAnsi("Imprime paises mostrados"));
  auto* label = new QLabel(FromAnsi(codepage::Ansi("&País:")));
  filter_ = new LinkEditWidget(this);
  filter_->SetName(QStringLiteral("Texto"));
  filter_->Model().SetShowButton(false);
  filter_->setToolTip(
      FromAnsi(codepage::Ansi("Introduzca el código, nombre o sigla del pais")));
  label->setBuddy(filter_);
  auto* origins_label = new QLabel(FromAnsi(codepage::Ansi("&Orígenes:")));
  origins_ = new ComboBoxExWidget(this);
  origins_->setObjectName("Origenes");
  origins_->setToolTip(QStringLiteral("Seleccione un origen"));
  // The items follow the order of kLookupOriginNames, so an index in the box is also an index into
  // that array, which Print relies on.
  for (const char* name : kLookupOriginNames) origins_->addItem(FromAnsi(name));
  origins_->setCurrentIndex(0);
  origins_->SyncItems();
  origins_label->setBuddy(origins_);
  header_ = new NewHeaderWidget(this);
  header_->setObjectName("Header");
  header_->Model().SetSections(
      {{"Nombre", 255}, {"Sigla", 39}, {codepage::Ansi("Código").c_str(), 41}, {"Origen", 48}});
  header_->Model().SetAllowResize(true);
  // The captions centred, the sorted section drawn pressed on its own
  // background; "Origen" sorts nothing and never becomes the active one.
  header_->Model().SetAlignment(ui::TextAlignment::Center);
  header_->Model().SetActiveSection(0);
  header_->Model().SetSelectedBackground(true);
  header_->Model().BeforeChange = [](int index, bool& allow) { allow = allow && index != 3; };
  list_ = new OwnerDrawListWidget(this);
  list_->setObjectName("Paises");
  list_->List().SetFont(kListFont);
  list_control_ = std::make_unique<ListBoxControl>(*list_);
  ok_ = new QPushButton(QStringLiteral("&Aceptar"));
  ok_->setObjectName("btnAceptar");
  ok_->setDefault(true);
  ok_->setEnabled(false);
  cancel_ = new QPushButton(QStringLiteral("&Cancelar"));
  cancel_->setObjectName("btnCancelar");
  status_ = new QLabel;
  status_->setObjectName("Panel2");

  // Widgets made above without a parent become children of the dialog once these layouts are
  // joined to its main layout, and are deleted with it.
  auto* tools = new QHBoxLayout;
  tools->addWidget(print_);
  tools->addWidget(label);
  tools->addWidget(filter_, 1);
  tools->addWidget(origins_label);
  tools->addWidget(origins_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  bottom->addWidget(status_, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(tools);
  all->addWidget(header_);
  all->setSpacing(2);
  all->addWidget(list_, 1);
  all->addLayout(bottom);
  // The filter keeps room for a name however narrow the window is made.
  filter_->setMinimumWidth(kFilterLeastWidth);

  // The design to the desktop font; the columns and the header's height
  // then follow the fonts, and the widths stored override the design's.
  ui::qt::ScaleForm(*this);
  header_->Model().SetSectionWidth(
      3, OriginColumnWidth(this, header_->Model().Font(), list_->List().Font(),
                           header_->Model().SectionWidth(3)));
  {
    // The array starts with the widths just computed, so it holds usable values before the stored
    // ones are read into it.
    std::array<int, 4> widths;
    for (int i = 0; i < 4; ++i) widths[i] = header_->Model().SectionWidth(i);
    ReadLookupWidths(widths);
    for (int i = 0; i < 4; ++i) header_->Model().SetSectionWidth(i, widths[i]);
  }
  header_->setFixedHeight(WgHeight(this, header_->Model().Font()) + 4);

  // textEdited is sent for the user's typing and not for setText. Sync can therefore rewrite the
  // filter without starting this handler again, and eventFilter, which uses setText, has to call
  // TextChange itself.
  connect(filter_, &QLineEdit::textEdited, this, [this] { Guarded([&] { TextChange(); }); });
  origins_->OnClick = [this] { Guarded([&] { OriginChange(true); }); };
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // When the NoAskToPrint hook is not set, the argument is false and printing is not silent.
  connect(print_, &QPushButton::clicked, this, [this] { Guarded([&] { Print(NoAskToPrint && NoAskToPrint()); }); });
  header_->Model().OnSectionClick = [this](int index) {
    Guarded([&] {
      model_.SortBySection(index);
      SyncList();
    });
  };
  // A column resized repaints the rows under it.
  header_->Model().OnSizing = [this](int, int) { list_->viewport()->update(); };
  header_->Model().OnSized = [this](int, int) { list_->viewport()->update(); };
  header_->Model().OnMouseMove = [this](int x, int y) {
    // The sections as a press finds them: none within 3 pixels of a border.
    bool hit = false;
    int section = header_->Model().SectionAt(TMouseButton::mbLeft, x, y, hit);
    if (!hit) section = -1;
    const std::string hint = CountryLookup::SectionHint(section);
    header_->setToolTip(FromAnsi(hint));
  };
  list_->List().OnDrawItem = [this](ui::Canvas& canvas, int index, const ui::Rect& rect,
                                    unsigned state) {
    const auto& rows = model_.Rows();
    // The model changes before SyncList brings the list box into line, so a paint in between may
    // ask for a row that is gone; it draws nothing.
    if (index < 0 || index >= static_cast<int>(rows.size())) return;
    // The control borrows the canvas just for choosing the row's colours. It is taken back at
    // once, since the canvas belongs to this paint.
    list_control_->SetItemCanvas(&canvas);
    SetOwnerDrawColors(*list_control_, state);
    list_control_->SetItemCanvas(nullptr);
    canvas.FillRect(rect);
    canvas.SetPen(ui::clBtnFace, 1);
    canvas.MoveTo({rect.left, rect.bottom - 1});
    canvas.LineTo({rect.right, rect.bottom - 1});
    const auto texts = RowTexts(*rows[index].country);
    int x = rect.left;
    const auto& sections = header_->Model().Sections();
    for (int c = 0; c < 4 && c < static_cast<int>(sections.size()); ++c) {
      const int w = sections[c].width;
      // With x at 0 and a width of 255, the text has 2 to 253, the dividing line stands at 254 and
      // the next column starts at 255. The last column has no line.
      ui::Rect cell{x + 2, rect.top, x + w - 2, rect.bottom};
      if (c < 3) {
        canvas.MoveTo({x + w - 1, rect.top});
        canvas.LineTo({x + w - 1, rect.bottom});
      }
      ui::DrawText(canvas, texts[c], cell,
                   ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS |
                       (c == 2 ? ui::DT_CENTER : 0u));
      x += w;
    }
  };
  list_->List().OnClick = [this] {
    Guarded([&] {
      model_.RowClicked(list_->List().ItemIndex());
      Sync();
      // Selecting the text lets typing in the filter replace it whole. A character typed in the
      // list is still added to its end by eventFilter.
      filter_->selectAll();
    });
  };
  list_->List().OnDblClick = [this] {
    // A double click obeys the same condition as the button, so it cannot confirm while the model
    // refuses.
    if (ok_->isEnabled()) accept();
  };
  list_->installEventFilter(this);

  // Wide enough for the columns (and no wider than the screen); centred on
  // the screen; a stored placement overrides both.
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  {
    int columns = 0;
    for (const auto& section : header_->Model().Sections()) columns += section.width;
    const QMargins m = all->contentsMargins();
    // The design's columns add up to 383. With margins of 9, a frame of 1 and a scroll bar of 16
    // the need is 383 + 18 + 2 + 16 + 2 = 421, so a window 482 wide keeps its size.
    const int needed = columns + m.left() + m.right() + 2 * list_->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    if (width() < needed) resize(std::min(needed, screen.width()), height());
  }
  // Centring uses the window's current size, so it has to follow the resize above.
  move(screen.center() - rect().center());
  foundation::RestoreFormPlacement(foundation::GetIniFileName(),
                                   foundation::UserSectionName("PaisLookUp"), ui::qt::HandleOf(this));
}

TLookUpPais::~TLookUpPais() {
  // The guard keeps a failure to write the settings from leaving the destructor. If saving the
  // placement raises, the widths are not written either.
  Guarded([&] {
    foundation::SaveFormPlacement(foundation::GetIniFileName(),
                                  foundation::UserSectionName("PaisLookUp"), ui::qt::HandleOf(this));
    std::array<int, 4> widths;
    for (int i = 0; i < 4; ++i) widths[i] = header_->Model().SectionWidth(i);
    WriteLookupWidths(widths);
  });
}

std::optional<std::vector<std::string>> TLookUpPais::Codes() const {
  return model_.SourceCodes({EntryCodes, CountryText});
}

bool TLookUpPais::eventFilter(QObject* watched, QEvent* event) {
  // A character typed in the list goes on the end of the filter, which
  // takes the focus.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Arrow keys carry no text, and Enter, Tab and Backspace carry control characters, so all of
    // these fail the test and stay with the list.
    if (key->key() != Qt::Key_Escape && !text.isEmpty() && text[0].isPrint()) {
      filter_->setFocus();
      filter_->setText(filter_->text() + text);
      filter_->setCursorPosition(filter_->text().size());
      Guarded([&] { TextChange(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// The "Países" buttons of the main and duties windows, shown down while a
// look-up is open.
void ShowPaisesButtonsDown(bool down) {
  std::vector<QWidget*> forms;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("MainForm")) forms.push_back(w);
  // The cast gives null both when there is no duties window and when it is not a widget, and then
  // it is passed over.
  if (auto* duties = dynamic_cast<QWidget*>(Windows().duties)) forms.push_back(duties);
  for (QWidget* form : forms)
    if (auto* b = form->findChild<QAbstractButton*>(QStringLiteral("btnPaises"))) b->setDown(down);
}

}  // namespace

void TLookUpPais::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowPaisesButtonsDown(true);
  list_->List().SetItemHeight(WgHeight(this, list_->List().Font()) + 2);
  list_->SyncScrollBars();
  // The origin box ends the tool row, so its right edge plus 12 keeps the whole row in view. Its
  // position is known once the layout has run, which is why this waits for the show.
  setMinimumSize(origins_->geometry().right() + 12,
                 ui::qt::Scaled(kLeastHeight, ui::qt::FormScaleOf(*this).size));
}

// Accepting, cancelling and closing the dialog all pass through here, so the buttons pressed down
// in showEvent come up again on each way out. EftaOnly lasts for one run, and a caller must set it
// again before the next.
void TLookUpPais::done(int result) {
  ShowPaisesButtonsDown(false);
  model_.EftaOnly = false;
  QDialog::done(result);
}

void TLookUpPais::SetOrigin(int index) {
  // An index outside the box's items is ignored, and the origin chosen before stays.
  if (index < 0 || index >= origins_->count()) return;
  origins_->Model().SetItemIndexAndClick(index);
}

void TLookUpPais::OriginChange(bool by_user) {
  ClearListSelection(list_control_.get());
  model_.SetOriginIndex(origins_->currentIndex());
  model_.OriginChanged(by_user, Codes());
  if (model_.Selected() < 0) origin_dialog_->ClearOrigins();
  Sync();
}

// The text goes to the model in ANSI and comes back through Sync at the end. That is how a refused
// character disappears from the edit box.
void TLookUpPais::TextChange() {
  model_.SetFilter(ToAnsi(filter_->text()));
  // The filter selects its first match afresh.
  ClearListSelection(list_control_.get());
  if (model_.TextChanged()) {
    // A typed character that matches nothing goes again.
    ui::Platform().Beep();
  }
  Sync();
}

void TLookUpPais::SyncList() {
  TOwnerDrawListBox& list = list_->List();
  // The strings need refilling just when the number of rows differs, because OnDrawItem takes its
  // text from the model by index. A sort, for instance, keeps the count and needs no more than the
  // new selection and a repaint.
  if (list.Count() != static_cast<int>(model_.Rows().size())) {
    list.Clear();
    for (const auto& row : model_.Rows()) list.AddObject(row.country->Name(), nullptr);
  }
  list.SetItemIndex(model_.Selected());
  list_->SyncScrollBars();
  list_->viewport()->update();
  status_->setText(FromAnsi(model_.StatusText()));
}

void TLookUpPais::Sync() {
  syncing_ = true;
  SyncList();
  const QString text = FromAnsi(model_.Filter());
  // The box is written only when its text differs, as setText would drop the selection and move
  // the cursor while the user types.
  if (filter_->text() != text) {
    filter_->setText(text);
    filter_->setCursorPosition(text.size());
  }
  ok_->setEnabled(model_.OkEnabled());
  syncing_ = false;
}

int TLookUpPais::exec() {
  // The model must be started first: the caption, the origin box and Sync below all read its
  // state.
  model_.Start(Codes());
  // When the countries do not come from the table the origin is fixed for this run; the box is
  // locked and the caption names the origin instead.
  origins_->setEnabled(model_.FromTable);
  std::string caption = AppCaption(codepage::Ansi("Lista de países"));
  if (!model_.FromTable) caption += " [Origen: " + ToAnsi(origins_->currentText()) + "]";
  setWindowTitle(FromAnsi(caption));
  Sync();
  filter_->setFocus();
  filter_->selectAll();
  return QDialog::exec();
}

void TLookUpPais::accept() {
  // If ConfirmOk raises, this stays false and the dialog remains open.
  bool closes = false;
  Guarded([&] {
    CountryLookup::OkHost host;
    host.canary = Canary;
    host.ask_origin = [this](const std::vector<std::pair<std::string, int>>& entries) {
      origin_dialog_->ClearOrigins();
      for (const auto& [name, index] : entries) origin_dialog_->AddOrigin(name, index);
      // The value -1 tells the model that no origin was chosen.
      if (origin_dialog_->exec() != QDialog::Accepted) return -1;
      const int chosen = origin_dialog_->SelectedOrigin();
      // The origin dialog answers with the number stored beside the name, while the model expects
      // a position in entries. With the numbers 2, 5 and 7, choosing 5 returns 1.
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second == chosen) return static_cast<int>(i);
      return -1;
    };
    host.message = [](const std::string& text, bool warning) {
      CenteredMessageBox(text, codepage::Ansi("Atención"),
                         warning ? ui::MB_ICONWARNING : ui::MB_ICONINFORMATION);
    };
    // An OriginTabs in its default state serves when the caller has set no Tabs.
    const OriginTabs all;
    closes = model_.ConfirmOk(Tabs ? *Tabs : all, host);
  });
  if (closes) QDialog::accept();
}

void TLookUpPais::Print(bool silent) {
  // A refusal returns before a print job is created.
  if (!ConfirmPrint(silent, codepage::Ansi("la lista de países").c_str())) return;
  CountryPrintout out;
  const auto& sections = header_->Model().Sections();
  for (int i = 0; i < 4; ++i) {
    out.titles[i] = sections[i].text;
    out.widths[i] = sections[i].width;
  }
  // The rows are printed as the model holds them now, with the current filter and sort order.
  for (const auto& row : model_.Rows()) out.rows.push_back(RowTexts(*row.country));
  // Index 0 is the box's first entry; for it no origin is passed to the printout.
  if (model_.Origin() > 0) out.origin = kLookupOriginNames[model_.Origin()];
  out.app_title = ApplicationTitle();
  out.footer = FooterText();
  auto job = TPrintEx::Create("Imprimiendo paises");
  // The column widths are screen pixels, so the "W" passed with them is measured at the screen's
  // resolution too, which keeps both in one unit.
  ui::qt::QtCanvas screen(logicalDpiX());
  screen.SetFont(kListFont);
  PrintCountryList(*job, kListFont, screen.TextWidth("W"), out);
  job->Finish();
}

}  // namespace velor::navi::qt
