/*
 * Carries one viewing of the news from the stored settings to the viewer and back: the look is
 * read before the page loads, and closing stores it again and hands the check box's state to the
 * caller.
 */
#include "windows/news_window.h"

#include "ui/platform.h"
#include "ui/print/confirmprint.h"
#include "ui/shelllink.h"
#include "windows/news.h"

namespace velor::navi {

namespace {
constexpr int kLastPage = 9999;
}

// The form's margins, 2 cm on every side, until the stored ones replace them.
NewsWindow::NewsWindow(HtmlPageControl& viewer) : viewer_(viewer), margins_{2, 2, 2, 2} {}

void NewsWindow::Create() { LoadHtmlPrintMargins(margins_); }

void NewsWindow::Show(bool show_news, const std::string& news) {
  ShowNext = show_news;
  ReadNotesLook(viewer_);
  LoadNews(news);
}

void NewsWindow::LoadNews(const std::string& news) {
  // Kept in a member, so PageHtml() gives the page last loaded.
  page_html_ = BuildNewsPage(news);
  viewer_.LoadPage(page_html_);
  viewer_.TakeFocus();
}

bool NewsWindow::Close() {
  WriteNotesLook(viewer_);
  return ShowNext;
}

int NewsWindow::Print(bool silent) {
  if (!ConfirmPrint(silent, "el fichero de noticias")) return 0;
  return viewer_.PrintPageRange(ui::Platform().GlobalPrinter(), margins_, 1, kLastPage, {}, {});
}

bool NewsWindow::LinkClick(const std::string& link) {
  // An address that ShellLinkTarget turns down is dropped without a message, and the click still
  // counts as handled.
  if (std::optional<std::string> target = ShellLinkTarget(link, true))
    ui::Platform().ShellOpen(*target);
  return true;
}

ui::Size NewsWindow::MinimumSize(int close_width, int tool_bar_height) {
  return {4 * close_width, 8 * tool_bar_height};
}

}  // namespace velor::navi
