/*
 * Runs the texts window over a paged list: it places the list on a code, and keeps the buttons,
 * hints and title in step with the selected line. Selection changes arrive through the page's
 * OnChange and refresh state_, the duties window and the main window's title. The rows may be
 * null, and the methods that need them then do nothing. The current code is stored in the settings
 * file on closing and looked up again by Start. Printing, the held-arrow scrolling and the tariff
 * consultation address are also handled here.
 */
#include "windows/texts_window.h"

#include <cstring>

#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/docbuilders.h"
#include "tariff/options.h"
#include "tariff/search.h"
#include "ui/dbpage/dbpage_print.h"
#include "ui/footertext.h"
#include "ui/print/dbhead.h"
#include "ui/xwutil.h"
#include "windows/main_window.h"
#include "windows/note_viewers.h"
#include "windows/page_header.h"

namespace velor::navi {

namespace {

// The symbol names of a line, as the OBS list names them.
std::string SymbolNames(const tariff::DescLine& line, bool with_texts) {
  std::string out;
  foundation::XStringList* obs = tariff::GetSymbolList(tariff::SymbolList::kOBS);
  if (obs == nullptr) return out;
  // List index i corresponds to bit i of the line's symbols, and entries from 256 on are ignored.
  for (int i = 0; i < obs->Count() && i < 256; ++i) {
    if (!line.symbols.test(static_cast<std::size_t>(i))) continue;
    std::string entry = obs->GetItem(i).Str();
    // The entry "A=first" splits into the name "A" and the text "first"; without '=' the whole
    // entry is the name and the text is empty.
    std::size_t eq = entry.find('=');
    std::string name = eq == std::string::npos ? entry : entry.substr(0, eq);
    std::string text = eq == std::string::npos ? "" : entry.substr(eq + 1);
    // With texts, "A=first" and "B=second" give "A: first\rB: second", and entries without a text
    // are left out. Otherwise the result is "A B".
    if (with_texts) {
      if (text.empty()) continue;
      out += name + ": " + text + "\r";
    } else {
      out += (out.empty() ? "" : " ") + name;
    }
  }
  if (with_texts && !out.empty()) out.pop_back();
  return out;
}

}  // namespace

TextsWindow::TextsWindow(TObjectPage& page, std::unique_ptr<TextsPage> rows, MainWindow& main)
    : page_(page), rows_(std::move(rows)), main_(main) {
  page_.SetTimerDelay(25);
  page_.AllowFastFirst = false;
  page_.AllowFastLast = false;
  // The parameter has been moved from by now, so the member is the one to test.
  if (rows_ != nullptr) page_.SetSource(&rows_->List());
  page_.OnChange = [this](TObjectPage&, TObjectPageItem* item) { Change(item); };
  page_.OnPrintHeader = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageHeader(printer, "Listado de Partidas", r);
  };
  page_.OnPrintFooter = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageFooter(printer, FooterText().c_str(), r);
  };
  page_.OnPrintItem = [](TObjectPage&, ui::Printer& printer, TObjectPageItem& item) {
    PrintItemProgress(printer, item);
  };
}

// The order matters. The timer and the OnChange hook go first, since both call back into this
// object. The page is then switched off and loses its source while rows_, which owns that list,
// still exists. The page itself is only referenced and outlives the window's use of it.
TextsWindow::~TextsWindow() {
  timer_.reset();
  SetHeader(nullptr);
  page_.OnChange = nullptr;
  page_.SetActive(false);
  page_.SetSource(nullptr);
  if (rows_ != nullptr) rows_->SaveSettings();
}

void TextsWindow::Start() {
  // Its destructor runs on every way out of Start, so the page is activated, the title set and the
  // search buttons turned off also after an early return.
  struct Finish {
    TextsWindow* w;
    ~Finish() {
      if (w->rows_ != nullptr) w->page_.SetActive(true);
      tariff::TCodeKey key;
      w->GetCurrentCode(key);
      // An empty key means that no line is selected, and the title is then left alone.
      if (key[0] != 0) {
        tariff::TDottedCode dotted;
        tariff::FormatCode(key, dotted);
        w->main_.SetTitleCode(dotted);
      }
      // Comes last because moving to a code can run Change, which sets these buttons from the
      // search results.
      w->EnableSearchButtons(false, false);
    }
  } finish{this};
  if (rows_ == nullptr) return;
  rows_->LoadSettings();
  rows_->Measure(page_.Canvas());
  std::unique_ptr<TObjectPageItem> first = rows_->FirstLine();
  if (first == nullptr) return;
  tariff::TCodeKey first_key;
  std::memcpy(first_key, rows_->DescOf(*first).Key(), sizeof first_key);
  foundation::TXIniFile ini(foundation::GetIniFileName());
  // With nothing stored, the first line's code is the default, so the look-up below still has a
  // code to try.
  std::string stored = ini.ReadString(foundation::UserSectionName("DBVelor"), "sCode",
                                      tariff::CodeKeyToStr(first_key));
  page_.SetActive(true);
  std::string digits;
  if (tariff::NormalizeCode(digits, stored.c_str())) {
    tariff::TDesc probe;
    // A stored code may no longer be in the table. The probe stays silent then, and the window
    // opens on the first line.
    probe.ShowErrors = false;
    if (probe.FindCode(digits.c_str())) {
      GotoCode(probe.Key());
      return;
    }
  }
  GotoCode(first_key);
}

