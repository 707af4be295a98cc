// The Qt hosts of the labels: FontLabelWidget paints a TFontLabel (or a
// TLinkLabel, as LinkLabelWidget, which also carries the Alt+letter of its
// caption to the label's focus control); LabelStrWidget hosts the
// foundation's TLabelStr: it paints the model, takes its size, shows and
// hides as the model flashes, and forwards Alt+letter to DialogChar.
// QtLabelOwner is a form's label owner: its labels are LinkLabelWidgets,
// children of the parent of the control that made them.
#pragma once

#include <QShortcut>
#include <QWidget>
#include <memory>

#include "foundation/labelstr.h"
#include "ui/controls/font_label.h"
#include "ui/controls/label_link.h"

namespace velor::navi::qt {

class FontLabelWidget : public QWidget {
 public:
  explicit FontLabelWidget(QWidget* parent = nullptr,
                           std::shared_ptr<TFontLabel> model = std::make_shared<TFontLabel>());
  ~FontLabelWidget() override;
  TFontLabel& Model() { return *model_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  // The model's bounds, name, visibility and parent, shown.
  virtual void Sync();

  std::shared_ptr<TFontLabel> model_;
};

class LinkLabelWidget : public FontLabelWidget {
 public:
  explicit LinkLabelWidget(QWidget* parent = nullptr);
  TLinkLabel& Label() { return static_cast<TLinkLabel&>(*model_); }
  std::shared_ptr<TLinkLabel> Shared() { return std::static_pointer_cast<TLinkLabel>(model_); }

 protected:
  void Sync() override;

 private:
  QShortcut* shortcut_ = nullptr;
  char mnemonic_ = 0;
};

class QtLabelOwner : public TLabelOwner {
 public:
  // `form`: the window whose children the labels are found among.
  explicit QtLabelOwner(QWidget* form) : form_(form) {}
  std::shared_ptr<TLinkLabel> FindLabel(std::string_view name) override;
  std::shared_ptr<TLinkLabel> CreateLabel(std::string_view name) override;
  void FreeLabel(const std::shared_ptr<TLinkLabel>& label) override;

 private:
  QWidget* form_;
};

class LabelStrWidget : public QWidget {
 public:
  explicit LabelStrWidget(QWidget* parent = nullptr);
  ~LabelStrWidget() override;
  foundation::TLabelStr& Model() { return model_; }
  // The widget that the caption's accelerator focuses.
  void SetFocusWidget(QWidget* widget);
  // Takes the model's bounds, visibility and shortcut after changes made
  // to it directly.
  void Sync();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  foundation::TLabelStr model_;
  std::unique_ptr<foundation::TFocusTarget> focus_;
  QShortcut* shortcut_ = nullptr;
  char mnemonic_ = 0;
};

// The mnemonic letter of a caption (the byte after its first single "&"),
// 0 without one.
char CaptionMnemonic(std::string_view caption);

}  // namespace velor::navi::qt
