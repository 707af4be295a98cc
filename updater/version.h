// The updater's own version record (what the program's version resource
// says on Windows): one place for the numbers the log and the report show.
#pragma once

namespace velor::updater {

inline constexpr unsigned kVersionMajor = 1;
inline constexpr unsigned kVersionMinor = 26;
inline constexpr const char* kFileVersion = "1.26.0.0";
inline constexpr const char* kProductVersion = "1.26.0.0";
inline constexpr const char* kFileDescription = "Updater";
inline constexpr const char* kComments = "Actualizador online de aplicaciones.";

}  // namespace velor::updater
