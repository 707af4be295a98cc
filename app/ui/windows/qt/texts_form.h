// TFPartidas: the texts window ("FPartidas"): the tool bar, the
// observations panel and the page of the texts table ("DBPage") with its
// false scroll bar, over the Qt-free TextsWindow.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/objpage/qt/objpage_widget.h"
#include "windows/texts_window.h"

namespace velor::navi::qt {

class NewHeaderWidget;
class TMainForm;

class TFPartidas : public QWidget, public TextsView {
 public:
  explicit TFPartidas(TMainForm& main);
  ~TFPartidas() override;

  TextsWindow& Logic() { return *logic_; }
  ObjectPageWidget* DBPage() const { return page_; }
  NewHeaderWidget* Header() const { return header_; }
  // The status panel shows only while hints are not floating.
  void ApplyHintMode();

  // TextsView.
  void GotoCode(const char* key) override;
  void GetCurrentCode(tariff::TCodeKey& key) override { logic_->GetCurrentCode(key); }
  void Show() override;
  void Close() override { close(); }
  bool Visible() const override { return isVisible(); }
  void EnableSearchButtons(bool previous, bool next) override;
  void ReloadSettings() override;
  void ShowAdditionalInfo() override { logic_->ShowAdditionalInfo(); }
  void PrintChapter(const char* key, bool silent) override { logic_->PrintChapter(key, silent); }
  void PrintHeading(const char* key, bool silent) override { logic_->PrintHeading(key, silent); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SyncState();
  // FormCreate's ArrangeToolBar over the bar's controls in their order.
  void ArrangeBar();
  // FormResize's ObservText: the text's height and 4, centred in the bar,
  // to 4 pixels before its right edge.
  void FitObservText();
  void WireReconst();  // the "Reconst" button
  // btnExplicativas and "Nota &Explicativa".
  void ShowNotaExplicativa();

  TMainForm& main_;
  ObjectPageWidget* page_;
  NewHeaderWidget* header_;
  QWidget* bar_;
  std::vector<QWidget*> bar_controls_;  // left to right, the separators among them
  std::unique_ptr<TextsWindow> logic_;
  QToolButton* btnnotas_;
  QToolButton* btnprevFind_;
  QToolButton* btnnextFind_;
  QToolButton* btnExplicativas_;
  QLabel* observ_;
  QWidget* falseBar_;
  QToolButton* btnUp_;
  QToolButton* btnDown_;
  QMenu* popup_;
  QMenu* printMenu_;
  QAction* ppPartida_;
  QAction* printPartida_;
  QAction* ppNotas_;
  QLabel* statusBar_;
};

}  // namespace velor::navi::qt
