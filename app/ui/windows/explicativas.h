// The explanatory-notes search (TFExplicativas without its widgets, and the
// main window's "Explicativas" commands that make and release it): the hits
// of a word search over the notes' own index listed by heading, the note of
// the selected row opened with the searched words, or the texts window at
// that code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tariff/codekey.h"
#include "ui/controls/combo_edit.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/objpage/objpage.h"

namespace velor::navi {

// What the window reaches of the others.
class ExplicativasHost {
 public:
  virtual ~ExplicativasHost() = default;
  // The note viewer's ShowWithSearch: `page` shown, `words` the find
  // history, the first one found at once.
  virtual void ShowNoteWithSearch(const std::string& title, const std::string& page,
                                  const std::vector<std::string>& words) = 0;
  // The texts window at `key`, shown.
  virtual void ShowTexts(const char* key) = 0;
  // The main window's key handler; true when it took the key.
  virtual bool MainKeyDown(int key, TShiftState shift) = 0;
};

// The note page's heading for a chapter-and-heading key: "Capítulo" and the
// chapter for a chapter key, else "Partida" with chapter and heading.
std::string ExplanatoryHeading(const char* key);
// The words of a query: folded (FoldAccents), split at blanks, empty ones
// dropped.
std::vector<std::string> QueryWords(const std::string& query);

class ExplicativasWindow {
 public:
  // The page set's settings section, and the window's place.
  static constexpr const char* kSection = "ExplicativasFind";

  // `page` is the window's page control; a new notes search is made.
  ExplicativasWindow(TObjectPage& page, ExplicativasHost& host);
  ExplicativasWindow(const ExplicativasWindow&) = delete;
  ExplicativasWindow& operator=(const ExplicativasWindow&) = delete;
  // The page settings saved.
  ~ExplicativasWindow();

  tariff::TCustomSearch& Search() { return set_.Search(); }
  TDBPageSet& PageSet() { return set_; }

  // The search emptied, then a new search with `text`. With hits the status
  // text is set and the page shows them from the first; without, the page
  // is deactivated. Returns whether there are hits.
  bool NewSearch(const std::string& text);
  // The search emptied and the page deactivated.
  void Clear();
  // " Encontradas %d apariciones" (also rewritten as the mouse moves).
  void UpdateStatus();
  const std::string& StatusText() const { return status_; }

  // The chapter-and-heading key of the selected row's first hit; false (a
  // zero key) without a selected row, or for a row the result list lacks.
  bool SelectedHitKey(tariff::TCodeKey& key);
  // Enter, btnNotas, a double click: the note of the selected row with the
  // query's words. Nothing without rows or without a note.
  void OpenNote();
  // Space, btnPartidas: the texts window at the selected row's code.
  void OpenTexts();

  enum class KeyResult { kNone, kConsumed, kClose };
  // Esc closes; Enter and Space open the note and the texts; every other
  // key goes to the main window.
  KeyResult KeyDown(int key, TShiftState shift);

  // The window is shown: page settings loaded, the page's colour CodeBG.
  void Shown();
  // The window was resized while visible: the code column measured on the
  // page's canvas; its width for the header's first section.
  int Resized();

 private:
  TObjectPage& page_;
  ExplicativasHost& host_;
  TDBPageSet set_;
  std::string status_;
};

// What the main window's commands need of the window they make.
class ExplicativasView {
 public:
  virtual ~ExplicativasView() = default;
  virtual ExplicativasWindow& Logic() = 0;
  virtual void ShowRestored() = 0;
  virtual void Close() = 0;
  virtual bool Visible() const = 0;
};

// "&Buscar Texto..." (F7), "Mo&strar Búsqueda" (Alt+F7) and "L&impiar
// Búsqueda" (Ctrl+F7) of the "Explicativas" menu. The window is made on the
// first search and released when a search finds nothing or is cleared.
class ExplicativasCommands {
 public:
  using Factory = std::function<std::unique_ptr<ExplicativasView>()>;
  ExplicativasCommands(ComboEditPrompt& prompt, Factory make);
  ~ExplicativasCommands();

  // F7: the prompt "Texto a buscar en Notas Explicativas:" from an empty
  // text; confirmed, the search runs in the window.
  void Find();
  // Alt+F7: the window shown when it exists.
  void Show();
  // Ctrl+F7: the search emptied, the window closed and released.
  void Clear();
  // "Mo&strar Búsqueda" and "L&impiar Búsqueda" are enabled.
  bool Enabled() const { return enabled_; }
  ExplicativasView* Window() const { return window_.get(); }

 private:
  void Release();

  ComboEditPrompt& prompt_;
  Factory make_;
  std::unique_ptr<ExplicativasView> window_;
  bool enabled_ = false;
};

}  // namespace velor::navi
