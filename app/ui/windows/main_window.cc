/*
 * Turns typed text, menu commands and shortcuts into moves of the texts, duties and results
 * windows. A search runs on the results window's search object. A hit on a code moves the texts
 * window there, while text hits open the results list, and a failed or empty search resets
 * everything through LimpiarBusqueda. The current code is not stored here but read from the texts
 * window each time, so calls made before and after GotoCode see different codes. Changes to the
 * menu state reach the form through host_.StateChanged().
 */
#include "windows/main_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/msgdlg.h"
#include "foundation/routines.h"
#include "foundation/xinifile.h"
#include "tariff/dbcheck.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/tablespec.h"
#include "tariff/search.h"
#include "ui/dialogs.h"
#include "ui/xwutil.h"
#include "windows/note_viewers.h"
#include "windows/startup.h"

namespace velor::navi {

using codepage::Ansi;
using foundation::TXIniFile;
using foundation::UserSectionName;

namespace {

// Letters as Windows virtual keys.
constexpr int kVkK = 'K';
constexpr int kVkV = 'V';
constexpr int kVkX = 'X';

}  // namespace

// The captions with accents are set again through codepage::Ansi, in place of the plain literals
// they start with.
MainWindow::MainWindow(ComboEditPrompt& prompt, MainFormHost& host) : prompt_(prompt), host_(host) {
  prompt_.Model().SetMaxHistory(kMaxSearchHistory);
  prompt_.SetCaption("Buscar");
  menu_.CapituloCaption = Ansi("&Capítulo [ Todos ]");
  menu_.ArchivoCapitulo = Ansi("&Capítulo");
}

MainWindow::~MainWindow() = default;

// Hands out one cached reader, built again when there is none yet, when the tables' generation
// number has moved on, or when the duty table is not open. The reference holds only until a later
// call rebuilds the reader, so callers fetch it anew instead of keeping it.
tariff::TDBDer& MainWindow::DutyReader() {
  // A closed table is refused as a new reader refuses it.
  if (!duty_reader_ || duty_reader_tables_ != tariff::DutyTablesGeneration() ||
      !tariff::IsOpenTable(tariff::DutyTable())) {
    // The old reader goes before the new one is made. If construction throws, the pointer stays
    // null and the next call tries again.
    duty_reader_.reset();
    duty_reader_ = std::make_unique<tariff::TDBDer>();
    duty_reader_tables_ = tariff::DutyTablesGeneration();
  }
  duty_reader_->ShowErrors = false;
  return *duty_reader_;
}

// Can run again in mid-session (Ctrl+Alt+V). A missing key then falls back to its fixed default,
// except NoAskToPrint and OnTop, which keep the value they have in memory.
void MainWindow::ReadSettings() {
  TXIniFile ini(foundation::GetIniFileName());
  const std::string s = UserSectionName("DBVelor");
  MainSettingsState& m = MainSettings();
  m.HintFloating = ini.ReadBool(s, "Hint", true);
  m.MaxInforme = ini.ReadBool(s, "MaxInforme", true);
  m.AutoOpenTextos = ini.ReadBool(s, "AutoOpenTextos", true);
  m.TransferANSI = ini.ReadBool(s, "TransferANSI", false);
  m.TransferPaisSigla = ini.ReadBool(s, "TransferPaisSigla", false);
  m.TransferCheckLiq = ini.ReadBool(s, "TransferCheckLiq", false);
  m.NoAskToPrint = ini.ReadBool(s, "NoAskToPrint", m.NoAskToPrint);
  m.ShowNews = ini.ReadBool(s, "ShowNews", true);
  m.OnTop = ini.ReadBool(s, "OnTop", m.OnTop);
  m.ForceNews = ini.ReadBool(s, "ForceNews", true);
  ini.WriteBool(s, "MaxInforme", m.MaxInforme);
  ini.WriteBool(s, "AutoOpenTextos", m.AutoOpenTextos);
  ini.WriteBool(s, "TransferANSI", m.TransferANSI);
  ini.WriteBool(s, "TransferPaisSigla", m.TransferPaisSigla);
  ini.WriteBool(s, "TransferCheckLiq", m.TransferCheckLiq);
  ini.WriteBool(s, "NoAskToPrint", m.NoAskToPrint);

  // At most the prompt's limit is read, whatever "Entries" claims; empty
  // values are left out.
  const std::string h = UserSectionName("Busquedas");
  int entries = ini.ReadInteger(h, "Entries", 0);
  std::vector<std::string> history;
  // Both limits apply: Entries=50 reads keys 0 to 19, and a zero or negative count reads none.
  for (int i = 0; i < entries && i < kMaxSearchHistory; ++i) {
    std::string v = ini.ReadString(h, std::to_string(i), "");
    if (!v.empty()) history.push_back(v);
  }
  prompt_.SetHistory(history);
  if (NoteViewers* viewers = GetNoteViewers()) viewers->ReloadPrintMargins();
}

void MainWindow::SaveOnClose() {
  {
    TXIniFile ini(foundation::GetIniFileName());
    const std::string s = UserSectionName("DBVelor");
    const MainSettingsState& m = MainSettings();
    ini.WriteBool(s, "OnTop", m.OnTop);
    ini.WriteBool(s, "Hint", m.HintFloating);
    ini.WriteBool(s, "ShowNews", m.ShowNews);
    // Always written as false, so a forced showing of the news does not carry over to the next
    // run.
    ini.WriteBool(s, "ForceNews", false);
    ini.WriteBool(s, "TransferANSI", m.TransferANSI);
    ini.WriteBool(s, "TransferPaisSigla", m.TransferPaisSigla);
    ini.WriteBool(s, "TransferCheckLiq", m.TransferCheckLiq);
    ini.WriteBool(s, "NoAskToPrint", m.NoAskToPrint);
    ini.WriteBool(s, "MaxInforme", m.MaxInforme);
    const std::string h = UserSectionName("Busquedas");
    // Entries are numbered keys. Going from five entries to three without erasing would leave keys
    // 3 and 4 behind.
    ini.EraseSection(h);
    std::vector<std::string> history = prompt_.History();
    ini.WriteInteger(h, "Entries", static_cast<int>(history.size()));
    for (std::size_t i = 0; i < history.size(); ++i)
      ini.WriteString(h, std::to_string(i), history[i]);
  }
  AppWindows& w = Windows();
  if (w.duties != nullptr && w.duties->Visible()) w.duties->Close();
  if (w.texts != nullptr) w.texts->Close();
}

void MainWindow::CurrentCode(tariff::TCodeKey& key) {
  tariff::ClearCodeKey(key);
  if (Windows().texts != nullptr) Windows().texts->GetCurrentCode(key);
}

bool MainWindow::AskSearchText(const char* prompt, std::string& text) {
  prompt_.SetPrompt(prompt);
  return prompt_.Execute(nullptr, text) == kComboEditOk;
}

std::string MainWindow::CurrentDottedCode() {
  tariff::TCodeKey key;
  CurrentCode(key);
  // Text lines count as having no code, which keeps them out of the search history.
  if (key[0] == 0 || tariff::IsTextLineKey(key)) return "";
  tariff::TDottedCode dotted;
  tariff::FormatCode(key, dotted);
  return dotted;
}

// Must run after GotoCode, since the replacement is the texts window's current code. With history
// [T, A, C], typed text T and code C, the loop gives [C, A]; a saved history of [A, C, B] then
// adds only B, for [C, A, B]. Comparisons go through IniCompare, as in PushCurrentCodeToHistory,
// so both agree on what a duplicate is.
void MainWindow::TypedCodeBecomesDotted(const std::string& typed) {
  const std::string code = CurrentDottedCode();
  if (code.empty()) return;
  std::vector<std::string> history = prompt_.History();
  const auto same = [](const std::string& a, const std::string& b) {
    return foundation::IniCompare(a, b) == 0;
  };
  const auto at = std::find_if(history.begin(), history.end(),
                               [&](const std::string& entry) { return same(entry, typed); });
  // Without the typed entry there is no place to put the code, and the history stays as it is.
  if (at == history.end()) return;
  const std::size_t typed_at = static_cast<std::size_t>(at - history.begin());
  // The code once, where it was typed: an older entry of it goes.
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < history.size(); ++i)
    if (i == typed_at)
      kept.push_back(code);
    else if (!same(history[i], code))
      kept.push_back(std::move(history[i]));
  // Entries cut for the typed text since the prompt opened come back, the
  // most recent first, as far as the limit allows.
  if (history_before_prompt_)
    for (const std::string& entry : *history_before_prompt_) {
      if (static_cast<int>(kept.size()) >= kMaxSearchHistory) break;
      if (std::none_of(kept.begin(), kept.end(),
                       [&](const std::string& k) { return same(k, entry); }) &&
          !same(entry, typed))
        kept.push_back(entry);
    }
  prompt_.SetHistory(kept);
}

