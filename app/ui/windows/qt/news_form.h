// Tfnoticias: the news window ("fnoticias"), modal: the tool bar with its
// blue caption and btnPrint, the viewer Viewer showing the shipment's news,
// and the bottom panel with cbShowNext and btnCerrar; over the Qt-free
// NewsWindow.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <string>

#include "ui/htmlview/qt/htmlviewer.h"
#include "ui/htmlview/qt/viewer_page.h"
#include "windows/news_window.h"

namespace velor::navi::qt {

class Tfnoticias : public QDialog, private ViewerPageControl {
 public:
  explicit Tfnoticias(QWidget* owner = nullptr);
  ~Tfnoticias() override;

  // Shows the news file's bytes `news` modally with the check box set from `show_news`; returns
  // once the window has closed, `show_news` then holding the check box.
  // `no_ask_to_print` prints without the question.
  void ShowNews(const std::string& news, bool& show_news, bool no_ask_to_print);

  NewsWindow& Logic() { return logic_; }
  HtmlViewer* Viewer() const { return viewer_; }
  QCheckBox* ShowNext() const { return cb_show_next_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  NewsWindow logic_;
  QWidget* tool_bar_;
  QToolButton* btn_print_;
  QCheckBox* cb_show_next_;
  QPushButton* btn_cerrar_;
  std::string news_;  // the news file's bytes
  bool no_ask_to_print_ = false;
  bool closed_ = false;
};

}  // namespace velor::navi::qt
