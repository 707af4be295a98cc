// The main window's logic (TMainForm without its widgets): the settings it
// holds, the search prompt's history, what a typed text means, the search
// commands, the file menu's listing captions and the shortcut router that
// every window passes its keys to. The Qt form shows the state below and
// calls these operations from its controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tariff/codekey.h"
#include "ui/controls/combo_edit.h"
#include "ui/mainsettings.h"
#include "ui/objpage/objpage_input.h"
#include "windows/app_windows.h"

namespace velor::tariff {
class TDBDer;
}

namespace velor::navi {

inline constexpr int kMaxSearchHistory = 20;

// The settings of the user's "DBVelor" section the main window keeps: the
// program's one record (MainSettings()), read by every window.
using MainSettingsState = TMainSettings;

// What the form shows of the main window's state.
struct MainMenuState {
  bool MostrarBusqueda = false;  // "&Mostrar Búsqueda" and "&Limpiar Búsqueda"
  bool Prefijos = true;
  bool CapituloTodos = true;  // else "&Restringir Capítulo..." checked
  std::string CapituloCaption = "&Capítulo [ Todos ]";
  std::string ArchivoCapitulo = "&Capítulo";
  std::string ArchivoPartida = "&Partida";
  bool ArchivoPartidaEnabled = true;
  std::string TitleCode;    // caption of btnTitleCode
  bool SearchDown = false;  // btnsearch
};

// The effects of the window that only the form can carry out.
class MainFormHost {
 public:
  virtual ~MainFormHost() = default;
  // The state changed: the form shows it again.
  virtual void StateChanged() {}
  virtual void SetStayOnTop(bool /*on*/) {}
  virtual void Close() {}
};

class MainWindow {
 public:
  // `prompt` is the search prompt (its MaxHistory becomes 20); both outlive
  // the window.
  MainWindow(ComboEditPrompt& prompt, MainFormHost& host);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The table of settings from NAVI.INI (the keys marked so are written
  // back at once) and the search history.
  void ReadSettings();
  // Close: the settings, the history ("Busquedas" rewritten) and the
  // windows' own close.
  void SaveOnClose();

  // The search decision of a text typed at the prompt. A search that
  // raises leaves an empty search behind it (see EmptiedOnError).
  void SearchFor(const std::string& text);
  bool ShowSearchResult();
  // F2: the prompt, then SearchFor.
  void SearchCodeWord();
  // "&Buscar Texto...", "&Y...", "&O...", "Y &No...".
  enum class WordSearch { kNew, kAnd, kOr, kAndNot };
  void SearchWords(WordSearch how);
  void MostrarBusqueda();
  void LimpiarBusqueda();
  void TogglePrefijos();
  void CapituloTodos();
  void CapituloRestringir();
  // Previous / next hit (or the duties window's own buttons when active).
  void Anterior();
  void Siguiente();

  void PushCurrentCodeToHistory();
  bool CodeHasDuties(const char* key);
  // btnPartidas / btnDerechos; `released` when the speed button was
  // released by the click.
  void PartidasClick(bool released);
  void DerechosClick(bool released);
  // The file menu's listing captions for the current code.
  void ArchivoClick();
  void PrintChapter();
  void PrintHeading();
  void ToggleOnTop();
  void ToggleShowNews();
  // "Imprimir..." for the web pages of the Ayuda menu.
  void OpenProductsPage();
  void OpenManualsPage();

  // The shortcut router; true when the key was handled (consumed).
  bool FormKeyDown(int key, TShiftState shift);

  void SetTitleCode(std::string text);

  MainSettingsState& Settings() { return MainSettings(); }
  MainMenuState& Menu() { return menu_; }
  std::vector<std::string> History() const { return prompt_.History(); }
  void SetHistory(const std::vector<std::string>& history) { prompt_.SetHistory(history); }

 private:
  // The current code of the texts window, or a zero key without one.
  void CurrentCode(tariff::TCodeKey& key);
  // That code in the dotted form the title shows; "" without one or on a
  // text line.
  std::string CurrentDottedCode();
  // A search typed as `typed` went to the current code: the history entry
  // the prompt kept as typed becomes that code in its dotted form, and the
  // code stays one entry; what the prompt cut to make room for the typed
  // text comes back. Nothing when the typed text is not in the history.
  void TypedCodeBecomesDotted(const std::string& typed);
  bool AskSearchText(const char* prompt, std::string& text);
  // Duties shown when the key has them, else the texts window.
  void OpenFor(const char* key);
  // Runs `search`; when it raises, the search is emptied (LimpiarBusqueda)
  // and the exception goes on: a failed search never leaves part of its
  // result behind the previous one's menu items and status line.
  void EmptiedOnError(const std::function<void()>& search);

  // The duty reader of the duty check and the file menu, kept from call to
  // call (made again for new duty tables), showing no message of its own.
  tariff::TDBDer& DutyReader();

  ComboEditPrompt& prompt_;
  MainFormHost& host_;
  MainMenuState menu_;
  // The history as it was when the search prompt opened, while its answer
  // is searched for.
  std::optional<std::vector<std::string>> history_before_prompt_;
  std::unique_ptr<tariff::TDBDer> duty_reader_;
  std::uint64_t duty_reader_tables_ = 0;  // DutyTablesGeneration it was made at
};

// Windows virtual-key numbers the router compares with.
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkF2 = 0x71;
inline constexpr int kVkF5 = 0x74;
inline constexpr int kVkF6 = 0x75;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkF12 = 0x7B;

}  // namespace velor::navi
