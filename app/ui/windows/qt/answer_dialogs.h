// The two small questions of the answer windows: which kind of additional
// code to consult (TFAskCodAdd) and which origin of a country (TPaisOrigen).
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/windows/ask_cod_add.h"

class QButtonGroup;

namespace velor::navi::qt {

class ListBoxExWidget;
class ListBoxControl;

class TFAskCodAdd : public QDialog {
 public:
  explicit TFAskCodAdd(QWidget* parent = nullptr);
  // Builds the items for the three flags; item 0 selected.
  void SetAvailability(const CodAddAvailability& a);
  // The kind chosen: 0 for Cancel.
  int Result() const { return result_; }
  // Shown modally; with no kind available not shown, 0.
  static int Ask(const CodAddAvailability& a, QWidget* parent = nullptr);

  void accept() override;

 protected:
  // A double click on an item acts as "&Aceptar".
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::vector<CodAddItem> items_;
  QButtonGroup* group_;
  QWidget* box_;
  int result_ = kCodAddNone;
};

class TPaisOrigen : public QDialog {
 public:
  explicit TPaisOrigen(QWidget* parent = nullptr);
  ~TPaisOrigen() override;
  void ClearOrigins();
  // An entry named `text` (ANSI) for origin `index` of the country.
  void AddOrigin(const std::string& text, int index);
  // The selected entry's origin index, -1 without one.
  int SelectedOrigin() const;
  int Count() const { return static_cast<int>(origins_.size()); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* Owner() const;  // the window it is asked from, or nullptr
  void Centre();
  ListBoxExWidget* list_;
  std::unique_ptr<ListBoxControl> list_control_;  // list_ as the list-box helpers see it
  std::vector<int> origins_;
};

}  // namespace velor::navi::qt