// Keeps the most recent code first and each code once. An entry already there moves to the front
// in its own spelling; a new one is put in front, and the oldest drops out when the list is full.
void MainWindow::PushCurrentCodeToHistory() {
  const std::string code = CurrentDottedCode();
  if (code.empty()) return;
  std::vector<std::string> history = prompt_.History();
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (foundation::IniCompare(history[i], code) == 0) {
      // Copied before the erase, which destroys the element. The loop must not go on afterwards,
      // as the positions have shifted.
      std::string found = history[i];
      history.erase(history.begin() + static_cast<std::ptrdiff_t>(i));
      history.insert(history.begin(), found);
      prompt_.SetHistory(history);
      return;
    }
  }
  // Makes room for one: 20 entries are cut to 19, and the insert brings them back to 20.
  if (static_cast<int>(history.size()) >= kMaxSearchHistory) history.resize(kMaxSearchHistory - 1);
  history.insert(history.begin(), code);
  prompt_.SetHistory(history);
}

// A full code is accepted without reading the table. For a shorter one the record FindCode stops
// at decides: an exact match counts, and so does a different record unless its key is a text line
// or marked.
bool MainWindow::CodeHasDuties(const char* key) {
  if (key == nullptr || key[0] == 0 || tariff::IsTextLineKey(key)) return false;
  if (tariff::IsFullCodeKey(key)) return true;
  tariff::TDBDer& der = DutyReader();
  std::string code = tariff::CodeKeyToStr(key);
  if (!der.FindCode(code.c_str())) return false;
  const char* found = der.Fields().CodeKey;
  if (tariff::CompareCodeKeys(found, key) == 0) return true;
  return !tariff::IsTextLineKey(found) && !tariff::IsMarkedCodeKey(found);
}

