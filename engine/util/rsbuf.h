// Delimited field buffers ("rsbuf" texts): a NUL-terminated text divided into
// fields by a separator and each field into sub-fields by a sub-separator.
// navi32 reads its note records with CR (13) between fields and '|' between
// sub-fields; the duty library's lists use ';' between rows and tab between
// columns (the List* wrappers below). Nothing here allocates: results point
// into the caller's text.
//
// Fields and sub-fields are numbered from 0. Field n exists when the text has
// at least n separators, and also for n = separators + 1 when the text does
// not end with a separator (the empty field at the very end). A sub-field
// ends at the next sub-separator, the field's separator or the end of the
// text. When separator and sub-separator are the same character, the
// separator also counts as a sub-separator.
#pragma once

namespace velor::util {

inline constexpr int kRsbufNoRoom = -2;   // the result would not fit the capacity
inline constexpr int kRsbufNoField = -4;  // the field does not exist

// Number of fields: 0 for a null or empty text; else one more than the number
// of separators, a separator at the very end starting no further field
// ("a;b" and "a;b;" have 2, ";" has 1, "a;;b" has 3). `used_length` (may be
// null) receives the text's length (0 for null).
int rsbufcount(const char* text, char separator, int* used_length);

// Locates sub-field `sub` of field `field`. Returns 0, or kRsbufNoField (the
// outputs untouched). `start` (may be null) receives the sub-field's first
// character, `length` (may be null) its length; a sub-field missing from its
// field gives length 0 with the start at the field's end. Note the order:
// sub-separator before separator.
int rsbufget(const char* text, int field, int sub, char sub_separator, char separator,
             const char** start, int* length);

// As rsbufget, with leading and trailing spaces of the sub-field left out.
int rsbufgettrim(const char* text, int field, int sub, char sub_separator, char separator,
                 const char** start, int* length);

// Stores `value` (of `value_length` characters; negative: its text length) as
// sub-field `sub` of field `field` in `text`, a buffer of `capacity` bytes
// holding a NUL-terminated text. `subs_per_field` sub-fields make a field.
// - field == current count with a non-empty value appends a new field (with
//   the separator before it when the text does not end with one);
// - missing sub-separators before the sub-field are added;
// - an empty value empties the sub-field; once all of the field's sub-fields
//   are empty the whole field is removed.
// Returns 0, kRsbufNoRoom when the result with its NUL would not fit in
// `capacity` (the text is then left byte for byte as it was), or
// kRsbufNoField when the field does not exist (field > count; no change).
// requires: text != nullptr; value != nullptr or value_length == 0.
int rsbufset(char* text, int capacity, int subs_per_field, int field, int sub, char sub_separator,
             char separator, const char* value, int value_length);

// The duty library's lists: rows separated by ';', columns by tab.
int ListCount(const char* text, int* used_length);
int ListGet(const char* text, int row, int column, const char** start, int* length);
int ListSet(char* text, int capacity, int columns_per_row, int row, int column, const char* value,
            int value_length);

}  // namespace velor::util
