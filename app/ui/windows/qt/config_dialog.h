// TConfigForm: the modal settings dialog: four pages chosen by a tab strip
// at the bottom (hints, print margins and options; visible origins;
// Transfer options; fonts per code level), "Aceptar", "Apli&car" and
// "Cancelar". Its logic is TConfigLogic; this is the form.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <array>

#include "windows/config_form.h"

namespace velor::navi::qt {

class TConfigForm : public QDialog {
 public:
  // `margins`: the stored HTML print margins' texts.
  TConfigForm(ConfigTargets& targets, ConfigOptions& options, const MarginTexts& margins,
              QWidget* parent = nullptr);

  TConfigLogic& Logic() { return logic_; }
  QTabBar* TabSet() const { return tabs_; }
  QPushButton* ApplyButton() const { return apply_; }

  // Aceptar: applies and closes unless refused; Cancelar and Esc restore.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* AppPage();
  QWidget* OriginsPage();
  QWidget* TransferPage();
  QWidget* TextsPage();
  void FormShow();
  ConfigValues Values() const;
  bool Apply();
  void Changed() { apply_->setEnabled(true); }
  void ShowLevel(int level);

  TConfigLogic logic_;
  ConfigTargets& targets_;
  MarginTexts margins_;
  QStackedWidget* notebook_ = nullptr;
  QTabBar* tabs_ = nullptr;
  int last_tab_ = 0;
  QRadioButton* floating_ = nullptr;
  QRadioButton* panel_ = nullptr;
  QLineEdit *ebSup_ = nullptr, *ebIzq_ = nullptr, *ebInf_ = nullptr, *ebDer_ = nullptr;
  QCheckBox *cbInforme_ = nullptr, *cbAskPrint_ = nullptr;
  std::array<QCheckBox*, kOriginCount> origins_{};
  QCheckBox *cbANSIMode_ = nullptr, *cbPaisSigla_ = nullptr, *cbCheckLiq_ = nullptr;
  QListWidget* levels_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* apply_ = nullptr;
};

}  // namespace velor::navi::qt
