// The note viewers of navi32 on Qt: the shared TFHtmlView, made when first
// shown (so that start-up does not pay for it), and a new TFHtmlView,
// parented to the main window, for each document the main window opens in a
// window of its own.
#pragma once

#include <QWidget>
#include <memory>

#include "windows/note_viewers.h"

namespace velor::navi::qt {

class TFHtmlView;

class QtNoteViewers : public NoteViewers {
 public:
  // `owner` (the main window) parents every viewer and outlives this.
  explicit QtNoteViewers(QWidget* owner);
  ~QtNoteViewers() override;

  void ShowText(const std::string& title, const std::string& html) override;
  void ShowDocument(const std::string& title, const std::string& html, bool links,
                    bool selectable) override;
  void ReloadPrintMargins() override;
  // The shared viewer, once made, shows or hides its status panel by the
  // hint mode; a viewer not made yet follows it when it shows.
  void ApplyHintMode();

  TFHtmlView& Shared();

 private:
  QWidget* owner_;
  std::unique_ptr<TFHtmlView> shared_;
};

}  // namespace velor::navi::qt
