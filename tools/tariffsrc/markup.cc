/*
 * Turns the fields of one tariff description line into a single marked-up string, and tests
 * beforehand that the fields fit that markup. CheckDescriptionLine returns an empty string for an
 * acceptable line, otherwise a message about the first problem it meets. ComposeDescription tests
 * nothing itself, so run the check first. The check rebuilds the joined VAT, year and anti-dumping
 * values just as they will be written, so a change to either function's format must be made in
 * both.
 */
#include "tariffsrc/markup.h"

namespace velor::tariffsrc {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A "(" digits ")" run whose number is below 2000: the decoder would take it
// for a note mark.
bool HasNoteLikeMark(const std::string& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '(' || i + 1 >= t.size() || !IsDigit(t[i + 1])) continue;
    std::size_t j = i + 1;
    long n = 0;
    while (j < t.size() && IsDigit(t[j])) {
      // Growth stops once n reaches 100000, so a long digit run cannot overflow and still counts
      // as 2000 or more. Leading zeros don't matter: "(0005)" gives 5 and matches, while "(2000)"
      // does not.
      if (n < 100000) n = n * 10 + (t[j] - '0');
      ++j;
    }
    if (j < t.size() && t[j] == ')' && n < 2000) return true;
  }
  return false;
}

// Returns an empty string when the value fits, which includes an empty value. The closing
// character is refused because it would end the markup early.
std::string CheckValue(const std::string& v, std::size_t max, char closing, const char* what) {
  if (v.size() > max) return std::string(what) + " over " + std::to_string(max) + " characters";
  if (v.find(closing) != std::string::npos)
    return std::string(what) + " holds '" + std::string(1, closing) + "'";
  return "";
}

}  // namespace

std::string CheckDescriptionLine(const DescriptionLine& l) {
  if (l.level < 0 || l.level > 20) return "level must be 0 to 20";
  const std::string& t = l.text;
  if (t.empty() && !l.text_optional) return "empty text";
  // Empty optional text is given position 0, since the search would return npos and be reported as
  // blanks only.
  std::size_t first = t.empty() ? 0 : t.find_first_not_of(' ');
  if (first == std::string::npos) return "text of blanks only";
  if (first != 0) return "text must not begin with a blank";
  if (!t.empty() && t[0] == '-')
    return "text must not begin with '-' (it would count as an indent mark)";
  for (const char* m : {"@years(", "@der{", "@unit{", "@iva{", "@prefix(", "["})
    if (t.find(m) != std::string::npos)
      return std::string("text holds \"") + m + "\", which the decoder reads as markup";
  // A line feed is allowed and gets written as a backslash and "n", so a backslash in the text
  // itself would be ambiguous.
  if (t.find('\\') != std::string::npos) return "text holds a backslash";
  if (t.find('\r') != std::string::npos) return "text holds a carriage return";
  if (HasNoteLikeMark(t)) return "text holds \"(n)\" with n below 2000, which reads as a note mark";
  for (int n : l.notes)
    if (n < 0 || n >= 2000) return "note number " + std::to_string(n) + " out of 0..1999";
  for (const std::string& s : l.symbols) {
    if (s.empty() || s.size() > 16) return "symbol \"" + s + "\" must be 1 to 16 characters";
    if (s.find_first_of("[] ") != std::string::npos)
      return "symbol \"" + s + "\" holds '[', ']' or a blank";
  }
  if (std::string e = CheckValue(l.duty, 32, '}', "duty markup"); !e.empty()) return e;
  if (std::string e = CheckValue(l.unit, 8, '}', "unit markup"); !e.empty()) return e;
  // The limit of 32 covers the VAT text plus its notes: "10%" with notes 1 and 12 becomes
  // "10%(1)(12)", 10 characters.
  std::string vat = l.vat;
  for (int n : l.vat_notes) {
    if (n < 0 || n >= 2000) return "VAT note number " + std::to_string(n) + " out of 0..1999";
    vat += "(" + std::to_string(n) + ")";
  }
  if (l.vat.empty() && !l.vat_notes.empty()) return "VAT notes without a VAT text";
  // Tests the bare text, because the joined value holds note marks on purpose.
  if (HasNoteLikeMark(l.vat)) return "VAT text holds \"(n)\"; give VAT notes apart";
  if (std::string e = CheckValue(vat, 32, '}', "VAT markup"); !e.empty()) return e;
  if (std::string e = CheckValue(l.prefix, 64, ')', "prefix markup"); !e.empty()) return e;
  std::string years;
  for (int y : l.years) {
    if (y < 0) return "negative year";
    years += (years.empty() ? "" : ",") + std::to_string(y);
  }
  if (years.size() > 1024) return "years markup over 1024 characters";
  std::string dump;
  for (const std::string& d : l.dump) {
    if (d.empty() || d.find_first_of(", ]") != std::string::npos)
      return "anti-dumping item \"" + d + "\" is empty or holds ',', ']' or a blank";
    dump += (dump.empty() ? "" : ",") + d;
  }
  // Length is measured on the joined list, so a lone one-character item fails but "A,B" passes.
  if (!l.dump.empty() && (dump.size() < 2 || dump.size() > 255))
    return "anti-dumping list must be 2 to 255 characters";
  return "";
}

// Level 2, text "Fish", unit "kg" and note 5 give "- - Fish@unit{kg} (5)". Empty fields leave no
// markup behind.
std::string ComposeDescription(const DescriptionLine& l) {
  std::string out;
  for (int i = 0; i < l.level; ++i) out += "- ";
  for (char c : l.text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  // Bracketed values go right after the text: the decoder deletes only the
  // markup itself, not the blanks around it.
  if (!l.years.empty()) {
    out += "@years(";
    for (std::size_t i = 0; i < l.years.size(); ++i)
      out += (i ? "," : "") + std::to_string(l.years[i]);
    out += ")";
  }
  if (!l.duty.empty()) out += "@der{" + l.duty + "}";
  if (!l.unit.empty()) out += "@unit{" + l.unit + "}";
  if (!l.vat.empty()) {
    out += "@iva{" + l.vat;
    for (int n : l.vat_notes) out += "(" + std::to_string(n) + ")";
    out += "}";
  }
  if (!l.prefix.empty()) out += "@prefix(" + l.prefix + ")";
  // Note marks, symbols and the anti-dumping list are deleted together with
  // the blanks around them.
  for (int n : l.notes) out += " (" + std::to_string(n) + ")";
  for (const std::string& s : l.symbols) out += " [" + s + "]";
  if (!l.dump.empty()) {
    out += " [DUMP:";
    for (std::size_t i = 0; i < l.dump.size(); ++i) out += (i ? "," : "") + l.dump[i];
    out += "]";
  }
  return out;
}

}  // namespace velor::tariffsrc
