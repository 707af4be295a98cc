/*
 * Turns one tariff duty record into the label texts, rows and button states of a window. A read
 * goes through ReadKey to ShowRecord, which fills the labels that belong to the whole record, then
 * to ShowOrigin for the rows of a tab, and on to SelectRow for the labels of one entry. The rows
 * are raw pointers obtained from the record, so they are stamped with its generation and refused
 * once that has moved on. After a successful read ShowRecord has to run, or the window has no
 * usable rows.
 */
#include "ui/windows/duties_window.h"

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutyrecord.h"
#include "tariff/docbuilders.h"
#include "tariff/dutytables.h"
#include "tariff/notacodadd.h"
#include "tariff/notacodext.h"
#include "tariff/symboltables.h"
#include "ui/windows/orden_der.h"
#include "ui/windows/transfer_mode.h"
#include "ui/mainsettings.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

// The name the UN list gives a supplementary unit ("NU=Número de
// unidades"), "" when it names none.
std::string UnitListName(const std::string& unit) {
  const foundation::XStringList* list = tariff::GetSymbolList(tariff::SymbolList::kUN);
  for (int i = 0; list && i < list->Count(); ++i) {
    const std::string line = list->GetStr(i) ? list->GetStr(i) : "";
    // The size test comes first, so the character after the unit exists when it is compared with
    // '='; this keeps "NU" from matching a line that starts "NUX=".
    if (line.size() > unit.size() && line.compare(0, unit.size(), unit) == 0 &&
        line[unit.size()] == '=')
      return line.substr(unit.size() + 1);
  }
  return "";
}

// An empty regime is shown as "L", in the label and in its hint alike.
std::string RegimeText(const std::string& text) { return text.empty() ? "L" : text; }

constexpr const char* kDescriptionsHint = "Doble click para ver descripciones";

// A trade-regime label's hint: floating hints have room for the codes'
// meanings; the status panel takes the one-line prompt.
std::string RegimeHint(const std::string& shown) {
  return MainSettings().HintFloating ? tariff::ExpandRegComText(shown) : kDescriptionsHint;
}

}  // namespace

// The record is made here once and reused for every read, so has_record_ tells whether it holds a
// code.
DutiesWindow::DutiesWindow(DutiesHost& host)
    : host_(host), record_(std::make_unique<tariff::TDBDer>()) {}

DutiesWindow::~DutiesWindow() = default;

void DutiesWindow::Create(const OriginTabs::Flags& switches, bool cee_visible) {
  cee_visible_ = cee_visible;
  tabs_.Load(switches);
  // Has to follow the two lines above: it applies cee_visible_ to tab 0 and picks a visible tab
  // among those loaded.
  SetCanaryMode(tariff::IsCanaryMode());
}

void DutiesWindow::Show() {
  // Forgetting the failed key gives a code whose read raised another try each time the window is
  // shown.
  failed_key_.clear();
  if (first_show_) {
    tabs_.Select(tabs_.FirstShowPage());
    first_show_ = false;
  }
  SetCanaryMode(canary_);
  ShowCode(host_.TextsCurrentCode());
}

bool DutiesWindow::CanaryMode() const { return canary_; }

// Takes at most ten characters and strips blanks and NULs from the end, so "0101" padded with six
// blanks becomes "0101".
std::string DutiesWindow::CodeDigits(const std::string& key) const {
  std::string digits = key.substr(0, std::min<std::size_t>(key.size(), 10));
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\0')) digits.pop_back();
  return digits;
}

// A full key is looked up exactly, a shorter one by its digits. A lookup that finds nothing leaves
// has_record_ as it was, so callers must use the result and not the flag.
bool DutiesWindow::ReadKey(const std::string& key) {
  const bool ok = tariff::IsFullCodeKey(key.c_str()) ? record_->FindKey(key.c_str())
                                                     : record_->FindCode(CodeDigits(key).c_str());
  if (ok) has_record_ = true;
  return ok;
}

void DutiesWindow::ShowCode(const std::string& key) {
  // The flag is tested first because the record's key means nothing before a successful read or
  // after one that raised.
  if (has_record_ && tariff::CompareCodeKeys(key.c_str(), record_->Fields().CodeKey) == 0) return;
  if (!failed_key_.empty() && tariff::CompareCodeKeys(key.c_str(), failed_key_.c_str()) == 0) return;
  if (!TransferCountry.empty())
    if (auto country = FindCountryInTable(TransferCountry, false))
      tabs_.ShowCountryGroups(cee_visible_, CountryGroups(*country));
  try {
    // A code that is not found leaves the labels and rows untouched and raises no message here; a
    // raised error takes the path below.
    if (ReadKey(key)) ShowRecord();
  } catch (...) {
    // The record read halfway holds no code's duties any more.
    has_record_ = false;
    // Remembered before the rethrow, so the next call with this key returns early instead of
    // raising again.
    failed_key_ = key;
    throw;
  }
  failed_key_.clear();
}

