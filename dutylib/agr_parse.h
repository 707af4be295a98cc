// Internal helpers of the duty library that no export uses, kept with it:
// the older blank-separated duty-expression parser (AgrParse) and its
// message table, the deep copy of a line, the next free line, the table of
// origin names, and the name lookup in tab/';' lists.
#pragma once

#include <string>

#include "vask32.h"

namespace vask {

// The number in column 0 of the first row whose column 1 is a
// case-insensitive prefix of `name` (compared over the column's length); 0
// when none. Lists: rows ';', columns tab.
int AgrLookupName(const char* name, const char* list);

// Group index of an origin name ("C", "E", "M", "L", "T", "S1", "S2", any
// case), or -1.
int AgrOriginIndex(const char* name);

// Note numbers of AgrParse: kind "RC" n, "RA" n+200, "NT" n+500, "CA" n+699,
// "AI" n+700, "DC" n+1000, for n in 1..2000; -1 otherwise.
int AgrNoteNumber(const char* kind, int n);
// The name of note kinds 3..8 ("NT", "RA", "RC", "CA", "AIEM", "DC"); "???".
const char* AgrNoteKindName(int kind);

// A number times a coefficient, as AgrParse writes it: "%8.2lf" without its
// leading blanks, cut after the first decimal (the point becoming a comma),
// or at the point when that decimal is 0.
std::string AgrCoefficientText(double number, double coefficient);

// AgrParse's 29 messages, by error number (0 is empty).
const char* AgrParseErrorText(int error);
// "calc error: %s\ncalc focus: %s\n" with the offending text, or
// "No disponible" without one.
std::string AgrParseMessage(int error, const std::string& focus);

// Parses a blank-separated duty expression into `line` of `ac`:
//   base-sum {bound-name value | note} final-sum {bound-name value}
// Sums join summands by "+"; a summand is a number (optionally times a
// "[coefficient]") followed by "%" or nothing (a percentage) or by a unit
// name, or a levy name; then an optional "(q)" qualifier and "<*>" (the "@"
// flag). Bound names "mp", "MP", "me", "ME"; notes "(RCn)" and the other
// kinds of AgrNoteNumber, after the base only. Units and levy codes are
// looked up with AgrLookupName. Returns 0 or an AgrParse error number and
// sets *focus to the offending text (empty when there is none).
int AgrParse(const char* text, ACode* ac, ADuty* line, const char* units, const char* levies,
             std::string* focus);

// A copy of `line` with its own sum blocks from the pools of `ac` into line
// `to`. No room is fatal ("agr(<n>): Aumenta AGRPOOL <code>").
void AgrCopyLine(ACode* ac, const ADuty& line, int to);
// The next free line of `ac`, its count raised. A 101st is fatal
// ("agr(<n>): grupos agotados").
ADuty* AgrNextLine(ACode* ac);

}  // namespace vask
