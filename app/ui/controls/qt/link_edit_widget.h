// The Qt host of TLinkEdit: a QLineEdit (editing, caret and clipboard stay
// Qt's) with the embedded button as a child, the caption label among its
// parent's children, the focus colours, Alt+Down, Enter and Esc for dialogs,
// the model's own painting while unfocused and not left-aligned, its frame
// (Qt's sunken frame for the 3-D look, a drawn line for a border alone), the
// password character as the echo, and its hit test: a press where the model
// answers nowhere is dropped.
#pragma once

#include <QLineEdit>
#include <memory>

#include "ui/controls/link_edit.h"
#include "ui/qt/qt_form_scale.h"

namespace velor::navi::qt {

class LinkButtonWidget;
class EchoStyle;

class LinkEditWidget : public QLineEdit, public ui::qt::ScalesWithForm {
 public:
  // `owner`: the form's label owner (nullptr: no caption label).
  explicit LinkEditWidget(QWidget* parent = nullptr, TLabelOwner* owner = nullptr);
  ~LinkEditWidget() override;

  TLinkEdit& Model() { return model_; }
  QWidget* ButtonWidget() const;
  // Names the edit box (its label becomes "Label" + name).
  void SetName(const QString& name);
  // The design font scaled (the edit's height follows it).
  void ScaleWithForm(const ui::qt::FormScale& scale) override;
  // At least as high as the model sizes itself for its font, so that a
  // layout leaves it that height.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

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
  // Watches the window's presses (before Qt gives the focus): see Hit.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Sync();
  void SyncEcho();
  void TakeGeometry();
  // Whether a press at `x` (the edit widget's coordinates) reaches anything;
  // one that does not is dropped with its release, before it can move the
  // caret or the focus.
  bool Hit(int x) const;

  TLinkEdit model_;
  LinkButtonWidget* button_;
  // The style that shows the password character; made on first use.
  std::unique_ptr<EchoStyle> echo_style_;
  bool syncing_ = false;
  Qt::MouseButtons dropped_;
};

}  // namespace velor::navi::qt
