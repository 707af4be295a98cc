#include "tariffsrc/dutytext.h"

#include <cctype>
#include <optional>

#include "dutytext/dutytext.h"

namespace velor::tariffsrc {
namespace {

constexpr std::size_t kFieldMax = 30;     // a bar-delimited field
constexpr std::size_t kRTextMax = 256;    // the "r" field
constexpr std::size_t kItemTextMax = 64;  // a "!" or "%" item's text
constexpr std::size_t kNumberMax = 10;
constexpr std::size_t kQualifierMax = 4;
constexpr std::size_t kMaxLines = 100;
constexpr std::size_t kMaxNotes = 10;
constexpr std::size_t kMaxListEntries = 99;  // "&" and "%" lists, "!" entries

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNumber(const std::string& n) {
  if (n.empty() || n.size() > kNumberMax) return false;
  std::size_t i = 0;
  while (i < n.size() && IsDigit(n[i])) ++i;
  if (i == 0) return false;
  if (i == n.size()) return true;
  if (n[i] != ',') return false;
  ++i;
  if (i == n.size()) return false;
  while (i < n.size() && IsDigit(n[i])) ++i;
  return i == n.size();
}

std::string CheckQualifier(const std::string& q) {
  if (q.empty()) return "";
  if (q.size() > kQualifierMax) return "qualifier \"" + q + "\" over 4 characters";
  if (q.front() != '(' || q.back() != ')' || q.size() < 2)
    return "qualifier \"" + q + "\" is not \"(...)\"";
  for (std::size_t i = 1; i + 1 < q.size(); ++i)
    if (q[i] == ')' || q[i] == '#' || q[i] == '$' || q[i] == '|')
      return "qualifier \"" + q + "\" holds a delimiter";
  return "";
}

std::string CheckSum(const Sum& sum, bool may_be_empty, const std::string& what) {
  if (sum.empty()) return may_be_empty ? "" : what + ": empty sum";
  if (sum.size() > 4) return what + ": more than 4 summands";
  int rank = 0;  // 0 percentages, 1 levies, 2 amounts: never back
  for (const Summand& s : sum) {
    int r = s.kind == Summand::kPercent ? 0 : s.kind == Summand::kLevy ? 1 : 2;
    if (r < rank) return what + ": summands must go percentages, then levy codes, then amounts";
    rank = r;
    if (s.kind != Summand::kLevy && !IsNumber(s.number))
      return what + ": \"" + s.number +
             "\" is not a number (digits, optionally a comma and digits, at most 10)";
    if (s.kind != Summand::kPercent && !IsLetter(s.code))
      return what + ": a unit or levy code must be one ASCII letter";
    if (std::string e = CheckQualifier(s.qualifier); !e.empty()) return what + ": " + e;
  }
  return "";
}

std::string CheckLine(const DutyLine& line, const std::string& what) {
  bool origin_ok = false;
  for (int g = 0; g < 7; ++g) origin_ok |= line.origin == kGroupLetters[g];
  if (!origin_ok) return what + ": origin letter must be one of C, E, M, L, T, 1, 2";
  if (line.digits.size() != 2 || !IsDigit(line.digits[0]) || !IsDigit(line.digits[1]))
    return what + ": the line's digits must be two digits";
  if (!line.order.empty()) {
    bool ok = line.order.size() == 6;
    for (char c : line.order) ok &= IsDigit(c);
    if (!ok) return what + ": order number must be six digits";
  }
  if (line.notes.size() > kMaxNotes) return what + ": more than 10 notes";
  for (int n : line.notes)
    if (n < 0) return what + ": negative note number";
  if (std::string e = CheckSum(line.base, true, what + " base"); !e.empty()) return e;
  if (std::string e = CheckSum(line.final, false, what + " final"); !e.empty()) return e;
  if (line.bounds.size() > 2) return what + ": more than 2 bounds";
  for (const Bound& b : line.bounds) {
    if (b.kind < 1 || b.kind > 4) return what + ": bound kind must be 1 to 4";
    if (std::string e = CheckSum(b.base, true, what + " bound base"); !e.empty()) return e;
    if (std::string e = CheckSum(b.final, false, what + " bound final"); !e.empty()) return e;
  }
  return "";
}

std::string CheckField(const std::string& f, std::size_t max, const char* delimiters,
                       const std::string& what) {
  if (f.size() > max) return what + ": over " + std::to_string(max) + " characters";
  for (char c : f)
    for (const char* d = delimiters; *d; ++d)
      if (c == *d) return what + ": holds the delimiter '" + std::string(1, c) + "'";
  return "";
}

std::string CheckCountries(const std::vector<std::string>& countries, std::size_t prefix,
                           const std::string& what) {
  if (prefix + 2 * countries.size() > kItemTextMax) return what + ": item text over 64 characters";
  for (const std::string& c : countries)
    if (c.size() != 2 || !IsLetter(c[0]) || !IsLetter(c[1]))
      return what + ": country \"" + c + "\" is not two letters";
  return "";
}

bool IsItemCode(char c) {
  return IsLetter(c) || IsDigit(c);
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s;
  return out;
}

::dutytext::Sum ToSum(const Sum& sum) {
  ::dutytext::Sum out;
  for (const Summand& s : sum)
    out.summands.push_back(
        {static_cast<::dutytext::Summand::Kind>(s.kind), s.number, s.code, s.qualifier, s.flagged});
  return out;
}

::dutytext::Line ToLine(const DutyLine& l) {
  ::dutytext::Line out;
  out.origin = l.origin;
  out.digit1 = l.digits[0] - '0';
  out.digit2 = l.digits[1] - '0';
  out.y = l.y_flag;
  out.order = l.order;
  out.notes = l.notes;
  out.base = ToSum(l.base);
  out.final = ToSum(l.final);
  for (const Bound& b : l.bounds) out.bounds.push_back({b.kind, ToSum(b.base), ToSum(b.final)});
  return out;
}

// The serialiser wants a key and REF; the text after them is what we keep.
const std::string kAnyKey = "0000000000 ";

}  // namespace

std::string CheckDutyRecord(const DutyRecord& rec) {
  if (!rec.r_text.empty()) {
    if (std::string e = CheckField(rec.r_text, kRTextMax, "|", "\"r\" field"); !e.empty()) return e;
  } else if (!rec.fields[0].empty() && rec.fields[0][0] == 'r') {
    return "field 1 must not begin with 'r' (it would be read as an \"r\" field)";
  }
  for (int i = 0; i < 5; ++i)
    if (std::string e =
            CheckField(rec.fields[i], kFieldMax, "|$#", "field " + std::to_string(i + 1));
        !e.empty())
      return e;
  if (!rec.franchise.empty() && (rec.franchise.size() != 3 || rec.franchise[0] != '@' ||
                                 rec.franchise.find_first_of("|$#") != std::string::npos))
    return "franchise field must be \"@\" and two flag characters";
  if (rec.has_export)
    if (std::string e = CheckField(rec.export_regime, kFieldMax, "|$#", "export trade regime");
        !e.empty())
      return e;
  if (std::string e = CheckField(rec.unit, kFieldMax, "|$#", "field 6"); !e.empty()) return e;
  if (!rec.has_export && rec.unit.rfind("RCE", 0) == 0)
    return "field 6 must not begin with \"RCE\"";
  if (rec.franchise.empty() && !rec.has_export && !rec.unit.empty() && rec.unit[0] == '@')
    return "field 6 must not begin with '@'";
  if (std::string e = CheckField(rec.vat, kFieldMax, "|$#", "field 7"); !e.empty()) return e;
  if (std::string e = CheckField(rec.excise, kFieldMax, "|$#", "field 8"); !e.empty()) return e;
  if (rec.lines.empty()) return "a duty record needs at least one line";
  if (rec.lines.size() > kMaxLines) return "more than 100 duty lines";
  for (std::size_t i = 0; i < rec.lines.size(); ++i)
    if (std::string e = CheckLine(rec.lines[i], "line " + std::to_string(i)); !e.empty()) return e;
  const int count = static_cast<int>(rec.lines.size());
  for (int g = 0; g < 7; ++g) {
    const Group& group = rec.groups[g];
    std::string what = std::string("group ") + kGroupLetters[g];
    if (group.main >= count)
      return what + ": main line " + std::to_string(group.main) + " does not exist";
    std::size_t bang = 0, pct = 0, amp = 0;
    for (std::size_t k = 0; k < group.items.size(); ++k) {
      const GroupItem& it = group.items[k];
      std::string w = what + " item " + std::to_string(k);
      if (it.line < 0 || it.line >= count)
        return w + ": line " + std::to_string(it.line) + " does not exist";
      if (it.type == '!') {
        ++bang;
        if (it.countries.empty()) return w + ": no countries";
        if (std::string e = CheckCountries(it.countries, 0, w); !e.empty()) return e;
      } else if (it.type == '%') {
        ++pct;
        if (it.prefix.size() != 2 || !IsItemCode(it.prefix[0]) || !IsItemCode(it.prefix[1]))
          return w + ": prefix must be two letters or digits";
        if (std::string e = CheckCountries(it.countries, 2, w); !e.empty()) return e;
      } else if (it.type == '&') {
        ++amp;
        if (!IsItemCode(it.code)) return w + ": code must be one letter or digit";
      } else {
        return w + ": type must be '!', '%' or '&'";
      }
    }
    if (bang > kMaxListEntries || pct > kMaxListEntries || amp > kMaxListEntries)
      return what + ": more than 99 entries in one list";
  }
  return "";
}

std::string CheckCanaryRecord(const CanaryRecord& rec) {
  static const char* kNames[9] = {"excise",         "trade regime C", "trade regime E",
                                  "trade regime T", "APIC",           "IGIC",
                                  "AIEM C",         "AIEM E",         "AIEM others"};
  if (!rec.fields[0].empty() && rec.fields[0][0] == 'r')
    return "Canary excise must not begin with 'r' (it would be read as an \"r\" field)";
  for (int i = 0; i < 9; ++i)
    if (std::string e = CheckField(rec.fields[i], kFieldMax, "|$#", kNames[i]); !e.empty())
      return e;
  if (rec.lines.size() > kMaxLines) return "more than 100 Canary lines";
  for (std::size_t i = 0; i < rec.lines.size(); ++i) {
    const CanaryLine& cl = rec.lines[i];
    std::string what = "Canary line " + std::to_string(i);
    if (std::string e = CheckLine(cl.line, what); !e.empty()) return e;
    if (cl.items.empty()) return what + ": needs at least one item";
    for (const CanaryItem& it : cl.items) {
      if (it.type == '&') {
        if (!IsItemCode(it.code)) return what + ": code must be one letter or digit";
      } else if (it.type == '%') {
        if (it.prefix.size() != 2 || !IsItemCode(it.prefix[0]) || !IsItemCode(it.prefix[1]))
          return what + ": prefix must be two letters or digits";
        if (std::string e = CheckCountries(it.countries, 2, what); !e.empty()) return e;
      } else {
        return what + ": item type must be '&' or '%'";
      }
    }
  }
  return "";
}

bool ComposeDutyText(const DutyRecord& rec, std::string& text, std::string& why) {
  ::dutytext::MainRecord m;
  m.key = kAnyKey;
  m.ref = std::string(3, '\0');
  if (!rec.r_text.empty()) m.r = rec.r_text;
  for (int i = 0; i < 5; ++i) m.field[i] = rec.fields[i];
  m.field[5] = rec.unit;
  m.field[6] = rec.vat;
  m.field[7] = rec.excise;
  if (!rec.franchise.empty()) m.franchise = std::make_pair(rec.franchise[1], rec.franchise[2]);
  if (rec.has_export) m.rce = rec.export_regime;
  for (const DutyLine& l : rec.lines) m.lines.push_back(ToLine(l));
  for (int g = 0; g < 7; ++g) {
    m.sections[g].main_line = rec.groups[g].main;
    for (const GroupItem& it : rec.groups[g].items) {
      std::string t = it.type == '&' ? std::string(1, it.code) : it.prefix + Join(it.countries);
      m.sections[g].items.push_back({it.type, t, it.line});
    }
  }
  std::optional<std::string> out = ::dutytext::BuildMain(m, &why);
  if (!out) return false;
  text = out->substr(kAnyKey.size() + 3);
  return true;
}

bool ComposeCanaryText(const CanaryRecord& rec, std::size_t main_lines, std::string& text,
                       std::string& why) {
  ::dutytext::CanaryRecord c;
  c.key = kAnyKey;
  for (int i = 0; i < 9; ++i) c.field[i] = rec.fields[i];
  for (const CanaryLine& cl : rec.lines) {
    ::dutytext::CanaryLine line;
    line.line = ToLine(cl.line);
    for (const CanaryItem& it : cl.items) {
      std::string t = it.type == '&' ? std::string(1, it.code) : it.prefix + Join(it.countries);
      line.items.push_back({it.type, t, 0});
    }
    c.lines.push_back(line);
  }
  std::optional<std::string> out = ::dutytext::BuildCanary(c, static_cast<int>(main_lines), &why);
  if (!out) return false;
  text = out->substr(kAnyKey.size());
  return true;
}

}  // namespace velor::tariffsrc
