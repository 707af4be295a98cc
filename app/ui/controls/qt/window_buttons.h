// What the program's windows share about their push buttons: the mark of a
// window's cancel button (the one Esc presses), clicking a window's default
// buttons (what Enter in an edit box does).
#pragma once

#include <QPushButton>
#include <QWidget>

namespace velor::navi::qt {

// Marks `button` as its window's cancel button (or unmarks it).
void MarkCancelButton(QPushButton* button, bool on = true);
bool IsCancelButton(const QPushButton* button);
// The visible, enabled, marked cancel button of the window holding `w`,
// nullptr when it has none.
QPushButton* CancelButtonOf(QWidget* w);
// Clicks every visible, enabled default push button of the window holding
// `w` once; returns how many it clicked.
int ClickDefaultButtons(QWidget* w);

}  // namespace velor::navi::qt
