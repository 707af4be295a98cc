// The page control of the viewer's logic tests: a page of the link-and-form
// model, found in and selected by text, printed as a fixed number of pages.
#pragma once

#include <string>

#include "ui/htmllinks.h"
#include "ui/htmlview/htmlviewlogic.h"
#include "ui/platform.h"
#include "ui/xwutil.h"

namespace velor::navi::testing {

class ModelPage : public HtmlPageControl {
 public:
  void LoadPage(std::string_view html) override {
    page = std::string(html);
    model.Load(page);
    cursor = 0;
    selected.clear();
    ++loads;
  }
  void ClearPage() override { LoadPage(""); }
  bool FindText(std::string_view text) override {
    // Folded both sides, one character for one: a match in the folded page
    // is a match at the same place in the page.
    const std::size_t at =
        text.empty() || cursor > page.size()
            ? std::string::npos
            : FoldAccents(page).find(FoldAccents(text), cursor);
    if (at == std::string::npos) return false;
    selected = page.substr(at, text.size());
    cursor = at + text.size();
    return true;
  }
  std::string SelectedText() override { return selected; }
  void SelectAll() override { selected = page; }
  void CopySelection() override {
    if (!selected.empty()) ui::Platform().SetClipboardText(selected);
  }
  bool Selectable() override { return selectable; }
  void SetSelectable(bool on) override { selectable = on; }
  void TakeFocus() override { ++focused; }
  ui::Color Background() override { return background; }
  void SetBackground(ui::Color c) override { background = c; }
  std::string FontName() override { return font_name; }
  void SetFontName(const std::string& name) override { font_name = name; }
  int FontSize() override { return font_size; }
  void SetFontSize(int points) override { font_size = points; }
  int PrintPageRange(ui::Printer& printer, const HtmlPrintMargins& margins, int first, int last,
                     const PrintBand& header, const PrintBand& footer) override {
    struct Body : PrintBody {
      int pages;
      int Paginate(ui::Size, int) override { return pages; }
      void PaintPage(ui::Printer&, int, const ui::Rect&) override {}
    } body;
    body.pages = print_pages;
    return PrintPages(printer, body, margins, first, last, header, footer);
  }

  std::string page;
  HtmlLinkModel model;
  std::size_t cursor = 0;
  std::string selected;
  bool selectable = true;
  int focused = 0;
  int loads = 0;
  int print_pages = 2;
  ui::Color background = 0xEAFFFF;
  std::string font_name = "Arial";
  int font_size = 10;
};

}  // namespace velor::navi::testing
