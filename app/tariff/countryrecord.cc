/*
 * Reads and converts fields in the raw bytes of a country record, which the caller owns and must
 * supply at full size.
 */
#include "tariff/countryrecord.h"

#include <algorithm>
#include <cstring>

#include "codepage/codepage.h"

namespace velor::tariff {

int CountryOriginCount(const unsigned char* record) {
  // The low byte comes first: 02 00 gives 2, and FF FF gives -1, which is clamped to 0.
  const std::int16_t n = static_cast<std::int16_t>(record[kCountryOriginCount.offset] |
                                                   (record[kCountryOriginCount.offset + 1] << 8));
  return n < 0 ? 0 : n > 3 ? 3 : n;
}

std::string CountryFieldText(const unsigned char* record, CountryField field) {
  const char* start = reinterpret_cast<const char*>(record + field.offset);
  return std::string(start, strnlen(start, field.length));
}

void ConvertCountryTexts(unsigned char* record) {
  for (const CountryField& f : {kCountryName, kCountryShort, kCountryInfo}) {
    const std::string ansi = codepage::OemToAnsi(CountryFieldText(record, f));
    // The conversion is byte for byte, so the text keeps its length.
    std::memset(record + f.offset, 0, f.length);
    // Copies at most one byte less than the field, so a 64-byte name keeps up to 63 characters and
    // a final zero.
    std::memcpy(record + f.offset, ansi.data(), std::min(ansi.size(), f.length - 1));
  }
}

}  // namespace velor::tariff
