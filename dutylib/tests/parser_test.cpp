// The duty-expression parser: a golden table of hand-written records, each
// with its zero-base flag, optional Canary record, code and expected dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "agr_internal.h"
#include "vask_test_util.h"

namespace vask {
namespace {

using test::CanaryRecord;
using test::MainRecord;

using test::kHead;
// The seven sections: group C on line 0, the rest without a main line.
const std::string S = test::kSections;

// Rows do not depend on each other: Run parses each one into a fresh ACode, so rows can be added,
// dropped or moved without changing the result of their neighbours.
struct Case {
  const char* name;
  // Goes to the main parse alone; ReadACodeCAN takes no such flag.
  bool zero_base;
  std::string main;    // body after key and reference
  // Many rows fill this from std::string(...).c_str(), which points into a temporary. Such
  // temporaries live until the end of the full expression, so the table has to stay written inside
  // the RunTable call; a named vector filled beforehand would hold dangling pointers.
  const char* canary;  // Canary body after its key, or nullptr
  // When the main record of a row with a Canary body fails, Run skips the Canary parse and reports
  // the code of the main parse here.
  int code;            // of the main parse, or of the Canary parse when given
  // A text that starts with "code " is compared with the whole dump, any other text with what Body
  // leaves of it.
  const char* dump;    // expected dump on success (nullptr: not checked)
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// n lines "C00  1$" ... the last one without "$".
std::string Lines(int n) {
  std::string out;
  // The separator goes in front of each line but the first, so that the text ends on a line and
  // the "#" of S can follow directly. Lines(2) gives "C00  1$C00  1".
  for (int i = 0; i < n; ++i) out += std::string(i ? "$" : "") + "C00  1";
  return out;
}

// A copy of a record in a heap block of its exact size with the NUL, so that
// the sanitizer build catches any read past the NUL.
std::unique_ptr<char[]> Exact(const std::string& rec) {
  // A std::string may keep spare room behind its text, or hold a short text inside the object
  // itself, and a read past the NUL could then land in valid memory. A block of size() + 1 bytes
  // has no such slack.
  std::unique_ptr<char[]> out(new char[rec.size() + 1]);
  // Copies by length, so a NUL inside the record would not cut the copy short.
  std::memcpy(out.get(), rec.data(), rec.size());
  // new char[] leaves the bytes uninitialised, so the terminator has to be written here.
  out[rec.size()] = 0;
  return out;
}

// Parses the main record, then the Canary record into the same ACode, and leaves the code of the
// last parse that ran in *code. The result is an empty string after a failed parse, a text
// starting with "CHECK: " when CheckACode objects to the structure, and the dump otherwise.
std::string Run(const Case& c, int* code) {
  auto ac = test::NewACode();
  auto rec = Exact(MainRecord(c.main));
  *code = ReadACode(rec.get(), ac.get(), c.zero_base, 6);
  // The Canary parse adds to what the main parse has left in the ACode, so it runs only after a
  // success.
  if (*code == 0 && c.canary) {
    // This copy is freed at the closing brace, before the check and the dump. In a sanitizer build
    // a pointer from the ACode into the Canary text would therefore be caught when the dump
    // follows it.
    auto can = Exact(CanaryRecord(c.canary));
    *code = ReadACodeCAN(can.get(), ac.get());
  }
  // RunTable looks at the text only when the code is 0, so the empty string is not mistaken for a
  // dump.
  if (*code != 0) return "";
  // The structure is checked before DumpACode walks it; an empty answer means that nothing was
  // found.
  std::string fault = test::CheckACode(ac.get());
  if (!fault.empty()) return "CHECK: " + fault;
  return test::DumpACode(ac.get());
}

// The dump without code and field lines and without groups that hold nothing
// but an absent main line: what most rows are about.
std::string Body(const std::string& dump) {
  // Keeps the "line" rows and those groups that have a main line or items, so that a row of the
  // table need not repeat the fields and the empty groups.
  std::string out;
  std::size_t at = 0;
  while (at < dump.size()) {
    std::size_t end = dump.find('\n', at);
    std::string line = dump.substr(at, end - at);
    at = end + 1;
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    bool is_line = line.rfind("line ", 0) == 0;
    // Cutting 7 characters removes "group " and the group's letter. "group E main -" leaves
    // exactly " main -" and is dropped, while "group E main - &B=2" leaves more and is kept.
    bool is_group = line.rfind("group ", 0) == 0 && line.substr(7) != " main -";
    if (is_line || is_group) out += line + "\n";
  }
  return out;
}

// Uses EXPECT and not ASSERT throughout, so one run reports all failing rows and not just the
// first.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // May stay uninitialised, because Run stores the code of the main parse before it can return.
    int code;
    std::string dump = Run(c, &code);
    EXPECT_EQ(code, c.code) << c.name;
    if (code == 0 && c.dump) {
      std::string expected = c.dump;
      // Rows that care about the code text or the fields give the full dump. For the others Body
      // is applied to the actual dump only; the expected text must already be in the reduced form.
      EXPECT_EQ(expected.rfind("code ", 0) == 0 ? dump : Body(dump), expected) << c.name;
    }
    if (code == 0) {
      // Rows without an expected dump would otherwise hide a complaint of CheckACode. This is the
      // only look at the structure for rows such as "100 lines".
      EXPECT_EQ(dump.rfind("CHECK", 0), std::string::npos) << c.name << dump;
    }
  }
}

// Rows are grouped by expected code. Some hold two faults and so pin which one is reported: a
// franchise field of 31 characters gives 10 and not 20, a % text of 65 gives 10 although the 63
// letters after its prefix are an odd number, and "<12" cut by the end gives 19 although "<" alone
// gives 1. Reordering checks in the parser can break these rows while every record is still
// refused.
TEST(ReadACodeTest, ErrorCodes) {
  // Stops right after the fifth field, so that a row can put an "@" field, an "RCE" field or a
  // plain field 6 next.
  const std::string h5 = "a|b|c|d|e|";
  // The first blank stands where the "Y" flag can be and the second ends an empty base, so 12 is
  // the final duty. With a single blank, as in "C00 12", the 12 is the base and the final is still
  // to come, which the row "end before final" relies on.
  const std::string L = kHead + "C00  12";
  // Rows that add items to section C write "#C0" themselves and append S.substr(3), which is S
  // without its own "#C0". Other rows spell out all the sections. The character "-" has two
  // outcomes: after a section letter it means no main line, but as the line of an item it gives
  // 21. Length rows count the text that is measured: the franchise row has "@" plus 30 letters, 31
  // in all, while the export regime row has 31 letters after "RCE".
  RunTable({
      // 1: the text ends where more is required.
      {"empty body", false, "", nullptr, 1, nullptr},
      {"r alone", false, "r", nullptr, 1, nullptr},
      {"r text without bar", false, "rabc", nullptr, 1, nullptr},
      {"nothing after r field", false, "rabc|", nullptr, 1, nullptr},
      {"field without bar", false, "a|b|c", nullptr, 1, nullptr},
      {"nothing after field 5", false, h5, nullptr, 1, nullptr},
      {"nothing after field 8", false, "a|b|c|d|e|u|21|x$", nullptr, 1, nullptr},
      {"line of two characters", false, kHead + "C0", nullptr, 1, nullptr},
      {"line of three characters", false, kHead + "C00", nullptr, 1, nullptr},
      {"line ends after flag", false, kHead + "C00 ", nullptr, 1, nullptr},
      {"end after <", false, kHead + "C00 <", nullptr, 1, nullptr},
      {"end after order", false, kHead + "C00 <123456>", nullptr, 1, nullptr},
      {"end in note skip", false, kHead + "C00 (ab", nullptr, 1, nullptr},
      {"end after note number", false, kHead + "C00 (12", nullptr, 1, nullptr},
      {"end after note list", false, kHead + "C00 (12)", nullptr, 1, nullptr},
      {"end before final", false, kHead + "C00 12", nullptr, 1, nullptr},
      {"end after plus", false, kHead + "C00 12+", nullptr, 1, nullptr},
      {"end before continuing unit", false, kHead + "C00 A+1", nullptr, 1, nullptr},
      {"end after line", false, L, nullptr, 1, nullptr},
      {"end after bound slash", false, L + "/", nullptr, 1, nullptr},
      {"end after bound base", false, L + "/1/5", nullptr, 1, nullptr},
      {"end after hash", false, L + "#", nullptr, 1, nullptr},
      {"end after section letter", false, L + "#C", nullptr, 1, nullptr},
      {"end after main-line character", false, L + "#C0", nullptr, 1, nullptr},
      {"end in item text", false, L + "#C0!ES", nullptr, 1, nullptr},
      {"end before item line", false, L + "#C0!ES=", nullptr, 1, nullptr},
      {"end after section 6 character", false, L + "#C0#E-#M-#L-#T-#1-", nullptr, 1, nullptr},
      {"end after franchise field", false, h5 + "@SN|", nullptr, 1, nullptr},
      {"end after export regime field", false, h5 + "RCEexp|", nullptr, 1, nullptr},
      {"end after second bound slash", false, L + "/1/ 5/", nullptr, 1, nullptr},
      // 2: an origin letter outside CEMLT12.
      {"bad origin letter", false, kHead + "X00  12" + S, nullptr, 2, nullptr},
      {"lower-case origin", false, kHead + "c00  12" + S, nullptr, 2, nullptr},
      // 3: a 101st line.
      {"101 lines", false, kHead + Lines(101) + S, nullptr, 3, nullptr},
      // 4, 5: notes.
      {"11 notes", false, kHead + "C00 (1 2 3 4 5 6 7 8 9 10 11) 1" + S, nullptr, 4, nullptr},
      {"note list not closed", false, kHead + "C00 (1;2) 1" + S, nullptr, 5, nullptr},
      // 6, 7: summands.
      {"five summands", false, kHead + "C00  1+2+3+4+5" + S, nullptr, 6, nullptr},
      {"junk after levy code", false, kHead + "C00  A;" + S, nullptr, 7, nullptr},
      {"junk after continuing amount", false, kHead + "C00  A+3K;" + S, nullptr, 7, nullptr},
      // 10: texts longer than their fields.
      {"field of 31", false, std::string(31, 'f') + "|b|c|d|e|u|21|x$C00  1" + S, nullptr, 10,
       nullptr},
      {"r text of 257", false, "r" + std::string(257, 'r') + "|" + kHead + "C00  1" + S, nullptr, 10,
       nullptr},
      {"item text of 65", false, L + "#C0!" + std::string(65, 'E') + "=0" + S.substr(3), nullptr,
       10, nullptr},
      {"franchise field of 31", false, h5 + "@" + std::string(30, 'S') + "|u|21|x$C00  1" + S,
       nullptr, 10, nullptr},
      {"export regime text of 31", false, h5 + "RCE" + std::string(31, 'x') + "|u|21|x$C00  1" + S,
       nullptr, 10, nullptr},
      {"% text of 65", false, L + "#C0%" + std::string(65, 'E') + "=0" + S.substr(3), nullptr, 10,
       nullptr},
      {"amp code of 2", false, L + "#C0&AB=0#E-#M-#L-#T-#1-#2-", nullptr, 10, nullptr},
      {"number of 11", false, kHead + "C00  12345678901" + S, nullptr, 10, nullptr},
      {"qualifier of 5", false, kHead + "C00  12(abc)" + S, nullptr, 10, nullptr},
      {"note of 10 digits", false, kHead + "C00 (1234567890) 1" + S, nullptr, 10, nullptr},
      // 11, 15: bound kinds.
      {"kind not followed by slash", false, L + "/1x 5" + S, nullptr, 11, nullptr},
      {"kind at end of slashes", false, L + "/1" + S, nullptr, 11, nullptr},
      {"bound kind 0", false, L + "/0/ 5" + S, nullptr, 15, nullptr},
      {"second kind not followed by slash", false, L + "/1/ 5/2x 3" + S, nullptr, 11, nullptr},
      {"second bound kind 0", false, L + "/1/ 5/0/ 3" + S, nullptr, 15, nullptr},
      // 12, 14: sections.
      {"lines not followed by #", false, L + " x" + S, nullptr, 12, nullptr},
      {"wrong section letter", false, L + "#E0#C-#M-#L-#T-#1-#2-", nullptr, 14, nullptr},
      // 17: items.
      {"unknown item", false, L + "#C0?ES=0#E-#M-#L-#T-#1-#2-", nullptr, 17, nullptr},
      {"end after item in section 1", false, L + "#C0!ES=0", nullptr, 17, nullptr},
      // 18: country lists.
      {"country text of 3 letters", false, L + "#C0!ESF=0#E-#M-#L-#T-#1-#2-", nullptr, 18, nullptr},
      {"% text shorter than prefix", false, L + "#C0%Q=0#E-#M-#L-#T-#1-#2-", nullptr, 18, nullptr},
      {"% text odd after prefix", false, L + "#C0%Q1E=0#E-#M-#L-#T-#1-#2-", nullptr, 18, nullptr},
      // 19: order numbers.
      {"order of five digits", false, kHead + "C00 <12345> 1" + S, nullptr, 19, nullptr},
      {"order not closed", false, kHead + "C00 <123456x 1" + S, nullptr, 19, nullptr},
      {"order cut by the end", false, kHead + "C00 <12", nullptr, 19, nullptr},
      // 20: franchise field.
      {"franchise of 2", false, "a|b|c|d|e|@S|u|21|x$C00  1" + S, nullptr, 20, nullptr},
      {"franchise of 4", false, "a|b|c|d|e|@SNN|u|21|x$C00  1" + S, nullptr, 20, nullptr},
      // 21: line characters naming no parsed line, full lists.
      {"main line past the lines", false, L + "#C1#E-#M-#L-#T-#1-#2-", nullptr, 21, nullptr},
      {"item line past the lines", false, L + "#C0!ES=1#E-#M-#L-#T-#1-#2-", nullptr, 21, nullptr},
      {"item line character below 0", false, L + "#C0!ES=-#E-#M-#L-#T-#1-#2-", nullptr, 21,
       nullptr},
      {"100 main-list entries", false, L + "#C0" + Repeat("!ES=0", 100) + "#E-#M-#L-#T-#1-#2-",
       nullptr, 21, nullptr},
      {"100 & entries", false, L + "#C0" + Repeat("&A=0", 100) + "#E-#M-#L-#T-#1-#2-", nullptr, 21,
       nullptr},
      {"100 % entries", false, L + "#C0" + Repeat("%Q1=0", 100) + "#E-#M-#L-#T-#1-#2-", nullptr, 21,
       nullptr},
  });
}

// A number in front of a row's name is the normalisation step it exercises; Normalise in
// roundtrip_test.cpp takes the steps in the same order. Steps build on each other. In "0+A" step 2
// removes the zero and step 6 puts one back, giving 0%+#A. In "5 0/1/ 3/2/ 9" step 1 empties both
// bounds because the duty is 0, and step 7 then sets their kinds to 0.
TEST(ReadACodeTest, GoldenDumps) {
  // The nine Canary fields, each closed by its bar. As a plain pointer it has to be wrapped in
  // std::string before a literal can be added to it.
  const char* kCan = "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|";
  // Zero base, traced for "7 12/1/4 0/2/3 20": the base 7 becomes 0, the first bound has a final
  // of 0 and gives way to the second, and that one, a maximum of 20 above a duty of 12, is emptied
  // and left as "/ 0 - > -". In the Canary rows the first field replaces field8 and the sixth
  // field7, so x and 21 become IE and 7. Canary items name no line, as they belong to the line
  // before them: after one main line, "&A=" on the first Canary line dumps as &A=1.
  RunTable({
      {"fields, code text with dots", false, "f1|f2|f3|f4|f5|@NS|RCEexp|kg|21|IE$C00  12,8" + S,
       nullptr, 0,
       "code 0101.10.00.00\nfield1 f1\nfield2 f2\nfield3 f3\nfield4 f4\nfield5 f5\n"
       "field6 kg\nfield7 21\nfield8 IE\nrce exp\nfranchise 01\n"
       "line 0 C 0 0 duty 0% > 12,8%\ngroup C main 0\ngroup E main -\ngroup M main -\n"
       "group L main -\ngroup T main -\ngroup 1 main -\ngroup 2 main -\n"},
      {"r field is skipped", false, "rsome text|" + kHead + "C00  1" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 1%\ngroup C main 0\n"},
      {"line head: digits, Y, order, notes", false, kHead + "E37Y<091234>(7 21)8 5" + S, nullptr, 0,
       "line 0 E 3 7 Y <091234> (7 21) duty 8% > 5%\ngroup C main 0\n"},
      {"empty note list", false, kHead + "C00 ()1 2" + S, nullptr, 0,
       "line 0 C 0 0 duty 1% > 2%\ngroup C main 0\n"},
      {"base then $ gives final 0", false, kHead + "C00 12$C00  3" + S, nullptr, 0,
       "line 0 C 0 0 duty 12% > 0%\nline 1 C 0 0 duty 0% > 3%\ngroup C main 0\n"},
      {"summand forms", false, kHead + "C00  1,5(a)@+A(q)+2K@+3L(x)" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 1,5%(a)@+#A(q)+2*K@+3*L(x)\ngroup C main 0\n"},
      {"qualifier after a continuing number is its unit", false, kHead + "C00  2K+3(x)L" + S, nullptr,
       7, nullptr},
      {"unit right after the number starts the amount chain", false, kHead + "C00  3K4L" + S, nullptr,
       0, "line 0 C 0 0 duty 0% > 3*K+4*L\ngroup C main 0\n"},
      // Normalisation, step by step.
      {"1: duty 0 empties bounds, 7: kinds 0", false, kHead + "C00 5 0/1/ 3/2/ 9" + S, nullptr, 0,
       "line 0 C 0 0 duty 5% > 0% / 0 0% > - / 0 0% > -\ngroup C main 0\n"},
      {"2: zero summands of the duty", false, kHead + "C00  0+5+0K+0J" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 5%\ngroup C main 0\n"},
      {"2+3: zeros in every spelling go, small numbers stay", false,
       kHead + "C00  0,00+5+0,0K+0,05J/3/ 00,0K+0,5J" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 5%+0,05*J / 3 0% > 0,5*J\ngroup C main 0\n"},
      {"2: a lone zero percentage stays", false, kHead + "C00  0+0" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 0%\ngroup C main 0\n"},
      {"2+6: zero percentage before levy goes, 0 comes back", false, kHead + "C00  0+A" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 0%+#A\ngroup C main 0\n"},
      {"3: zero amounts of a bound", false, kHead + "C00  12/3/ 1K+0J" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12% / 3 0% > 1*K\ngroup C main 0\n"},
      {"4: minimum below duty dropped", false, kHead + "C00  12/1/ 5" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12% / 0 0% > -\ngroup C main 0\n"},
      {"4: minimum above duty stays", false, kHead + "C00  3/1/ 5" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 3% / 1 0% > 5%\ngroup C main 0\n"},
      {"4: equal values dropped, 12,0 = 12", false, kHead + "C00  12/1/ 12,0" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12% / 0 0% > -\ngroup C main 0\n"},
      {"4: maximum above, minimum equal", false, kHead + "C00  12/2/ 20/1/ 12" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12% / 0 0% > - / 0 0% > -\ngroup C main 0\n"},
      {"5: maximum below a mixed duty binds", false, kHead + "C00  12+3K/2/ 5+3K" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12%+3*K / 2 0% > 5%+3*K\ngroup C main 0\n"},
      {"5: not comparable bound stays", false, kHead + "T00 12,8 3,2K/1/ 5" + S, nullptr, 0,
       "line 0 T 0 0 duty 12,8% > 3,2*K / 1 0% > 5%\ngroup C main 0\n"},
      {"5: maximum above a mixed duty dropped", false, kHead + "C00  5+2K/4/ 6+2K" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 5%+2*K / 0 0% > -\ngroup C main 0\n"},
      {"5: minimum 0 under a levy duty dropped", false, kHead + "C00  A/1/ 0" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 0%+#A / 0 0% > -\ngroup C main 0\n"},
      {"8: maximum of 0 is emptied, keeps its kind", false, kHead + "C00  5/2/ 0" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 5% / 2 0% > -\ngroup C main 0\n"},
      // Zero-base rules.
      {"zero base: duty base 0", true, kHead + "C00 7 12" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12%\ngroup C main 0\n"},
      {"zero base: first bound 0, second moves up", true, kHead + "C00 7 12/1/4 0/2/3 20" + S, nullptr,
       0, "line 0 C 0 0 duty 0% > 12% / 0 - > -\ngroup C main 0\n"},
      {"zero base: the moved bound binds", true, kHead + "C00 7 12+1K/1/4 0/4/3 9+1K" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12%+1*K / 4 - > 9%+1*K\ngroup C main 0\n"},
      {"zero base: lone bound of 0 disappears", true, kHead + "C00 7 12/1/4 0" + S, nullptr, 0,
       "line 0 C 0 0 duty 0% > 12%\ngroup C main 0\n"},
      {"zero base: second bound kept with its base", true, kHead + "C00 7 12/1/4 5/2/3 20" + S, nullptr,
       0, "line 0 C 0 0 duty 0% > 12% / 0 - > - / 0 3% > -\ngroup C main 0\n"},
      {"no zero base: same line", false, kHead + "C00 7 12/1/4 0/2/3 20" + S, nullptr, 0,
       "line 0 C 0 0 duty 7% > 12% / 0 4% > - / 0 3% > -\ngroup C main 0\n"},
      // Sections.
      {"items, country rewriting, group 1 borrows T", false,
       kHead + "E00  1$T00  2$L00  3#C-#E0!ESFRIT=0%Q1DE=2&X=1#M-#L2#T1!CHLI=0#1-#2-", nullptr, 0,
       "line 0 E 0 0 duty 0% > 1%\nline 1 T 0 0 duty 0% > 2%\nline 2 L 0 0 duty 0% > 3%\n"
       "group E main 0 !ES,FR,IT=0 %Q1DE=2 &X=1\ngroup L main 2\ngroup T main 1 !CH,LI=0\n"
       "group 1 main 1\n"},
      {"group 1 keeps its own line", false, kHead + "T00  1#C0#E-#M-#L-#T0#10#20", nullptr, 0,
       "line 0 T 0 0 duty 0% > 1%\ngroup C main 0\ngroup T main 0\ngroup 1 main 0\n"
       "group 2 main 0\n"},
      {"text after section 7 is not read", false, kHead + "C00  1" + S + "#junk", nullptr, 0,
       "line 0 C 0 0 duty 0% > 1%\ngroup C main 0\n"},
      {"empty & code", false, kHead + "C00  1#C0&=0#E-#M-#L-#T-#1-#2-", nullptr, 0,
       "line 0 C 0 0 duty 0% > 1%\ngroup C main 0 &=0\n"},
      // Canary records.
      {"canary fields, lines and items", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C&A=$E00  2#E%Q1ESFR=#E&B=", 0,
       "code 0101.10.00.00\nfield1 a\nfield2 b\nfield3 c\nfield4 d\nfield5 e\nfield6 u\n"
       "field7 7\nfield8 IE\ncan3 c3\ncan4 c4\ncan5 c5\napic ap\naiem_c ai1\naiem_e ai2\n"
       "aiem_rest ai3\nline 0 C 0 0 duty 0% > 1%\nline 1 C 0 0 duty 0% > 5%\n"
       "line 2 E 0 0 duty 0% > 2%\ngroup C main 0 &A=1\ngroup E main - %Q1ES,FR=2 &B=2\n"
       "group M main -\ngroup L main -\ngroup T main -\ngroup 1 main -\ngroup 2 main -\n"},
      {"canary: ninth field without bar", false, kHead + "C00  1" + S, "IE|c3|c4|c5|ap|7|ai1|ai2|ai3",
       0, "line 0 C 0 0 duty 0% > 1%\ngroup C main 0\n"},
      {"canary: no $ after the fields", false, kHead + "C00  1" + S, "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|x",
       0, "line 0 C 0 0 duty 0% > 1%\ngroup C main 0\n"},
      {"canary: line normalised", false, kHead + "C00  1" + S, "e|c|c|c|a|7|a|a|a|$C00  A#C&Z=", 0,
       "line 0 C 0 0 duty 0% > 1%\nline 1 C 0 0 duty 0% > 0%+#A\ngroup C main 0 &Z=1\n"},
      {"canary errors: short fields", false, kHead + "C00  1" + S, "IE|c3|c4|c5|ap|7|ai1|ai2", 1,
       nullptr},
      {"canary errors: line not followed by #", false, kHead + "C00  1" + S,
       "rzz|IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5$", 12, nullptr},
      {"canary errors: other group", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5#E&A=").c_str(), 14, nullptr},
      {"canary errors: bad item letter", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#X&A=", 2, nullptr},
      {"canary errors: bad line letter", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$X00  5#C&A=", 2, nullptr},
      {"canary errors: ! item", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C!A=", 17, nullptr},
      {"canary errors: end before =", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C&A", 1, nullptr},
      {"canary errors: end after group letter", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C", 1, nullptr},
      {"canary errors: odd % text", false, kHead + "C00  1" + S,
       "IE|c3|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C%Q1E=", 18, nullptr},
      {"canary errors: r alone", false, kHead + "C00  1" + S, "r", 1, nullptr},
      {"canary errors: end after the line", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5").c_str(), 1, nullptr},
      {"canary errors: end after the line's #", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5#").c_str(), 1, nullptr},
      {"canary errors: 101st line", false, kHead + Lines(100) + S,
       (std::string(kCan) + "$C00  5#C&A=").c_str(), 3, nullptr},
      {"canary errors: field of 31", false, kHead + "C00  1" + S,
       ("IE|" + std::string(31, 'c') + "|c4|c5|ap|7|ai1|ai2|ai3|$C00  5#C&A=").c_str(), 10,
       nullptr},
      {"canary errors: r text of 257", false, kHead + "C00  1" + S,
       ("r" + std::string(257, 'r') + "|" + kCan + "$C00  5#C&A=").c_str(), 10, nullptr},
      {"canary errors: & code of 2", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5#C&AB=").c_str(), 10, nullptr},
      {"canary errors: % text of 65", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5#C%" + std::string(65, 'E') + "=").c_str(), 10, nullptr},
      {"canary errors: % text shorter than prefix", false, kHead + "C00  1" + S,
       (std::string(kCan) + "$C00  5#C%Q=").c_str(), 18, nullptr},
      {"canary errors: & list past capacity", false,
       kHead + "C00  1#C0" + Repeat("&A=0", 99) + "#E-#M-#L-#T-#1-#2-",
       (std::string(kCan) + "$C00  5#C&A=").c_str(), 21, nullptr},
      {"canary errors: % list past capacity", false,
       kHead + "C00  1#C0" + Repeat("%Q1=0", 99) + "#E-#M-#L-#T-#1-#2-",
       (std::string(kCan) + "$C00  5#C%Q1=").c_str(), 21, nullptr},
      {"canary: both lists filled to capacity", false,
       kHead + "C00  1#C0" + Repeat("&A=0", 98) + Repeat("%Q1=0", 98) + "#E-#M-#L-#T-#1-#2-",
       (std::string(kCan) + "$C00  5#C&A=#C%Q1=").c_str(), 0, nullptr},
      {"canary errors: empty", false, kHead + "C00  1" + S, "", 1, nullptr},
  });
}

// The accepting side of three limits whose refusing side is in ErrorCodes: 99 list entries pass
// and 100 give 21, 100 lines pass and 101 give 3. The second row also shows that "&" and "%"
// entries are counted apart, since 198 of them fit together.
TEST(ReadACodeTest, ListsFillToCapacity) {
  const std::string L = kHead + "C00  12";
  RunTable({
      {"99 main-list entries", false, L + "#C0" + Repeat("!ES=0", 99) + "#E-#M-#L-#T-#1-#2-",
       nullptr, 0, nullptr},
      {"99 & and 99 % entries", false,
       L + "#C0" + Repeat("&A=0", 99) + Repeat("%Q1=0", 99) + "#E-#M-#L-#T-#1-#2-", nullptr, 0,
       nullptr},
      {"100 lines", false, kHead + Lines(100) + S, nullptr, 0, nullptr},
  });
}

// The records here are put together by hand, because the NULs have to stand at chosen bytes of the
// key and the reference, which MainRecord does not take from its caller.
TEST(ReadACodeTest, KeyWithNulAndTruncatedRecords) {
  auto ac = test::NewACode();
  // A NUL among the key bytes ends the record there.
  std::string cut("0101\0", 5);
  // The string was built with an explicit length so that the NUL after the four digits belongs to
  // it. The parser has to stop there with code 1, text ended too early, and not step over it as a
  // key character.
  EXPECT_EQ(ReadACode(cut.c_str(), ac.get(), 0, 6), 1);
  // Five key characters and a NUL; the length 6 keeps that NUL in the string.
  std::string can_cut("01011\0", 6);
  EXPECT_EQ(ReadACodeCAN(can_cut.c_str(), ac.get()), 1);
  // Reference bytes of 0 are skipped, not taken for the end.
  std::string rec = std::string("0101100000 ") + std::string(3, '\0') + kHead + "C00  12" + S;
  // The parser receives a bare pointer, so it can get past the three zero bytes only by their
  // fixed place behind the 11 key characters. Code 0 shows that the fields after them were
  // reached.
  EXPECT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
}

// Code 126 needs a pool that runs out, which the tables cannot arrange, so it is tested here under
// a lowered limit. Both kinds of request are covered, sum blocks and texts.
TEST(ReadACodeTest, PoolExhaustionGives126) {
  auto ac = test::NewACode();
  // The limit is not tied to this ACode, so it has to be lifted again before the test ends. The
  // checks in between are EXPECTs, which let the test run on to that line even when they fail.
  SetPoolLimitForTesting(1);  // one pool holds 94 sum blocks
  // Each line takes a sum block, so 100 lines ask for six more than the 94 that one pool holds.
  std::string rec = MainRecord(kHead + Lines(100) + S);
  EXPECT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 126);
  // A text that no longer fits.
  // 94 sum blocks leave 392 bytes: four country texts of 96 bytes fit, a fifth does not.
  std::string texts = MainRecord(kHead + Lines(94) + "#C0" +
                                 Repeat("!" + std::string(64, 'E') + "=0", 5) + S.substr(3));
  // The 64 letters form 32 country codes. With 31 commas between them and the NUL a text takes 64
  // + 31 + 1 = 96 bytes. Four texts use 384 of the 392 bytes left, and the remaining 8 cannot hold
  // the fifth.
  EXPECT_EQ(ReadACode(texts.c_str(), ac.get(), 0, 6), 126);
  SetPoolLimitForTesting(0);
  // The record that failed above now parses into the same ACode, which shows both that the limit
  // is gone and that a failed parse leaves the object usable.
  EXPECT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
}

}  // namespace
}  // namespace vask
