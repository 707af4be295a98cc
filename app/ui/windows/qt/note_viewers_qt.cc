/*
 * Shows note texts in one viewer that is made on first use and kept, and documents in a viewer
 * made for a single call. Margin and hint changes are passed on only to the kept one.
 */
#include "windows/qt/note_viewers_qt.h"

#include "ui/htmlview/margins.h"
#include "ui/htmlview/qt/fhtmlview.h"

namespace velor::navi::qt {

QtNoteViewers::QtNoteViewers(QWidget* owner) : owner_(owner) {}

// Defined here, where TFHtmlView is complete, as unique_ptr needs to delete it.
QtNoteViewers::~QtNoteViewers() = default;

TFHtmlView& QtNoteViewers::Shared() {
  if (shared_ == nullptr) shared_ = std::make_unique<TFHtmlView>(owner_);
  return *shared_;
}

void QtNoteViewers::ShowText(const std::string& title, const std::string& html) {
  Shared().ShowHtmlText(title, html, true);
}

void QtNoteViewers::ShowDocument(const std::string& title, const std::string& html, bool links,
                                 bool selectable) {
  // Destroyed on return, so it stays up only while ShowHtmlText() runs.
  TFHtmlView view(owner_);
  view.Viewer()->SetSelectable(selectable);
  view.ShowHtmlText(title, html, links);
}

void QtNoteViewers::ReloadPrintMargins() {
  // A viewer not made yet reads them when it is.
  if (shared_ != nullptr) LoadHtmlPrintMargins(shared_->Logic().Margins());
}

void QtNoteViewers::ApplyHintMode() {
  if (shared_ != nullptr) shared_->ApplyHintMode();
}

}  // namespace velor::navi::qt
