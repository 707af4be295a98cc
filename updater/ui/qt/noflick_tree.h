// The no-flicker table over a dialog's widgets: one window record per
// widget, of the Windows class the widget stands for, so that the dialog
// attaches and detaches them as one tree and its layout reads their clip
// marks. An attached widget also carries its kind in the dynamic property
// "XNOFLICK_PROPERTY". The records go with this object (the dialog's end).
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "ui/noflick.h"

namespace velor::updater::gui {

// The Windows class and style a widget stands for. A widget may name its
// own style (the dynamic property "velorStyle"), as a label holding an icon
// does; the Windows class follows from the widget's Qt class.
void XNoFlickDescribe(const QWidget* w, std::string* cls, unsigned* style);

class XNoFlickTree {
 public:
  // Reads `root` and its widget descendants.
  explicit XNoFlickTree(QWidget* root);
  // XNoFlickApply over the tree from the root; the widgets' properties
  // follow.
  int Apply(int flags);
  // The record of `w` (null for a widget that was not there).
  const XNoFlickWindow* Find(const QWidget* w) const;

 private:
  XNoFlickWindow* Read(QWidget* w);

  std::map<QWidget*, std::unique_ptr<XNoFlickWindow>> windows_;
  XNoFlickWindow* root_ = nullptr;
};

}  // namespace velor::updater::gui
