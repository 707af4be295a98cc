/*
 * Runs a word search over the explanatory notes and opens the note or the tariff texts for the
 * selected result. ExplicativasWindow holds the search inside the page set that its page control
 * displays, and maps the selected row back to a hit's key. ExplicativasCommands owns the window: a
 * confirmed search makes it if needed, and it is released when a search has no hits or is cleared.
 */
#include "windows/explicativas.h"

#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "tariff/noterecords.h"
#include "tariff/search.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using codepage::Ansi;

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
// COLORREF $E0FFFF: the page's colours until the settings are read.
constexpr ui::Color kPageColor = 0xE0FFFF;

}  // namespace

std::string ExplanatoryHeading(const char* key) {
  int chapter = 0, heading = 0;
  tariff::KeyChapterHeading(key, chapter, heading);
  char text[96];
  // A key of length 2 is a chapter, so "02" gives "Capítulo 02"; a longer one such as "0203" gives
  // "Partida 02.03".
  if (tariff::CodeKeyLength(key) == 2) {
    std::snprintf(text, sizeof text, "<center>%s<b> %02d</b><p></center><p>",
                  Ansi("Capítulo").c_str(), chapter);
  } else {
    std::snprintf(text, sizeof text, "<center>Partida<b> %02.2d.%02.2d</b><p></center><p>", chapter,
                  heading);
  }
  return text;
}

std::vector<std::string> QueryWords(const std::string& query) {
  const std::string folded = FoldAccents(query);
  std::vector<std::string> words;
  std::size_t start = 0;
  // Each pass moves start past the blank it found. With "pan de", start goes 0, 4, 7 and the loop
  // ends; two blanks in a row give end equal to start, which is skipped as an empty word.
  while (start <= folded.size()) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string::npos) end = folded.size();
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

ExplicativasWindow::ExplicativasWindow(TObjectPage& page, ExplicativasHost& host)
    : page_(page), host_(host), set_(std::make_unique<tariff::TDBNexSearch>(), kSection) {
  set_.CodeBG = kPageColor;
  set_.DescBG = kPageColor;
  page_.SetSource(&set_);
}

ExplicativasWindow::~ExplicativasWindow() {
  // The page holds a plain pointer to set_, which is destroyed after this body, so the page is
  // stopped and detached first.
  page_.SetActive(false);
  page_.SetSource(nullptr);
  try {
    set_.SaveSettings();
  } catch (const std::exception& e) {
    // A destructor passes nothing on; the settings stay as they were.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

bool ExplicativasWindow::NewSearch(const std::string& text) {
  Search().Clear();
  Search().NewSearch(text.c_str());
  if (Search().Count() == 0) {
    page_.SetActive(false);
    return false;
  }
  UpdateStatus();
  page_.SetSource(&set_);
  // Switched off and on again so that a page still active from an earlier search starts afresh
  // with the new hits.
  page_.SetActive(false);
  page_.SetActive(true);
  return true;
}

void ExplicativasWindow::Clear() {
  page_.SetActive(false);
  Search().Clear();
}

void ExplicativasWindow::UpdateStatus() {
  char text[64];
  std::snprintf(text, sizeof text, " Encontradas %d apariciones", Search().Count());
  status_ = text;
}

// Goes from the selected page item to its key, from that to its place in the result list, and from
// the entry's Tag to a hit number, which yields the key. Each step that fails returns false.
bool ExplicativasWindow::SelectedHitKey(tariff::TCodeKey& key) {
  // The parameter is a reference to the array, so sizeof covers the whole key and not a pointer; a
  // false return therefore leaves it zeroed.
  std::memset(key, 0, sizeof key);
  const auto* item = static_cast<const TDBPageItem*>(page_.Selected());
  if (item == nullptr) return false;
  const int index = Search().ResultList().IndexOf(item->Desc().Key());
  if (index < 0) return false;
  const int hit = Search().ResultList().Item(index).Tag;
  if (hit < 0 || hit >= Search().Count()) return false;
  Search().GetResultKey(hit, key);
  return true;
}

void ExplicativasWindow::OpenNote() {
  if (page_.VisibleCount() == 0) return;
  tariff::TCodeKey key;
  if (!SelectedHitKey(key)) return;
  tariff::TDBNotaNX_Lzw note;
  if (!note.FindCode(key)) return;
  std::string page = ExplanatoryHeading(key);
  // Appended by length, so the text does not depend on a terminating NUL.
  page.append(note.Text(), note.TextLength());
  host_.ShowNoteWithSearch("Nota Explicativa", page, QueryWords(Search().QueryText()));
}

void ExplicativasWindow::OpenTexts() {
  if (page_.VisibleCount() == 0) return;
  tariff::TCodeKey key;
  if (SelectedHitKey(key)) host_.ShowTexts(key);
}

ExplicativasWindow::KeyResult ExplicativasWindow::KeyDown(int key, TShiftState shift) {
  switch (key) {
    case kVkEscape:
      return KeyResult::kClose;
    case kVkReturn:
      OpenNote();
      // Enter and Space are consumed even when no row is selected or no note exists, so the main
      // window does not see them.
      return KeyResult::kConsumed;
    case kVkSpace:
      OpenTexts();
      return KeyResult::kConsumed;
    default:
      return host_.MainKeyDown(key, shift) ? KeyResult::kConsumed : KeyResult::kNone;
  }
}

void ExplicativasWindow::Shown() {
  // Loading comes first, because it may replace the colour the constructor set and the page takes
  // its colour from the result.
  set_.LoadSettings();
  page_.SetColor(set_.CodeBG);
}

int ExplicativasWindow::Resized() {
  set_.CodeColumnWidth = MeasureCodeColumn(set_.CodeFonts(), page_.Canvas(), set_.DashWidth);
  page_.Invalidate();
  return set_.CodeColumnWidth;
}

// ---- the main window's commands

ExplicativasCommands::ExplicativasCommands(ComboEditPrompt& prompt, Factory make)
    : prompt_(prompt), make_(std::move(make)) {}

ExplicativasCommands::~ExplicativasCommands() = default;

void ExplicativasCommands::Find() {
  prompt_.SetPrompt("Texto a buscar en Notas Explicativas:");
  std::string text;
  // A cancelled prompt returns before anything is touched, so an earlier window and its hits
  // remain.
  if (prompt_.Execute("", text) != kComboEditOk) return;
  if (!window_) window_ = make_();
  // The search runs before the window is shown, so a first search without hits never brings it up.
  if (window_->Logic().NewSearch(text)) {
    window_->ShowRestored();
  } else {
    Release();
  }
  // After Release the pointer is null, and the test for it keeps the count from being read through
  // it.
  enabled_ = window_ != nullptr && window_->Logic().Search().Count() > 0;
}

void ExplicativasCommands::Show() {
  if (window_) window_->ShowRestored();
}

void ExplicativasCommands::Clear() {
  enabled_ = false;
  if (!window_) return;
  window_->Logic().Clear();
  Release();
}

// Requires a window: Find has just made sure of one and Clear has checked. A visible window is
// closed before it is destroyed.
void ExplicativasCommands::Release() {
  if (window_->Visible()) window_->Close();
  window_.reset();
}

}  // namespace velor::navi
