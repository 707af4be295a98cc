// The main window's document commands: the symbol tables, the tariff index
// and the introduction, the FILE-E documents ("&Enlaces", "&Origen
// preferencial"), and the notes of the current code ("&Capítulo",
// "&Información Adicional", "&Actualización Capítulo") shown through the
// duties window's note display. A chapter link of a document searches for
// that chapter as if typed at the prompt.
#pragma once

#include <functional>
#include <string>

namespace velor::navi {

class MainWindow;

class MainNotes {
 public:
  // Binds the chapter links' search to `main`; unbound again when this goes.
  explicit MainNotes(MainWindow& main);
  ~MainNotes();
  MainNotes(const MainNotes&) = delete;
  MainNotes& operator=(const MainNotes&) = delete;

  // One symbol list (0 UN, 1 OBS, 2 AR, 3 RC, 4 RA) or all five in the
  // shared viewer; OnSymbolsShown(true) before, (false) after.
  void ShowSymbolTable(int list);
  void ShowSymbolTables();
  // "Indice Arancelario" and "Introducción al Arancel": new viewers with
  // the selection off; a document with a record missing opens none.
  void IndiceArancel();
  void Introduccion();
  // FILE-E's document `key` in a new viewer with links on; nothing when
  // the key is missing.
  void ShowNotaE(const std::string& key, const std::string& title);
  void Enlaces();
  void Origen();
  // The notes of the texts window's current code.
  void NotasCapitulo();
  void InformacionAdicional();
  void NotasActualizacion();

  // The symbols button pressed (true) while a symbol table shows.
  std::function<void(bool)> OnSymbolsShown;

 private:
  std::string CurrentKey() const;
  void ShowSymbols(const std::string& title, const std::string& html);

  MainWindow& main_;
};

}  // namespace velor::navi
