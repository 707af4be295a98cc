// The layer's modal dialogs as Qt dialogs: message boxes with any button set,
// the one-line input prompt, the save and the font dialogs. Their widgets sit where the layer's dialog
// layout puts them (ui/dialog_layout.h), texts drawn with the layer's
// DrawText so that they wrap where the layout measured them. Keys follow the
// layer's rules: Enter presses the focused button (else the default one), Esc
// the cancel button (nothing without one), Tab moves between buttons,
// Alt+letter presses a mnemonic.
#pragma once

#include <optional>
#include <string>

#include <QMargins>
#include <QString>
#include <QWidget>

class QDialog;

#include "ui/dialogs.h"
#include "ui/geometry.h"

namespace velor::ui::qt {

// Where a dialog goes: centred over `centre_over` (or over `screen` when the
// dialog asks to be centred on the screen), kept inside `area`; `screen` also
// gives the width the layout takes its text width from. `owner`, the window
// it is asked from, keeps it above that window (nullptr: none).
struct DialogPlace {
  Rect centre_over;
  Rect area;
  Rect screen;
  QWidget* owner = nullptr;
};

// While a new dialog is handed to the thread's creation hooks (ui/cbt_hook.h),
// the window it is asked from stands as the active window (nullptr: none),
// as it was when the dialog was made: by the time its frame is known and it
// is placed again, the dialog itself has taken the focus.
class CreatingOver {
 public:
  explicit CreatingOver(QWidget* asking);
  ~CreatingOver();
  CreatingOver(const CreatingOver&) = delete;
  CreatingOver& operator=(const CreatingOver&) = delete;
  static bool Pinned();
  static QWidget* Window();

 private:
  bool was_pinned_;
  QWidget* was_;
};

// The frame a top-level window has around its client area (none before its
// first show, and for nullptr).
QMargins FrameMarginsOf(const QWidget* window);

// Places a dialog that Qt lays out (the save, font, printer and page set-up
// dialogs) as the boxes are placed: centred on `over`, the window it is
// asked from (the screen without one), inside the work area, and centred
// again from its own frame once that is known; the thread's creation hooks
// may move it. Call before it shows.
void CentreOnWindow(QDialog& dialog, QWidget* over);

// Shows `dialog` modally; the result of the button pressed.
int ExecMessageDialog(const MessageDialog& dialog, const DialogPlace& place);

// Shows the prompt modally; the accepted text, or nullopt when cancelled.
std::optional<std::string> ExecInputDialog(const InputDialog& dialog, const DialogPlace& place);

// The save dialog, centred on `asking`: it starts in `folder` (the
// documents folder when empty) and leaves there the folder of the file
// chosen. The path in the file system's encoding, or nullopt when cancelled.
std::optional<std::string> ExecSaveFileDialog(const SaveFileDialog& dialog, QString& folder,
                                              QWidget* asking);

// The font dialog on `font`, centred on `asking`; keeps the font's Windows
// name when the chosen family is the one that name stands for.
bool ExecFontDialog(Font& font, QWidget* asking);

}  // namespace velor::ui::qt
