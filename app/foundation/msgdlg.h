// The program's message and input dialogs: message boxes with a chosen icon
// and button set (information, error, yes/no question, fatal error), the
// one-line text prompt and the integer prompt. They are built at run time
// through the GUI layer; captions and texts are Windows-1252, button
// captions come from the string table.
//
// In the texts given to the *Str, *Fmt and *Res boxes, the two characters
// backslash and n stand for a line break.
#pragma once

#include <string>
#include <vector>

#include "foundation/tstring.h"
#include "foundation/vtarg.h"
#include "ui/dialog_layout.h"
#include "ui/dialogs.h"

namespace velor::foundation {

// Message kinds: the system icon shown.
inline constexpr int mkExclamation = 0;
inline constexpr int mkError = 1;
inline constexpr int mkInformation = 2;
inline constexpr int mkQuestion = 3;
inline constexpr int mkNone = 4;

// Button numbers (caption string 5032 + number) and the modal results.
inline constexpr int mbYes = 0;       // "&Sí", 6
inline constexpr int mbNo = 1;        // "&No", 7
inline constexpr int mbOK = 2;        // "Aceptar", 1
inline constexpr int mbCancel = 3;    // "Cancelar", 2
inline constexpr int mbAbort = 4;     // "&Abortar", 3
inline constexpr int mbRetry = 5;     // "&Reintentar", 4
inline constexpr int mbIgnore = 6;    // "&Ignorar", 5
inline constexpr int mbAll = 7;       // "&Todo", 8
inline constexpr int mbHelp = 8;      // "Ayuda", 44
inline constexpr int mbYesToAll = 9;  // "Sí a Todo", 45
inline constexpr int mbNoToAll = 10;  // "No a Todo", 46
inline constexpr int kButtonCount = 11;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrHelp = 44;
inline constexpr int mrYesToAll = 45;
inline constexpr int mrNoToAll = 46;

// Sets the width of the message text column; 0 or less: half the screen.
void SetMsgDlgWidth(int width);

// A message dialog built and not shown: what the GUI layer is given and its
// layout at the screen's metrics.
struct TMsgDlg {
  ui::MessageDialog dialog;
  ui::MessageLayout layout;
};

// Builds the dialog: caption ("@notit": no caption bar), text, kind (0..4;
// any other value shows no icon), one button per distinct number in list
// order (numbers outside 0..10 are left out), focus on the button `focus`
// when listed. Numbers 0 and 2 are default buttons, 1 and 3 cancel buttons;
// with both 0 and 2, only 2 is default; with both 1 and 3, only 3 cancels;
// 2 without 3 also cancels. Enter presses the focused button, else the
// default; Esc the first cancel button in list order, else nothing.
TMsgDlg CreateMsgDlg(const char* caption, const char* text, int kind,
                     const std::vector<int>& buttons, int focus);

// Shows the default cursor, builds the dialog, places it at (left, top)
// when both are 0 or more (else centred on the screen), shows it modally,
// restores the cursor and lets pending events run; returns the modal result.
// The help context is kept for the callers' sake: the program has no help.
// Without a GUI the box goes to stderr and gives the cancel button's result
// (else the default's, else mrNone).
int MsgDlgPos(const char* caption, const char* text, int kind, const std::vector<int>& buttons,
              int focus, int help_context, int left, int top);
// MsgDlgPos centred.
int MsgDlg(const char* caption, const char* text, int kind, const std::vector<int>& buttons,
           int focus);

// Information box: kind 2, Aceptar alone and focused.
void InfoBoxStr(const char* caption, const TString& str);
void InfoBox(const char* caption, const char* text);
void InfoBoxFmt(const char* caption, const char* format, VtArgs args);
void InfoBoxResFmt(const char* caption, int number, VtArgs args);

// Error box: a beep, caption "Error" when nil, kind 1, Aceptar alone.
void ErrorBoxStr(const char* caption, const TString& str);
void ErrorBox(const char* caption, const char* text);
void ErrorBoxFmt(const char* caption, const char* format, VtArgs args);
void ErrorBoxRes(const char* caption, int number);
void ErrorBoxResFmt(const char* caption, int number, VtArgs args);

// Yes/No question (kind 3), Yes focused when `yes_focused`, else No; true
// for Yes.
bool ConfirmStr(bool yes_focused, const char* caption, const TString& str);
bool ConfirmResFmt(bool yes_focused, const char* caption, int number, VtArgs args);

// Fatal errors: in raise mode an Exception with the text is raised; else a
// beep, an error box captioned "Error", the application told to terminate,
// pending events run, and the process ends with `exit_code` (through the GUI
// layer's ExitProcess).
void SetFatalErrorRaise(bool on);
[[noreturn]] void FatalErrorStr(int exit_code, const TString& str);
[[noreturn]] void FatalError(int exit_code, const char* text);
[[noreturn]] void FatalErrorResFmt(int exit_code, int number, VtArgs args);

// InputQueryEx flags.
inline constexpr unsigned kInputCollapseSpaces = 1;  // CollapseSpaces on the answer
inline constexpr unsigned kInputEmptyIsFalse = 2;    // an empty answer gives false

// The one-line prompt, centred on the screen: `initial` shown all selected,
// at most `max_length` bytes (outside 1..255: 255). On Aceptar the answer goes
// to `buffer`, then the flags apply; true on Aceptar (unless flag 2 and the
// answer is empty). Cancel leaves `buffer` as it was and gives false.
bool InputQueryEx(const char* caption, const char* prompt, const char* initial, std::string& buffer,
                  int max_length, unsigned flags);
// InputQueryEx with both flags.
bool InputQuery(const char* caption, const char* prompt, const char* initial, std::string& buffer,
                int max_length);

// Asks for an integer until one is valid or the prompt is cancelled: the
// initial text is `start` in decimal when `show_start`, else empty; at most 8
// characters. A text that is no integer, or one outside -32768..32767, gives
// a beep and the error box 5043 with the text, `value` becomes 0 and the
// question comes again. Cancel or an empty answer gives false; a valid
// answer is stored in `value` and gives true.
bool InputIntegerEx(const char* caption, const char* prompt, int& value, int start,
                    bool show_start);
bool InputInteger(const char* caption, const char* prompt, int& value);

}  // namespace velor::foundation