// Also falls back to the texts window when the key has duties but there is no duties window.
void MainWindow::OpenFor(const char* key) {
  AppWindows& w = Windows();
  if (CodeHasDuties(key) && w.duties != nullptr) {
    w.duties->Show();
    w.duties->ShowCode(key);
  } else if (w.texts != nullptr) {
    w.texts->Show();
  }
}

// Tries the text as a code or as words, and SearchCodeOrText reports which through `as_code`. Word
// hits go to ShowSearchResult. A code hit moves the texts window, tidies the history, closes the
// results and then picks the window to open. Chapter links come in here too, without passing
// through the prompt.
void MainWindow::SearchFor(const std::string& text) {
  AppWindows& w = Windows();
  if (w.results == nullptr || w.texts == nullptr) return;
  std::string copy = text;
  // Works in place on the string's buffer, which may end up holding a shorter text. The resize
  // brings the string's length back in line with its terminator.
  foundation::CollapseSpaces(copy.data());
  copy.resize(std::strlen(copy.c_str()));
  bool as_code = false;
  tariff::TCodeKey key = {};
  bool found = false;
  EmptiedOnError(
      [&] { found = tariff::SearchCodeOrText(copy.c_str(), as_code, key, w.results->Search()); });
  if (!found) {
    LimpiarBusqueda();
    return;
  }
  if (!as_code) {
    ShowSearchResult();
    return;
  }
  // Before GotoCode, so that the code being left is recorded, not the one found.
  PushCurrentCodeToHistory();
  w.texts->GotoCode(key);
  // Gets the original `text`, not the collapsed copy, because the history is searched for the
  // entry as it was typed.
  TypedCodeBecomesDotted(text);
  // Set before Close, so that the flag is already off when the close runs.
  w.results->SetReturnOnClose(false);
  w.results->Close();
  tariff::TCodeKey current;
  CurrentCode(current);
  // With the setting off, the duties open for any code that has them. With it on, they open only
  // for a full code that was typed out completely.
  if (!MainSettings().AutoOpenTextos) {
    OpenFor(current);
    return;
  }
  // The code typed is the code found: the typed digits (dots dropped, as
  // NormalizeCode keeps them) begin with the found code's digits.
  std::string typed;
  tariff::NormalizeCode(typed, copy.c_str());
  std::string digits = tariff::CodeKeyToStr(key);
  // If the found key's digits are 01012100, typing 0101.21.00 passes, while 0101 does not and
  // shows the texts window. The test for empty is needed because every string starts with an empty
  // one.
  bool typed_is_found = !digits.empty() && typed.starts_with(digits);
  if (typed_is_found && tariff::IsFullCodeKey(key)) {
    OpenFor(key);
  } else {
    w.texts->Show();
  }
}

