/*
 * Turns the fixed-offset bytes of an order record into display texts. DecodeOrderRecord reads each
 * field through RecordBytes, which bounds the access, hands the raw values to the order, date,
 * journal and act formatters, and stores the results with Put. Country, journal and act text is
 * converted from OEM to ANSI on the way, while the single character is copied as it is.
 */
#include "tariff/orders.h"

#include <cstring>

#include "codepage/codepage.h"
#include "foundation/vtprintf.h"

namespace velor::tariff {

namespace {

// Field offsets of the record (orders.h).
constexpr std::size_t kOrderAt = 4;
constexpr std::size_t kCountryAt = 10;
constexpr std::size_t kCharacterAt = 12;
constexpr std::size_t kDate1At = 13;
constexpr std::size_t kAct1At = 15;
constexpr std::size_t kRefAt[3] = {19, 33, 47};  // date, then journal at +2, act at +10
constexpr std::size_t kDate5At = 61;
constexpr std::size_t kDate6At = 63;
constexpr std::size_t kDate7At = 65;
constexpr std::size_t kJournalLength = 8;
constexpr std::size_t kActLength = 4;

// The record as read: every byte past its end is zero.
class RecordBytes {
 public:
  RecordBytes(const unsigned char* bytes, std::size_t length) : bytes_(bytes), length_(length) {}
  unsigned char At(std::size_t i) const { return bytes_ && i < length_ ? bytes_[i] : 0; }
  std::uint16_t Word(std::size_t i) const {
    // Low byte first: the stored bytes 6F 2A give 0x2A6F.
    return static_cast<std::uint16_t>(At(i) | (At(i + 1) << 8));
  }
  // The text of the field of `width` bytes at `at`, ending at its first zero.
  std::string Text(std::size_t at, std::size_t width) const {
    std::string out;
    for (std::size_t i = 0; i < width && At(at + i) != 0; ++i) out += static_cast<char>(At(at + i));
    return out;
  }

 private:
  const unsigned char* bytes_;
  std::size_t length_;
};

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  // One byte is kept for the terminator, so an overlong text is cut to N - 1 characters instead of
  // overrunning the field.
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

std::string JournalText(const RecordBytes& r, std::size_t at) {
  const unsigned char kind = r.At(at);
  if (kind == 0) return "";
  const char* kind_text = kind == 'R' ? "R/CE" : kind == 'D' ? "D/CE" : "";
  // The kind letter is left out of the rest because kind_text already carries it; without a kind
  // letter the first byte belongs to the text, and the result begins with the format's blank.
  const std::string rest =
      kind == 'R' || kind == 'D' ? r.Text(at + 1, kJournalLength - 1) : r.Text(at, kJournalLength);
  return foundation::VtFormat("%s %7S", {kind_text, codepage::OemToAnsi(rest)});
}

std::string ActText(const RecordBytes& r, std::size_t at) {
  const unsigned char kind = r.At(at);
  const char* kind_text = kind == 'L' ? "L-" : kind == 'C' ? "C-" : "";
  const std::string rest =
      kind == 'L' || kind == 'C' ? r.Text(at + 1, kActLength - 1) : r.Text(at, kActLength);
  return foundation::VtFormat("%s%3S", {kind_text, codepage::OemToAnsi(rest)});
}

}  // namespace

std::string OrderDisplay(const char* digits) {
  std::string d;
  for (int i = 0; digits && i < 6 && digits[i]; ++i) d += digits[i];
  // The size check keeps substr(2) from throwing on a single digit or none; "094450" splits into
  // "09" and "4450".
  const std::string first = d.substr(0, 2), second = d.size() > 2 ? d.substr(2) : "";
  return foundation::VtFormat("%2S.%4S", {first, second});
}

std::string OrderDateText(std::uint16_t packed) {
  if (packed == 0) return "";
  // For 0x2A6F this gives day 15, month 3 and year 21, shown as "15-03-21".
  const std::int32_t day = packed & 0x1F, month = (packed >> 5) & 0x0F, year = packed >> 9;
  return foundation::VtFormat("%02hd-%02hd-%02hd", {day, month, year});
}

std::uint16_t DecodeOrderRecord(const unsigned char* record, std::size_t length,
                                TOrderBlock& block) {
  std::memset(&block, 0, sizeof block);
  const RecordBytes r(record, length);
  const std::string digits = r.Text(kOrderAt, 6);
  Put(block.order, OrderDisplay(digits.c_str()));
  Put(block.country, codepage::OemToAnsi(r.Text(kCountryAt, 2)));
  block.character = static_cast<char>(r.At(kCharacterAt));
  Put(block.date1, OrderDateText(r.Word(kDate1At)));
  Put(block.act1, ActText(r, kAct1At));
  for (int i = 0; i < 3; ++i) {
    // Group 0 has its date at 19, journal at 21 and act at 29; the last group ends at 61, where
    // date 5 begins.
    Put(block.ref[i].date, OrderDateText(r.Word(kRefAt[i])));
    Put(block.ref[i].journal, JournalText(r, kRefAt[i] + 2));
    Put(block.ref[i].act, ActText(r, kRefAt[i] + 2 + kJournalLength));
  }
  Put(block.date5, OrderDateText(r.Word(kDate5At)));
  Put(block.date6, OrderDateText(r.Word(kDate6At)));
  Put(block.date7, OrderDateText(r.Word(kDate7At)));
  // The packed form is returned beside its text in date7; a record of 65 bytes or fewer gives 0.
  return r.Word(kDate7At);
}

}  // namespace velor::tariff
