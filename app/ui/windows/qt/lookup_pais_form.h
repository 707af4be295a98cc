// The country look-up (TLookUpPais): the filter, the origins combo, the
// header whose clicks sort, the four-column list and OK's checks, over the
// CountryLookup model; its origin question is a TPaisOrigen.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/windows/country_lookup.h"

class QLabel;
class QPushButton;

namespace velor::navi::qt {

class ComboBoxExWidget;
class LinkEditWidget;
class ListBoxControl;
class NewHeaderWidget;
class OwnerDrawListWidget;
class TPaisOrigen;

class TLookUpPais : public QDialog {
 public:
  explicit TLookUpPais(QWidget* parent = nullptr);
  ~TLookUpPais() override;

  CountryLookup& Model() { return model_; }
  // The duties window's countries with FromTable off (nullopt: none).
  std::function<std::optional<std::vector<std::string>>()> EntryCodes;
  // The duties window's country text, listed instead with FromCountryText.
  std::function<std::string()> CountryText;
  // The duties window's tabs, for the origins offered (nil: all shown).
  const OriginTabs* Tabs = nullptr;
  bool Canary = false;
  // The origin combo entry `index` selected, with the change handling.
  void SetOrigin(int index);
  // Sets the filter, fills the list and shows the window modally.
  int exec() override;
  void accept() override;
  // Prints the rows shown, after the print question unless `silent` (the
  // setting that turns it off).
  void Print(bool silent);
  // The print button's setting; unset: ask.
  std::function<bool()> NoAskToPrint;

  LinkEditWidget* Filter() const { return filter_; }
  OwnerDrawListWidget* List() const { return list_; }
  NewHeaderWidget* Header() const { return header_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  std::optional<std::vector<std::string>> Codes() const;
  void OriginChange(bool by_user);
  void TextChange();
  void Sync();
  void SyncList();

  CountryLookup model_;
  LinkEditWidget* filter_;
  ComboBoxExWidget* origins_;
  NewHeaderWidget* header_;
  OwnerDrawListWidget* list_;
  std::unique_ptr<ListBoxControl> list_control_;  // list_ as the list-box helpers see it
  QPushButton *ok_, *cancel_, *print_;
  QLabel* status_;
  TPaisOrigen* origin_dialog_;
  bool syncing_ = false;
};

}  // namespace velor::navi::qt
