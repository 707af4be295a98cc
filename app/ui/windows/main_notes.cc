/*
 * Fetches tariff documents and notes as HTML and passes them to a viewer. General documents go
 * straight to the registered NoteViewers. Chapter and update notes take the texts window's current
 * code as their key and come back through a callback that prefers the duties window. Viewers and
 * windows are looked up again on each call, so a command does nothing when its target is absent.
 * While a MainNotes lives, chapter links in the documents run the main window's search.
 */
#include "windows/main_notes.h"

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/docbuilders.h"
#include "tariff/noterecords.h"
#include "tariff/symboltables.h"
#include "ui/htmlview/chaptersearch.h"
#include "windows/app_windows.h"
#include "windows/main_window.h"
#include "windows/note_viewers.h"

namespace velor::navi {

using codepage::Ansi;

namespace {
// One slot shared by getter and setter. It starts null and owns nothing, so callers check the
// pointer before using it.
NoteViewers*& Registered() {
  static NoteViewers* viewers = nullptr;
  return viewers;
}
}  // namespace

NoteViewers* GetNoteViewers() {
  return Registered();
}
void SetNoteViewers(NoteViewers* viewers) {
  Registered() = viewers;
}

MainNotes::MainNotes(MainWindow& main) : main_(main) {
  // The hook holds `this`, so the destructor has to clear it before the object is gone.
  SetChapterSearchHook([this](const std::string& chapter) { main_.SearchFor(chapter); });
}

MainNotes::~MainNotes() {
  SetChapterSearchHook(nullptr);
}

std::string MainNotes::CurrentKey() const {
  tariff::TCodeKey key;
  // Cleared first, so that without a texts window the key reads as an empty string.
  tariff::ClearCodeKey(key);
  if (Windows().texts != nullptr) Windows().texts->GetCurrentCode(key);
  return std::string(key);
}

void ShowNoteThroughDuties(const std::string& title, const std::string& html) {
  if (DutiesView* duties = Windows().duties) {
    duties->ShowNoteDocument(title, html);
  } else if (NoteViewers* viewers = GetNoteViewers()) {
    viewers->ShowText(title, html);
  }
}

void MainNotes::ShowSymbols(const std::string& title, const std::string& html) {
  NoteViewers* viewers = GetNoteViewers();
  // Leaves before Pressed is built, so the button is not reported pressed when nothing can show.
  if (viewers == nullptr) return;
  // Released again however the show ends.
  struct Pressed {
    const std::function<void(bool)>& on;
    explicit Pressed(const std::function<void(bool)>& f) : on(f) {
      if (on) on(true);
    }
    ~Pressed() {
      if (on) on(false);
    }
  } pressed(OnSymbolsShown);
  viewers->ShowText(title, html);
}

void MainNotes::ShowSymbolTable(int list) {
  std::string title;
  std::string html = tariff::GetSymbolTable(list, title);
  if (title.empty()) return;  // no such list
  ShowSymbols(title, html);
}

void MainNotes::ShowSymbolTables() {
  std::string title;
  std::string html = tariff::GetSymbolTables(title);
  ShowSymbols(title, html);
}

void MainNotes::IndiceArancel() {
  std::string doc;
  // A document with a record missing opens no viewer.
  if (!tariff::LoadHtmlDoc(doc, {"INDICE"}, false)) return;
  if (NoteViewers* viewers = GetNoteViewers())
    viewers->ShowDocument("Indice Arancelario", doc, false, false);
}

void MainNotes::Introduccion() {
  std::string doc;
  if (!tariff::LoadHtmlDoc(doc, {"INTRO1", "INTRO2"}, false)) return;
  if (NoteViewers* viewers = GetNoteViewers())
    viewers->ShowDocument(std::string(Ansi("Introducción al Arancel")), doc, false, false);
}

void MainNotes::ShowNotaE(const std::string& key, const std::string& title) {
  std::string doc;
  if (!tariff::AppendNotaE(doc, key)) return;
  if (NoteViewers* viewers = GetNoteViewers()) viewers->ShowDocument(title, doc, true, true);
}

void MainNotes::Enlaces() {
  ShowNotaE("LINKS", "Enlaces");
}

void MainNotes::Origen() {
  ShowNotaE("ORIGIN", "Disposiciones aplicables al origen preferencial");
}

void MainNotes::NotasCapitulo() {
  // The temporary string from CurrentKey lives until the whole call ends, so the pointer stays
  // valid throughout it.
  tariff::ShowNotaCapitulo(CurrentKey().c_str(), ShowNoteThroughDuties);
}

void MainNotes::InformacionAdicional() {
  if (Windows().texts != nullptr) Windows().texts->ShowAdditionalInfo();
}

void MainNotes::NotasActualizacion() {
  tariff::ShowNotaActualizacion(CurrentKey().c_str(), ShowNoteThroughDuties);
}

}  // namespace velor::navi
