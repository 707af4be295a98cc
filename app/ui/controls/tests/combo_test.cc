// The combo box's click filter as event sequences, and the history prompt
// played through its scripted implementation: the start entry, OK only for
// an entry, the most-recent-first history and the centring.
#include <gtest/gtest.h>

#include "ui/controls/combo_box_ex.h"
#include "ui/controls/combo_edit.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

// Events: O opens the list, E is Enter (the highlighted item picked), pN a
// mouse pick of N, X is Esc, kN a key with the list closed that moves to N.
void Play(TComboBoxEx& combo, const std::string& events) {
  // Turns each letter into one call on the combo, in order. "k2Op4" becomes ClosedKey(2),
  // DropDown(), Pick(4).
  for (std::size_t i = 0; i < events.size(); ++i) {
    const char e = events[i];
    int n = -1;
    // A digit after the letter is its argument and is skipped by the ++i, so the loop does not
    // take it for an event. Without one, n stays -1. Indexes are single digits, 0 to 9.
    if (i + 1 < events.size() && events[i + 1] >= '0' && events[i + 1] <= '9') n = events[++i] - '0';
    switch (e) {
      case 'O': combo.DropDown(); break;
      case 'E': combo.Pick(); break;
      case 'p': combo.Pick(n); break;
      case 'X': combo.Escape(); break;
      case 'k': combo.ClosedKey(n); break;
      default: FAIL() << "event " << e;
    }
  }
}

// Each case starts on item 1 of five. Opening and leaving the list, or picking item 1 again, gives
// no click. "k2k2" gives one, as the second key changes nothing, and "k2Op4" gives two. In
// csSimple even a key that stays on item 1 clicks.
TEST(ComboBoxEx, ClicksOnlyOnARealChange) {
  struct Case {
    const char* events;
    TComboStyle style;
    int index;
    int clicks;
  } cases[] = {
      {"OX", TComboStyle::csDropDown, 1, 0},
      {"X", TComboStyle::csDropDown, 1, 0},
      {"OE", TComboStyle::csDropDown, 1, 0},
      {"Op3", TComboStyle::csDropDown, 3, 1},
      {"Op4", TComboStyle::csDropDownList, 4, 1},
      {"Op1", TComboStyle::csDropDownList, 1, 0},
      {"k2", TComboStyle::csDropDownList, 2, 1},
      {"k2k2", TComboStyle::csDropDownList, 2, 1},
      {"k2Op4", TComboStyle::csDropDownList, 4, 2},
      {"k2OX", TComboStyle::csDropDownList, 2, 1},
      {"k1", TComboStyle::csSimple, 1, 1},
  };
  for (const Case& c : cases) {
    TComboBoxEx combo;
    combo.SetStyle(c.style);
    combo.SetCount(5);
    combo.SetItemIndex(1);
    int clicks = 0;
    // Set after the start index, so choosing item 1 does not count.
    combo.OnClick = [&] { ++clicks; };
    Play(combo, c.events);
    EXPECT_EQ(combo.ItemIndex(), c.index) << c.events;
    EXPECT_EQ(clicks, c.clicks) << c.events;
    EXPECT_FALSE(combo.DroppedDown()) << c.events;
  }
}

TEST(ComboBoxEx, SetItemIndexAndClick) {
  TComboBoxEx combo;
  combo.SetCount(3);
  int clicks = 0;
  combo.OnClick = [&] { ++clicks; };
  combo.SetItemIndexAndClick(2);
  combo.SetItemIndexAndClick(2);
  // The three calls together make two clicks, and 7, beyond the last index 2, leaves no item
  // selected.
  combo.SetItemIndexAndClick(7);  // out of range: none
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(clicks, 2);
}

using Step = ScriptedComboEditPrompt;
using History = std::vector<std::string>;

TEST(ComboEditPrompt, StartEntryAndOkOnlyForAnEntry) {
  ui::headless::Headless ui;
  struct Case {
    const char* initial;
    History history;
    const char* start;
  } cases[] = {
      {"Bovinos", {"Caballos"}, "Bovinos"},
      {nullptr, {"Caballos", "Asnos"}, "Caballos"},
      {nullptr, {}, ""},
  };
  // A given text wins over the history, nullptr takes the first history item, and with no history
  // the entry starts empty. Cancel leaves the history as it was.
  for (const Case& c : cases) {
    ScriptedComboEditPrompt prompt;
    prompt.SetHistory(c.history);
    prompt.Queue(Step::Escape());
    std::string result = "unchanged";
    EXPECT_EQ(prompt.Execute(c.initial, result), kComboEditCancel);
    EXPECT_EQ(prompt.StartEntries().back(), c.start);
    EXPECT_EQ(result, c.start) << "the entry is handed back on Cancel too";
    EXPECT_EQ(prompt.History(), c.history);
  }

  // One prompt serves the four runs below, so each run starts with the history the last one left.
  ScriptedComboEditPrompt prompt;
  std::vector<std::string> failures;
  // Collects failures so that the last run can provoke one on purpose.
  prompt.SetFailureHandler([&](const std::string& d) { failures.push_back(d); });
  prompt.Queue(Step::Enter());  // an empty entry: Enter does nothing
  prompt.Queue(Step::Type("Caf\xE9"));
  prompt.Queue(Step::Enter());
  std::string result;
  EXPECT_EQ(prompt.Execute(nullptr, result), kComboEditOk);
  EXPECT_EQ(result, "Caf\xE9");
  EXPECT_EQ(prompt.History(), (History{"Caf\xE9"}));
  EXPECT_TRUE(failures.empty());

  prompt.Queue(Step::Type("t\xE9"));  // replaces the selected start text
  // Typing an empty text leaves the entry as it is, so OK still returns the word typed before.
  prompt.Queue(Step::Type(""));
  prompt.Queue(Step::Ok());
  EXPECT_EQ(prompt.Execute(nullptr, result), kComboEditOk);
  EXPECT_EQ(result, "t\xE9");
  // The history is now "té", "Café", so item 1 is "Café". Accepting it moves it back to the top,
  // which gives the order checked at the end.
  prompt.Queue(Step::Pick(1));
  prompt.Queue(Step::Ok());
  EXPECT_EQ(prompt.Execute("", result), kComboEditOk);
  EXPECT_EQ(result, "Caf\xE9") << "a picked history item";

  // The entry starts empty, so OK is disabled. The press goes to the failure handler, Execute
  // reports Cancel and the history does not change.
  prompt.Queue(Step::Ok());
  EXPECT_EQ(prompt.Execute("", result), kComboEditCancel);
  ASSERT_EQ(failures.size(), 1u) << "OK pressed while disabled fails the test";
  EXPECT_EQ(prompt.History(), (History{"Caf\xE9", "t\xE9"}));
}

