// Round trip: random valid models through the duty-text builder and the
// parser. The expected dump is computed from the model by a normaliser
// written here from the syntax's rules alone (its own sum comparison,
// zero-base rules, country rewriting, group "1" borrowing T, code dots).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dutytext.h"
#include "vask_test_util.h"

namespace vask {
namespace {

using dutytext::Summand;
using NSum = std::vector<Summand>;  // empty: absent

// The model holds its texts in code page 850 and the dump is UTF-8, so model texts are converted
// before they are compared.
std::string Utf8(const std::string& oem) {
  return velor::codepage::ToUtf8(velor::codepage::Page::Cp850, oem);
}

// In the C locale std::stod stops at a comma and would read "12,8" as 12, hence the exchange. An
// empty number counts as 0, which Normalise relies on when it asks for the value of a levy
// summand.
double Value(const std::string& n) {
  std::string t = n;
  for (char& c : t)
    if (c == ',') c = '.';
  return t.empty() ? 0 : std::stod(t);
}

// Sets the number alone, so the result passes IsZero only while the default kind of a Summand is
// kPercent.
NSum Zero() {
  Summand s;
  s.number = "0";
  return {s};
}
// Tests the spelling and not the value: "0,00" is not a zero here and is left to the loops in
// Normalise that go by Value.
bool IsZero(const NSum& s) {
  return s.size() == 1 && s[0].kind == Summand::kPercent && s[0].number == "0";
}
bool EmptyOrZero(const NSum& s) {
  return s.empty() || IsZero(s);
}
// An absent sum reads back from the parser as 0%, so it becomes Zero() here. A 0 with a qualifier
// or an "@" is not plain and keeps both.
NSum AsParsed(const dutytext::Sum& s) {
  bool plain_zero = s.summands.empty() ||
                    (IsZero(s.summands) && s.summands[0].qualifier.empty() && !s.summands[0].at);
  return plain_zero ? Zero() : s.summands;
}

// The tolerance absorbs binary rounding: 0,1 + 0,2 differs from 0,3 by about 5e-17 and has to
// count as equal.
int Sign(double d) {
  return d > 1e-12 ? 1 : d < -1e-12 ? -1 : 0;
}
// Combines two partial results, where 0 is equal, 1 greater, -1 less and 2 not comparable. An
// equal part leaves the other as it is, opposite signs give 2, and a 2 stays whatever follows.
int Merge(int r, int n) {
  if (r == 2 || n == 2) return 2;
  if (n == 0) return r;
  if (r == 0) return n;
  return r == n ? r : 2;
}

// The comparison, from its definition: percentage totals, then amounts per
// unit, then levy weights (1 with a qualifier, 2 without), units missing on
// one side counting 0.
int Compare(const NSum& a, const NSum& b) {
  double pa = 0, pb = 0;
  // Each unit maps to its totals in a and in b. A new entry starts at 0 for both, which is how a
  // unit missing on one side counts 0.
  std::map<int, std::pair<double, double>> units, levies;
  for (const Summand& s : a) {
    if (s.kind == Summand::kPercent) pa += Value(s.number);
    if (s.kind == Summand::kAmount)
      units[static_cast<unsigned char>(s.unit)].first += Value(s.number);
    if (s.kind == Summand::kLevy)
      levies[static_cast<unsigned char>(s.unit)].first += s.qualifier.empty() ? 2 : 1;
  }
  for (const Summand& s : b) {
    if (s.kind == Summand::kPercent) pb += Value(s.number);
    if (s.kind == Summand::kAmount)
      units[static_cast<unsigned char>(s.unit)].second += Value(s.number);
    if (s.kind == Summand::kLevy)
      levies[static_cast<unsigned char>(s.unit)].second += s.qualifier.empty() ? 2 : 1;
  }
  // Comparing 5% with 3,2K gives 1 for the percentages and -1 for unit K, which merge to 2:
  // neither sum is known to be larger.
  int r = Sign(pa - pb);
  for (auto& [u, v] : units) r = Merge(r, Sign(v.first - v.second));
  for (auto& [u, v] : levies) r = Merge(r, Sign(v.first - v.second));
  return r;
}

struct NBound {
  // Separate from kind, because a bound emptied by normalisation has kind 0 and is still printed,
  // while a bound that is not present is left out.
  bool present = false;
  int kind = 0;
  NSum base, final;
};
struct NLine {
  NSum base, final;
  NBound bound[2];
};

NLine FromModel(const dutytext::Line& l) {
  NLine n;
  n.base = AsParsed(l.base);
  n.final = AsParsed(l.final);
  // There is room for two bounds, so a line of the model may carry no more than that.
  for (std::size_t k = 0; k < l.bounds.size(); ++k)
    n.bound[k] = {true, l.bounds[k].kind, AsParsed(l.bounds[k].base), AsParsed(l.bounds[k].final)};
  return n;
}

// Applies the zero-base rules and has to run before Normalise, because it can remove a bound or
// move the second into the first place. While the first bound stays, the second is left alone and
// keeps its base.
void ZeroBase(NLine& n) {
  n.base = Zero();
  if (n.bound[0].present) {
    n.bound[0].base.clear();
    if (EmptyOrZero(n.bound[0].final)) {
      // The second bound moves up and its old place is cleared, so that it is not printed twice.
      // It then faces the same test, and with a final of 0 it disappears as well.
      n.bound[0] = n.bound[1];
      n.bound[1] = NBound{};
      if (n.bound[0].present) {
        n.bound[0].base.clear();
        if (EmptyOrZero(n.bound[0].final)) n.bound[0] = NBound{};
      }
    }
  } else if (n.bound[1].present) {
    n.bound[1].base.clear();
    if (EmptyOrZero(n.bound[1].final)) n.bound[1].kind = 0;
  }
}

// Decides the direction of the comparisons in Normalise: every kind other than 1 and 3 is treated
// as a maximum.
bool IsMin(int kind) {
  return kind == 1 || kind == 3;
}

// The order of the steps matters, as later ones work on what earlier ones have left. They follow
// the step numbers in the row names of GoldenDumps in parser_test.cpp.
void Normalise(NLine& n) {
  NSum& d = n.final;
  if (IsZero(d))
    for (NBound& b : n.bound) b.final.clear();
  // The index stands still after an erase, since the next summand has moved into its place. The
  // size is read anew each time, so in "0+0" the first zero goes and the second, now alone, stays.
  for (std::size_t i = 0; i < d.size();) {
    bool zero = Value(d[i].number) == 0;
    if (zero &&
        (d[i].kind == Summand::kAmount || (d[i].kind == Summand::kPercent && d.size() >= 2)))
      d.erase(d.begin() + i);
    else
      ++i;
  }
  for (NBound& b : n.bound)
    for (std::size_t i = 0; i < b.final.size();) {
      // Only amounts are removed from a bound. A percentage of 0 has to survive until the last
      // loop, where it decides how the bound ends.
      if (b.final[i].kind == Summand::kAmount && Value(b.final[i].number) == 0)
        b.final.erase(b.final.begin() + i);
      else
        ++i;
    }
  if (d.size() == 1 && d[0].kind == Summand::kPercent)
    for (NBound& b : n.bound) {
      if (!b.present || b.final.size() != 1 || b.final[0].kind != Summand::kPercent) continue;
      int c = Sign(Value(b.final[0].number) - Value(d[0].number));
      // A minimum at or below the duty and a maximum at or above it change nothing. With a duty of
      // 12, a minimum of 5 gives c = -1 and is dropped, while a maximum of 5 stays.
      if (c == 0 || (IsMin(b.kind) ? c < 0 : c > 0)) b.final.clear();
    }
  for (NBound& b : n.bound) {
    if (!b.present || b.final.empty()) continue;
    // The arguments are swapped for a maximum, so that -1 or 0 means for both kinds that the bound
    // has no effect. A result of 2, not comparable, keeps the bound.
    int c = IsMin(b.kind) ? Compare(b.final, d) : Compare(d, b.final);
    if (c == -1 || c == 0) b.final.clear();
  }
  // Has to follow the removal of zero summands, which would take this zero out again.
  if (d.size() == 1 && d[0].kind == Summand::kLevy) d.insert(d.begin(), Zero()[0]);
  // A duty made up of zero amounts alone, such as 0K+0J, has lost all its summands by now and
  // becomes 0%.
  if (d.empty()) d = Zero();
  for (NBound& b : n.bound) {
    if (!b.present) continue;
    // Comes before the next line on purpose: a bound already empty loses its kind, while a maximum
    // of 0 is emptied only afterwards and keeps its kind, as in "/ 2 0% > -".
    if (b.final.empty()) b.kind = 0;
    if (b.kind != 0 && IsZero(b.final)) b.final.clear();
  }
}

std::string SumDump(const NSum& s) {
  if (s.empty()) return "-";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i) out += "+";
    std::string unit = Utf8(std::string(1, s[i].unit));
    if (s[i].kind == Summand::kPercent) out += s[i].number + "%";
    if (s[i].kind == Summand::kLevy) out += "#" + unit;
    if (s[i].kind == Summand::kAmount) out += s[i].number + "*" + unit;
    out += s[i].qualifier + (s[i].at ? "@" : "");
  }
  return out;
}

