// FILE-V control records and the data version.
//
// Besides stop words, FILE-V holds control records (key WORD, 20 bytes; a
// record is 30 bytes or longer, its text ends at its first zero byte):
//   "---A:" text "@" update number "@" update date   the installed update
//   "---C:@" group "@" name "@" value                 a control value
// Group 1, name "W" holds the data version, "major.minor".
//
// These readers take the record's bytes and its length and read no further;
// a record without a zero byte ends at its length.
#pragma once

#include <cstddef>
#include <string>

namespace velor::tariff {

inline constexpr const char* kInstalledUpdatePrefix = "---A:";
inline constexpr std::size_t kControlTextMax = 64;

// The key prefix of a control value: "---C:@%d@%s@".
std::string ControlKey(int group, const char* name);

// The number and date of an installed-update record: the text between its
// first two "@" and the text after the second, each cut to 64 characters.
// False (both untouched) when the record has fewer than two "@".
bool ParseInstalledUpdate(const char* record, std::size_t length, std::string& number,
                          std::string& date);

// The value of a control record: the text after its last "@", cut to 64
// characters; empty when there is none.
void ParseControlValue(const char* record, std::size_t length, std::string& value);

// A version text split at its first "." into major and minor (no dot: all of
// it is the major, the minor 0). A part is a number only when it is an
// optional sign and digits that fit 32 bits; otherwise (empty, blanks,
// trailing text, overflow) both become 0 and the result is false.
bool SplitVersion(const std::string& text, int& major, int& minor);

// Whether a program of version pmajor.pminor reads data of dmajor.dminor:
// its major greater, or majors equal and its minor at least the data's.
bool ProgramCoversData(int pmajor, int pminor, int dmajor, int dminor);

// The warning shown when it does not (caption "Atencion"), Windows-1252.
std::string DataVersionWarning(int pmajor, int pminor, int dmajor, int dminor);

}  // namespace velor::tariff