// "texto 0" comes first and so counts as the most recent; the last one is the oldest, and the
// first to be dropped.
History Numbered(int n) {
  History h;
  for (int i = 0; i < n; ++i) h.push_back("texto " + std::to_string(i));
  return h;
}

TEST(ComboEditModel, MostRecentFirstHistory) {
  struct Case {
    const char* name;
    int max_history;
    History before;
    const char* entry;
    History after;
  } cases[] = {
      {"new on top", 10, {"a", "b"}, "c", {"c", "a", "b"}},
      {"full at 10 drops the oldest", 10, Numbered(10), "nuevo",
       [] { History h = Numbered(9); h.insert(h.begin(), "nuevo"); return h; }()},
      {"full at 20 drops the oldest", 20, Numbered(20), "nuevo",
       [] { History h = Numbered(19); h.insert(h.begin(), "nuevo"); return h; }()},
      {"existing moves up keeping its spelling", 20, Numbered(20), "TEXTO 7",
       [] { History h = Numbered(20); h.erase(h.begin() + 7); h.insert(h.begin(), "texto 7"); return h; }()},
      {"Latin-1 letters fold too", 10, {"Espa\xF1" "a", "Francia"}, "ESPA\xD1" "A",
       {"Espa\xF1" "a", "Francia"}},
      {"an over-long stored history is trimmed", 3, {"a", "b", "c", "d", "e"}, "f",
       {"f", "a", "b"}},
      {"first entry", 10, {}, "a", {"a"}},
  };
  // Accepting an entry puts it on top and then cuts the list to the maximum. With a maximum of 3,
  // "f" on top of a to e leaves f, a, b. An entry already stored moves up without adding one, so a
  // full list of 20 loses nothing.
  for (const Case& c : cases) {
    ComboEditModel model;
    model.SetMaxHistory(c.max_history);
    model.SetHistory(c.before);
    model.SetEntry(c.entry);
    ASSERT_TRUE(model.OkEnabled());
    model.Accept();
    EXPECT_EQ(model.History(), c.after) << c.name;
  }
  ComboEditModel model;
  EXPECT_EQ(model.MaxHistory(), 10);
  EXPECT_TRUE(model.CenterOnActive());
  // Both ways in cut a text to kMaxEntry characters: the entry itself and each stored history
  // item.
  model.SetEntry(std::string(300, 'x'));
  EXPECT_EQ(model.Entry().size(), ComboEditModel::kMaxEntry);
  model.SetHistory({std::string(260, 'y')});
  EXPECT_EQ(model.History().front().size(), ComboEditModel::kMaxEntry);
}

TEST(ComboEditPrompt, CentredOverTheActiveWindowOrTheScreen) {
  ui::headless::Headless ui;
  const ui::WindowHandle main = ui.AddWindow({{100, 100, 900, 700}, ui::WindowState::Normal});
  const ui::WindowHandle form = ui.AddWindow({{0, 0, 300, 150}, ui::WindowState::Normal});
  ui.SetActiveWindow(main);
  ScriptedComboEditPrompt prompt(form);
  prompt.Queue(Step::Escape());
  std::string result;
  prompt.Execute("x", result);
  // The main window's centre is (500, 400). A form of 300 x 150 around it starts at 500 - 150 =
  // 350 and 400 - 75 = 325, and keeps its size.
  EXPECT_EQ(ui.GetWindowPlacement(form)->normal, (ui::Rect{350, 325, 650, 475}));

  prompt.Model().SetCenterOnActive(false);
  prompt.Queue(Step::Escape());
  prompt.Execute("x", result);
  // The same form around the headless screen's centre, (960, 540): 960 - 150 = 810 and 540 - 75 =
  // 465. The main window is still active but no longer counts.
  EXPECT_EQ(ui.GetWindowPlacement(form)->normal, (ui::Rect{810, 465, 1110, 615}));
}

}  // namespace
}  // namespace velor::navi
