/*
 * Lays a search strip over the web view and passes its text to the page's finder. The bar is a
 * child of the view and starts hidden; Open shows it, Return and the buttons lead to Step, and
 * Escape ends the search and gives the focus back to the view.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace webpane::qt {

FindBar::FindBar(QWebEngineView* view) : QFrame(view), view_(view), text_(new QLineEdit(this)) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("Buscar:"), this));
  layout->addWidget(text_);
  auto* previous = new QToolButton(this);
  previous->setText(QStringLiteral("Anterior"));
  auto* next = new QToolButton(this);
  next->setText(QStringLiteral("Siguiente"));
  layout->addWidget(previous);
  layout->addWidget(next);
  connect(text_, &QLineEdit::returnPressed, this, [this] { Step(false); });
  connect(next, &QToolButton::clicked, this, [this] { Step(false); });
  connect(previous, &QToolButton::clicked, this, [this] { Step(true); });
  hide();
}

void FindBar::Open() {
  // The bar is in no layout of the view, so its width is taken afresh at each opening.
  setGeometry(0, 0, view_->width(), sizeHint().height());
  show();
  raise();
  text_->setFocus();
  // With the old text selected, typing replaces it and Return repeats it.
  text_->selectAll();
}

void FindBar::Step(bool backwards) {
  view_->page()->findText(text_->text(), backwards ? QWebEnginePage::FindBackward
                                                   : QWebEnginePage::FindFlags());
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Searching for an empty string clears the match highlighted in the page.
    view_->page()->findText(QString());
    hide();
    view_->setFocus();
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace webpane::qt
