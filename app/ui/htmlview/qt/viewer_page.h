// The viewer's logic's page control carried out on an HtmlViewer: the base
// of the windows that run a Qt-free logic over the component. The window
// makes the viewer and sets `viewer_` before the logic reaches the page.
#pragma once

#include <string>
#include <string_view>

#include "ui/htmlview/htmlviewlogic.h"
#include "ui/htmlview/qt/htmlviewer.h"

namespace velor::navi::qt {

class ViewerPageControl : public HtmlPageControl {
 protected:
  void LoadPage(std::string_view html) override { viewer_->LoadHtml(html); }
  void ClearPage() override { viewer_->ClearPage(); }
  bool FindText(std::string_view text) override { return viewer_->FindText(text); }
  std::string SelectedText() override { return viewer_->SelectedAnsiText(); }
  void SelectAll() override { viewer_->SelectAllText(); }
  void CopySelection() override { viewer_->CopySelection(); }
  bool Selectable() override { return viewer_->Selectable(); }
  void SetSelectable(bool on) override { viewer_->SetSelectable(on); }
  void TakeFocus() override { viewer_->setFocus(); }
  ui::Color Background() override { return viewer_->DefaultBackground(); }
  void SetBackground(ui::Color c) override { viewer_->SetDefaultBackground(c); }
  std::string FontName() override { return viewer_->DefaultFontName(); }
  void SetFontName(const std::string& name) override { viewer_->SetDefaultFontName(name); }
  int FontSize() override { return viewer_->DefaultFontSize(); }
  void SetFontSize(int points) override { viewer_->SetDefaultFontSize(points); }
  int PrintPageRange(ui::Printer& printer, const HtmlPrintMargins& margins, int first, int last,
                     const PrintBand& header, const PrintBand& footer) override {
    return viewer_->PrintPageRange(printer, margins, first, last, header, footer);
  }

  HtmlViewer* viewer_ = nullptr;
};

}  // namespace velor::navi::qt