std::string LineDump(int index, const dutytext::Line& l, bool zero_base) {
  NLine n = FromModel(l);
  if (zero_base) ZeroBase(n);
  Normalise(n);
  std::string out = "line " + std::to_string(index) + " " + l.origin + " " +
                    std::to_string(l.digit1) + " " + std::to_string(l.digit2) + (l.y ? " Y" : "");
  if (!l.order.empty()) out += " <" + l.order + ">";
  if (!l.notes.empty()) {
    out += " (";
    for (std::size_t k = 0; k < l.notes.size(); ++k)
      out += (k ? " " : "") + std::to_string(l.notes[k]);
    out += ")";
  }
  out += " duty " + SumDump(n.base) + " > " + SumDump(n.final);
  for (const NBound& b : n.bound)
    if (b.present)
      out += " / " + std::to_string(b.kind) + " " + SumDump(b.base) + " > " + SumDump(b.final);
  return out + "\n";
}

std::string CodeText(const std::string& key) {
  std::string digits;
  for (char c : key)
    if (c != ' ') digits += c;
  std::vector<int> dots;
  if (digits.size() == 4) dots = {2};
  if (digits.size() == 6) dots = {4};
  if (digits.size() == 8) dots = {4, 6};
  if (digits.size() == 10) dots = {4, 6, 8};
  // Dots go in from the right, so an insertion does not shift the places still to be used:
  // 0101100000 with 4, 6 and 8 becomes 0101.10.00.00.
  for (auto it = dots.rbegin(); it != dots.rend(); ++it) digits.insert(*it, ".");
  return digits;
}

