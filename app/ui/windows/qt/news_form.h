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
#include "windows/news_window.h"

namespace velor::navi::qt {

class Tfnoticias : public QDialog, private HtmlPageControl {
 public:
  explicit Tfnoticias(QWidget* owner = nullptr);
  ~Tfnoticias() override;

  // Shows `file` modally with the check box set from `show_news`; returns
  // once the window has closed, `show_news` then holding the check box.
  // `no_ask_to_print` prints without the question.
  void ShowNews(const std::string& file, bool& show_news, bool no_ask_to_print);

  NewsWindow& Logic() { return logic_; }
  HtmlViewer* Viewer() const { return viewer_; }
  QCheckBox* ShowNext() const { return cb_show_next_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  // HtmlPageControl on the viewer.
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

  NewsWindow logic_;
  QWidget* tool_bar_;
  QToolButton* btn_print_;
  HtmlViewer* viewer_;
  QCheckBox* cb_show_next_;
  QPushButton* btn_cerrar_;
  std::string file_;
  bool no_ask_to_print_ = false;
  bool closed_ = false;
};

}  // namespace velor::navi::qt
