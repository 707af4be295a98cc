/*
 * Builds the details text from a component's versions and date and a closing passage picked by its
 * flags. DetailsText joins the pieces first and passes the whole through DetailsLineBreaks last,
 * so breaks inside the description or the node's text follow the same rules as the fixed ones. The
 * result depends only on the node and its component.
 */
#include "ui/details.h"

#include <cstdio>

#include "codepage/codepage.h"
#include "format.h"
#include "deps.h"
#include "state.h"

namespace velor::updater::gui {

namespace {

// The sentences as the program has always had them (the "se" of the first
// one included).
constexpr auto kSecurityMode = codepage::Ansi(
    "\nAunque existe una versión más actualizada del componente \"%s\", su instalación no es "
    "compatible con el modo de ejecución se seguridad actual.\n\nLa actualización deberá "
    "realizarse por un administrador con permisos específicos siguiendo las instrucciones del "
    "departamento de soporte de velor, S.A.");
constexpr auto kWillClose = codepage::Ansi(
    "\nEn la instalación de este componente la aplicación \"%s\" se cerrará.\n\nAntes de "
    "continuar, asegúrese que ningún usuario más tenga la aplicación abierta.");
constexpr auto kPlain =
    codepage::Ansi("Antes de continuar, asegúrese que ningún usuario más tenga la aplicación "
                   "abierta.");
constexpr auto kHead = codepage::Ansi(
    "Componente: %s\nVersión actual: %d.%d.%d\nVersión disponible: %d.%d.%d\n"
    "Fecha: %02d-%02d-%04d\n");


}  // namespace

std::string DetailsLineBreaks(const std::string& text) {
  // First the escaped breaks, so that a CR before one joins it as CR LF.
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before another character, is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      plain += '\n';
      ++i;
    } else {
      plain += text[i];
    }
  }
  std::string out;
  out.reserve(plain.size() + plain.size() / 8);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, so the pair gives one break; LF followed by CR gives two.
      if (c == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string DetailsText(const XDependency& node) {
  const XComponent* c = node.component;
  static const XComponent kNone;
  // A node without a component shows a default XComponent's values, which spares the lines below a
  // null check.
  if (!c) c = &kNone;
  const char* name = c->description.c_str();
  std::string text = FormatText(kHead.c_str(), name, c->version, c->update, c->sub, c->newVersion,
                            c->newUpdate, c->newSub, c->day, c->month, c->year);
  const bool has_text = node.text && node.text[0];
  // D is tested first, so it wins when both flags are set. The node's text is appended, not used
  // as a format, so a percent sign in it stays literal.
  if (c->flags & XCOMP_FLAG_D) {
    text += has_text ? std::string("\n") + node.text : FormatText(kSecurityMode.c_str(), name);
  } else if (c->flags & XCOMP_FLAG_X) {
    text += has_text ? std::string("\n") + node.text : FormatText(kWillClose.c_str(), name);
  } else {
    // The other two fixed sentences begin with their own LF; kPlain does not.
    text += "\n";
    text += kPlain.view();
  }
  return DetailsLineBreaks(text);
}

}  // namespace velor::updater::gui
