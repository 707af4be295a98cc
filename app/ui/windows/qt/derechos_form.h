// The duties window (TFDerechos): the origin tabs on a QTabBar, the rows of
// the current tab in a TListBoxEx drawn as origin rows, the labels with their
// "~" styles and the note buttons, over the window's logic (DutiesWindow).
// The program connects the hooks to the other windows (BindDuties); as
// DutiesView the other windows drive it.
#pragma once

#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tariff/nota.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/windows/duties_window.h"
#include "windows/app_windows.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QToolButton;

namespace velor::navi::qt {

class FontLabelWidget;
class ListBoxControl;
class ListBoxExWidget;
class TFHtmlView;
class TLookUpPais;

class TFDerechos : public QWidget, public DutiesView, private DutiesHost {
 public:
  explicit TFDerechos(QWidget* parent = nullptr);
  ~TFDerechos() override;

  DutiesWindow& Logic() { return *logic_; }
  // The seven "ORIGENES" switches and the CEE-visible flag.
  void Create(const OriginTabs::Flags& switches, bool cee_visible);
  void ShowCode(const std::string& key);

  // DutiesView.
  bool Visible() const override { return isVisible(); }
  bool Active() const override { return isActiveWindow(); }
  void Show() override;
  void ShowCode(const char* key) override { ShowCode(std::string(key, strnlen(key, tariff::kCodeKeySize))); }
  void Close() override { close(); }
  void PostClose() override;
  void SetCanaryMode(bool on) override;
  bool CanaryMode() const override { return logic_->CanaryMode(); }
  bool TariffButtonEnabled() const override;
  void ClickTariffButton() override;
  // F5 / F6: the previous / next record, the texts window following.
  void Previous() override;
  void Next() override;
  void ShowNoteDocument(const std::string& title, const std::string& html) override;
  // The tariff report of the selected entry (btnInforme).
  void ClickReport() override;
  // The tab of `group` and the first row naming the country `sigla`, else
  // row 0 (the main window's country look-up).
  void ShowCountry(int group, const std::string& sigla);
  // Tab `tab` (when visible) and row `row` selected, the row's click run.
  void ShowLine(int tab, int row);
  // The Transfer button's look-up over the selected entry's countries: the
  // 3-digit code chosen with OK, nullopt otherwise.
  std::optional<std::string> PickTransferCountry();
  // The note callback of the builders that give a TNota.
  void ShowNote(const std::string& title, tariff::TNota& note, const std::string& heading);
  // Transfer mode: the Transfer button shown, the tariff switch disabled.
  void SetTransferMode(bool on);
  // The widgets again from the logic's state.
  void Sync();

  std::function<std::string()> CurrentTextsCode;
  std::function<void(const std::string&)> OnTitleCode;
  // The read-error warning for a code key; unset: ShowCodeReadError.
  std::function<void(const std::string&)> OnReadError;
  std::function<void(int, TShiftState)> OnForwardKey;
  // The texts window to a key: after F5/F6 it only moves there (shown or
  // hidden, behind or in front, as it was); after BtnTitleCode it is also
  // restored and shown.
  std::function<void(const std::string&)> OnTextsGoto;
  std::function<void(const std::string&)> OnTextsShow;
  // The window closed (FormClose's work for the other windows).
  std::function<void()> OnClosed;
  // While OnClosed runs: whether the close is the one PostClose posted (the
  // texts window reached a line without duties) rather than the user's.
  bool ClosingForTextsLine() const { return closing_for_line_; }
  std::function<void()> OnTransfer, OnPaises;
  // "MaxInforme": the report maximised; unset: on.
  std::function<bool()> MaxInforme;
  // The look-ups the window opens, before they show (tests answer them).
  std::function<void(TLookUpPais&)> BeforeLookup;
  // The note viewer the notes and the report show in: the program's shared
  // one when it is registered.
  TFHtmlView& Viewer();
  // The main window's symbol table `list` (a double click on the unit, duty
  // and trade-regime labels) and its products page (btnLogo).
  std::function<void(int list)> OnSymbolTable;
  std::function<void()> OnLogo;
  // The status panel shown exactly when hints do not float, the window's
  // height following it.
  void ApplyHintMode(bool floating);

  QTabBar* Tabs() const { return tabs_; }
  ListBoxExWidget* Paises() const { return paises_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Showing() const override { return isVisible(); }
  std::string TextsCurrentCode() override { return CurrentTextsCode ? CurrentTextsCode() : ""; }
  void SetTitleCode(const std::string& dotted) override;
  void CodeReadError(const std::string& code) override;
  void ForwardKey(int key, TShiftState shift) override;

  FontLabelWidget* Label(const char* name, int x, int y, int w, int h);
  // The order and anti-dumping memos sized to two lines of the order memo's
  // font, before the logo and the window's height are laid out from them.
  void FitMemosToFont();
  // The keys back to the country list when it can take them
  // (FocusIfPossible): after a tab change, a note, or a memo entered.
  void FocusPaises();
  void SyncTabs();
  void SyncRows();
  void WireNotes();
  // Runs a command of a button or key: errors in a box, then Sync.
  void Run(const std::function<void()>& command);
  // A look-up over the selected entry's countries; nil when there are none.
  std::unique_ptr<TLookUpPais> EntryLookup(bool from_text);
  void ShowHtml(const std::string& title, const std::string& html);
  // btnLogo, the status panel, the hints and the double clicks of the
  // labels (derechos_hints.cc); SyncHints shows the hints of the state.
  void WireHints();
  void SyncHints();

  std::unique_ptr<DutiesWindow> logic_;
  std::unique_ptr<TFHtmlView> viewer_;
  QToolButton* title_code_;
  QPushButton *cod_add_, *paises_button_, *informe_, *canarias_, *transfer_;
  QPushButton *reduccion_, *ie_, *franquicias_, *dl_iva_, *dl_apic_, *dl_tarif_esp_;
  QPushButton *reg_com_, *reg_com_exp_, *dump_button_;
  QTabBar* tabs_;
  ListBoxExWidget* paises_;
  std::unique_ptr<ListBoxControl> paises_control_;  // paises_ as the list-box helpers see it
  QGroupBox* reg_com_group_;                        // " Régimen de Comercio "
  FontLabelWidget *canarias_label_, *iva_, *apic_, *tarifa_, *unidad_, *reg_com_label_,
      *reg_com_exp_label_, *orden_label_;
  QPlainTextEdit *derechos_, *orden_, *dump_;
  std::uint64_t shown_generation_ = ~0ull;
  int shown_tab_ = -1;
  bool syncing_ = false;
  bool closing_for_line_ = false;  // the close running is PostClose's
  QWidget* logo_ = nullptr;
  QWidget* status_ = nullptr;
  ui::qt::FormScale scale_;  // the design's to the desktop font
};

}  // namespace velor::navi::qt
