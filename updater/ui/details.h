// The text of dialog 113's details box for one line of the tree:
//
//   "Componente: %s\nVersión actual: %d.%d.%d\nVersión disponible: %d.%d.%d\n"
//   "Fecha: %02d-%02d-%04d\n"
// then, for a D component, "\n" and the node's text, or the fixed sentence
// on the security mode; for an X component "\n" and the node's text, or the
// sentence that the application will close; else "\n" and the plain
// warning. Then every backslash followed by "n" becomes a line break and
// every line break (LF, CR LF, a lone CR) becomes CR LF.
//
// The description and the node text are raw bytes from outside; the result
// is in the same bytes (Windows-1252 around them). It is never shortened:
// the command line's size bounds a node text.
#pragma once

#include <string>

namespace velor::updater {
struct XDependency;
}

namespace velor::updater::gui {

std::string DetailsText(const XDependency& node);

// The line-break rules alone: "\\n" pairs, then LF / CR / CR LF, to CR LF.
std::string DetailsLineBreaks(const std::string& text);

}  // namespace velor::updater::gui
