// Reference checker and canonical dump of a parsed measure record, for the
// tests, the fuzz target and acodedump.
#pragma once

#include <string>

#include "vask32.h"

namespace vask::testing {

// Checks the invariants of a successfully parsed record: every line reference
// names a line below the line count, every pool reference lies inside a
// pool's used part (texts with their NUL), counts are within their lists,
// slots past the counts are 0, and stages 1..7 of each line's duty and of
// each bound of non-zero kind equal stage 8. Returns "" or the first fault.
std::string CheckACode(const ACode* ac);

// One sum as text: summands joined by "+"; a percentage "12,8%", an amount
// per unit "3,2*K", a levy code "#X"; then "(q)" and "@" where set; "-" for
// an absent sum.
std::string SumText(const ASum& sum);

// The canonical dump: non-empty fields, then one line per duty line (base
// and final stages of duty and bounds), then one line per group with its
// lists (references as line indexes). Texts in UTF-8.
std::string DumpACode(const ACode* ac);

}  // namespace vask::testing
