// The news window's logic: the page built from the shipment's "noticia.new",
// the missing-file message, and the forced display for every user after an
// update.
#pragma once

#include <string>
#include <string_view>

#include "foundation/xinifile.h"

namespace velor::navi {

inline constexpr const char* kNewsFileName = "noticia.new";

// The viewer page of the news file's bytes (code page 850): "<body>", the
// text and "</body>", in Windows-1252; NUL bytes are dropped.
std::string BuildNewsPage(std::string_view oem_text);

// The warning shown when the news file is missing (Windows-1252).
std::string MissingNewsMessage();

// Writes "ForceNews" = 1 into the section "<user>\DBVelor" of every user
// named in "Users" whose name can be a user name, in one save of `ini`.
// Returns the save's result.
bool ForceNewsForAllUsers(foundation::TXIniFile& ini);

}  // namespace velor::navi
