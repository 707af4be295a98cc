// The duties window (TFDerechos): the origin tabs on a QTabBar, the rows of
// the current tab in a TListBoxEx drawn as origin rows, the labels with their
// "~" styles and the note buttons, over the window's logic (DutiesWindow).
// The program connects the hooks to the other windows.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "ui/windows/duties_window.h"

class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QToolButton;

namespace velor::navi::qt {

class FontLabelWidget;
class ListBoxExWidget;

class TFDerechos : public QWidget, private DutiesHost {
 public:
  explicit TFDerechos(QWidget* parent = nullptr);
  ~TFDerechos() override;

  DutiesWindow& Logic() { return *logic_; }
  // The seven "ORIGENES" switches and the CEE-visible flag.
  void Create(const OriginTabs::Flags& switches, bool cee_visible);
  void ShowCode(const std::string& key);
  void SetCanaryMode(bool on);
  // Transfer mode: the Transfer button shown, the tariff switch disabled.
  void SetTransferMode(bool on);
  // The widgets again from the logic's state.
  void Sync();

  std::function<std::string()> CurrentTextsCode;
  std::function<void(const std::string&)> OnTitleCode;
  // The read-error warning for a code key; unset: ShowCodeReadError.
  std::function<void(const std::string&)> OnReadError;
  std::function<void(int, TShiftState)> OnForwardKey;
  std::function<void()> OnPrevious, OnNext, OnTransfer;

  QTabBar* Tabs() const { return tabs_; }
  ListBoxExWidget* Paises() const { return paises_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Showing() const override { return isVisible(); }
  std::string TextsCurrentCode() override { return CurrentTextsCode ? CurrentTextsCode() : ""; }
  void SetTitleCode(const std::string& dotted) override;
  void CodeReadError(const std::string& code) override;
  void ForwardKey(int key, TShiftState shift) override;
  void Close() override { close(); }
  void Previous() override;
  void Next() override;

  FontLabelWidget* Label(const char* name, int x, int y, int w, int h);
  void SyncTabs();
  void SyncRows();

  std::unique_ptr<DutiesWindow> logic_;
  QToolButton* title_code_;
  QPushButton *cod_add_, *paises_button_, *informe_, *canarias_, *transfer_;
  QPushButton *reduccion_, *ie_, *franquicias_, *dl_iva_, *dl_apic_, *dl_tarif_esp_;
  QPushButton *reg_com_, *reg_com_exp_, *dump_button_;
  QTabBar* tabs_;
  ListBoxExWidget* paises_;
  FontLabelWidget *canarias_label_, *iva_, *apic_, *tarifa_, *unidad_, *reg_com_label_,
      *reg_com_exp_label_, *orden_label_;
  QPlainTextEdit *derechos_, *orden_, *dump_;
  std::uint64_t shown_generation_ = ~0ull;
  int shown_tab_ = -1;
  bool syncing_ = false;
};

}  // namespace velor::navi::qt
