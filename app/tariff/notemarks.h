// Note marks inside tariff texts, and cutting a piece of markup out of a
// text together with the blanks around it.
//
// A note mark is "(" followed directly by decimal digits and ")" directly
// after them: "Caballos (12) vivos" refers to note 12. Numbers of 2000 and
// more in parentheses are years or other figures of the text, not marks.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/xlistint.h"

namespace velor::tariff {

// Cuts text[begin, end) out of `text` with the blanks right before and right
// after it. When blanks were cut and text remains on both sides, one blank
// stays between the two ("a (1) b" gives "a b", never "ab"); a piece with no
// blank beside it is cut alone ("a(1)b" gives "ab"). Returns the position
// where a scan goes on: right after the text (and kept blank) before the cut.
// requires: begin <= end <= text.size().
std::size_t CutWithBlanks(std::string& text, std::size_t begin, std::size_t end);

// What a parenthesised number of 2000 or more does to the scan.
enum class LargeNoteMark {
  kSkip,  // stays in the text, the scan goes on after its "("
  kStop,  // stays in the text and ends the scan (the rest stays as it is)
};

// Takes the note marks out of `text`, left to right: each "(n)" with n below
// 2000 adds n to `notes` (whose Sorted and Duplicates settings apply) and is
// cut with CutWithBlanks. Digits are read as far as they go, the value
// saturating at 2^31-1; a "(" with digits but no ")" right after them is
// left alone. Under kStop a number of 2000 or more ends the scan whether or
// not ")" follows it.
void TakeNoteMarks(std::string& text, foundation::XListInt& notes, LargeNoteMark large);

}  // namespace velor::tariff