// Presents the hits already held by the search object, so it also serves to refresh them after a
// change of chapter. Needs both the results and the texts window. Returns false, with the search
// emptied, when there are no hits.
bool MainWindow::ShowSearchResult() {
  AppWindows& w = Windows();
  tariff::TCustomSearch& search = w.results->Search();
  if (search.Count() == 0) {
    LimpiarBusqueda();
    return false;
  }
  // Records the code the user was at, while the texts window still stands on it.
  PushCurrentCodeToHistory();
  w.texts->EnableSearchButtons(true, true);
  menu_.MostrarBusqueda = true;
  if (!w.texts->Visible()) w.texts->Show();
  w.results->ShowResults();
  char status[96];
  std::snprintf(status, sizeof status, " Encontradas %d apariciones en %d partidas", search.Count(),
                search.ResultList().Count());
  w.results->SetStatusText(status);
  MostrarBusqueda();
  host_.StateChanged();
  return true;
}

void MainWindow::SearchCodeWord() {
  menu_.SearchDown = true;
  host_.StateChanged();
  std::string text;
  // Taken before the prompt opens, because the prompt itself adds the typed text and may cut the
  // oldest entry to fit it.
  std::vector<std::string> before = prompt_.History();
  if (AskSearchText(Ansi("Escriba el código o la descripción de la mercancia:").c_str(), text)) {
    // What the prompt cut to make room for the typed text comes back when
    // that text turns out to be a code the history already holds.
    struct Before {
      std::optional<std::vector<std::string>>& kept;
      // Runs on exceptions too, so a later search that does not come from the prompt, such as a
      // chapter link, finds no stale history to restore.
      ~Before() { kept.reset(); }
    } scope{history_before_prompt_};
    history_before_prompt_ = std::move(before);
    SearchFor(text);
  }
  // The button stays down for as long as the results window is on view.
  menu_.SearchDown = Windows().results != nullptr && Windows().results->Visible();
  host_.StateChanged();
}

void MainWindow::SearchWords(WordSearch how) {
  // Indexed by the enum's value, so the order must follow WordSearch: new, and, or, and-not.
  static const char* const kPrompts[] = {"Texto a buscar:", "Texto a buscar (Y...) :",
                                         "Texto a buscar (O...) :", "Texto a buscar (Y NO...) :"};
  std::string text;
  if (!AskSearchText(kPrompts[static_cast<int>(how)], text)) return;
  tariff::TCustomSearch& search = Windows().results->Search();
  bool ok = false;
  // Only a new search starts by clearing. The other kinds work on the hits already held, which
  // clearing here would lose.
  if (how == WordSearch::kNew) LimpiarBusqueda();
  EmptiedOnError([&] {
    switch (how) {
      case WordSearch::kNew:
        ok = search.NewSearch(text.c_str());
        break;
      case WordSearch::kAnd:
        ok = search.SearchAnd(text.c_str());
        break;
      case WordSearch::kOr:
        ok = search.SearchOr(text.c_str());
        break;
      case WordSearch::kAndNot:
        ok = search.SearchAndNot(text.c_str());
        break;
    }
  });
  if (ok && search.Count() > 0) {
    ShowSearchResult();
  } else {
    // A refinement that leaves no hits empties the whole search; the earlier hits are not brought
    // back.
    LimpiarBusqueda();
  }
}

// The return code is the texts window's code at this moment, so it is stored before the windows
// are shown. The results window is shown last, after the texts window.
void MainWindow::MostrarBusqueda() {
  AppWindows& w = Windows();
  tariff::TCodeKey key;
  CurrentCode(key);
  w.results->SetReturnCode(key);
  w.results->RunChange();
  w.texts->Show();
  w.results->Show();
}

void MainWindow::EmptiedOnError(const std::function<void()>& search) {
  try {
    search();
  } catch (...) {
    // A search stopped halfway holds part of a result, and the results
    // window and its menu items still speak of the one before.
    LimpiarBusqueda();
    // Rethrows the same exception, so the caller still learns of the failure after the cleanup.
    throw;
  }
}

