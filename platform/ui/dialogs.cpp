/*
 * Translates Windows message box flags into a MessageDialog description and hands that to the
 * installed platform, which shows it and returns the pressed button's ID. Building the description
 * shows nothing, so it can be examined on its own.
 */
#include "ui/dialogs.h"

#include "codepage/codepage.h"
#include "ui/platform.h"

namespace velor::ui {

std::string ButtonCaption(int id) {
  using codepage::Ansi;
  switch (id) {
    case IDYES:
      return std::string(Ansi("&Sí").view());
    case IDNO:
      return "&No";
    case IDOK:
      return "Aceptar";
    case IDCANCEL:
      return "Cancelar";
    case IDABORT:
      return "&Abortar";
    case IDRETRY:
      return "&Reintentar";
    case IDIGNORE:
      return "&Ignorar";
  }
  return {};
}

namespace {

MessageIcon IconOf(unsigned flags) {
  // The masked bits are compared as one number, not bit by bit: 0x30 is the exclamation icon, not
  // hand plus question. A value outside the four gives no icon.
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return MessageIcon::Error;
    case MB_ICONQUESTION:
      return MessageIcon::Question;
    case MB_ICONEXCLAMATION:
      return MessageIcon::Exclamation;
    case MB_ICONASTERISK:
      return MessageIcon::Information;
  }
  return MessageIcon::None;
}

}  // namespace

MessageDialog MessageBoxDialog(std::string_view text, std::string_view caption, unsigned flags) {
  MessageDialog d;
  d.caption = std::string(caption);
  d.text = std::string(text);
  d.icon = IconOf(flags);

  std::vector<int> ids;
  // Stays -1 for Abort/Retry/Ignore and Yes/No, so Esc does nothing there.
  int cancel = -1;  // index of the button Esc presses
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      ids = {IDOK, IDCANCEL};
      cancel = 1;
      break;
    case MB_ABORTRETRYIGNORE:
      ids = {IDABORT, IDRETRY, IDIGNORE};
      break;
    case MB_YESNOCANCEL:
      ids = {IDYES, IDNO, IDCANCEL};
      cancel = 2;
      break;
    case MB_YESNO:
      ids = {IDYES, IDNO};
      break;
    case MB_RETRYCANCEL:
      ids = {IDRETRY, IDCANCEL};
      cancel = 1;
      break;
    default:  // MB_OK and anything unknown: an OK box that Esc also answers
      ids = {IDOK};
      cancel = 0;
      break;
  }
  // Keeps the order of `ids`, since the cancel, default and focus indexes count positions in it.
  for (int id : ids) d.buttons.push_back({ButtonCaption(id), id});

  // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 gives 1. MB_DEFBUTTON3 gives
  // 2, which a two-button box turns into 0.
  int def = static_cast<int>((flags & MB_DEFMASK) >> 8);
  if (def >= static_cast<int>(ids.size())) def = 0;
  d.default_button = def;
  d.focus_button = def;
  d.cancel_button = cancel;
  return d;
}

int MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  return Platform().ShowMessage(MessageBoxDialog(text, caption, flags));
}

}  // namespace velor::ui
