// TMainForm: the main window ("MainForm"): the one-row tool bar and the
// menus over the Qt-free MainWindow, with the key preview every other window
// forwards to and the application-wide Ctrl+Alt+F12.
#pragma once

#include <QAction>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/controls/qt/combo_edit_form.h"
#include "ui/qt/qt_convert.h"
#include "windows/main_notes.h"
#include "windows/main_window.h"

namespace velor::navi::qt {

class MainFormUpdates;

class TMainForm : public QWidget, public MainFormHost {
 public:
  TMainForm();
  ~TMainForm() override;

  MainWindow& Logic() { return *logic_; }
  // Keys passed on by the other windows; true when handled.
  bool ForwardKey(QKeyEvent* event);
  navi::qt::TComboEditForm& Prompt() { return *prompt_; }
  // The note and symbol-table commands (the texts window calls them too).
  MainNotes& Notes() { return *notes_; }

  // MainFormHost.
  void StateChanged() override;
  void SetStayOnTop(bool on) override;
  void Close() override { close(); }
  // "&Países": the country look-up, then the duties of the origin chosen.
  void PaisesClick();

  // The closing's settings: the place, the settings table and the search
  // history (also when the updater asks the program to quit).
  void SaveSession();
  // The update commands (main_form_updates.cc).
  void WireUpdates();
  MainFormUpdates& Updates() { return *updates_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The creation's ArrangeToolBar over the speed buttons in their order.
  void ArrangeBar();
  // btnTitleCode 4 pixels from the right edge, centred in the bar.
  void PlaceTitleCode();
  void WireNotes();
  void WireHints();
  ui::WindowHandle Handle() {
    return ui::qt::HandleOf(this);
  }
  void WireNews();
  void WireExplicativas();
  void WireSecondary();  // configuration, about and reconstruction
  void WireDuties();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                   std::function<void()> run);

  std::unique_ptr<navi::qt::TComboEditForm> prompt_;
  std::unique_ptr<MainWindow> logic_;
  QMenuBar* menus_ = nullptr;
  QToolButton* btnsearch_ = nullptr;
  QToolButton* btnPartidas_ = nullptr;
  QToolButton* btnDerechos_ = nullptr;
  QToolButton* btnSymbols_ = nullptr;
  QToolButton* btnTitleCode_ = nullptr;
  QWidget* bar_ = nullptr;
  std::vector<QToolButton*> bar_buttons_;  // left to right
  QAction* mostrar_ = nullptr;
  QAction* limpiar_ = nullptr;
  QAction* prefijos_ = nullptr;
  QAction* onTop_ = nullptr;
  QAction* showNews_ = nullptr;
  QAction* archivoCapitulo_ = nullptr;
  QAction* archivoPartida_ = nullptr;
  QMenu* capitulo_ = nullptr;
  bool saved_ = false;
  std::unique_ptr<MainNotes> notes_;
  MainFormUpdates* updates_ = nullptr;  // a child of this window
};

}  // namespace velor::navi::qt
