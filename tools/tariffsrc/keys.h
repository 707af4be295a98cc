// Code keys and REF positions as the description and duty tables store them:
// an 11-byte key (ten code digits padded with blanks, then the marker byte)
// and a 3-byte REF of bit fields chapter (7), heading (7), line (10), big
// endian, so that REF keys sort in document order.
#pragma once

#include <string>
#include <string_view>

namespace velor::tariffsrc {

inline constexpr std::size_t kCodeLength = 10;
inline constexpr std::size_t kCodeKeyLength = 11;

inline constexpr unsigned char kMarkerCode = ' ';          // an ordinary code line
inline constexpr unsigned char kMarkerExtraLine = 127;     // the extra line of a code
inline constexpr unsigned char kMarkerHasExtraLine = 128;  // a code line with an extra line

// The markers of the text lines under one code, in document order: printable,
// neither letters nor digits (key comparisons ignore letter case).
inline constexpr std::string_view kTextLineMarkers = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Requires: digits.size() <= 10.
std::string CodeKey(std::string_view digits, unsigned char marker);

inline constexpr int kMaxRefChapter = 127;
inline constexpr int kMaxRefHeading = 127;
inline constexpr int kMaxRefLine = 1023;

// CodeKey, EncodeRef and DecodeRef are the program's own PadCodeKey,
// EncodeRef and DecodeRef (app/tariff/codekey.h) with string arguments.

// The 3 REF bytes; false when a field is out of its range.
bool EncodeRef(int chapter, int heading, int line, std::string& ref);
void DecodeRef(std::string_view ref, int& chapter, int& heading, int& line);

}  // namespace velor::tariffsrc
