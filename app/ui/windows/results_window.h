// The search-results window's logic (TFBusquedas without its widgets): the
// page over the word search's result codes, which keeps the texts window on
// the first hit of the selected code; Esc puts the texts window back where
// it was, a choice leaves it on the code; the keys it does not keep go to
// the main window. The page's settings live under "DBPageFind".
#pragma once

#include <functional>

#include "tariff/codekey.h"
#include "ui/controls/new_header.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/objpage/objpage.h"

namespace velor::navi {

class MainWindow;

class ResultsWindow {
 public:
  // `page` and `header` are the form's page control and the header inside
  // it; both and `main` outlive the window. The window owns the search.
  ResultsWindow(TObjectPage& page, TNewHeader& header, MainWindow& main);
  ResultsWindow(const ResultsWindow&) = delete;
  ResultsWindow& operator=(const ResultsWindow&) = delete;
  ~ResultsWindow();
  // FormDestroy: writes the page settings ("DBPageFind").
  void SaveSettings() { source_.SaveSettings(); }

  tariff::TCustomSearch& Search() { return source_.Search(); }
  TDBPageSet& Source() { return source_; }

  void SetReturnCode(const char* key);
  void SetReturnOnClose(bool on) { return_on_close_ = on; }
  bool ReturnOnClose() const { return return_on_close_; }

  // The page points at the result list again, refilled without its change
  // event.
  void ShowResults();
  // The selected row moved: the texts window goes to the first hit of the
  // row's code, which becomes the search's current hit. Nothing for no row;
  // a code the result list does not hold raises Exception
  // "TSCodeList.Search: No encontrado  \"<digits>\"".
  void Change(TObjectPageItem* item);
  void RunChange() { Change(page_.Selected()); }
  // The selected row's code key; a cleared key without one.
  void GetSelectedCode(tariff::TCodeKey& key) const;
  // The page settings read again and the page repainted.
  void RefreshList();
  void Deactivate() { page_.SetActive(false); }

  // FormShow: the main window's search button down, Esc-style return on
  // close, settings reloaded, code column measured.
  void Shown();
  // The page was resized: the code column measured on the page's canvas
  // sets the header's first section and the rows' code column.
  void Resized();
  // A double click or Enter on the page: the code is kept; the form closes.
  void Choose() { return_on_close_ = false; }
  // FormKeyDown: Esc closes (kClose) with the return; any other key goes to
  // the main window's router (kConsumed when it took it).
  enum class KeyResult { kNone, kConsumed, kClose };
  KeyResult KeyDown(int key, TShiftState shift);
  // FormClose: the search button up; with results, the texts window back on
  // the return code or shown, then the texts or the duties window in front.
  void Closed();

  // The form repaints the main window's button state.
  std::function<void()> OnMainStateChanged;

 private:
  void SetSearchButton(bool down);

  TObjectPage& page_;
  TNewHeader& header_;
  MainWindow& main_;
  TDBPageSet source_;
  tariff::TCodeKey return_code_ = {};
  bool return_on_close_ = true;
};

}  // namespace velor::navi
