// The fixed texts of the about box and the splash (Windows-1252).
#pragma once

#include <string>

namespace velor::navi {

inline constexpr const char* kProductName = "dbVelor";
inline constexpr const char* kSplashPlatformText = "para Linux";

// "Versión 8.24".
std::string VersionText();
// The about box's copyright text: the footer's rights notice.
std::string CopyrightText();

}  // namespace velor::navi
