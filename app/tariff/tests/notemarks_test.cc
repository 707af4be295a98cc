/*
 * Checks by tables the two functions that take note marks such as "(12)" out of a text. One cuts a
 * given range and tidies the blanks around it, the other finds the bracketed numbers itself and
 * collects them in a list. Both change the text in place, so each row is run on a copy and the
 * remaining text is compared after the call.
 */
#include "tariff/notemarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velor::tariff {
namespace {

std::vector<int> Values(const foundation::XListInt& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

// In "Caballos   (12)   vivos" the cut from 11 to 15 also takes the blanks on both sides and
// leaves one at 8, so the search resumes at 9. Without blanks around the mark none is added, and
// at either end of the text none is kept.
TEST(NoteMarks, CutWithBlanksKeepsOneBlankBetweenTexts) {
  const struct {
    const char* text;
    std::size_t begin, end;
    const char* left;
    std::size_t resume;
  } cases[] = {
      {"Caballos (12) vivos", 9, 13, "Caballos vivos", 9},
      {"Caballos   (12)   vivos", 11, 15, "Caballos vivos", 9},
      {"Caballos(12) vivos", 8, 12, "Caballos vivos", 9},
      {"Caballos (12)vivos", 9, 13, "Caballos vivos", 9},
      {"Caballos(12)vivos", 8, 12, "Caballosvivos", 8},
      {"Caballos (12)", 9, 13, "Caballos", 8},
      {"Caballos (12)  ", 9, 13, "Caballos", 8},
      {"  (12) vivos", 2, 6, "vivos", 0},
      {"(12)", 0, 4, "", 0},
      {"  (12)  ", 2, 6, "", 0},
      {"ab", 1, 1, "ab", 1},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CutWithBlanks(text, c.begin, c.end), c.resume) << c.text;
    EXPECT_EQ(text, c.left) << c.text;
  }
}

// The rows place the limit for a note number between 1999, which is taken, and 2000, which stays
// in the text. For a number over it, kSkip goes on to later marks and kStop ends there, even if
// its bracket is never closed. A small unclosed number such as "(20 x" does not stop the search.
TEST(NoteMarks, TakeNoteMarksUnderBothRules) {
  const struct {
    const char* text;
    LargeNoteMark rule;
    const char* left;
    std::vector<int> notes;
  } cases[] = {
      {"Caballos (12) vivos", LargeNoteMark::kSkip, "Caballos vivos", {12}},
      {"a (3) (1) b (3)", LargeNoteMark::kSkip, "a b", {1, 3}},
      {"(7)(8)x", LargeNoteMark::kSkip, "x", {7, 8}},
      {"1999 (1999) 2000 (2000)", LargeNoteMark::kSkip, "1999 2000 (2000)", {1999}},
      {"desde (2005) (4)", LargeNoteMark::kSkip, "desde (2005)", {4}},
      {"(12 ) (x) () (5", LargeNoteMark::kSkip, "(12 ) (x) () (5", {}},
      {"((6)) (0)", LargeNoteMark::kSkip, "()", {0, 6}},
      {"(99999999999999999999) (2)", LargeNoteMark::kSkip, "(99999999999999999999)", {2}},
      {"(1) (2005) (2)", LargeNoteMark::kStop, "(2005) (2)", {1}},
      {"(1) (2005 x (2)", LargeNoteMark::kStop, "(2005 x (2)", {1}},
      {"(1) (20 x (2)", LargeNoteMark::kStop, "(20 x", {1, 2}},
      {"", LargeNoteMark::kStop, "", {}},
  };
  for (const auto& c : cases) {
    foundation::XListInt notes;
    // Sorting and dropping duplicates are set on the list before the call: "(3) (1) b (3)" then
    // gives 1 and 3.
    notes.SetSorted(true);
    notes.SetDuplicates(false);
    std::string text = c.text;
    TakeNoteMarks(text, notes, c.rule);
    EXPECT_EQ(text, c.left) << c.text;
    EXPECT_EQ(Values(notes), c.notes) << c.text;
  }
}

}  // namespace
}  // namespace velor::tariff
