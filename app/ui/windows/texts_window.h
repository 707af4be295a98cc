// The texts window's logic (TFPartidas without its widgets): the page over
// the texts table started on the stored "sCode", the tool bar's and the
// observations' state for the selected line, the keys it keeps and those it
// passes to the main window, and "sCode" written on close.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/new_header.h"
#include "ui/objpage/objpage.h"
#include "ui/timer.h"
#include "windows/app_windows.h"
#include "windows/texts_page.h"

namespace velor::navi {

class MainWindow;

// What the form shows for the selected line.
struct TextsState {
  bool Notas = false;         // btnnotas and "&Información Adicional"
  bool Partida = false;       // "Imprimir &Partida"
  bool Explicativas = false;  // the explanatory-note commands
  bool PrevFind = false;      // btnprevFind
  bool NextFind = false;      // btnnextFind
  std::string Observ;         // " " and the symbol names (ObservText)
  std::string ObservHint;
};

class TextsWindow {
 public:
  // `page` is the form's page control; `rows` may be nil (no rows). The
  // page scrolls every 25 ms while the mouse drags past it, and Ctrl+Home
  // and Ctrl+End stay on the rows in view.
  TextsWindow(TObjectPage& page, std::unique_ptr<TextsPage> rows, MainWindow& main);
  TextsWindow(const TextsWindow&) = delete;
  TextsWindow& operator=(const TextsWindow&) = delete;
  ~TextsWindow();

  // FormCreate's start: the first line, the stored "sCode" or that line.
  void Start();
  void GotoCode(const char* key);
  void GetCurrentCode(tariff::TCodeKey& key) const;
  // DBPageChange for the newly selected row.
  void Change(TObjectPageItem* item);
  void EnableSearchButtons(bool previous, bool next);
  // FormKeyDown: Esc closes (returns kClose), F5/F6 when enabled; the rest
  // goes to the main window. True when the key was consumed.
  enum class KeyResult { kNone, kConsumed, kClose };
  KeyResult KeyDown(int key, TShiftState shift);
  // Enter on the page / a double click: the duties window when the line
  // has duties.
  void OpenDuties();
  // FormClose: "sCode" when the page shows rows.
  void Closed();
  void ReloadSettings();
  // The listings: the whole chapter or heading of `key`, or the rows in
  // view; `silent` prints without the question.
  void PrintChapter(const char* key, bool silent);
  void PrintHeading(const char* key, bool silent);
  void PrintCurrentView(bool silent);
  // "IAVs": the binding-tariff-information page of the selected line's first
  // 8 code digits in the browser; a line without code opens nothing.
  void OpenIAVs();
  // That page's address for `key`; empty for a key without code digits.
  static std::string EbtiAddress(const char* key);
  // The header inside the page ("Header"), kept by the form: "Código" and
  // "Descripción", fixed; its first section follows the code column.
  void SetHeader(TNewHeader* header);
  // FormResize: the code column measured again, for the rows and the
  // header's first section.
  void Resized();
  // btnnotas: "Información Adicional" of the selected line, shown through
  // the duties window's note display.
  void ShowAdditionalInfo();
  // The false scroll bar's arrows: a press (tag 1 up, 2 down) moves one row
  // at once and one more every 125 ms of the platform's clock while held;
  // the release stops it.
  void ArrowPressed(int tag);
  void ArrowReleased();
  // A click on the false scroll bar `height` high at `y`: below its middle
  // a page down, above it a page up, exactly on it nothing.
  void FalseBarClick(int y, int height);
  // The arrows' size: a system scroll bar's width and arrow height.
  static ui::Size ArrowSize();

  const TextsState& State() const { return state_; }
  TObjectPage& Page() { return page_; }
  TextsPage* Rows() { return rows_.get(); }

 private:
  void UpdateSearchButtons();
  void ArrowStep();

  TObjectPage& page_;
  std::unique_ptr<TextsPage> rows_;
  MainWindow& main_;
  TNewHeader* header_ = nullptr;
  TextsState state_;
  std::unique_ptr<ui::Timer> timer_;
  int timer_tag_ = 0;
};

}  // namespace velor::navi
