// The tool bars' speed buttons: flat until pointed at, named as the form
// names them, with their hint.
#pragma once

#include <QString>
#include <QToolButton>

namespace velor::navi::qt {

inline QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& text,
                                    const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace velor::navi::qt