void TextsWindow::GotoCode(const char* key) {
  if (rows_ == nullptr) return;
  std::unique_ptr<TObjectPageItem> item = rows_->ItemForKey(key);
  // For an unknown key ItemForKey has already warned, and the page stays where it is. The item is
  // still owned here and is freed on return.
  if (item != nullptr) page_.GotoItem(item.get());
}

void TextsWindow::GetCurrentCode(tariff::TCodeKey& key) const {
  // Cleared first, so that with no selection callers get an empty key, which they recognise by
  // key[0] == 0.
  tariff::ClearCodeKey(key);
  TObjectPageItem* item = page_.Selected();
  if (item == nullptr || rows_ == nullptr) return;
  std::memcpy(key, rows_->DescOf(*item).Key(), sizeof key);
}

void TextsWindow::Change(TObjectPageItem* item) {
  if (item == nullptr || rows_ == nullptr) return;
  const tariff::TCustomDesc& desc = rows_->DescOf(*item);
  const char* key = desc.Key();
  AppWindows& w = Windows();
  if (w.duties != nullptr && w.duties->Visible() && !main_.CodeHasDuties(key)) {
    w.duties->PostClose();
  }
  state_.Notas = desc.Notas().Count() > 0;
  state_.ObservHint = "Doble click para ver descripciones";
  // The symbol descriptions replace the double-click hint only if the line has symbols and
  // floating hints are switched on.
  if (desc.Line().symbolCount > 0 && main_.Settings().HintFloating) {
    state_.ObservHint = SymbolNames(desc.Line(), true);
  }
  int chapter = 0;
  int heading = 0;
  tariff::KeyChapterHeading(key, chapter, heading);
  // A line whose key has heading 0 belongs to no single heading, so the heading command is off for
  // it.
  state_.Partida = heading != 0;
  // Chapter 99 is left out even when the notes module is present.
  state_.Explicativas = chapter != 99 && tariff::AppVelorOptions().NotesModule;
  std::string names = SymbolNames(desc.Line(), false);
  state_.Observ = names.empty() ? "" : " " + names;
  UpdateSearchButtons();
  // While the duties window is visible it receives the code, and the title is not set from here.
  if (w.duties != nullptr && w.duties->Visible()) {
    w.duties->ShowCode(key);
  } else {
    tariff::TDottedCode dotted;
    tariff::FormatCode(key, dotted);
    main_.SetTitleCode(dotted);
  }
}

void TextsWindow::UpdateSearchButtons() {
  ResultsView* results = Windows().results;
  if (results != nullptr && results->Search().Count() > 0) {
    const tariff::TCustomSearch& s = results->Search();
    // With three results, position 0 allows only the next one, position 1 both, and position 2
    // only the previous one. No results window, or an empty search, turns both off.
    state_.PrevFind = s.GetCurrent() > 0;
    state_.NextFind = s.GetCurrent() < s.Count() - 1;
  } else {
    state_.PrevFind = false;
    state_.NextFind = false;
  }
}

void TextsWindow::EnableSearchButtons(bool previous, bool next) {
  // Holds only until the next selection change, when UpdateSearchButtons works both out again.
  state_.PrevFind = previous;
  state_.NextFind = next;
}

TextsWindow::KeyResult TextsWindow::KeyDown(int key, TShiftState shift) {
  if (key == kVkEscape) return KeyResult::kClose;
  if (key == kVkF5) {
    // F5 and F6 count as consumed even when their button is off, so they do not go on to the main
    // window's key handler.
    if (state_.PrevFind) main_.Anterior();
    return KeyResult::kConsumed;
  }
  if (key == kVkF6) {
    if (state_.NextFind) main_.Siguiente();
    return KeyResult::kConsumed;
  }
  return main_.FormKeyDown(key, shift) ? KeyResult::kConsumed : KeyResult::kNone;
}

void TextsWindow::OpenDuties() {
  tariff::TCodeKey key;
  GetCurrentCode(key);
  DutiesView* duties = Windows().duties;
  if (duties != nullptr && main_.CodeHasDuties(key)) {
    duties->Show();
    duties->ShowCode(key);
  }
}

void TextsWindow::Closed() {
  // An empty page has no code to remember, so the stored one is kept for the next Start.
  if (page_.VisibleCount() == 0) return;
  tariff::TCodeKey key;
  GetCurrentCode(key);
  foundation::TXIniFile ini(foundation::GetIniFileName());
  ini.WriteString(foundation::UserSectionName("DBVelor"), "sCode", tariff::CodeKeyToStr(key));
}

