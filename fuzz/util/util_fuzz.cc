// Fuzzes the field buffers, the number texts and the date and time parsers
// with arbitrary texts, separators, indexes and capacities. Buffers are
// allocated at their exact capacity so that any write past it is caught.
//
// Input: byte 0 picks the routine group, bytes 1..7 give separators,
// indexes and capacities, the rest (up to a '\0' byte) is the text and what
// follows it the value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "util/datetime.h"
#include "util/numtext.h"
#include "util/rsbuf.h"
#include "util/text.h"

using namespace velor::util;

namespace {

// Stops the run at the failing call, with no message, and does so whatever the build's assert
// settings are.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A heap copy of `s` in a buffer of exactly `capacity` bytes (>= size + 1).
std::unique_ptr<char[]> Buffer(const std::string& s, std::size_t capacity) {
  // The copy takes the terminator along, so a capacity below size + 1 would overrun here and not
  // in the routine under test.
  std::unique_ptr<char[]> b(new char[capacity]);
  std::memcpy(b.get(), s.c_str(), s.size() + 1);
  return b;
}

void FuzzRsbuf(const uint8_t* p, const std::string& text, const std::string& value) {
  char sep = static_cast<char>(p[1]), sub = static_cast<char>(p[2]);
  // A NUL separator could not be told from the end of the text, so zero bytes are swapped for
  // usable ones. The two separators may still be equal.
  if (sep == '\0') sep = ';';
  if (sub == '\0') sub = '\t';
  // The signed cast lets negative indexes through: byte 0xFF becomes -1 and stays -1 after the
  // remainder. Fields run from -23 to 23, subfields from -11 to 11.
  int field = static_cast<int8_t>(p[3]) % 24, subfield = static_cast<int8_t>(p[4]) % 12;
  int used = 0;
  int count = rsbufcount(text.c_str(), sep, &used);
  // Holds because the caller cut the text at its first NUL, so its size is also its C string
  // length.
  Check(used == static_cast<int>(text.size()) && count >= 0);
  const char* start = nullptr;
  int len = 0;
  if (rsbufget(text.c_str(), field, subfield, sub, sep, &start, &len) == 0)
    Check(start >= text.c_str() && start + len <= text.c_str() + text.size() && len >= 0);
  rsbufgettrim(text.c_str(), field, subfield, sub, sep, &start, &len);
  // Between 0 and 47 spare bytes: p[5] = 50 gives 2. With none to spare, a longer value has to be
  // refused.
  std::size_t capacity = text.size() + 1 + p[5] % 48;
  auto buf = Buffer(text, capacity);
  int subs = p[6] % 6;
  int value_len = p[7] & 1 ? -1 : static_cast<int>(value.size());
  int rc = rsbufset(buf.get(), static_cast<int>(capacity), subs, field, subfield, sub, sep,
                    value.c_str(), value_len);
  Check(rc == 0 || rc == kRsbufNoRoom || rc == kRsbufNoField);
  Check(std::strlen(buf.get()) < capacity);
  // A refused set must leave the text exactly as it was.
  if (rc != 0) Check(text == buf.get());
  // Works on whatever the set above left behind, so the buffer may already be full.
  ListSet(buf.get(), static_cast<int>(capacity), subs, field, subfield, value.c_str(), -1);
}

// Only the end pointer and the terminator after normalizing are checked. The other calls just have
// to get through the text within their buffers.
void FuzzNumbers(const uint8_t* p, const std::string& text) {
  const char* t = text.c_str();
  AtofComma(t);
  const char* end = nullptr;
  ParseNumber(t, &end);
  Check(end >= t && end <= t + text.size());
  IsDigitsOnly(t);
  IsDecimalText(t);
  // From 1 to 80 bytes; p[1] = 80 gives 1, room for the terminator alone. The formatters below
  // share this buffer.
  std::size_t capacity = 1 + p[1] % 80;
  std::unique_ptr<char[]> out(new char[capacity]);
  NormalizeDecimal(out.get(), capacity, t, p[2] & 1);
  Check(std::strlen(out.get()) < capacity);
  FormatFixed3(out.get(), capacity, t);
  FormatDecimals(out.get(), capacity, t, p[3] % 50);
  FixedDigits(out.get(), capacity, t, p[4] % 40, p[5] % 45);
  GroupThousands(out.get(), capacity, t);
  GroupThousandsStar(out.get(), capacity, t);
  int value = 0;
  ParseDigits(t, &value);
  CompareVersions(t, "8.24");
  // The points are stripped in place, so the routine gets a writable copy without a spare byte.
  auto copy = Buffer(text, text.size() + 1);
  StripPoints(copy.get(), p[6] & 1);
}

void FuzzDates(const uint8_t* p, const std::string& text) {
  std::size_t capacity = text.size() + 1 + p[1] % 8;
  auto buf = Buffer(text, capacity);
  DateRec date;
  if (ParseUserDate(&date, buf.get(), capacity)) {
    // Only an accepted date is held to the calendar and to the hundred years from 1970 to 2069.
    Check(DateExists(date.day, date.month, date.year) == 0);
    Check(date.year >= 1970 && date.year <= 2069);
  }
  // The date parser was given a writable buffer, so the time parser starts from a fresh copy.
  buf = Buffer(text, capacity);
  TimeRec time;
  if (ParseUserTime(&time, buf.get(), capacity))
    Check(time.hour <= 23 && time.minute <= 59 && time.second <= 59);
  ParseShortDate(&date, text.c_str());
  std::size_t out_cap = 1 + p[2] % 24;
  std::unique_ptr<char[]> out(new char[out_cap]);
  FormatDateAny(out.get(), out_cap, text.c_str());
  FormatDateSep(out.get(), out_cap, text.c_str(), p[3] & 1);
  FormatTime(out.get(), out_cap, text.c_str());
  ExpandYear(out.get(), out_cap, text.c_str());
  CompareYYMMDD(text.c_str(), "050103");
}

void FuzzText(const uint8_t* p, const std::string& text, const std::string& value) {
  std::size_t capacity = text.size() + 1 + p[1] % 32;
  auto buf = Buffer(text, capacity);
  int lines = WrapLines(buf.get(), capacity, p[2] % 20);
  Check(lines >= -1);
  int len = 0;
  int pieces = 0;
  // The first call hands over the text and later ones pass nullptr to go on from there, so the
  // text must stay unchanged until the loop ends.
  for (const char* s = NextPiece(text.c_str(), p[3] % 20, &len); s;
       s = NextPiece(nullptr, p[3] % 20, &len)) {
    // A width of 0 counts as 1: p[3] = 20 gives width 0 and pieces of at most one byte.
    Check(len <= (p[3] % 20 < 1 ? 1 : p[3] % 20));
    // Catches a splitter that stops advancing, which would otherwise loop forever.
    Check(++pieces <= static_cast<int>(text.size()) + 1);
  }
  buf = Buffer(text, capacity);
  SqueezeBlanks(buf.get());
  buf = Buffer(text, capacity);
  // An empty search text is kept out. The two-byte replacement makes one-byte matches grow: "aaa"
  // with "a" replaced needs 7 bytes, while the capacity may be just 4.
  if (!value.empty()) ReplaceAllNoCase(buf.get(), capacity, value.c_str(), "xy");
  FindNoCase(text.c_str(), value.c_str());
  InList(text.c_str(), value.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The group routines read up to p[7] without checking, so all eight leading bytes must exist.
  if (size < 8) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 8, size - 8);
  std::size_t nul = rest.find('\0');
  std::string text = rest.substr(0, nul);
  std::string value = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  // Cut at the next NUL, so that the value's size agrees with its C string length too.
  value = value.substr(0, value.find('\0'));
  switch (data[0] % 4) {
    case 0:
      FuzzRsbuf(data, text, value);
      break;
    case 1:
      FuzzNumbers(data, text);
      break;
    case 2:
      FuzzDates(data, text);
      break;
    default:
      FuzzText(data, text, value);
      break;
  }
  return 0;
}
