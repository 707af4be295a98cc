// TComboEditForm: the history prompt as a Qt dialog ("ComboEditForm", 273 x
// 120) with the prompt label "Text", the entry combo box "Strings" (its
// items the history, no completer, nothing inserted by itself, at most 250
// characters) and the buttons "btnAceptar" (default) and "btnCancelar"
// (the cancel button), over the Qt-free ComboEditModel.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/combo_edit.h"

namespace velor::navi::qt {

class TComboEditForm : public QDialog, public ComboEditPrompt {
 public:
  explicit TComboEditForm(QWidget* parent = nullptr);

  void SetCaption(std::string_view caption) override;
  void SetPrompt(std::string_view text) override;
  void SetHistory(const std::vector<std::string>& history) override;
  int Execute(const char* initial, std::string& result) override;
  std::vector<std::string> History() const override { return model_.History(); }
  ComboEditModel& Model() override { return model_; }

  QLabel* Text() const { return text_; }
  QComboBox* Strings() const { return strings_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // StringsChange: the entry to the model, OK enabled only for an entry.
  void StringsChange(const QString& text);
  void btnAceptarClick();
  void FillItems();

  ComboEditModel model_;
  QLabel* text_;
  QComboBox* strings_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace velor::navi::qt