// Resets the menu flag, the results window, its hits and the texts window's search buttons
// together, so that none of them speaks of a search that is gone. Works with either window absent,
// which lets the error path call it at any time.
void MainWindow::LimpiarBusqueda() {
  AppWindows& w = Windows();
  menu_.MostrarBusqueda = false;
  if (w.results != nullptr) {
    w.results->Close();
    w.results->Deactivate();
    w.results->Search().Clear();
  }
  if (w.texts != nullptr) w.texts->EnableSearchButtons(false, false);
  host_.StateChanged();
}

void MainWindow::TogglePrefijos() {
  menu_.Prefijos = !menu_.Prefijos;
  Windows().results->Search().SetPluralFolding(menu_.Prefijos);
  host_.StateChanged();
}

void MainWindow::CapituloTodos() {
  menu_.CapituloTodos = true;
  menu_.CapituloCaption = Ansi("&Capítulo [ Todos ]");
  // Chapter 0 lifts the restriction. Without hits, the ShowSearchResult below ends in
  // LimpiarBusqueda.
  Windows().results->Search().SetChapter(0);
  ShowSearchResult();
  host_.StateChanged();
}

void MainWindow::CapituloRestringir() {
  int chapter = 0;
  // Cancelling the input leaves the earlier restriction and caption untouched.
  if (!foundation::InputInteger("Buscar", Ansi("Capítulo a restringir:").c_str(), chapter)) return;
  menu_.CapituloTodos = false;
  tariff::TCustomSearch& search = Windows().results->Search();
  search.SetChapter(chapter);
  char caption[48];
  // The chapter is added after the conversion: 84 gives "&Capítulo [ 84 ]".
  std::snprintf(caption, sizeof caption, "%s%d ]", Ansi("&Capítulo [ ").c_str(), chapter);
  menu_.CapituloCaption = caption;
  if (search.Count() > 0) ShowSearchResult();
  host_.StateChanged();
}

void MainWindow::Anterior() {
  AppWindows& w = Windows();
  if (w.duties != nullptr && w.duties->Active()) {
    w.duties->Previous();
    return;
  }
  tariff::TCustomSearch& search = w.results->Search();
  // Stops at the first hit, index 0, and also when no hit is current.
  if (search.Count() == 0 || search.GetCurrent() <= 0) return;
  tariff::TCodeKey key;
  search.GetResultKey(search.GetCurrent() - 1, key);
  w.texts->GotoCode(key);
}

void MainWindow::Siguiente() {
  AppWindows& w = Windows();
  if (w.duties != nullptr && w.duties->Active()) {
    w.duties->Next();
    return;
  }
  tariff::TCustomSearch& search = w.results->Search();
  // With five hits, index 3 moves on to 4 and index 4 stays. With none the bound is -1, so an
  // index of -1 or more stops here.
  if (search.GetCurrent() >= search.Count() - 1) return;
  tariff::TCodeKey key;
  search.GetResultKey(search.GetCurrent() + 1, key);
  w.texts->GotoCode(key);
}

void MainWindow::PartidasClick(bool released) {
  AppWindows& w = Windows();
  if (w.texts == nullptr) return;
  if (released) {
    w.texts->Close();
  } else {
    w.texts->Show();
  }
}

void MainWindow::DerechosClick(bool released) {
  AppWindows& w = Windows();
  if (released) {
    if (w.duties != nullptr) w.duties->Close();
    return;
  }
  tariff::TCodeKey key;
  CurrentCode(key);
  // A code without duties shows the texts window instead, so pressing the button still brings up
  // something.
  if (CodeHasDuties(key) && w.duties != nullptr) {
    w.duties->Show();
    w.duties->ShowCode(key);
  } else if (w.texts != nullptr) {
    w.texts->Show();
  }
}