// Rewrites the labels that depend on the whole record and ends with the current tab's rows. This
// selects row 0 again, so a caller that wants to keep another row must save it first.
void DutiesWindow::ShowRecord() {
  const tariff::TDutyFields& f = record_->Fields();
  labels_.title_code = f.DottedCode;
  host_.SetTitleCode(labels_.title_code);
  const char* tax = canary_ ? "IGIC" : "IVA";
  labels_.iva = std::string(tax) + ": ~" + f.Iva;
  labels_.iva_hint = std::string("Notas ") + tax;
  if (canary_ && apic_display_) labels_.apic = "APIC: ~" + f.Apic;
  labels_.unidad_hint.clear();
  // A unit that starts with '-' gets no hint. Others get "NU: " and the list's name, or the
  // general text when the list has none.
  if (f.Unit.empty() || f.Unit[0] != '-') {
    const std::string name = UnitListName(f.Unit);
    labels_.unidad_hint = name.empty() ? "Unidad Suplementaria" : f.Unit + ": " + name;
  }
  labels_.unidad = "Unidades Suplem.: ~" + f.Unit;
  labels_.dl_iva = record_->NotasIVA().Count() > 0;
  labels_.btn_ie = record_->NotasIE().Count() > 0;
  // The APIC label needs both the Canary tariff and the display switch that Ctrl+F9 toggles; its
  // note link also needs a note number other than zero.
  labels_.apic_shown = canary_ && apic_display_;
  labels_.dl_apic = labels_.apic_shown && f.ApicNote != 0;
  labels_.franquicias = f.Franchise;
  labels_.regcom_exp = std::string(codepage::Ansi("Exportación: ~")) + RegimeText(f.RegComExp);
  labels_.regcom_exp_hint = RegimeHint(RegimeText(f.RegComExp));
  labels_.regcom_exp_button = record_->NotasRegComExp().Count() > 0;
  ShowOrigin(tabs_.Current());
}

void DutiesWindow::ShowOrigin(int group) {
  const tariff::TDutyFields& f = record_->Fields();
  // Without a record, with a blank key or with a group outside 0 to kCount - 1, the rows and
  // labels stay as they are.
  if (!has_record_ || f.CodeKey[0] == '\0' || group < 0 || group >= OriginTabs::kCount) return;
  tariff::TVaskOrig& origin = record_->OrigGroup(group);
  labels_.regcom = std::string(codepage::Ansi("Importación: ~")) + RegimeText(origin.Regime);
  labels_.regcom_hint = RegimeHint(RegimeText(origin.Regime));
  // Read from group 0 whatever tab is shown, so this flag does not change with the tab.
  labels_.dl_tarif_esp = record_->OrigGroup(0).AiemNote != 0;
  labels_.aiem = "AIEM.: ~" + tariff::GetAiemText(record_->Decoded());
  labels_.regcom_button = origin.NotasRegCom.Count() > 0;
  rows_ = origin.All();
  // Must be set together with rows_: SelectRow below refuses rows whose generation differs from
  // the record's.
  rows_generation_ = record_->Generation();
  // Reset first, so a tab without entries ends with no selected entry rather than an index from
  // the previous tab.
  selected_ = -1;
  if (!rows_.empty()) SelectRow(0);
}

std::string DutiesWindow::RowHint(int row) const {
  if (!RowsCurrent() || row < 0 || row >= static_cast<int>(rows_.size())) return "";
  if (rows_[row]->Der().GetKind() == tariff::TVaskDer::kCode) return "";
  return std::string(codepage::Ansi("Doble Click para mostrar nombres de países"));
}

// Rows taken before the record's latest read compare unequal here. The row methods test this
// before they follow a pointer, since the entries may no longer be those of the record.
bool DutiesWindow::RowsCurrent() const { return rows_generation_ == record_->Generation(); }

