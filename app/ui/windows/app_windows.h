// The windows of navi32 as the program's logic sees them: the main window's
// search, the texts, search-results and duties windows behind small
// interfaces, so that the logic runs on the headless platform and each real
// window can be replaced without touching its callers. AppWindows holds the
// references; the window factory creates the windows in the program's order
// (main, results, texts, duties, note viewer) and owns them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tariff/codekey.h"

namespace velor::tariff {
class TCustomSearch;
}

namespace velor::navi {

// The search-results window ("FBusquedas"): the list of a word search.
class ResultsView {
 public:
  virtual ~ResultsView() = default;
  // The window's search object; it lives as long as the window.
  virtual tariff::TCustomSearch& Search() = 0;
  // The code the results window returns to when it closes.
  virtual void SetReturnCode(const char* key) = 0;
  // Whether closing the window sends the texts window back to ReturnCode.
  virtual void SetReturnOnClose(bool on) = 0;
  // The status panel's text (Windows-1252).
  virtual void SetStatusText(std::string_view text) = 0;
  // The results page points at the search's result list again, refilled
  // without firing its change event.
  virtual void ShowResults() = 0;
  // The results page runs its change handler for the current line.
  virtual void RunChange() = 0;
  // The page's settings reloaded and repainted.
  virtual void RefreshList() = 0;
  // The page is deactivated (before the search is emptied).
  virtual void Deactivate() = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual bool Visible() const = 0;
};

// The duties window ("FDerechos").
class DutiesView {
 public:
  virtual ~DutiesView() = default;
  virtual bool Visible() const = 0;
  // Whether it is the active window (its own previous/next act then).
  virtual bool Active() const = 0;
  // Shown restored.
  virtual void Show() = 0;
  // Shows the duties of the line with key `key`.
  virtual void ShowCode(const char* key) = 0;
  // Closes now / posts a close to run once the current event is over.
  virtual void Close() = 0;
  virtual void PostClose() = 0;
  // The Canary or peninsular tariff, where that tariff is available.
  virtual void SetCanaryMode(bool on) = 0;
  virtual bool CanaryMode() const = 0;
  // The tariff button (Canary/peninsular switch).
  virtual bool TariffButtonEnabled() const = 0;
  virtual void ClickTariffButton() = 0;
  // The window's own previous/next search buttons.
  virtual void Previous() = 0;
  virtual void Next() = 0;
  // The note display: a note document with its title, shown modally.
  virtual void ShowNoteDocument(const std::string& title, const std::string& html) = 0;
  // The report button.
  virtual void ClickReport() = 0;
};

// The texts window ("FPartidas") as the main window drives it.
class TextsView {
 public:
  virtual ~TextsView() = default;
  // The page goes to the line with key `key`; a key not found shows the
  // texts read error.
  virtual void GotoCode(const char* key) = 0;
  // The selected line's key; a zero key when none.
  virtual void GetCurrentCode(tariff::TCodeKey& key) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual bool Visible() const = 0;
  virtual void EnableSearchButtons(bool previous, bool next) = 0;
  virtual void ReloadSettings() = 0;
  // The listings of the texts table: the chapter or heading of `key`;
  // `silent` prints without the question.
  virtual void PrintChapter(const char* key, bool silent) = 0;
  virtual void PrintHeading(const char* key, bool silent) = 0;
  // "Información Adicional" of the selected line.
  virtual void ShowAdditionalInfo() = 0;
};

// The references every window reaches the others through. The factory owns
// the windows; a reference is nil until its window exists and is cleared
// before its window goes.
struct AppWindows {
  TextsView* texts = nullptr;
  ResultsView* results = nullptr;
  DutiesView* duties = nullptr;
};

// The program-wide references (main thread only).
AppWindows& Windows();

// The main window's "&Noticias" command, set by the form that has the menu
// item; empty until then. The start-up's news step runs it.
std::function<void()>& NewsCommand();

}  // namespace velor::navi
