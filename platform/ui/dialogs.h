// Modal dialogs of the GUI layer: message boxes with any button set, the
// one-line input prompt, the save dialog, font choice and printer set-up;
// and the Windows MessageBox call (MB_ flags in, ID results out) built on
// them.
//
// Keys in every message dialog: Enter presses the focused button (else the
// default one), Space the focused button, Esc the cancel button (nothing when
// there is none), Tab moves the focus to the next button, Alt+letter presses
// the button whose caption has that mnemonic.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::ui {

// The system's predefined icons, numbered as the message dialog kinds.
enum class MessageIcon { Exclamation = 0, Error = 1, Information = 2, Question = 3, None = 4 };

struct MessageButton {
  std::string caption;  // Windows-1252, "&" marks the mnemonic
  int result = 0;       // the modal result the button gives
  friend bool operator==(const MessageButton&, const MessageButton&) = default;
};

struct MessageDialog {
  std::string caption;      // title bar text (Windows-1252)
  bool caption_bar = true;  // false: a window without caption bar
  std::string text;         // word-wrapped; CR, LF and CR LF break lines
  MessageIcon icon = MessageIcon::None;
  std::vector<MessageButton> buttons;  // in order, left to right
  int default_button = -1;             // index pressed by Enter without focus, -1 none
  int cancel_button = -1;              // index pressed by Esc, -1 none
  int focus_button = -1;               // index focused at the start, -1 none
  int text_width = 0;                  // width of the text column; 0: half the screen
  std::optional<Point> position;       // top-left; nullopt: centred (below)
  bool centre_on_screen = false;       // centred on the screen, not on the active window
};

struct InputDialog {
  std::string caption;
  bool caption_bar = true;
  std::string prompt;
  std::string initial;            // shown all selected
  int max_length = 255;           // bytes the edit accepts
  std::string ok_caption;         // default button, result 1
  std::string cancel_caption;     // cancel button, result 2
  bool centre_on_screen = false;  // centred on the screen, not on the active window
};

// The desktop's save dialog: it offers `suggested_name` in the folder last
// used (at first the user's documents folder) and lists the files of the
// filter; a name typed without the extension gets it.
struct SaveFileDialog {
  std::string caption;         // Windows-1252
  std::string suggested_name;  // Windows-1252: a file name without folder
  std::string filter_name;     // Windows-1252, e.g. "Documentos PDF"
  std::string extension;       // without the dot, e.g. "pdf"
};

// Windows MessageBox flags and results.
enum MessageBoxFlags : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x0,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFMASK = 0xF00,
};

enum DialogResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// The caption of the button that gives `id` (IDOK .. IDNO) in MessageBox:
// the program's Spanish captions ("&Sí", "&No", "Aceptar", "Cancelar",
// "&Abortar", "&Reintentar", "&Ignorar").
std::string ButtonCaption(int id);

// The dialog MessageBox shows for `flags`: the Windows button set in Windows
// order, default and focus from MB_DEFBUTTONn (the first when out of range),
// Esc on the Cancel button, on OK in an OK-only box, else on nothing.
MessageDialog MessageBoxDialog(std::string_view text, std::string_view caption, unsigned flags);

// Shows MessageBoxDialog through the installed platform, centred on the active
// window; returns the ID of the button pressed.
int MessageBox(std::string_view text, std::string_view caption, unsigned flags);

}  // namespace velor::ui
