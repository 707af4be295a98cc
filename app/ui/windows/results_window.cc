/*
 * Keeps the texts window in step with the row selected in the list of search hits, and puts the
 * windows back in order when the list closes. The constructor hooks the page's change event to
 * Change, which finds the row's first hit and sends the texts window there. ShowResults refills
 * the page from the search with that event silenced. Shown and Choose set return_on_close_, Esc
 * sets it again, and Closed reads it to decide where the texts window ends up.
 */
#include "windows/results_window.h"

#include <cstring>
#include <memory>

#include "tariff/search.h"
#include "windows/app_windows.h"
#include "windows/main_window.h"
#include "windows/page_header.h"

namespace velor::navi {

ResultsWindow::ResultsWindow(TObjectPage& page, TNewHeader& header, MainWindow& main)
    : page_(page), header_(header), main_(main), source_(std::make_unique<tariff::TDBSearch>()) {
  SetUpDescriptionHeader(header_);
  page_.OnChange = [this](TObjectPage&, TObjectPageItem* item) { Change(item); };
}

ResultsWindow::~ResultsWindow() {
  // The page and the header outlive this object, so the callback that holds this and the pointer
  // to source_ are cleared before the members go.
  header_.BeforeChange = nullptr;
  page_.OnChange = nullptr;
  page_.SetActive(false);
  page_.SetSource(nullptr);
}

void ResultsWindow::SetReturnCode(const char* key) {
  tariff::ClearCodeKey(return_code_);
  // At most sizeof return_code_ - 1 bytes are copied, so the last byte stays as ClearCodeKey left
  // it.
  std::memcpy(return_code_, key, strnlen(key, sizeof return_code_ - 1));
}

void ResultsWindow::ShowResults() {
  auto change = std::move(page_.OnChange);
  // The event stays empty during the refill, so Change cannot move the texts window; Restore puts
  // it back on leaving, even by an exception.
  page_.OnChange = nullptr;
  struct Restore {
    TObjectPage& page;
    std::function<void(TObjectPage&, TObjectPageItem*)>& change;
    ~Restore() { page.OnChange = std::move(change); }
  } restore{page_, change};
  page_.SetSource(&source_);
  source_.ReadFailuresAgain();  // new results: their own failures are news
  page_.SetActive(false);
  page_.SetActive(true);
}

void ResultsWindow::GetSelectedCode(tariff::TCodeKey& key) const {
  tariff::ClearCodeKey(key);
  const TObjectPageItem* item = page_.Selected();
  if (item == nullptr) return;
  std::memcpy(key, static_cast<const TDBPageItem*>(item)->Desc().Key(), sizeof key);
}

void ResultsWindow::Change(TObjectPageItem* item) {
  if (item == nullptr) return;
  const char* code = static_cast<TDBPageItem*>(item)->Desc().Key();
  tariff::TCustomSearch& search = Search();
  // A code the result list does not hold raises; the row and the list
  // disagree only when the list changed under the page.
  const int first_hit = search.ResultList().Search(code).Tag;
  tariff::TCodeKey hit;
  search.GetResultKey(first_hit, hit);
  if (TextsView* texts = Windows().texts) texts->GotoCode(hit);
}

void ResultsWindow::RefreshList() {
  source_.LoadSettings();
  page_.Invalidate();
}

void ResultsWindow::SetSearchButton(bool down) {
  main_.Menu().SearchDown = down;
  if (OnMainStateChanged) OnMainStateChanged();
}

void ResultsWindow::Shown() {
  SetSearchButton(true);
  // Set again at each opening, so a Choose from an earlier one does not carry over.
  return_on_close_ = true;
  RefreshList();
  Resized();
}

void ResultsWindow::Resized() {
  source_.CodeColumnWidth =
      MeasureCodeColumn(source_.CodeFonts(), page_.Canvas(), source_.DashWidth);
  header_.SetSectionWidth(0, source_.CodeColumnWidth);
  page_.Invalidate();
}

ResultsWindow::KeyResult ResultsWindow::KeyDown(int key, TShiftState shift) {
  if (key == kVkEscape) {
    return_on_close_ = true;
    return KeyResult::kClose;
  }
  return main_.FormKeyDown(key, shift) ? KeyResult::kConsumed : KeyResult::kNone;
}

void ResultsWindow::Closed() {
  SetSearchButton(false);
  // With an empty list the button still goes up, but no window is moved or brought forward.
  if (source_.Count() <= 0) return;
  AppWindows& w = Windows();
  const bool duties_visible = w.duties != nullptr && w.duties->Visible();
  if (return_on_close_) {
    // No code was shown when the list opened: there is nothing to go back to.
    if (w.texts != nullptr && return_code_[0] != 0) w.texts->GotoCode(return_code_);
  } else if (!duties_visible && w.texts != nullptr) {
    // Reached after a choice with no duties window visible. With duties visible, the block below
    // picks the front window: texts if it is visible too, else duties.
    w.texts->Show();
  }
  if (w.texts != nullptr && w.texts->Visible()) {
    w.texts->Show();
  } else if (w.duties != nullptr && w.duties->Visible()) {
    w.duties->Show();
  }
}

}  // namespace velor::navi
