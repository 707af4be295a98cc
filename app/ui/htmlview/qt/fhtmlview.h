// TFHtmlView: the modal note viewer window ("FHtmlView") over HtmlViewer and
// the Qt-free HtmlViewLogic. Names of the form: the tool bar's btnPrint,
// btnFind, btnCopy and btnBack, the title panel RightToolBar, the status
// panel StatusBar and the viewer Viewer; the menus Archivo, Buscar,
// Selección and Ayuda. Keys reach the window before the viewer.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <string>
#include <string_view>
#include <vector>

#include "ui/htmlview/htmlviewlogic.h"
#include "ui/htmlview/qt/htmlviewer.h"
#include "ui/htmlview/qt/viewer_page.h"

namespace velor::navi::qt {

class TFHtmlView : public QDialog, private ViewerPageControl {
 public:
  explicit TFHtmlView(QWidget* parent = nullptr);
  ~TFHtmlView() override;

  // Each shows the window modally and returns once it has closed.
  void ShowHtmlText(std::string_view title, std::string_view body, bool links);
  void ShowNote(std::string_view title, tariff::TNota& note, const char* heading = nullptr);
  void ShowWithSearch(std::string_view title, std::string_view body,
                      const std::vector<std::string>& words);
  void ApplyHintMode();

  HtmlViewer* Viewer() const { return viewer_; }
  HtmlViewLogic& Logic() { return logic_; }
  QToolButton* BtnPrint() const { return btn_print_; }
  QToolButton* BtnFind() const { return btn_find_; }
  QToolButton* BtnCopy() const { return btn_copy_; }
  QToolButton* BtnBack() const { return btn_back_; }
  QLabel* RightToolBar() const { return right_tool_bar_; }
  QLabel* StatusBar() const { return status_bar_; }
  QWidget* ToolBar() const { return tool_bar_; }
  QMenu* SelectionMenu() const { return menu_selection_; }

  // The process's one find prompt, made at its first use.
  static ComboEditPrompt& FindPrompt();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;

 private:
  // Handles the window's keys; true when `e` was one.
  bool WindowKey(QKeyEvent* e);
  // Runs a logic call the way every event does (errors in a box), then
  // brings the widgets up to date.
  template <typename Fn>
  void Run(Fn fn);
  void Sync();
  void RunModal();

  HtmlViewLogic logic_;
  QWidget* tool_bar_;
  QToolButton* btn_print_;
  QToolButton* btn_find_;
  QToolButton* btn_copy_;
  QToolButton* btn_back_;
  QLabel* right_tool_bar_;
  QLabel* status_bar_;
  QMenu* menu_selection_;
  QAction* act_print_;
  QAction* act_copy_;
  bool closing_ = false;
};

}  // namespace velor::navi::qt
