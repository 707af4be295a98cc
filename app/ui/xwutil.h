// Small services every window of the program uses: the message box all its
// warnings go through, window placing, the caption of secondary windows, the
// fixed-width number field of the export file, accent folding, the user
// profile chosen on the command line, and opening the settings file and the
// maker's web site with the desktop's programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/programargs.h"
#include "ui/geometry.h"
#include "ui/platform.h"

namespace velor::navi {

// The platform's message box (MB_ flags, ID result), centred on the active
// window inside the screen's work area by the centring hook (ui/xdlghook.h),
// installed before the box and removed after it, also when it throws; button
// captions come from the program's string table once it is installed in the
// GUI layer.
int CenteredMessageBox(std::string_view text, std::string_view caption, unsigned flags);

// The primary screen less its task bars and panels (the whole screen when
// the desktop reports no such area).
void GetWorkArea(ui::Rect& rect);

// Moves a top-level window in the normal state to the middle of the screen,
// size kept; minimised, maximised and full-screen windows stay as they are.
// Unknown handles: nothing.
void CenterOnScreen(ui::WindowHandle form);
// Centres `form` over the active window when there is one, it is not `form`,
// it is showing and the centred rectangle lies wholly on the screen;
// otherwise CenterOnScreen.
void CenterOnActiveForm(ui::WindowHandle form);
// The same over `over` (the window a form is asked from) instead of the
// active window; nullopt: CenterOnScreen.
void CenterOnForm(ui::WindowHandle form, const std::optional<ui::WindowInfo>& over);
// Restores a minimised window, then shows it and brings it to the front.
void ShowRestored(ui::WindowHandle form);

// The application title ("navi32" until start-up sets it).
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);
// "<application title> - <s>": the caption of every secondary window.
std::string AppCaption(std::string_view s);

// The fixed-width digit field with an implied decimal point of the export
// file: IntDigits + Decimals digits, right-aligned, zero-filled, rounded.
// The first byte of `text` that is not a digit is read as the decimal
// separator; an empty text is 0, a text that is no number gives zeros.
// "12.5", 5, 2 -> "0001250". A value wider than the field is not cut.
// Returns whether the field is exact: false when the text holds a sign
// (which this form cannot carry) or the result is not IntDigits + Decimals
// digits long.
bool FormatFixedNumber(std::string_view text, int int_digits, int decimals, std::string& result);

// Copies `source` into `dest` folded for accent-blind comparison (Windows-1252):
// A-Z lowered, á à ä Á to a, é è ë É to e, í ì ï Í to i, ó ò ö Ó to o,
// ú ù ü Ú to u, Ñ to ñ. requires: `dest` holds strlen(source) + 1 bytes (it
// may be `source` itself). Returns `dest`.
char* FoldAccents(char* dest, const char* source);
std::string FoldAccents(std::string_view source);

// Chooses the user profile at start-up: "-askuser" asks for the name, else
// "-u<name>" names it; either goes to SetCurrentUser, and the switch found is
// removed from the arguments (also when the question is cancelled).
void SelectUserFromCommandLine(foundation::TProgramArgs& args);

// Opens NAVI.INI with the program the desktop associates with it; nothing
// when there is none.
void OpenSettingsInEditor();

// The maker's web site, fixed when the program is built.
std::string_view MakerWebSite();
// Opens `address` in the default browser when it is an http or https
// address; otherwise, or when no browser starts, warns "Imposible abrir sitio
// web:" with the address on the next line.
void OpenWebSite(std::string_view address);
void OpenMakerWebSite();  // OpenWebSite(MakerWebSite())

// The screen position of the last input event, signed on every screen.
void GetMessagePoint(ui::Point& point);

}  // namespace velor::navi
