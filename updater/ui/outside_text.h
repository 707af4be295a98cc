// Texts that reach the windows from outside (server descriptions, entry
// names, node texts of "-deps:"): read as UTF-8 when they are valid UTF-8,
// else as Windows-1252 (platform/codepage decides). The log and the files
// keep the raw bytes; only what a widget or a box shows is converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velor::updater::gui {

// The first bytes of `text`, at most `limit` of them, never ending inside a
// UTF-8 character when the text is UTF-8 (a Windows-1252 text is cut at
// the byte).
std::string CutText(std::string_view text, std::size_t limit);

}  // namespace velor::updater::gui
