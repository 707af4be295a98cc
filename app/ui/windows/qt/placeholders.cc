/*
 * Stands in for the duties window with a label that shows the formatted code, and forwards note
 * documents to the callback given at construction.
 */
#include "windows/qt/placeholders.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <cstring>

#include "ui/qt/qt_convert.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {

using ui::qt::FromAnsi;

DutiesPlaceholder::DutiesPlaceholder(std::function<void(const std::string&, const std::string&)> show_note)
    : show_note_(std::move(show_note)) {
  setObjectName("FDerechos");
  setWindowTitle(FromAnsi(AppCaption("Derechos")));
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName("Code");
  layout->addWidget(label_);
}

void DutiesPlaceholder::ShowCode(const char* key) {
  tariff::TDottedCode dotted;
  tariff::FormatCode(key, dotted);
  shown_ = dotted;
  label_->setText(FromAnsi(shown_));
}

// Queued, so the caller's handler finishes before the window closes; with `this` as context, the
// call is dropped if the window is destroyed first.
void DutiesPlaceholder::PostClose() {
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

void DutiesPlaceholder::ShowNoteDocument(const std::string& title, const std::string& html) {
  // Calling an empty std::function would throw.
  if (show_note_) show_note_(title, html);
}

}  // namespace velor::navi::qt
