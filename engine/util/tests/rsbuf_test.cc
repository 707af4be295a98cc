/*
 * Checks text buffers that hold fields split by one separator and sub-fields split by another.
 * Counting, reading and writing share the same zero-based positions: a read returns a pointer into
 * the text with a length, and a write edits the caller's buffer within its capacity. A field index
 * equal to the count is valid, reading as empty or appending on a write; a larger one is an error.
 * The list wrappers apply the same rules with ';' and tab fixed.
 */
#include "util/rsbuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace velor::util {
namespace {

using std::string;

// A separator ends a field, so one at the end opens no new field: "a;b;" counts 2, as "a;b" does.
// An empty field in the middle counts, and an empty text has none. Other separators in the text
// play no part.
TEST(RsbufTest, Count) {
  struct {
    const char* text;
    char sep;
    int want;
  } rows[] = {
      {"a;b", ';', 2},      {"a;b;", ';', 2}, {";", ';', 1},         {"a;;b", ';', 3},
      {"abc", ';', 1},      {"", ';', 0},     {"a\rb|c\r", '\r', 2}, {"a|b\rc", '\r', 2},
      {"x\ty;z\t", ';', 2}, {"\t;;", ';', 2},
  };
  for (const auto& r : rows) {
    // Starts at -1 so that the expected length, or 0 for a null text, proves it was written.
    int used = -1;
    EXPECT_EQ(rsbufcount(r.text, r.sep, &used), r.want) << r.text;
    EXPECT_EQ(used, static_cast<int>(std::strlen(r.text))) << r.text;
  }
  int used = -1;
  EXPECT_EQ(rsbufcount(nullptr, ';', &used), 0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(rsbufcount("a;b", ';', nullptr), 2);
}

// A failure comes back as its code in angle brackets, which keeps it apart from an empty field.
// The length is needed because the field found is not NUL-terminated.
string Get(const char* text, int field, int sub, char subsep, char sep, int* rc = nullptr) {
  const char* start = nullptr;
  int len = -1;
  int r = rsbufget(text, field, sub, subsep, sep, &start, &len);
  if (rc) *rc = r;
  if (r != 0) return "<" + std::to_string(r) + ">";
  return string(start, static_cast<std::size_t>(len));
}

TEST(RsbufTest, GetNoteRecords) {
  const char* t = "a|b|c";
  EXPECT_EQ(Get(t, 0, 2, '|', '\r'), "c");
  EXPECT_EQ(Get(t, 0, 0, '|', '\r'), "a");
  // A missing sub-field: length 0 at the field's end.
  const char* start = nullptr;
  int len = -1;
  ASSERT_EQ(rsbufget(t, 0, 3, '|', '\r', &start, &len), 0);
  EXPECT_EQ(len, 0);
  // Offset 5 is the NUL of "a|b|c", the end of its one field.
  EXPECT_EQ(start, t + 5);
  // The empty field after the last one exists; the one after it does not.
  EXPECT_EQ(Get(t, 1, 0, '|', '\r'), "");
  EXPECT_EQ(Get(t, 2, 0, '|', '\r'), "<-4>");

  const char* rec = "10|Nota uno\r20||tres\r30";
  EXPECT_EQ(Get(rec, 0, 1, '|', '\r'), "Nota uno");
  EXPECT_EQ(Get(rec, 1, 0, '|', '\r'), "20");
  EXPECT_EQ(Get(rec, 1, 1, '|', '\r'), "");
  EXPECT_EQ(Get(rec, 1, 2, '|', '\r'), "tres");
  EXPECT_EQ(Get(rec, 2, 0, '|', '\r'), "30");
  // A missing sub-field stops at its own field's separator.
  ASSERT_EQ(rsbufget(rec, 0, 4, '|', '\r', &start, &len), 0);
  EXPECT_EQ(len, 0);
  // The pointer stops at the separator and does not run on into the next record.
  EXPECT_EQ(*start, '\r');
  EXPECT_EQ(Get(rec, 3, 0, '|', '\r'), "");
  EXPECT_EQ(Get(rec, 4, 0, '|', '\r'), "<-4>");
  // A text ending in the separator has no empty field after it.
  EXPECT_EQ(Get("a;b;", 2, 0, '\t', ';'), "");
  EXPECT_EQ(Get("a;b;", 3, 0, '\t', ';'), "<-4>");
  EXPECT_EQ(Get("", 0, 0, '\t', ';'), "");
  EXPECT_EQ(Get("x", -1, 0, '\t', ';'), "<-4>");
}

// With equal separators, sub-fields can reach past the field's own end, so b is found both as
// sub-field 1 of field 0 and as field 1.
TEST(RsbufTest, GetWithEqualSeparators) {
  // The separator counts as a sub-separator: sub-field 1 of field 0 runs on.
  EXPECT_EQ(Get("a;b;c", 0, 1, ';', ';'), "b");
  EXPECT_EQ(Get("a;b;c", 1, 0, ';', ';'), "b");
}

TEST(RsbufTest, TrimmingGetAndListWrappers) {
  const char* start = nullptr;
  int len = -1;
  // Trimming moves the pointer and shortens the length, leaving the text itself unchanged. The
  // blank inside "ab c" stays.
  ASSERT_EQ(rsbufgettrim("  ab c  |x", 0, 0, '|', '\r', &start, &len), 0);
  EXPECT_EQ(string(start, len), "ab c");
  ASSERT_EQ(rsbufgettrim("   |x", 0, 0, '|', '\r', &start, &len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(rsbufgettrim("a", 2, 0, '|', '\r', &start, &len), kRsbufNoField);

  const char* list = "kg\tKilogramos;l\tLitros;";
  EXPECT_EQ(ListCount(list, nullptr), 2);
  ASSERT_EQ(ListGet(list, 1, 1, &start, &len), 0);
  EXPECT_EQ(string(start, len), "Litros");
  EXPECT_EQ(ListGet(list, 3, 0, &start, &len), kRsbufNoField);
  char buf[40] = "kg\tKilogramos";
  // Field 1 does not exist yet, so a ';' is added first, and the tab marks its empty sub-field 0.
  // The length of -1 means that the value ends at its NUL.
  ASSERT_EQ(ListSet(buf, sizeof buf, 2, 1, 1, "Litros", -1), 0);
  EXPECT_STREQ(buf, "kg\tKilogramos;\tLitros");
}

struct SetCase {
  const char* what;
  const char* text;
  // Counts the NUL too: "wxyz" fits in 5 and fails in 4.
  int capacity;
  int subs;
  int field;
  int sub;
  const char* value;
  int rc;
  // Checked after failures as well; in those rows it equals the starting text, so a refused write
  // must leave no partial separators.
  const char* want;
};

// Writing an empty value to a field whose sub-fields are then all empty removes the field. A
// middle field goes with its separator, so "a;b;c" becomes "a;c", while the last one leaves the
// separator before it, so "a;b" becomes "a;". A field with other content keeps its empty
// sub-field, and an empty value does not create a new field.
TEST(RsbufTest, Set) {
  const SetCase cases[] = {
      {"new field gets missing sub-separators", "a;b", 20, 3, 2, 2, "z", 0, "a;b;\t\tz"},
      {"new field after a trailing separator", "a;b;", 20, 1, 2, 0, "z", 0, "a;b;z"},
      {"new field in an empty text", "", 20, 2, 0, 1, "z", 0, "\tz"},
      {"grow a sub-field", "a\tb;c", 20, 2, 0, 1, "xyz", 0, "a\txyz;c"},
      {"shrink a sub-field", "a\tlong;c", 20, 2, 0, 1, "s", 0, "a\ts;c"},
      {"same length", "a\tbb;c", 20, 2, 0, 1, "zz", 0, "a\tzz;c"},
      {"missing sub-separators in the middle", "a;c", 20, 3, 0, 2, "z", 0, "a\t\tz;c"},
      {"empty the sub-field keeps the others", "a\tb;c", 20, 2, 0, 1, "", 0, "a\t;c"},
      {"emptied field removed", "a;b", 20, 1, 1, 0, "", 0, "a;"},
      {"emptied middle field removed with its separator", "a;b;c", 20, 1, 1, 0, "", 0, "a;c"},
      {"field of empty sub-fields removed", "a;\tb;c", 20, 2, 1, 1, "", 0, "a;c"},
      {"field with other content stays", "a;x\tb\ty;c", 20, 2, 1, 1, "", 0, "a;x\t\ty;c"},
      {"empty value on an empty sub-field", "a\t;c", 20, 2, 0, 1, "", 0, "a\t;c"},
      {"empty value on an all-empty field", "\t;c", 20, 2, 0, 1, "", 0, "c"},
      {"empty value for a new field", "a;b", 20, 1, 2, 0, "", 0, "a;b"},
      {"field past the count", "a;b", 20, 1, 3, 0, "z", kRsbufNoField, "a;b"},
      {"field past the count, empty value", "a", 20, 1, 2, 0, "", kRsbufNoField, "a"},
      {"fits exactly", "ab", 5, 1, 0, 0, "wxyz", 0, "wxyz"},
      {"one byte short", "ab", 4, 1, 0, 0, "wxyz", kRsbufNoRoom, "ab"},
      {"new field fits exactly", "a", 4, 1, 1, 0, "b", 0, "a;b"},
      {"new field one short: separator undone", "a", 3, 1, 1, 0, "b", kRsbufNoRoom, "a"},
      {"new field: separators reach the capacity", "abc", 5, 3, 1, 0, "z", kRsbufNoRoom, "abc"},
      {"missing sub-separators do not fit", "a", 4, 1, 0, 3, "z", kRsbufNoRoom, "a"},
  };
  for (const SetCase& c : cases) {
    char buf[64];
    // The fill marks untouched bytes, so the scan below can spot a write at or past the capacity.
    std::memset(buf, '#', sizeof buf);
    std::strcpy(buf, c.text);
    int rc = rsbufset(buf, c.capacity, c.subs, c.field, c.sub, '\t', ';', c.value, -1);
    EXPECT_EQ(rc, c.rc) << c.what;
    EXPECT_STREQ(buf, c.want) << c.what;
    // Nothing is ever written at or past the capacity.
    for (int i = c.capacity; i < 64; ++i)
      if (buf[i] != '#' && i > static_cast<int>(std::strlen(c.text))) {
        ADD_FAILURE() << c.what << ": byte " << i << " written";
        break;
      }
  }
}

TEST(RsbufTest, SetTakesTheValueLength) {
  char buf[20] = "a;b";
  // A length of 2 takes "xy" from "xyz"; the value need not end there.
  ASSERT_EQ(rsbufset(buf, sizeof buf, 1, 1, 0, '|', ';', "xyz", 2), 0);
  EXPECT_STREQ(buf, "a;xy");
  // With CR and '|' as navi32 uses them.
  char rec[32] = "1|uno\r2|dos";
  ASSERT_EQ(rsbufset(rec, sizeof rec, 2, 1, 1, '|', '\r', "DOS", -1), 0);
  EXPECT_STREQ(rec, "1|uno\r2|DOS");
  // Index 2 equals the field count, so a separator and a new field are appended. No sub-separator
  // follows the 3, although records here have two sub-fields.
  ASSERT_EQ(rsbufset(rec, sizeof rec, 2, 2, 0, '|', '\r', "3", -1), 0);
  EXPECT_STREQ(rec, "1|uno\r2|DOS\r3");
}

}  // namespace
}  // namespace velor::util