// Rebuilds the captions from the current code, so it has to run before the menu is shown. Chapter
// 1 reads "[ 01 ]", and heading 1 of it "[ 01.01 ]". On a code with heading 0 the heading item is
// disabled and its old caption is left alone.
void MainWindow::ArchivoClick() {
  tariff::TCodeKey key;
  CurrentCode(key);
  int chapter = 0;
  int heading = 0;
  tariff::KeyChapterHeading(key, chapter, heading);
  char caption[64];
  std::snprintf(caption, sizeof caption, "%s\t[ %2.2d ]", Ansi("&Capítulo").c_str(), chapter);
  menu_.ArchivoCapitulo = caption;
  menu_.ArchivoPartidaEnabled = heading != 0;
  if (heading != 0) {
    // The first duty record at or after the heading names it; with none,
    // the code's own chapter and heading.
    tariff::TCodeKey heading_key;
    tariff::MakeCodeKey(chapter, heading, heading_key);
    tariff::TDBDer& der = DutyReader();
    // Preset to the code's own numbers, which stand when FindCode finds nothing.
    int c = chapter;
    int h = heading;
    std::string text = tariff::CodeKeyToStr(heading_key);
    if (der.FindCode(text.c_str())) tariff::KeyChapterHeading(der.Fields().CodeKey, c, h);
    std::snprintf(caption, sizeof caption, "&Partida\t[ %02d.%02d ]", c, h);
    menu_.ArchivoPartida = caption;
  }
  host_.StateChanged();
}

void MainWindow::PrintChapter() {
  tariff::TCodeKey key;
  CurrentCode(key);
  if (Windows().texts != nullptr) Windows().texts->PrintChapter(key, MainSettings().NoAskToPrint);
}

void MainWindow::PrintHeading() {
  tariff::TCodeKey key;
  CurrentCode(key);
  if (Windows().texts != nullptr) Windows().texts->PrintHeading(key, MainSettings().NoAskToPrint);
}

void MainWindow::ToggleOnTop() {
  MainSettings().OnTop = !MainSettings().OnTop;
  host_.SetStayOnTop(MainSettings().OnTop);
  host_.StateChanged();
}

void MainWindow::ToggleShowNews() {
  MainSettings().ShowNews = !MainSettings().ShowNews;
  host_.StateChanged();
}

namespace {
// The paths passed in begin with a slash, so trailing ones are stripped from the site first and
// the joined address has just one at the seam.
std::string MakerPage(std::string_view path) {
  std::string site(MakerWebSite());
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site + std::string(path);
}
}  // namespace

void MainWindow::OpenProductsPage() {
  OpenWebSite(MakerPage("/productos-y-servicios/"));
}
void MainWindow::OpenManualsPage() {
  OpenWebSite(MakerPage("/soporte/manuales/dbvelor/"));
}

// The tests run in order and the first match ends the routing. Return is taken whatever modifiers
// are held, F2 only without Shift, Alt or Ctrl. True means consumed, even if the window concerned
// is missing.
bool MainWindow::FormKeyDown(int key, TShiftState shift) {
  const bool alt = (shift & ssAlt) != 0;
  const bool ctrl = (shift & ssCtrl) != 0;
  AppWindows& w = Windows();
  if (key == kVkReturn) {
    if (w.texts != nullptr) w.texts->Show();
    return true;
  }
  if (key == kVkF2 && (shift & (ssShift | ssAlt | ssCtrl)) == 0) {
    SearchCodeWord();
    return true;
  }
  if (key == kVkK && ctrl) {
    // The key counts as handled even when the button is disabled, so it does not go on to other
    // controls.
    if (w.duties != nullptr && w.duties->TariffButtonEnabled()) w.duties->ClickTariffButton();
    return true;
  }
  if (key == kVkV && ctrl && alt) {
    ReadSettings();
    CenteredMessageBox(Ansi("Configuración actualizada."), Ansi("Atención"), ui::MB_OK);
    return true;
  }
  if (key == kVkX && ctrl && alt) {
    OpenSettingsInEditor();
    return true;
  }
  // "-check": the timed walk (Alt+0 without, Alt+1 with each code's
  // duties) and the note check (Alt+2, Alt+3 with the extended codes) from
  // the current code; the check leaves the texts window where it stopped.
  if (Startup().CheckMode && alt && key >= '0' && key <= '3') {
    tariff::TCodeKey current;
    CurrentCode(current);
    if (key <= '1') {
      tariff::WalkDatabase(current, key == '1');
    } else {
      std::string stop;
      tariff::CheckDatabase(key == '3', current, stop);
      // An empty `stop` leaves the texts window where it was.
      if (!stop.empty() && w.texts != nullptr) w.texts->GotoCode(stop.c_str());
    }
    return true;
  }
  return false;
}

void MainWindow::SetTitleCode(std::string text) {
  menu_.TitleCode = std::move(text);
  host_.StateChanged();
}

}  // namespace velor::navi
