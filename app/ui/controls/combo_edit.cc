/*
 * Holds the logic of a prompt with an answer history, and a scripted player that drives it without
 * a user. Execute starts the model, then takes queued steps until one sets an outcome. Accept
 * alone reorders the history, so a cancelled prompt leaves it as it was.
 */
#include "ui/controls/combo_edit.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/xinifile.h"
#include "ui/xwutil.h"

namespace velor::navi {

namespace {

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, ComboEditModel::kMaxEntry));
}

}  // namespace

void ComboEditModel::SetHistory(const std::vector<std::string>& history) {
  history_.clear();
  for (const std::string& item : history) history_.push_back(Cut(item));
}

void ComboEditModel::Start(const char* initial) {
  if (initial)
    entry_ = Cut(initial);
  else
    entry_ = history_.empty() ? std::string() : history_.front();
}

void ComboEditModel::SetEntry(std::string_view text) {
  entry_ = Cut(text);
}

void ComboEditModel::Accept() {
  if (entry_.empty()) return;
  for (std::size_t i = 0; i < history_.size(); ++i) {
    // With history "pan", "Cafe" and entry "CAFE", the list becomes "Cafe", "pan", while entry_
    // stays "CAFE".
    if (foundation::IniCompare(history_[i], entry_) != 0) continue;
    // Moved out before the erase, which shifts the later items and would lose the text.
    std::string found = std::move(history_[i]);
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i));
    history_.insert(history_.begin(), std::move(found));
    return;
  }
  history_.insert(history_.begin(), entry_);
  // The limit is at least 1, so the cut cannot remove the entry just put on top.
  if (history_.size() > static_cast<std::size_t>(max_history_))
    history_.resize(static_cast<std::size_t>(max_history_));
}

void ComboEditModel::Place(ui::WindowHandle form) const {
  if (center_on_active_)
    CenterOnActiveForm(form);
  else
    CenterOnScreen(form);
}

// ------------------------------------------------------------ the scripted one

void ScriptedComboEditPrompt::Fail(const std::string& description) {
  if (failure_) {
    failure_(description);
    return;
  }
  std::fprintf(stderr, "scripted prompt: %s\n", description.c_str());
  std::fflush(stderr);
  std::abort();
}

int ScriptedComboEditPrompt::Execute(const char* initial, std::string& result) {
  model_.Start(initial);
  // Recorded before any step runs, so it shows the start text and not a typed one.
  starts_.push_back(model_.Entry());
  if (form_) model_.Place(form_);
  bool selected = true;  // the start text is selected: typing replaces it
  int outcome = 0;
  while (outcome == 0) {
    if (steps_.empty()) {
      Fail("unanswered prompt '" + caption_ + "'");
      outcome = kComboEditCancel;
      break;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    switch (step.kind) {
      case Step::Kind::Type:
        // After a start text "x", typing "ab" and then "c" gives "abc": the first replaces, the
        // second appends.
        model_.SetEntry((selected ? std::string() : model_.Entry()) + step.text);
        selected = false;
        break;
      case Step::Kind::Pick:
        if (step.index < 0 || step.index >= static_cast<int>(model_.History().size())) {
          Fail("no history item " + std::to_string(step.index) + " to pick");
          // The break leaves just the switch; it is the non-zero outcome that ends the loop.
          outcome = kComboEditCancel;
          break;
        }
        model_.SetEntry(model_.History()[static_cast<std::size_t>(step.index)]);
        selected = true;
        break;
      case Step::Kind::Ok:
        if (!model_.OkEnabled()) {
          Fail("OK pressed while disabled (empty entry)");
          outcome = kComboEditCancel;
          break;
        }
        model_.Accept();
        outcome = kComboEditOk;
        break;
      case Step::Kind::Enter:
        // With an empty entry the outcome stays 0, so the prompt remains open and the next step is
        // played.
        if (model_.OkEnabled()) {
          model_.Accept();
          outcome = kComboEditOk;
        }
        break;
      case Step::Kind::Cancel:
      case Step::Kind::Escape:
        outcome = kComboEditCancel;
        break;
    }
  }
  // Filled on Cancel too, so callers must look at the outcome before using it.
  result = model_.Entry();
  return outcome;
}

}  // namespace velor::navi
