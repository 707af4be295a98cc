/*
 * Scans a tariff text for parenthesised note numbers, moves them into a list and closes the gaps
 * they leave. TakeNoteMarks edits the text in place and goes on from the position CutWithBlanks
 * returns.
 */
#include "tariff/notemarks.h"

#include <cstdint>

namespace velor::tariff {

namespace {

constexpr int kLargestNoteMark = 1999;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::size_t CutWithBlanks(std::string& text, std::size_t begin, std::size_t end) {
  std::size_t left = begin;
  while (left > 0 && text[left - 1] == ' ') --left;
  std::size_t right = end;
  while (right < text.size() && text[right] == ' ') ++right;
  const bool blanksCut = left < begin || right > end;
  const bool textOnBothSides = left > 0 && right < text.size();
  // In "Caballos (12) vivos" the cut grows from [9, 13) to [8, 14), one blank replaces it, and the
  // scan goes on at 9, the "v".
  if (blanksCut && textOnBothSides) {
    text.replace(left, right - left, 1, ' ');
    return left + 1;
  }
  text.erase(left, right - left);
  return left;
}

void TakeNoteMarks(std::string& text, foundation::XListInt& notes, LargeNoteMark large) {
  std::size_t pos = 0;
  while ((pos = text.find('(', pos)) != std::string::npos) {
    std::size_t digits = pos + 1;
    if (digits >= text.size() || !IsDigit(text[digits])) {
      ++pos;
      continue;
    }
    std::int64_t value = 0;
    std::size_t after = digits;
    for (; after < text.size() && IsDigit(text[after]); ++after) {
      value = value * 10 + (text[after] - '0');
      // Clamped at each digit, so a digit run of any length cannot overflow the 64-bit value.
      if (value > INT32_MAX) value = INT32_MAX;
    }
    // Tested before the ")" so that kStop also ends the scan at an unclosed number.
    if (value > kLargestNoteMark) {
      if (large == LargeNoteMark::kStop) return;
      ++pos;
      continue;
    }
    if (after >= text.size() || text[after] != ')') {
      ++pos;
      continue;
    }
    notes.Add(static_cast<std::int32_t>(value));
    // Text before the cut is not scanned again: "((1)2)" becomes "(2)" and that 2 is not taken.
    pos = CutWithBlanks(text, pos, after + 1);
  }
}

}  // namespace velor::tariff