// The prefix is kept whole and gets no comma behind it: with prefix 2, "Q1ESFR" becomes "Q1ES,FR".
std::string Commas(const std::string& text, std::size_t prefix) {
  std::string out = text.substr(0, prefix);
  for (std::size_t k = prefix; k < text.size(); k += 2)
    out += (k > prefix ? "," : "") + text.substr(k, 2);
  return out;
}

std::string Expected(const dutytext::MainRecord& m, const dutytext::CanaryRecord* c,
                     bool zero_base) {
  std::string out = "code " + Utf8(CodeText(m.key)) + "\n";
  std::string field[8];
  for (int i = 0; i < 8; ++i) field[i] = m.field[i];
  std::string can[9];
  if (c) {
    // The Canary record replaces these two fields of the main record; its other seven fields are
    // printed under names of their own.
    field[7] = c->field[0];
    field[6] = c->field[5];
    for (int i = 0; i < 9; ++i) can[i] = c->field[i];
  }
  const std::pair<const char*, std::string> named[] = {
      {"field1", field[0]},  {"field2", field[1]}, {"field3", field[2]},
      {"field4", field[3]},  {"field5", field[4]}, {"field6", field[5]},
      {"field7", field[6]},  {"field8", field[7]}, {"rce", m.rce.value_or("")},
      {"can3", can[1]},      {"can4", can[2]},     {"can5", can[3]},
      {"apic", can[4]},      {"aiem_c", can[6]},   {"aiem_e", can[7]},
      {"aiem_rest", can[8]},
  };
  for (const auto& [name, text] : named)
    if (!text.empty()) out += std::string(name) + " " + Utf8(text) + "\n";
  if (m.franchise && (m.franchise->first == 'S' || m.franchise->second == 'S'))
    out += std::string("franchise ") + (m.franchise->first == 'S' ? "1" : "0") +
           (m.franchise->second == 'S' ? "1" : "0") + "\n";
  // Canary lines are numbered on from the main lines, and they are not subject to the zero-base
  // rules.
  int n = static_cast<int>(m.lines.size());
  for (int i = 0; i < n; ++i) out += LineDump(i, m.lines[i], zero_base);
  if (c)
    for (std::size_t i = 0; i < c->lines.size(); ++i)
      out += LineDump(n + static_cast<int>(i), c->lines[i].line, false);
  for (int g = 0; g < 7; ++g) {
    const dutytext::Section& s = m.sections[g];
    int main_line = s.main_line;
    // Group "1" (index 5) takes over the main line of T (index 4) when it has none, but not the
    // items of T.
    if (g == 5 && main_line < 0) main_line = m.sections[4].main_line;
    // Collected apart because the dump prints all "!" entries, then "%", then "&", whatever their
    // order in the record.
    std::string bang, pct, amp;
    for (const dutytext::Item& it : s.items) {
      std::string ref = "=" + std::to_string(it.line);
      if (it.kind == '!') bang += " !" + Utf8(Commas(it.text, 0)) + ref;
      if (it.kind == '%') pct += " %" + Utf8(Commas(it.text, 2)) + ref;
      if (it.kind == '&') amp += " &" + Utf8(it.text) + ref;
    }
    if (c)
      for (std::size_t i = 0; i < c->lines.size(); ++i) {
        // Items of a Canary line go to the group of that line's origin letter, behind the entries
        // from the main record, and refer to the line itself.
        if (dutytext::OriginIndex(c->lines[i].line.origin) != g) continue;
        std::string ref = "=" + std::to_string(n + static_cast<int>(i));
        for (const dutytext::Item& it : c->lines[i].items) {
          if (it.kind == '%') pct += " %" + Utf8(Commas(it.text, 2)) + ref;
          if (it.kind == '&') amp += " &" + Utf8(it.text) + ref;
        }
      }
    out += std::string("group ") + "CEMLT12"[g] + " main " +
           (main_line < 0 ? "-" : std::to_string(main_line)) + bang + pct + amp + "\n";
  }
  return out;
}

