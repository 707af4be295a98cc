// Internal helpers of the duty library that no export uses: the preference
// group of a line, tariff-code keys and their display, and date texts.
// A code key is 12 bytes: ten code digits blank-padded, a marker byte, a NUL.
#pragma once

#include <cstddef>

#include "vask32.h"

namespace vask {

// The 2-letter preference group of a line for an origin kind and a country:
// kind 0 "CO", kind 4 "TT"; "TT" when the line's final duty is not lower than
// that of group T's main line; then by country ("AD" "AN", "TR" "TR",
// YU/BA/XJ/IL "AP", DZ/MA/TN "MG", EG/JO/LB/SY "MC", CS "PH"); else by kind
// (1 "EF", 5 "SP", 6 "PG", 3 "LO", otherwise "AP").
const char* AgrGetPrefGroup(ACode* ac, ADuty* line, int kind, const char* country);

// Zero bytes over a whole 14-byte or 13-byte code buffer.
void AgrClearKey14(char* buffer);
void AgrClearKey13(char* buffer);
// Compares two keys as zero-terminated texts ignoring case, as the main
// program compares its code keys: ASCII letters compare as upper case, every
// other byte (those of 128 and above too) as its unsigned value, and a text
// that ends first sorts first. Below, at or above 0; a null key sorts before
// any text.
int AgrCompareKeys(const char* a, const char* b);

// Key predicates on the marker (11th byte) and the last digit (10th byte).
bool AgrIsTextLine(const char* key);    // marker 33..126
bool AgrIsExtraLine(const char* key);   // digit and marker 127
bool AgrHasExtraLine(const char* key);  // digit and marker above 126
bool AgrIsFullCode(const char* key);    // digit and marker blank or 128 and above
void AgrMarkExtraLine(char* key);       // marker 127

// The dotted display of a key into dest (at least 16 bytes): empty for a
// missing key or a text line; a marker above 126 counts as a blank.
char* AgrFormatCode(char* dest, const char* key);
// True for a text of at most 13 characters of digits and dots with 2, 4, 6,
// 8 or 10 digits; `key` (12 bytes, may be null) gets the digits padded with
// blanks to 11 characters and a NUL.
bool AgrCheckCode(const char* text, char* key);
// The display of a code text: AgrFormatCode of its key when valid; a text of
// exactly 12 characters in groups of 4, 2, 2, 2, 2; else nullptr.
char* AgrShowCode(char* dest, const char* text);

// "DD-MM-YY" of a date text "YYYYMMDD"; empty for an empty text. dest holds 9.
char* AgrDateText(char* dest, const char* date);
// The local time as "YYYYMMDDhhmmss"; dest holds 15.
char* AgrTimeStamp(char* dest);

}  // namespace vask
