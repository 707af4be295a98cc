/*
 * Serialises duty-record models to the stored text syntax and makes random models to feed it. A
 * builder appends to one string piece by piece, and the check helpers throw a Refusal at the first
 * value the syntax cannot carry; the builder catches it and returns nullopt with the reason, so a
 * partial text never reaches the caller. Main and Canary records share the code for lines, sums
 * and items but place their items differently. The generator takes its draws from one engine, so
 * adding, dropping or moving a draw changes what the same seed yields from there on.
 */
#include "dutytext.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codepage/codepage.h"

namespace dutytext {
namespace {

// The position of a letter here is its group index: it numbers the sections, gives OriginIndex its
// result and fixes the order of the "#" groups in a main record.
constexpr char kOrigins[] = "CEMLT12";

// Not derived from std::exception, so only a handler for this type stops it. Both builders have
// one.
struct Refusal {
  std::string why;
};

[[noreturn]] void Refuse(const std::string& why) {
  throw Refusal{why};
}

bool HasNul(const std::string& s) {
  return s.find('\0') != std::string::npos;
}

// The limit is inclusive: with max 30, 30 bytes pass and 31 are refused. `stops` lists the
// delimiters that would end the text early; being a C string it cannot list NUL, hence the
// separate test.
void CheckText(const std::string& s, std::size_t max, const char* stops, const char* what) {
  if (s.size() > max) Refuse(std::string(what) + " longer than " + std::to_string(max));
  if (HasNul(s)) Refuse(std::string(what) + " holds a NUL");
  for (const char* p = stops; *p; ++p)
    if (s.find(*p) != std::string::npos) Refuse(std::string(what) + " holds '" + *p + "'");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Units and levy codes: letters (or bytes of the upper half), so that no
// character of the syntax is mistaken for them.
bool IsCodeChar(char c) {
  // Where char is signed, a byte such as 0xE0 is negative and would fail the upper-half test
  // without this cast.
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

// "24,2" and "7" pass; ",5", "5," and "1,2,3" do not. The limit of 10 counts the comma.
void CheckNumber(const std::string& n) {
  std::size_t i = 0;
  while (i < n.size() && IsDigit(n[i])) ++i;
  bool ok = i > 0;
  if (ok && i < n.size()) {
    ok = n[i] == ',' && i + 1 < n.size();
    // The first ++i steps over the comma. At least one digit is known to follow it.
    for (++i; ok && i < n.size(); ++i) ok = IsDigit(n[i]);
  }
  if (!ok || n.size() > 10) Refuse("number \"" + n + "\" is not digits[,digits] of at most 10");
}

void CheckQualifier(const std::string& q) {
  if (q.empty()) return;
  // The size test comes first, so the subtraction below cannot wrap. The inner text is searched
  // for ")" and NUL; the explicit length 2 is what keeps the NUL in the search set.
  if (q.size() < 2 || q.size() > 4 || q.front() != '(' || q.back() != ')' ||
      q.substr(1, q.size() - 2).find_first_of(std::string(")\0", 2)) != std::string::npos)
    Refuse("qualifier \"" + q + "\" is not \"(\" up to two characters \")\"");
}

// The number is compared as text: "0" counts as zero, while "0,0" or "00" does not and is written
// out in full.
bool IsZeroSum(const Sum& s) {
  return s.summands.empty() ||
         (s.summands.size() == 1 && s.summands[0].kind == Summand::kPercent &&
          s.summands[0].number == "0" && s.summands[0].qualifier.empty() && !s.summands[0].at);
}

// A non-empty sum, its summands joined by "+" in the forms the parser's
// state machine expects at each point.
std::string SumText(const Sum& sum) {
  // Callers test IsZeroSum first, because an empty sum would come out here as no text at all.
  if (sum.summands.size() > 4) Refuse("more than 4 summands");
  std::string out;
  // -1 lies below every kind, so the first summand passes the order test whatever it is, and a
  // leading amount takes the percentage form.
  int last = -1;  // kind of the previous summand
  for (const Summand& s : sum.summands) {
    // Equal kinds may follow each other, as two amounts do. The test relies on the numeric values
    // of Summand::Kind.
    if (s.kind < last) Refuse("summands not in the order percentages, levies, amounts");
    if (!out.empty()) out += '+';
    CheckQualifier(s.qualifier);
    const char* at = s.at ? "@" : "";
    switch (s.kind) {
      case Summand::kPercent:
        CheckNumber(s.number);
        out += s.number + s.qualifier + at;
        break;
      case Summand::kLevy:
        if (!IsCodeChar(s.unit)) Refuse("levy code is not a letter");
        if (!s.number.empty()) Refuse("levy code with a number");
        out += s.unit + s.qualifier + at;
        break;
      // For number "24,2", unit "K" and qualifier "(b)": after a percentage this adds "24,2(b)K",
      // after another amount "24,2K(b)".
      case Summand::kAmount:
        CheckNumber(s.number);
        if (!IsCodeChar(s.unit)) Refuse("unit is not a letter");
        // After a percentage (or first) the amount is read in the percentage
        // form, where the qualifier comes before the unit; after a levy or
        // another amount in the continuing form, where it follows the unit.
        if (last <= Summand::kPercent)
          out += s.number + s.qualifier + s.unit + at;
        else
          out += s.number + s.unit + s.qualifier + at;
        break;
      default:
        Refuse("unknown summand kind");
    }
    last = s.kind;
  }
  return out;
}

// Base and final of one sum block. What follows is always "/", "$" or "#",
// which ends the last sum and stands for a final "0".
std::string BaseAndFinal(const Sum& base, const Sum& final) {
  // A blank first character means base zero. With base "5" and final "9" the four cases are "5 9",
  // "5" (final zero), " 9" (base zero) and " " (both zero).
  std::string out;
  bool base_blank = IsZeroSum(base);
  out += base_blank ? " " : SumText(base);
  if (!IsZeroSum(final)) out += (base_blank ? "" : " ") + SumText(final);
  return out;
}

// Origin T, digits 1 and 0, no "Y", notes 1 and 2, a zero base and a final of 9 give "T10 (1 2)
// 9". The first four characters are always present; order and notes appear only when set.
std::string LineText(const Line& l) {
  if (OriginIndex(l.origin) < 0) Refuse("origin letter outside CEMLT12");
  if (l.digit1 < 0 || l.digit1 > 9 || l.digit2 < 0 || l.digit2 > 9)
    Refuse("line digit outside 0..9");
  std::string out{l.origin, static_cast<char>('0' + l.digit1), static_cast<char>('0' + l.digit2),
                  l.y ? 'Y' : ' '};
  if (!l.order.empty()) {
    if (l.order.size() != 6 || !std::all_of(l.order.begin(), l.order.end(), IsDigit))
      Refuse("order number is not six digits");
    out += "<" + l.order + ">";
  }
  if (l.notes.size() > 10) Refuse("more than 10 notes");
  if (!l.notes.empty()) {
    out += "(";
    for (std::size_t i = 0; i < l.notes.size(); ++i) {
      if (l.notes[i] < 0 || l.notes[i] > 999999999) Refuse("note number outside 0..999999999");
      out += (i ? " " : "") + std::to_string(l.notes[i]);
    }
    out += ")";  // the duty follows at once: a blank here would be a base "0"
  }
  out += BaseAndFinal(l.base, l.final);
  if (l.bounds.size() > 2) Refuse("more than 2 bounds");
  for (const Bound& b : l.bounds) {
    // The kind is written as a single digit between slashes: kind 1 with a zero base and a final
    // of "8K" becomes "/1/ 8K".
    if (b.kind < 1 || b.kind > 9) Refuse("bound kind outside 1..9");
    out +=
        "/" + std::string(1, static_cast<char>('0' + b.kind)) + "/" + BaseAndFinal(b.base, b.final);
  }
  return out;
}

// Index 0 gives '0', 10 gives ':' and 99 gives byte 147, so the limit of 100 lines keeps an index
// within one byte. The result is never "#" or "$", which lie below '0'.
std::string LineChar(int index) {
  return std::string(1, static_cast<char>('0' + index));
}

// Text lengths are in bytes and "=" is refused because it ends the text. Codes are two bytes each
// with no separator, so "ESFR" is two countries and an odd length cannot be split. An empty "!"
// list passes.
void CheckItemText(const Item& it) {
  CheckText(it.text, it.kind == '&' ? 1 : 64, "=", "item text");
  if (it.kind == '!' && it.text.size() % 2 != 0) Refuse("country list of odd length");
  if (it.kind == '%' && (it.text.size() < 2 || it.text.size() % 2 != 0))
    Refuse("\"%\" text not a 2-character prefix and country codes");
  if (it.kind != '!' && it.kind != '%' && it.kind != '&') Refuse("unknown item kind");
}

// A missing text writes nothing, while a present but empty one writes "r|", so the two stay
// distinct.
std::string RField(const std::optional<std::string>& r) {
  if (!r) return "";
  CheckText(*r, 256, "|", "r text");
  return "r" + *r + "|";
}

}  // namespace

int OriginIndex(char letter) {
  // strchr also finds the terminating NUL, so letter 0 would otherwise give index 7, one past the
  // last group.
  if (letter == 0) return -1;
  const char* p = std::strchr(kOrigins, letter);
  return p ? static_cast<int>(p - kOrigins) : -1;
}

// The handler covers the whole body, so a refusal at any depth ends here. `why` may be null and is
// left untouched on success.
std::optional<std::string> BuildMain(const MainRecord& m, std::string* why) try {
  // Key and reference have no separator after them; a wrong length would shift everything behind
  // them.
  if (m.key.size() != 11 || HasNul(m.key)) Refuse("key is not 11 bytes without NUL");
  if (m.ref.size() != 3) Refuse("reference is not 3 bytes");
  std::string out = m.key + m.ref + RField(m.r);
  for (int i = 0; i < 5; ++i) {
    CheckText(m.field[i], 30, "|", "field");
    out += m.field[i] + "|";
  }
  // Without an r text, field 1 comes straight after the reference, where a leading "r" marks the
  // optional field.
  if (!m.r && !m.field[0].empty() && m.field[0][0] == 'r') Refuse("field 1 read as an r field");
  if (m.franchise) {
    // The braces make a string of three characters, for example "@SN". The check then refuses a
    // mark that is "|" or NUL.
    std::string f{'@', m.franchise->first, m.franchise->second};
    CheckText(f, 30, "|", "franchise field");
    out += f + "|";
  }
  if (m.rce) {
    CheckText(*m.rce, 30, "|", "RCE text");
    out += "RCE" + *m.rce + "|";
  }
  const std::string& f6 = m.field[5];
  // The franchise and RCE fields are optional and known only by their prefixes, so field 6 must
  // not look like one that could still come at its place. Once RCE is written, neither prefix is
  // refused.
  if (!m.franchise && !m.rce && !f6.empty() && f6[0] == '@') Refuse("field 6 read as \"@\"");
  if (!m.rce && f6.compare(0, 3, "RCE") == 0) Refuse("field 6 read as \"RCE\"");
  CheckText(f6, 30, "|", "field");
  CheckText(m.field[6], 30, "|", "field");
  // Field 8 ends with "$" rather than "|", so here "$" is the forbidden character and "|" is
  // allowed.
  CheckText(m.field[7], 30, "$", "field 8");
  out += f6 + "|" + m.field[6] + "|" + m.field[7] + "$";
  if (m.lines.empty() || m.lines.size() > 100) Refuse("line count outside 1..100");
  // The "$" after field 8 already introduces the first line; only later lines bring their own.
  for (std::size_t i = 0; i < m.lines.size(); ++i) out += (i ? "$" : "") + LineText(m.lines[i]);
  // Held as an int so that comparing it with a main_line of -1 stays signed.
  const int n = static_cast<int>(m.lines.size());
  for (int g = 0; g < 7; ++g) {
    const Section& s = m.sections[g];
    if (s.main_line < -1 || s.main_line >= n) Refuse("main line names no line");
    out += std::string("#") + kOrigins[g] + (s.main_line < 0 ? "-" : LineChar(s.main_line));
    int counts[3] = {};
    for (const Item& it : s.items) {
      CheckItemText(it);
      if (it.line < 0 || it.line >= n) Refuse("item names no line");
      // CheckItemText has refused unknown kinds by now, so the last counter is for "&" alone. The
      // counts start again in each section.
      int& c = counts[it.kind == '!' ? 0 : it.kind == '%' ? 1 : 2];
      if (++c > 99) Refuse("more than 99 items of one kind");
      out += it.kind + it.text + "=" + LineChar(it.line);
    }
  }
  return out;
} catch (const Refusal& r) {
  if (why) *why = r.why;
  return std::nullopt;
}

std::optional<std::string> BuildCanary(const CanaryRecord& c, int main_lines,
                                       std::string* why) try {
  if (c.key.size() != 11 || HasNul(c.key)) Refuse("key is not 11 bytes without NUL");
  std::string out = c.key + RField(c.r);
  if (!c.r && !c.field[0].empty() && c.field[0][0] == 'r') Refuse("field read as an r field");
  for (int i = 0; i < 9; ++i) {
    CheckText(c.field[i], 30, "|", "field");
    // Each field is followed by "|", the ninth too: with no lines and an
    // empty ninth field the text would otherwise end right after the eighth.
    out += c.field[i] + "|";
  }
  if (main_lines + c.lines.size() > 100) Refuse("more than 100 lines with the main record");
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const CanaryLine& cl = c.lines[i];
    // Unlike in BuildMain, the first line needs its own "$" too, since the ninth field ends with
    // "|".
    out += "$" + LineText(cl.line);
    if (cl.items.empty()) Refuse("Canary line without items");
    for (const Item& it : cl.items) {
      // Must be tested here: CheckItemText accepts "!" for the sake of main records.
      if (it.kind == '!') Refuse("\"!\" item in a Canary record");
      CheckItemText(it);
      // The item follows its line directly and repeats the line's origin, as in "#C&A=". Nothing
      // is written after "=", and Item::line is not read.
      out += std::string("#") + cl.line.origin + it.kind + it.text + "=";
    }
  }
  return out;
} catch (const Refusal& r) {
  if (why) *why = r.why;
  return std::nullopt;
}

// --- generator ---

namespace {
// Each entry must be two bytes long, because Countries joins them without a separator.
const char* const kCountries[] = {"ES", "FR", "DE", "IT", "PT", "CH", "LI", "NO", "IS", "MA",
                                  "TN", "DZ", "EG", "JO", "IL", "TR", "AD", "SM", "CS", "BA",
                                  "CN", "IN", "BR", "MX", "ZA", "SN", "CI", "KE", "GH", "VN"};
// Uniform includes both ends and sizeof counts the NUL, so the draws from this array and the next
// go up to sizeof - 2: here 9 - 2 = 7, the index of "U".
const char kUnits[] = "KLHTMPNU";
const char kLevies[] = "ABCDEF";

std::string Oem(std::string_view utf8) {
  return velor::codepage::FromUtf8(velor::codepage::Page::Cp850, utf8);
}
}  // namespace

// The longest result is six characters, such as "300,99", within CheckNumber's limit of 10.
std::string Generator::Number(bool percent) {
  int whole = percent ? Uniform(0, 30) : Uniform(0, 300);
  std::string n = std::to_string(whole);
  if (Chance(40)) {
    n += ",";
    int digits = Uniform(1, 2);
    for (int i = 0; i < digits; ++i) n += static_cast<char>('0' + Uniform(0, 9));
  }
  return n;
}

// Of 100 draws, 75 give a lone percentage, 10 a percentage with an amount, 8 one or two amounts
// and 7 a levy sum. Without levies those last 7 become lone percentages too. Each branch adds
// summands in the order SumText demands, three at most.
Sum Generator::RandomSum(bool allow_levy) {
  Sum s;
  int r = Uniform(1, 100);
  auto pct = [&] {
    Summand p;
    p.number = Number(true);
    if (Chance(3)) p.qualifier = "(a)";
    s.summands.push_back(p);
  };
  auto amount = [&] {
    Summand a;
    a.kind = Summand::kAmount;
    a.number = Number(false);
    a.unit = kUnits[Uniform(0, sizeof kUnits - 2)];
    if (Chance(5)) a.at = true;
    if (Chance(3)) a.qualifier = "(b)";
    s.summands.push_back(a);
  };
  if (r <= 75) {
    pct();
  } else if (r <= 85) {
    pct();
    amount();
  } else if (r <= 93) {
    amount();
    if (Chance(30)) amount();
  } else if (allow_levy) {
    if (Chance(50)) pct();
    Summand l;
    l.kind = Summand::kLevy;
    l.unit = kLevies[Uniform(0, sizeof kLevies - 2)];
    if (Chance(30)) l.qualifier = "(r)";
    s.summands.push_back(l);
    if (Chance(30)) amount();
  } else {
    pct();
  }
  return s;
}

Line Generator::RandomLine(char origin) {
  Line l;
  l.origin = origin;
  l.digit1 = Uniform(0, 9);
  l.digit2 = Uniform(0, 9);
  l.y = Chance(10);
  if (Chance(10)) {
    for (int i = 0; i < 6; ++i) l.order += static_cast<char>('0' + Uniform(0, 9));
  }
  if (Chance(20)) {
    int n = Uniform(1, 3);
    for (int i = 0; i < n; ++i) l.notes.push_back(Chance(10) ? 600 : Uniform(1, 999));
  }
  // Otherwise the base stays empty, which is written as a blank. Levies are drawn only for the
  // line's final sum.
  if (Chance(30)) l.base = RandomSum(false);
  l.final = RandomSum(true);
  if (Chance(12)) {
    int n = Uniform(1, 2);
    for (int i = 0; i < n; ++i) {
      Bound b;
      b.kind = Chance(95) ? Uniform(1, 4) : Uniform(5, 9);
      if (Chance(20)) b.base = RandomSum(false);
      b.final = RandomSum(false);
      l.bounds.push_back(b);
    }
  }
  return l;
}

std::string Generator::Countries(int min_codes, int max_codes) {
  std::string s;
  int n = Uniform(min_codes, max_codes);
  for (int i = 0; i < n; ++i) s += kCountries[Uniform(0, std::size(kCountries) - 1)];
  return s;
}

MainRecord Generator::Main(int lines) {
  MainRecord m;
  int digits = 2 * Uniform(2, 5);
  // The first draw gives 4, 6, 8 or 10 digits; this raises the share of full ten-digit codes to
  // about 78%. Shorter codes are filled with blanks below.
  if (Chance(70)) digits = 10;
  m.key.clear();
  int chapter = Uniform(1, 97);
  m.key += static_cast<char>('0' + chapter / 10);
  m.key += static_cast<char>('0' + chapter % 10);
  while (static_cast<int>(m.key.size()) < digits) m.key += static_cast<char>('0' + Uniform(0, 9));
  m.key.resize(11, ' ');
  m.ref = std::string{static_cast<char>(Uniform(0, 255)), static_cast<char>(Uniform(0, 255)),
                      static_cast<char>(Uniform(0, 255))};
  if (Chance(5)) m.r = "revisado";
  // No entry begins with "r", which BuildMain would refuse in field 1 of a record without an r
  // text.
  static const char* const kField1[] = {"", "uso industrial", "los demás", "vivos", "frescos"};
  m.field[0] = Oem(kField1[Uniform(0, 4)]);
  m.field[1] = Chance(30) ? "B" : "";
  static const char* const kRegime[] = {"", "L", "LC", "V-D (12)", "S"};
  m.field[2] = kRegime[Uniform(0, 4)];
  m.field[3] = kRegime[Uniform(0, 4)];
  m.field[4] = kRegime[Uniform(0, 4)];
  // No entry may begin with "@" or "RCE", or BuildMain would refuse some of the models.
  static const char* const kUnit[] = {"", "p/st", "l", "kg/net", "m²"};
  m.field[5] = Oem(kUnit[Uniform(0, 4)]);
  static const char* const kVat[] = {"21", "10", "4", "21 (3)", ""};
  m.field[6] = kVat[Uniform(0, 4)];
  static const char* const kExcise[] = {"", "", "Alcohol (7)", "Hidrocarburos", "Tabaco"};
  m.field[7] = kExcise[Uniform(0, 4)];
  if (Chance(20)) m.franchise = std::make_pair(Chance(50) ? 'S' : 'N', Chance(50) ? 'S' : 'N');
  if (Chance(10)) m.rce = Oem("exportación (2)");

  int n = lines > 0 ? lines : (Chance(80) ? Uniform(1, 6) : Uniform(7, 12));
  for (int i = 0; i < n; ++i) m.lines.push_back(RandomLine(kOrigins[Uniform(0, 6)]));
  for (int g = 0; g < 7; ++g) {
    Section& s = m.sections[g];
    // The line is picked whatever its origin, so a group may name a line of another origin.
    // BuildMain checks only the index.
    s.main_line = Chance(85) ? Uniform(0, n - 1) : -1;
    // With a fixed line count the items grow with it: 100 lines give 16 items per group, fewer
    // than 6 lines none.
    int items = lines > 0 ? n / 6 : (Chance(25) ? Uniform(1, 3) : 0);
    for (int k = 0; k < items; ++k) {
      Item it;
      int r = Uniform(1, 100);
      it.line = Uniform(0, n - 1);
      if (r <= 60) {
        it.kind = '!';
        it.text = Countries(1, 4);
      } else if (r <= 80) {
        it.kind = '%';
        it.text = std::string(Chance(50) ? "C" : "Q") + static_cast<char>('0' + Uniform(1, 9)) +
                  Countries(0, 3);
      } else {
        it.kind = '&';
        it.text = std::string(1, "ABCX"[Uniform(0, 3)]);
      }
      s.items.push_back(it);
    }
  }
  return m;
}

// Draws no "!" items and at least one item per line, as BuildCanary requires. `max_lines` must
// leave room beside the main record: with 98 main lines, more than 2 here can be refused.
CanaryRecord Generator::Canary(const MainRecord& m, int max_lines) {
  CanaryRecord c;
  c.key = m.key;
  static const char* const kFields[] = {"", "L", "7 (2)", "5", "AIEM (5)", "15"};
  for (auto& f : c.field) f = kFields[Uniform(0, 5)];
  int n = Uniform(0, max_lines);
  for (int i = 0; i < n; ++i) {
    CanaryLine cl;
    cl.line = RandomLine(kOrigins[Uniform(0, 6)]);
    int items = Uniform(1, 2);
    for (int k = 0; k < items; ++k) {
      Item it;
      if (Chance(50)) {
        it.kind = '&';
        it.text = std::string(1, "ABCX"[Uniform(0, 3)]);
      } else {
        it.kind = '%';
        it.text = "Q" + std::string(1, static_cast<char>('0' + Uniform(1, 9))) + Countries(0, 2);
      }
      cl.items.push_back(it);
    }
    c.lines.push_back(cl);
  }
  return c;
}

}  // namespace dutytext
