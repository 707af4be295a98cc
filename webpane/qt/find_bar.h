// The page's find bar ("Buscar:", next, previous; Esc closes it), laid over
// the top of the view. It searches with the engine's own text finder.
#pragma once

#include <QFrame>

class QLineEdit;
class QWebEngineView;

namespace webpane::qt {

class FindBar : public QFrame {
  Q_OBJECT
 public:
  explicit FindBar(QWebEngineView* view);
  void Open();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Step(bool backwards);
  QWebEngineView* view_;
  QLineEdit* text_;
};

}  // namespace webpane::qt
