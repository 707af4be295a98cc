// The Qt hosts of the header, the picture button, the owner-drawn list
// boxes and the combo box: each paints its model through the canvas and
// forwards input to it; mouse capture and enter/leave are Qt's (a press
// grabs the mouse). Every handler runs guarded.
#pragma once

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/controls/combo_box_ex.h"
#include "ui/controls/list_box_ex.h"
#include "ui/controls/new_header.h"
#include "ui/controls/trans_image.h"
#include "ui/qt/qt_form_scale.h"

namespace velor::navi::qt {

class NewHeaderWidget : public QWidget, public ui::qt::ScalesWithForm {
 public:
  explicit NewHeaderWidget(QWidget* parent = nullptr);
  TNewHeader& Model() { return model_; }
  QSize sizeHint() const override { return {200, 17}; }
  // The sections' design widths and the design font, scaled.
  void ScaleWithForm(const ui::qt::FormScale& scale) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TNewHeader model_;
};

class TransImageWidget : public QWidget {
 public:
  explicit TransImageWidget(QWidget* parent = nullptr);
  TTransImage& Model() { return model_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  TTransImage model_;
  bool syncing_ = false;
  // The border the model last asked to draw over what is shown (raised,
  // sunken, or erased in its background colour); it stays until the model
  // asks for a whole repaint, as a border drawn straight on the screen would.
  std::optional<TImageBorder> drawn_;
};

// The plain owner-drawn list box over any list model (TListBoxEx's host
// passes its own).
class OwnerDrawListWidget : public QAbstractScrollArea, public ui::qt::ScalesWithForm {
 public:
  // Hosts a list of its own.
  explicit OwnerDrawListWidget(QWidget* parent = nullptr);
  ~OwnerDrawListWidget() override;
  TOwnerDrawListBox& List() { return *list_; }
  // The design font and item height, scaled.
  void ScaleWithForm(const ui::qt::FormScale& scale) override;
  // The scroll bars and the viewport's size, after changes to the model.
  void SyncScrollBars();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

  // Hosts `model` (not owned), for a subclass that owns it.
  struct Hosted {};
  OwnerDrawListWidget(QWidget* parent, Hosted);
  void Attach(TOwnerDrawListBox* model);
  // Lets go of the model before a subclass's model goes.
  void Detach();

 private:
  std::unique_ptr<TOwnerDrawListBox> own_;
  TOwnerDrawListBox* list_ = nullptr;
  bool syncing_ = false;
};

class ListBoxExWidget : public OwnerDrawListWidget {
 public:
  // `owner`: the form's label owner (nullptr: no caption label).
  explicit ListBoxExWidget(QWidget* parent = nullptr, TLabelOwner* owner = nullptr);
  ~ListBoxExWidget() override { Detach(); }
  TListBoxEx& Model() { return model_; }
  void SetName(const QString& name);

 protected:
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TListBoxEx model_;
};

// A QComboBox whose drop-down stays Qt's; the model decides the clicks.
class ComboBoxExWidget : public QComboBox {
 public:
  explicit ComboBoxExWidget(QWidget* parent = nullptr);
  TComboBoxEx& Model() { return model_; }
  // Items changed: the model learns the count and the index.
  void SyncItems();
  // Raised for a real change only.
  std::function<void()> OnClick;

  void showPopup() override;
  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TComboBoxEx model_;
  bool syncing_ = false;
};

}  // namespace velor::navi::qt