std::string Escaped(const std::string& s) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up at two hex digits; a negative char would be widened
  // and print as eight.
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

TEST(RoundTripTest, RandomModelsParseToTheirNormalisedDump) {
  // One ACode serves all seeds, so every main parse also has to clear away what the previous
  // records left behind.
  auto ac = test::NewACode();
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    dutytext::Generator gen(seed);
    dutytext::MainRecord m = gen.Main();
    dutytext::CanaryRecord c = gen.Canary(m);
    std::string why;
    auto text = dutytext::BuildMain(m, &why);
    ASSERT_TRUE(text) << "seed " << seed << ": " << why;
    auto can = dutytext::BuildCanary(c, static_cast<int>(m.lines.size()), &why);
    ASSERT_TRUE(can) << "seed " << seed << ": " << why;
    for (bool zero_base : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (zero_base ? " zero base" : "") +
                   "\nmain: " + Escaped(*text) + "\ncanary: " + Escaped(*can));
      ASSERT_EQ(ReadACode(text->c_str(), ac.get(), zero_base, 6), 0);
      ASSERT_EQ(test::CheckACode(ac.get()), "");
      // The main dump has to be compared before the Canary parse, which extends the same ACode.
      ASSERT_EQ(test::DumpACode(ac.get()), Expected(m, nullptr, zero_base));
      ASSERT_EQ(ReadACodeCAN(can->c_str(), ac.get()), 0);
      ASSERT_EQ(test::CheckACode(ac.get()), "");
      ASSERT_EQ(test::DumpACode(ac.get()), Expected(m, &c, zero_base));
    }
  }
}

