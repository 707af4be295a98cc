// The Qt host of TLinkEdit: a QLineEdit (editing, caret and clipboard stay
// Qt's) with the embedded button as a child, the caption label among its
// parent's children, the focus colours, Alt+Down, Enter and Esc for dialogs,
// and the model's own painting while unfocused and not left-aligned.
#pragma once

#include <QLineEdit>
#include <memory>

#include "ui/controls/link_edit.h"

namespace velor::navi::qt {

class LinkButtonWidget;

class LinkEditWidget : public QLineEdit {
 public:
  // `owner`: the form's label owner (nullptr: no caption label).
  explicit LinkEditWidget(QWidget* parent = nullptr, TLabelOwner* owner = nullptr);
  ~LinkEditWidget() override;

  TLinkEdit& Model() { return model_; }
  QWidget* ButtonWidget() const;
  // Names the edit box (its label becomes "Label" + name).
  void SetName(const QString& name);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Sync();
  void TakeGeometry();

  TLinkEdit model_;
  LinkButtonWidget* button_;
  bool syncing_ = false;
};

}  // namespace velor::navi::qt