tariff::TVaskDerFull* DutiesWindow::SelectedEntry() const {
  if (!RowsCurrent() || selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[selected_];
}

void DutiesWindow::SelectRow(int row) {
  // Stale or out-of-range rows are ignored, which lets callers pass 0 without checking that the
  // list has any rows.
  if (!RowsCurrent() || row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = row;
  const tariff::TVaskDer& der = rows_[row]->Der();
  labels_.dump = der.DumpCountries();
  labels_.derechos = DerText ? DerText(der) : tariff::GetDerText(&der);
  labels_.derechos_hint = kDescriptionsHint;
  labels_.dump_enabled = !labels_.dump.empty();
  // Duty notes take precedence for the caption when an entry has both kinds; the button is enabled
  // by either kind.
  if (der.HasNotasDerechos()) {
    labels_.notes_caption = "Nota &Derechos";
    labels_.notes_hint = "Nota Derechos";
  } else {
    labels_.notes_caption = kReduccionCaption;
    labels_.notes_hint = codepage::Ansi("Notas Reducción Arancelaria");
  }
  labels_.notes_enabled = der.HasNotasDerechos() || der.HasNotasReduccion();
  std::string label = "~ ";
  labels_.orden_lines.clear();
  if (!der.OrderDisplay().empty()) {
    label = " ~Orden " + der.OrderDisplay();
    TOrdenDer orden;
    if (orden.Load(&der)) {
      TOrderData data;
      orden.CurrentOrder(data);
      const auto& r3 = data.block.ref[1];
      const auto& r4 = data.block.ref[2];
      // A reference with an empty journal adds no line. When neither has one, orden_lines stays
      // empty and the order button is disabled, even though the label shows the order.
      if (r3.journal[0])
        labels_.orden_lines += std::string(r3.journal) + " \t" + r3.act + " " + r4.date + "\r\n";
      if (r4.journal[0])
        labels_.orden_lines += std::string(r4.journal) + " \t" + r4.act + " " + data.block.date5;
    }
  }
  labels_.orden = "Convocatoria: " + label;
  labels_.orden_enabled = !labels_.orden_lines.empty();
  // CodAddFor asks SelectedEntry, so selected_ must already be the new row at this point.
  const CodAddAvailability cod_add = CodAddFor();
  labels_.cod_add = cod_add.codes || cod_add.extended || cod_add.franchises;
}

// Combines two tests on the selected entry with the franchise mark of the whole record. Without a
// selected entry the default-made value is returned.
CodAddAvailability DutiesWindow::CodAddFor() const {
  CodAddAvailability a;
  const tariff::TVaskDerFull* entry = SelectedEntry();
  if (!entry) return a;
  a.codes = ElementoAgricola ? ElementoAgricola(entry->Der())
                             : tariff::HasElementoAgricola(record_->Decoded(), entry->Der()) > 0;
  a.extended = tariff::HasCodigosAdicionalesExt(record_->Decoded(), entry->Der(), 0);
  a.franchises = record_->Fields().Franchise;
  return a;
}

void DutiesWindow::AskCodAdd(const std::function<int(const std::vector<CodAddItem>&)>& ask,
                             const std::function<void(int)>& run) {
  if (!SelectedEntry()) return;
  const CodAddAvailability a = CodAddFor();
  const int single = CodAddSingleChoice(a);
  // A value of zero or more settles the matter without a dialog: kCodAddNone does nothing, another
  // kind runs at once.
  if (single >= 0) {
    if (single != kCodAddNone) run(single);
    return;
  }
  const std::vector<CodAddItem> items = CodAddItems(a);
  // Asks again after each run, with the same items. An answer outside the range of kinds, such as
  // the dialog's 0, ends the loop.
  for (int kind = ask(items); kind >= kCodAddCodes && kind <= kCodAddFranchises; kind = ask(items))
    run(kind);
}

void DutiesWindow::SetCanaryMode(bool on) {
  tariff::SetCanaryMode(on);
  // The mode is read back because the request may be refused without the Canary module; from here
  // on the mode in force counts, not the one asked for.
  on = tariff::IsCanaryMode();
  const bool changed = on != canary_;
  canary_ = on;
  const char* tax = on ? "IGIC" : "IVA";
  labels_.iva = std::string(tax) + ":";
  labels_.iva_hint = std::string("Notas ") + tax;
  labels_.canary_widgets = on;
  labels_.canarias = std::string(on ? "CANARIAS~ - " : "") + "Derechos Arancelarios  ";
  const int remembered = tabs_.Current();
  tabs_.SetVisible(0, cee_visible_);
  // Hiding tab 0 may have hidden the current tab, so the selection moves to the first visible one.
  if (!tabs_.Visible(tabs_.Current())) tabs_.Select(tabs_.FirstVisible());
  labels_.caption = AppCaption(std::string("Derechos Arancel ") + (on ? "Canario" : "Peninsular"));
  if (tabs_.AnyHidden()) labels_.caption += codepage::Ansi(" - [Existen orígenes no mostrados]");
  if (remembered != tabs_.Current()) tabs_.Select(remembered);
  if (!changed) {
    // Needed even when the tariff is unchanged: the tax label was cut back to "IVA:" or "IGIC:"
    // above, and ShowRecord puts the rate back.
    if (has_record_) ShowRecord();
    return;
  }
  if (host_.Showing()) {
    // Copied with an explicit size, so NULs inside the key do not shorten it, and held apart from
    // the record while that reads again.
    const std::string key(record_->Fields().CodeKey, tariff::kCodeKeySize);
    if (has_record_ && record_->FindKey(key.c_str()))
      ShowRecord();
    else
      host_.CodeReadError(std::string(record_->Fields().CodeKey, tariff::kCodeKeySize));
    return;
  }
  try {
    const std::string key = host_.TextsCurrentCode();
    // A hidden window follows the texts window's code rather than its own last key. A code that is
    // not found is still reported to the host; just the exceptions are swallowed.
    if (record_->FindCode(CodeDigits(key).c_str())) {
      has_record_ = true;
      ShowRecord();
    } else {
      host_.CodeReadError(key);
    }
  } catch (const std::exception&) {
    // A hidden window's re-read stays quiet; the next show reads again.
  }
}

bool DutiesWindow::KeyDown(int key, TShiftState shift) {
  // Masks out other state bits, so they cannot make a plain key count as modified.
  const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
  if (key == VK_F9 && modifiers == ssCtrl) {
    apic_display_ = !apic_display_;
    // ShowRecord falls back to row 0, so the row is saved here and selected again after the APIC
    // labels are redrawn.
    const int row = selected_;
    if (row >= 0 && has_record_) {
      ShowRecord();
      SelectRow(row);
    }
    return true;
  }
  if (modifiers != 0) {
    host_.ForwardKey(key, shift);
    return false;
  }
  switch (key) {
    case VK_ESCAPE: host_.Close(); return true;
    case VK_LEFT:
    case VK_RIGHT: {
      const int page = tabs_.Step(key == VK_LEFT ? -1 : +1);
      // Left and right count as handled even when there is no tab to move to; the rows are
      // reloaded just when the tab changes.
      if (page >= 0 && page != tabs_.Current()) {
        tabs_.Select(page);
        ShowOrigin(page);
      }
      return true;
    }
    case VK_F5: host_.Previous(); return true;
    case VK_F6: host_.Next(); return true;
    default: host_.ForwardKey(key, shift); return false;
  }
}

}  // namespace velor::navi

namespace velor::navi {

bool DutiesWindow::Step(bool forward) {
  // Stepping needs a record to start from. When the read finds none, the labels are not refreshed.
  if (!has_record_ || !record_->ReadRecord(forward ? 6 : 7)) return false;
  ShowRecord();
  return true;
}

void DutiesWindow::ShowCountry(int group, const std::string& sigla) {
  // If the tab cannot be selected, the search below still runs, over the rows of the tab already
  // shown.
  if (tabs_.Select(group)) ShowOrigin(group);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (tariff::DerHasCountry(rows_[i]->Der(), sigla)) {
      SelectRow(static_cast<int>(i));
      return;
    }
  SelectRow(0);
}

// For a base entry of origin group 1 the rest countries replace the entry's own, provided there
// are any; other entries use their own list.
std::vector<std::string> DutiesWindow::ReportCountries() const {
  const tariff::TVaskDerFull* entry = SelectedEntry();
  if (!entry) return {};
  const tariff::TVaskDer& der = entry->Der();
  if (der.GetKind() == tariff::TVaskDer::kBase && der.OriginIndex() == 1) {
    const std::string rest = tariff::GetEftaRestCountries(der);
    if (!rest.empty()) return tariff::ParseCountryList(rest);
  }
  return der.GetCountries();
}

std::optional<std::vector<std::string>> DutiesWindow::SelectedCountries() const {
  const tariff::TVaskDerFull* entry = SelectedEntry();
  if (!entry) return std::nullopt;
  try {
    // A measure's text starts with its two-character prefix ("K1CA, US"):
    // its countries are the entry's, not the text's pieces.
    const tariff::TVaskDer& der = entry->Der();
    std::vector<std::string> codes = der.GetCountries();
    if (der.GetKind() == tariff::TVaskDer::kBase && der.Group() && der.Group()->Index() == 1) {
      const std::string rest = tariff::GetEftaRestCountries(der);
      // Unlike ReportCountries, an empty rest list falls back to parsing the entry's text here,
      // not to the list from GetCountries.
      codes = tariff::ParseCountryList(rest.empty() ? der.GetText() : rest);
    }
    // An empty list is reported as nullopt, the same as no selection or a failed parse, so a
    // caller never gets an empty vector.
    if (!codes.empty()) return codes;
  } catch (const std::exception&) {
    // A list that cannot be built lists nothing.
  }
  return std::nullopt;
}

}  // namespace velor::navi