TEST(DutyTextTest, RefusesModelsTheSyntaxCannotCarry) {
  // The smallest model that the builder accepts. Each case changes one thing in it, so a refusal
  // can be put down to that change.
  auto base = [] {
    dutytext::MainRecord m;
    m.lines.resize(1);
    m.lines[0].final.summands.resize(1);
    m.lines[0].final.summands[0].number = "5";
    return m;
  };
  struct Case {
    const char* name;
    void (*edit)(dutytext::MainRecord&);
  };
  const Case cases[] = {
      {"field 1 read as r", [](dutytext::MainRecord& m) { m.field[0] = "rojo"; }},
      {"field 6 read as @", [](dutytext::MainRecord& m) { m.field[5] = "@x"; }},
      {"field 6 read as RCE", [](dutytext::MainRecord& m) { m.field[5] = "RCEx"; }},
      {"field with a bar", [](dutytext::MainRecord& m) { m.field[2] = "a|b"; }},
      {"field of 31", [](dutytext::MainRecord& m) { m.field[1] = std::string(31, 'x'); }},
      {"percentage after an amount",
       [](dutytext::MainRecord& m) {
         auto& s = m.lines[0].final.summands;
         s.insert(s.begin(), Summand{Summand::kAmount, "1", 'K', "", false});
       }},
      {"five summands",
       [](dutytext::MainRecord& m) {
         // Adds four copies to the one summand there is, giving five, a number the parser refuses
         // with code 6.
         m.lines[0].final.summands.resize(5, {Summand::kPercent, "1", 0, "", false});
       }},
      {"number with a point",
       [](dutytext::MainRecord& m) { m.lines[0].final.summands[0].number = "1.5"; }},
      {"odd country list",
       [](dutytext::MainRecord& m) {
         m.sections[0].items.push_back({'!', "ESF", 0});
       }},
      {"item naming no line",
       [](dutytext::MainRecord& m) {
         m.sections[0].items.push_back({'!', "ES", 1});
       }},
      {"origin letter", [](dutytext::MainRecord& m) { m.lines[0].origin = 'X'; }},
      {"bound kind 0",
       [](dutytext::MainRecord& m) {
         m.lines[0].bounds.push_back({0, {}, {}});
       }},
      {"no lines", [](dutytext::MainRecord& m) { m.lines.clear(); }},
  };
  // Without this check the cases below would also pass with a builder that refuses every model.
  ASSERT_TRUE(dutytext::BuildMain(base()));
  for (const Case& c : cases) {
    dutytext::MainRecord m = base();
    c.edit(m);
    std::string why;
    EXPECT_FALSE(dutytext::BuildMain(m, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  // The same traps taken care of: a field 1 starting with "r" after an r
  // field, and a note list followed at once by the duty.
  dutytext::MainRecord m = base();
  // With an r field in front, the "r" of "rojo" is no longer at the start of the body, where it
  // would be read as the mark of that field.
  m.r = "x";
  m.field[0] = "rojo";
  m.lines[0].notes = {5};
  auto text = dutytext::BuildMain(m);
  ASSERT_TRUE(text);
  auto ac = test::NewACode();
  ASSERT_EQ(ReadACode(text->c_str(), ac.get(), 0, 6), 0);
  EXPECT_STREQ(ac->field1, "rojo");
}

}  // namespace
}  // namespace vask
