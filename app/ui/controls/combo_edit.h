// The history prompt: the small modal question behind every search, with a
// most-recent-first list of earlier answers. ComboEditModel holds its logic;
// ComboEditPrompt is what callers use, shown by the Qt form TComboEditForm
// in the program and by ScriptedComboEditPrompt in tests.
//
//   prompt.SetHistory(history);
//   std::string text;
//   if (prompt.Execute(nullptr, text) == kComboEditOk) history = prompt.History();
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform.h"

namespace velor::navi {

inline constexpr int kComboEditOk = 1;      // mrOk
inline constexpr int kComboEditCancel = 2;  // mrCancel

class ComboEditModel {
 public:
  // The entry's MaxLength.
  static constexpr std::size_t kMaxEntry = 250;

  // 10 after creation; the main window sets 20.
  int MaxHistory() const { return max_history_; }
  void SetMaxHistory(int n) { max_history_ = n < 1 ? 1 : n; }
  // Centred over the active window (else on the screen) when shown.
  bool CenterOnActive() const { return center_on_active_; }
  void SetCenterOnActive(bool on) { center_on_active_ = on; }

  // The history, most recent first; entries are cut to kMaxEntry bytes.
  void SetHistory(const std::vector<std::string>& history);
  const std::vector<std::string>& History() const { return history_; }

  // Execute's start: the entry is `initial` when given, else the first
  // history item, else empty.
  void Start(const char* initial);
  const std::string& Entry() const { return entry_; }
  // The entry changed (typed or picked); cut to kMaxEntry bytes.
  void SetEntry(std::string_view text);
  // OK is enabled only for a non-empty entry.
  bool OkEnabled() const { return !entry_.empty(); }

  // OK pressed: the entry is looked up in the history ignoring case (the
  // settings file's CP1252 fold); an item found keeps its spelling and moves
  // to the top; a new entry goes on top and the history is cut from the
  // bottom to MaxHistory. requires: OkEnabled().
  void Accept();

  // The form is shown: centred by the rules above.
  void Place(ui::WindowHandle form) const;

 private:
  int max_history_ = 10;
  bool center_on_active_ = true;
  std::vector<std::string> history_;
  std::string entry_;
};

// What callers of the prompt use.
class ComboEditPrompt {
 public:
  virtual ~ComboEditPrompt() = default;
  virtual void SetCaption(std::string_view caption) = 0;  // the window's
  virtual void SetPrompt(std::string_view text) = 0;      // the label "Text"
  virtual void SetHistory(const std::vector<std::string>& history) = 0;
  // Shows the prompt modally from `initial` (nullptr: the first history
  // item); `result` gets the entry; kComboEditOk or kComboEditCancel.
  virtual int Execute(const char* initial, std::string& result) = 0;
  // The history after the last Execute, most recent first.
  virtual std::vector<std::string> History() const = 0;
  virtual ComboEditModel& Model() = 0;
};

// The prompt for tests: each Execute plays steps from the front of the
// script until one closes it, through the same model the form uses. A press
// on OK while it is disabled, or an Execute with no step left, goes to the
// failure handler (the default prints and aborts); the prompt then gives
// Cancel.
class ScriptedComboEditPrompt : public ComboEditPrompt {
 public:
  struct Step {
    enum class Kind { Type, Pick, Ok, Cancel, Enter, Escape };
    Kind kind = Kind::Ok;
    std::string text;  // Type
    int index = 0;     // Pick
  };
  // Types into the entry: the first typing replaces the selected start text.
  static Step Type(std::string text) { return {Step::Kind::Type, std::move(text), 0}; }
  // Picks history item `index` from the drop-down list.
  static Step Pick(int index) { return {Step::Kind::Pick, {}, index}; }
  static Step Ok() { return {Step::Kind::Ok, {}, 0}; }
  static Step Cancel() { return {Step::Kind::Cancel, {}, 0}; }
  // Enter presses OK only when it is enabled; Esc cancels.
  static Step Enter() { return {Step::Kind::Enter, {}, 0}; }
  static Step Escape() { return {Step::Kind::Escape, {}, 0}; }

  // `form`: the window the prompt pretends to be (for the centring); 0: none.
  explicit ScriptedComboEditPrompt(ui::WindowHandle form = 0) : form_(form) {}

  void Queue(Step step) { steps_.push_back(std::move(step)); }
  std::size_t PendingSteps() const { return steps_.size(); }
  using FailureHandler = std::function<void(const std::string& description)>;
  void SetFailureHandler(FailureHandler handler) { failure_ = std::move(handler); }
  // The entries shown at each Execute's start.
  const std::vector<std::string>& StartEntries() const { return starts_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Prompt() const { return prompt_; }

  void SetCaption(std::string_view caption) override { caption_ = std::string(caption); }
  void SetPrompt(std::string_view text) override { prompt_ = std::string(text); }
  void SetHistory(const std::vector<std::string>& history) override { model_.SetHistory(history); }
  int Execute(const char* initial, std::string& result) override;
  std::vector<std::string> History() const override { return model_.History(); }
  ComboEditModel& Model() override { return model_; }

 private:
  void Fail(const std::string& description);

  ui::WindowHandle form_;
  ComboEditModel model_;
  std::deque<Step> steps_;
  FailureHandler failure_;
  std::vector<std::string> starts_;
  std::string caption_;
  std::string prompt_;
};

}  // namespace velor::navi
