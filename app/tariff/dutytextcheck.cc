/*
 * Checks a duty text by recursive descent over one forward cursor. A Reader method that fails may
 * already have moved the cursor, so a caller with another alternative saves the position and
 * restores it first. IsValidDutyText trims the text, accepts the fixed words, tries a duty, then
 * rewinds and tries a number.
 */
#include "tariff/dutytextcheck.h"

#include <cstddef>

namespace velor::tariff {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A reader over the text; every read stays inside it.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  void Blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool End() {
    Blanks();
    return i_ == s_.size();
  }
  bool Char(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Peek(char c) {
    Blanks();
    return i_ < s_.size() && s_[i_] == c;
  }
  // `word` here, letters compared without case when `any_case`.
  bool Word(std::string_view word, bool any_case) {
    // The cursor never passes the end, so this subtraction cannot wrap.
    if (s_.size() - i_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      const char a = s_[i_ + k], b = word[k];
      if (any_case ? Upper(a) != Upper(b) : a != b) return false;
    }
    i_ += word.size();
    return true;
  }
  bool Number() {
    Blanks();
    const std::size_t start = i_;
    while (i_ < s_.size() && Digit(s_[i_])) ++i_;
    if (i_ == start) return false;
    if (i_ < s_.size() && s_[i_] == ',') {
      ++i_;
      const std::size_t decimals = i_;
      while (i_ < s_.size() && Digit(s_[i_])) ++i_;
      // A comma needs digits after it: "12,5" passes, "12," fails.
      if (i_ == decimals) return false;
    }
    return true;
  }
  bool Percentage() { return Number() && Char('%'); }
  bool Amount() {
    if (!Number()) return false;
    Blanks();
    if (!Word("Eur.", true)) return false;
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '+') ++i_;
    // In "12 Eur.QN" the unit is "QN"; "12 Eur. QN" fails here because the unit is empty.
    if (i_ == start) return false;
    return End() || Peek('+');
  }
  bool Keyword() {
    Blanks();
    // There is no second try after a match, so "EA" must stand before "E", which would leave the
    // "A" over.
    static constexpr std::string_view kWords[] = {"ACA", "AGR", "DSA", "daa",
                                                  "d2a", "dah", "EA",  "E"};
    bool found = false;
    for (std::string_view w : kWords)
      if (Word(w, false)) {
        found = true;
        break;
      }
    if (!found) return false;
    if (End()) return true;
    return Word("(R)", true) && End();
  }
  bool AmountSum() {
    if (!Amount()) return false;
    if (End()) return true;
    if (!Char('+')) return false;
    // A trailing "+" is accepted after an amount, but Duty refuses one straight after a
    // percentage.
    if (End()) return true;
    const std::size_t back = i_;
    if (Amount()) {
      if (End()) return true;
      return Char('+') && Keyword();
    }
    // The failed amount may have used up digits, so the keyword is read again from just after the
    // "+".
    i_ = back;
    return Keyword();
  }
  bool Duty() {
    const std::size_t back = i_;
    if (Percentage()) {
      if (End()) return true;
      if (!Char('+')) return false;
      const std::size_t after = i_;
      if (AmountSum() && End()) return true;
      i_ = after;
      return Keyword();
    }
    // For "12 Eur.QN" the percentage try has already consumed the 12.
    i_ = back;
    return AmountSum() && End();
  }
  void Rewind() { i_ = 0; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsValidDutyText(std::string_view text) {
  const std::string_view t = Trimmed(text);
  if (t.empty() || t == "--" || t == "Exento") return true;
  Reader r(t);
  if (r.Duty()) return true;
  r.Rewind();
  return r.Number() && (r.End() || (r.Char('%') && r.End()));
}

}  // namespace velor::tariff
