// The duties window's logic (TFDerechos without its widgets): the duty
// record it keeps for its whole life, the origin tabs, the rows of the
// current tab, the texts of its labels and what its keys and buttons do.
// The Qt window shows `Labels()` and the rows and forwards its input here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/objpage/objpage_input.h"
#include "ui/windows/ask_cod_add.h"
#include "ui/windows/origin_tabs.h"

namespace velor::tariff {
class TDBDer;
class TVaskDer;
class TVaskDerFull;
}  // namespace velor::tariff

namespace velor::navi {

// The keys the window handles itself.
enum TDutiesKey : int {
  VK_ESCAPE = 0x1B,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F9 = 0x78,
};

// What the window's logic needs of the program around it.
class DutiesHost {
 public:
  virtual ~DutiesHost() = default;
  // Whether the window is showing (a hidden window re-reads the texts
  // window's code after a tariff switch).
  virtual bool Showing() const = 0;
  // The texts window's current code key.
  virtual std::string TextsCurrentCode() = 0;
  // The main window's title code (the dotted code, ANSI).
  virtual void SetTitleCode(const std::string& dotted) = 0;
  // The read-error warning for the duties of the code key `code`.
  virtual void CodeReadError(const std::string& code) = 0;
  // The main window's key handler.
  virtual void ForwardKey(int key, TShiftState shift) = 0;
  virtual void Close() = 0;
  virtual void Previous() = 0;  // F5
  virtual void Next() = 0;      // F6
};

// The notes button's caption for an entry without duty notes, and before
// any entry is shown (ANSI).
inline constexpr auto kReduccionCaption = codepage::Ansi("&Reducción");

// The texts and states of the window's labels and buttons (ANSI; "~"
// separates a label's two styles).
struct DutiesLabels {
  std::string caption;
  std::string title_code;
  std::string iva, iva_hint;
  std::string apic;
  std::string unidad, unidad_hint;
  std::string canarias;
  std::string aiem;  // TARIFALabel
  std::string regcom, regcom_hint, regcom_exp, regcom_exp_hint;
  std::string orden = "Convocatoria: ~ ", orden_lines;
  std::string dump;
  std::string derechos;  // the selected entry's duty text
  std::string derechos_hint;
  std::string notes_caption{kReduccionCaption}, notes_hint;
  bool canary_widgets = false;  // dlTarifEsp, TARIFALabel and the APIC pair shown
  bool apic_shown = false;
  bool dl_iva = false, btn_ie = false, dl_apic = false, franquicias = false;
  bool regcom_button = false, regcom_exp_button = false, dl_tarif_esp = false;
  bool dump_enabled = false, orden_enabled = false, notes_enabled = false;
  // btnCodAdd: the selected entry has an agricultural element, the record the
  // franchise mark, or extended additional codes apply.
  bool cod_add = false;
};

class DutiesWindow {
 public:
  // Raises as TDBDer does when FILE-D is not open.
  explicit DutiesWindow(DutiesHost& host);
  ~DutiesWindow();
  DutiesWindow(const DutiesWindow&) = delete;
  DutiesWindow& operator=(const DutiesWindow&) = delete;

  // Tabs from the seven "ORIGENES" switches and the CEE-visible flag, then
  // the current tariff applied.
  void Create(const OriginTabs::Flags& switches, bool cee_visible);
  // The first show selects TER or the first visible tab; every show
  // applies the tariff and shows the texts window's code.
  void Show();

  // Shows the duties of a code key; nothing for the key shown already, nor
  // for the key whose read raised since the window was last shown (its box
  // was seen once). With a Transfer country the tabs become the country's.
  void ShowCode(const std::string& key);
  // The tariff: Canary only while its module is present.
  void SetCanaryMode(bool on);
  bool CanaryMode() const;
  // The current tab's rows again, row 0 selected.
  void ShowOrigin(int group);
  // A row selected: its duty, notes and order.
  void SelectRow(int row);
  // Whether the key was the window's (false: forwarded to the main window).
  bool KeyDown(int key, TShiftState shift);
  // F5 / F6: the previous (mode 7) or next (mode 6) duty record shown;
  // false when there is none (the record has shown its message).
  bool Step(bool forward);
  // The tab of `group` when it is visible, then the first row whose
  // countries hold the two-letter code `sigla`, else row 0.
  void ShowCountry(int group, const std::string& sigla);
  // The countries the report of the selected entry is for: the entry's own,
  // for an EFTA base entry the rest countries when there are any.
  std::vector<std::string> ReportCountries() const;
  // The selected entry's countries as the look-up lists them (for the EFTA
  // base entry the rest countries, else the entry's own); nullopt for none.
  std::optional<std::vector<std::string>> SelectedCountries() const;

  // The additional-code button: with one kind it runs at once, with more
  // `ask` (the dialog over the items, the kind chosen, 0 to end) is asked
  // again after each choice. `run` opens the kind's note.
  void AskCodAdd(const std::function<int(const std::vector<CodAddItem>&)>& ask,
                 const std::function<void(int)>& run);
  // What the additional-code button offers for the selected row.
  CodAddAvailability CodAddFor() const;
  // Whether an entry needs an additional code for its agricultural
  // element; unset: HasElementoAgricola > 0.
  std::function<bool(const tariff::TVaskDer&)> ElementoAgricola;
  // The duty text of an entry for the duty box; unset: GetDerText.
  std::function<std::string(const tariff::TVaskDer&)> DerText;

  OriginTabs& Tabs() { return tabs_; }
  bool CeeVisible() const { return cee_visible_; }
  void SetCeeVisible(bool on) { cee_visible_ = on; }
  bool ApicDisplay() const { return apic_display_; }
  // The Transfer country (3-digit code), "" outside Transfer mode.
  std::string TransferCountry;

  tariff::TDBDer& Record() { return *record_; }
  const DutiesLabels& Labels() const { return labels_; }
  // The hint of the list's row `row` under the pointer: the countries'
  // double click, except for an additional-code entry; "" for none.
  std::string RowHint(int row) const;
  // The current tab's entries, as the rows show them, and the selected row.
  const std::vector<tariff::TVaskDerFull*>& Rows() const { return rows_; }
  int SelectedRow() const { return selected_; }
  // The selected row's entry, nil without one or after a newer read.
  tariff::TVaskDerFull* SelectedEntry() const;
  // Whether a row's entry belongs to the record's last read.
  bool RowsCurrent() const;

 private:
  void ShowRecord();
  std::string CodeDigits(const std::string& key) const;
  bool ReadKey(const std::string& key);

  DutiesHost& host_;
  std::unique_ptr<tariff::TDBDer> record_;
  OriginTabs tabs_;
  bool cee_visible_ = true;
  bool apic_display_ = false;
  bool first_show_ = true;
  bool canary_ = false;
  bool has_record_ = false;
  // The code key whose read raised since the window was last shown: its
  // box has been seen, and a caller that shows the window and then the
  // same code would only repeat it.
  std::string failed_key_;
  DutiesLabels labels_;
  std::vector<tariff::TVaskDerFull*> rows_;
  std::uint64_t rows_generation_ = 0;  // the read the rows belong to
  int selected_ = -1;
};

}  // namespace velor::navi
