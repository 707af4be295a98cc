// Tfnoticias without its widgets: the news page shown, the look kept in
// "Notas", the check box "&Mostrar noticias al entrar", printing and links.
// The Qt window runs it over the HtmlViewer component; tests run it over a
// page of the link-and-form model on the headless platform.
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/htmlview/htmlviewlogic.h"

namespace velor::navi {

class NewsWindow {
 public:
  explicit NewsWindow(HtmlPageControl& viewer);
  NewsWindow(const NewsWindow&) = delete;
  NewsWindow& operator=(const NewsWindow&) = delete;

  // Creation: the viewer's print margins (LoadHtmlPrintMargins).
  void Create();
  // Show: the check box from the menu's check mark `show_news`, the look
  // from "Notas", then LoadNews.
  void Show(bool show_news, const std::string& news);
  // The page of the news file's bytes `news` (BuildNewsPage) into the
  // viewer, which gets the focus.
  void LoadNews(const std::string& news);
  // Close: the look written to "Notas"; returns the check box's state for
  // the menu's check mark.
  bool Close();

  // btnPrint: ConfirmPrint("el fichero de noticias"; `silent` skips the
  // question), then pages 1 to 9999 without page header or footer. The
  // number of pages printed (0 when refused).
  int Print(bool silent);

  // A link of the page: only http://, https:// and mailto: addresses reach
  // the desktop's opener (ShellLinkTarget); every link counts as handled.
  static bool LinkClick(const std::string& link);
  // The smallest window: 4 times the close button's width, 8 times the tool
  // bar's height.
  static ui::Size MinimumSize(int close_width, int tool_bar_height);

  bool ShowNext = true;  // cbShowNext
  const std::string& PageHtml() const { return page_html_; }
  const HtmlPrintMargins& Margins() const { return margins_; }

 private:
  HtmlPageControl& viewer_;
  HtmlPrintMargins margins_;
  std::string page_html_;
};

}  // namespace velor::navi
