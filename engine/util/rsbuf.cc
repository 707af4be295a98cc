#include "util/rsbuf.h"

#include <cstring>

namespace velor::util {
namespace {

// The start of field `field`, or null when it does not exist: each advance
// passes one separator; without one the advance stops at the end of the text,
// and an advance from the end fails.
const char* FindField(const char* text, int field, char separator) {
  if (field < 0) return nullptr;
  const char* p = text;
  for (int i = 0; i < field; ++i) {
    if (*p == '\0') return nullptr;
    const char* q = std::strchr(p, separator);
    p = q ? q + 1 : p + std::strlen(p);
  }
  return p;
}

struct SubField {
  const char* start;
  int length;
  int missing;  // sub-separators missing before the sub-field
};

// Locates sub-field `sub` of the field starting at `field_start`.
SubField FindSub(const char* field_start, int sub, char sub_separator, char separator) {
  const char* p = field_start;
  int k = sub;
  while (k > 0) {
    const char* q = p;
    while (*q && *q != sub_separator && *q != separator) ++q;
    if (*q && *q == sub_separator) {
      p = q + 1;
      --k;
    } else {
      return {q, 0, k};
    }
  }
  const char* q = p;
  while (*q && *q != sub_separator && *q != separator) ++q;
  return {p, static_cast<int>(q - p), 0};
}

// Whether the field at `field_start` holds nothing but sub-separators.
bool FieldIsEmpty(const char* field_start, char sub_separator, char separator) {
  for (const char* q = field_start; *q && *q != separator; ++q)
    if (*q != sub_separator) return false;
  // With equal characters the loop above stops at once: the field is empty
  // when its first sub-field is.
  return true;
}

}  // namespace

int rsbufcount(const char* text, char separator, int* used_length) {
  if (!text || !*text) {
    if (used_length) *used_length = 0;
    return 0;
  }
  int separators = 0;
  int len = 0;
  for (; text[len]; ++len)
    if (text[len] == separator) ++separators;
  if (used_length) *used_length = len;
  return text[len - 1] == separator ? separators : separators + 1;
}

int rsbufget(const char* text, int field, int sub, char sub_separator, char separator,
             const char** start, int* length) {
  if (!text || sub < 0) return kRsbufNoField;
  const char* f = FindField(text, field, separator);
  if (!f) return kRsbufNoField;
  SubField s = FindSub(f, sub, sub_separator, separator);
  if (start) *start = s.start;
  if (length) *length = s.length;
  return 0;
}

int rsbufgettrim(const char* text, int field, int sub, char sub_separator, char separator,
                 const char** start, int* length) {
  const char* s = nullptr;
  int n = 0;
  int rc = rsbufget(text, field, sub, sub_separator, separator, &s, &n);
  if (rc != 0) return rc;
  while (n > 0 && *s == ' ') {
    ++s;
    --n;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  if (start) *start = s;
  if (length) *length = n;
  return 0;
}

int rsbufset(char* text, int capacity, int subs_per_field, int field, int sub, char sub_separator,
             char separator, const char* value, int value_length) {
  if (!text || field < 0 || sub < 0) return kRsbufNoField;
  if (subs_per_field < 1) subs_per_field = 1;
  if (!value) value_length = 0;
  int value_len = value_length >= 0 ? value_length : static_cast<int>(std::strlen(value));
  int used = 0;
  int count = rsbufcount(text, separator, &used);
  long len = used;

  // A new field right after the last one: check the room for its separators
  // and put the separator that ends the last field. Undone on any failure.
  bool appended = false;
  if (value_len > 0 && field == count) {
    bool needs_separator = len > 0 && text[len - 1] != separator;
    long needed = subs_per_field - 1 + (needs_separator ? 1 : 0);
    if (len + needed >= capacity) return kRsbufNoRoom;
    if (needs_separator) {
      text[len++] = separator;
      text[len] = '\0';
      appended = true;
    }
  }
  auto undo = [&](int rc) {
    if (appended) text[len - 1] = '\0';
    return rc;
  };

  char* f = const_cast<char*>(FindField(text, field, separator));
  if (!f) return undo(kRsbufNoField);
  SubField s = FindSub(f, sub, sub_separator, separator);
  char* p = const_cast<char*>(s.start);
  long tail = len - (p - text) - s.length;  // characters after the sub-field

  if (value_len > 0) {
    if (value_len > s.length) {
      long new_len = len + s.missing + value_len - s.length;
      if (new_len + 1 > capacity) return undo(kRsbufNoRoom);
      std::memmove(p + s.missing + value_len, p + s.length, static_cast<std::size_t>(tail) + 1);
      std::memset(p, sub_separator, static_cast<std::size_t>(s.missing));
      std::memcpy(p + s.missing, value, static_cast<std::size_t>(value_len));
    } else {
      std::memcpy(p, value, static_cast<std::size_t>(value_len));
      std::memmove(p + value_len, p + s.length, static_cast<std::size_t>(tail) + 1);
    }
    return 0;
  }

  if (s.length > 0) std::memmove(p, p + s.length, static_cast<std::size_t>(tail) + 1);
  // Once nothing but sub-separators is left, the field goes, with its
  // separator; the last field is cut at its start.
  if (FieldIsEmpty(f, sub_separator, separator)) {
    char* end = f;
    while (*end && *end != separator) ++end;
    if (*end)
      std::memmove(f, end + 1, std::strlen(end + 1) + 1);
    else
      *f = '\0';
  }
  return 0;
}

int ListCount(const char* text, int* used_length) {
  return rsbufcount(text, ';', used_length);
}

int ListGet(const char* text, int row, int column, const char** start, int* length) {
  return rsbufget(text, row, column, '\t', ';', start, length);
}

int ListSet(char* text, int capacity, int columns_per_row, int row, int column, const char* value,
            int value_length) {
  return rsbufset(text, capacity, columns_per_row, row, column, '\t', ';', value, value_length);
}

}  // namespace velor::util
