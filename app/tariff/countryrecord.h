// The FILE-P record: one country with its codes, name and origin letters.
//
//   offset length content
//    0      1     main origin letter (key ORIG)
//    1      3     the country's origin letters, in order
//    4      2     number of origin letters in use, 16-bit signed
//    6      2     two-letter code, a zero at 8 (key SIGLA)
//    9      3     three-digit numeric code, a zero at 12 (key CODE)
//   13     64     name, zero-terminated within the field (key NAME)
//   78      5     a text of up to 4 characters
//   83     65     a text of up to 64 characters
//
// Texts are OEM on disk; the reader converts the three texts to ANSI in
// place, each within its field. Origin letters are those of FILE-P
// (origins.h: C E M A T 1 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::tariff {

inline constexpr std::size_t kCountryRecordSize = 148;

struct CountryField {
  std::size_t offset;
  std::size_t length;
};
inline constexpr CountryField kCountryMainOrigin{0, 1};
inline constexpr CountryField kCountryOrigins{1, 3};
inline constexpr CountryField kCountryOriginCount{4, 2};
inline constexpr CountryField kCountrySigla{6, 3};
inline constexpr CountryField kCountryCode{9, 4};
inline constexpr CountryField kCountryName{13, 64};
inline constexpr CountryField kCountryShort{78, 5};
inline constexpr CountryField kCountryInfo{83, 65};

// Read-only views of a record of kCountryRecordSize bytes.
// The origin count at bytes 4-5, clamped to 0..3.
int CountryOriginCount(const unsigned char* record);
// The two-letter code / numeric code / name as texts (ending at the field's
// first zero, never past the field).
std::string CountryFieldText(const unsigned char* record, CountryField field);
// Converts the name and the two free texts from OEM to ANSI in place, each
// within its field (the last byte of each field stays a terminator).
void ConvertCountryTexts(unsigned char* record);

}  // namespace velor::tariff