void TextsWindow::PrintChapter(const char* key, bool silent) {
  // The namespace is needed: inside the class the plain name would find this member instead of the
  // free function. The same goes for the two methods below.
  if (rows_ != nullptr) navi::PrintChapter(key, page_, silent);
}

void TextsWindow::PrintHeading(const char* key, bool silent) {
  if (rows_ != nullptr) navi::PrintHeading(key, page_, silent);
}

void TextsWindow::PrintCurrentView(bool silent) {
  if (rows_ != nullptr && page_.Selected() != nullptr) navi::PrintCurrentView(page_, silent);
}

std::string TextsWindow::EbtiAddress(const char* key) {
  std::string digits = tariff::CodeKeyToStr(key);
  // An empty address tells OpenIAVs to open nothing.
  if (key == nullptr || tariff::IsTextLineKey(key) || digits.empty()) return "";
  // The scheme and host come from the settings; anything but a bare http(s)
  // origin falls back to the built-in one.
  foundation::TXIniFile ini(foundation::GetIniFileName());
  std::string base = ini.ReadString("DBVelor", "EbtiBase", VELOR_EBTI_BASE);
  while (!base.empty() && base.back() == '/') base.pop_back();
  auto bare_origin = [](const std::string& b) {
    std::size_t host = b.rfind("https://", 0) == 0 ? 8 : b.rfind("http://", 0) == 0 ? 7 : 0;
    if (host == 0 || host == b.size()) return false;
    return b.find_first_of("/?#@ \\", host) == std::string::npos;
  };
  if (!bare_origin(base)) base = VELOR_EBTI_BASE;
  // Only the first eight digits are sent: "0101210000" becomes "01012100".
  return base +
         "/taxation_customs/dds2/ebti/ebti_consultation.jsp?Lang=es&nomenc=" + digits.substr(0, 8) +
         "&Expand=true&offset=1&viewVal=Thumbnail&isVisitedRef=false&allRecords=0";
}

void TextsWindow::OpenIAVs() {
  tariff::TCodeKey key;
  GetCurrentCode(key);
  std::string address = EbtiAddress(key);
  if (!address.empty()) OpenWebSite(address);
}

void TextsWindow::SetHeader(TNewHeader* header) {
  // The previous header may live on, so its hook is taken off before it is forgotten. Null is
  // allowed and just detaches, as the destructor does.
  if (header_ != nullptr) header_->BeforeChange = nullptr;
  header_ = header;
  if (header_ != nullptr) SetUpDescriptionHeader(*header_);
}

void TextsWindow::Resized() {
  if (rows_ == nullptr) return;
  const int code_width = rows_->Measure(page_.Canvas());
  // Section 0 heads the code column and must follow its newly measured width to stay aligned with
  // the rows.
  if (header_ != nullptr) header_->SetSectionWidth(0, code_width);
  page_.Invalidate();
}

void TextsWindow::ReloadSettings() {
  if (rows_ != nullptr) rows_->LoadSettings();
  page_.Invalidate();
}

}  // namespace velor::navi

namespace velor::navi {

void TextsWindow::ShowAdditionalInfo() {
  tariff::TCodeKey key;
  GetCurrentCode(key);
  if (key[0] == 0) return;
  tariff::ShowInformacionAdicional(key, ShowNoteThroughDuties);
}

void TextsWindow::ArrowPressed(int tag) {
  // The timer is made on the first press and then reused. Its callback holds this window, which is
  // why the destructor drops it.
  if (timer_ == nullptr) {
    timer_ = ui::Platform().CreateTimer([this] { ArrowStep(); });
    timer_->SetInterval(125);
  }
  // Stopping and restarting makes the first repeat come a full interval after this press, and the
  // direction changes while no tick is pending. The step below moves the list at once instead of
  // after 125 ms.
  timer_->SetEnabled(false);
  timer_tag_ = tag;
  timer_->SetEnabled(true);
  ArrowStep();
}

void TextsWindow::ArrowStep() {
  // Tag 1 scrolls up; any other value scrolls down.
  if (timer_tag_ == 1) {
    page_.LineUp(true);
  } else {
    page_.LineDown(true);
  }
}

void TextsWindow::ArrowReleased() {
  // A release can come before any press has made the timer.
  if (timer_ != nullptr) timer_->SetEnabled(false);
}

// With height 5, y = 3 gives 6 > 5 and pages down, while y = 2 gives 4 < 5 and pages up. With
// height 4, y = 2 is the exact middle and does nothing.
void TextsWindow::FalseBarClick(int y, int height) {
  // Twice the point against the whole height: the exact middle also for
  // an odd height.
  if (2 * y > height) {
    page_.PageDown(true);
  } else if (2 * y < height) {
    page_.PageUp(true);
  }
}

ui::Size TextsWindow::ArrowSize() {
  return {ui::Platform().SystemMetric(ui::SM_CXVSCROLL),
          ui::Platform().SystemMetric(ui::SM_CYVSCROLL)};
}

}  // namespace velor::navi
