// Scripted answers to the modal dialogs of the headless platform. A test
// queues answers before the code under test opens its dialogs; each dialog
// takes answers from the front of the queue until one closes it (a key that
// does nothing in that dialog, such as Esc in a Yes/No box, is taken and the
// dialog waits for the next).
#pragma once

#include <optional>
#include <string>

#include "ui/font.h"

namespace velor::ui::headless {

enum class Key { Enter, Escape, Space, Tab };

struct Answer {
  enum class Kind { Button, Result, Key, Alt, Type, TypeOnly, ChooseFont, Menu };
  Kind kind = Kind::Key;
  std::string text;  // Button: caption ("&" and ASCII case ignored); Type: typed bytes
  int result = 0;    // Result: the modal result of the button to press; Menu: the item
  ui::headless::Key key = Key::Enter;
  char mnemonic = 0;                       // Alt: the letter
  Font font;                               // ChooseFont: the font picked
  std::optional<std::string> for_caption;  // the caption the dialog must have

  // Clicks the button with this caption.
  static Answer Button(std::string caption) {
    return Make(Kind::Button).WithText(std::move(caption));
  }
  // Clicks the button that gives `result` (IDYES, IDOK, ...).
  static Answer Result(int result) {
    Answer a = Make(Kind::Result);
    a.result = result;
    return a;
  }
  static Answer Press(ui::headless::Key key) {
    Answer a = Make(Kind::Key);
    a.key = key;
    return a;
  }
  // Alt+letter: the button (or label) whose mnemonic is that letter.
  static Answer Alt(char letter) {
    Answer a = Make(Kind::Alt);
    a.mnemonic = letter;
    return a;
  }
  // Types into the input prompt's edit (replacing its selected text), then Enter.
  static Answer Type(std::string text) { return Make(Kind::Type).WithText(std::move(text)); }
  // Types without pressing a key; the next answer goes on in the same dialog.
  static Answer TypeOnly(std::string text) {
    return Make(Kind::TypeOnly).WithText(std::move(text));
  }
  // Chooses item `index` of a pop-up menu (a menu is dismissed by
  // Press(Key::Escape)).
  static Answer Menu(int index) {
    Answer a = Make(Kind::Menu);
    a.result = index;
    return a;
  }
  // Picks `font` in the font dialog and accepts it.
  static Answer ChooseFont(Font font) {
    Answer a = Make(Kind::ChooseFont);
    a.font = std::move(font);
    return a;
  }

  // The answer is meant for a dialog with this caption; another one failing.
  Answer For(std::string caption) && {
    for_caption = std::move(caption);
    return std::move(*this);
  }

 private:
  static Answer Make(Kind kind) {
    Answer a;
    a.kind = kind;
    return a;
  }
  Answer WithText(std::string t) && {
    text = std::move(t);
    return std::move(*this);
  }
};

}  // namespace velor::ui::headless
