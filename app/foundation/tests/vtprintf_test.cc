/*
 * Runs the formatter through its directives, argument checks and output paths. It reads a format,
 * takes typed arguments in order and hands the result in pieces to two sinks, one for text and one
 * for a repeated character, either of which can end the run by answering false. Most tests collect
 * the pieces in a std::string through Fmt; the later ones use the versions that write to a fixed
 * buffer. Types are checked when a directive is reached, so output made before an error remains.
 * Float results also depend on the process-wide decimal separator, which is why those tests set it
 * for their own scope.
 */
#include "foundation/vtprintf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "foundation/tstring.h"

namespace velor::foundation {
namespace {

using codepage::Ansi;

// The formatter passes the target back untyped, so the cast must match what Fmt and the direct
// calls hand in. True asks for more output.
bool Text(void* o, const char* p, std::uint32_t n) {
  static_cast<std::string*>(o)->append(p, n);
  return true;
}
// Receives padding and repeated characters as a count. std::string takes the count before the
// character, the reverse of the order here.
bool Rep(void* o, char c, std::uint32_t n) {
  static_cast<std::string*>(o)->append(n, c);
  return true;
}

// An exception leaves before out is returned, so tests that look at partial output call vtprintf
// directly.
std::string Fmt(const char* format, std::vector<VtArg> args) {
  std::string out;
  vtprintf(&out, format, args.data(), args.size(), Text, Rep);
  return out;
}

// Sets the decimal separator for one test and puts the old one back.
class SeparatorScope {
 public:
  // The old separator is read in the initializer, before the body replaces it. The destructor also
  // runs when a failed ASSERT returns early.
  explicit SeparatorScope(char c) : old_(DecimalSeparator()) { SetDecimalSeparator(c); }
  ~SeparatorScope() { SetDecimalSeparator(old_); }

 private:
  char old_;
};

struct Case {
  const char* name;
  const char* format;
  std::vector<VtArg> args;
  std::string expected;
};

TEST(VtPrintf, DirectiveTable) {
  SeparatorScope sep('.');
  static const std::string kTwelve = "abcdefghijkl";
  static const std::string kEmpty;
  // Numbers are built as sign or prefix, then zeros, then digits. 255 with %#06x is "0x" and "ff",
  // so two zeros go between them to reach six. With a precision, zeros only fill up to that many
  // digits: 7 with %08.3d becomes "007" and then gets five blanks. For text, lower-case s treats
  // the width as a minimum and only a precision cuts, while S and R cut to the width as well as
  // pad.
  const std::vector<Case> cases = {
      {"width pads left", "%5d", {42}, "   42"},
      {"left-justify pads right", "%-5d|", {42}, "42   |"},
      {"zero pad after sign", "%05d", {-42}, "-0042"},
      {"precision gives min digits", "%.3d", {7}, "007"},
      {"zero with precision 0 has no digits", "[%.0d]", {0}, "[]"},
      {"zero without precision", "%d", {0}, "0"},
      {"precision switches zero pad off", "%08.3d", {7}, "     007"},
      {"INT32_MIN", "%d", {std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
      {"plus sign", "%+d", {5}, "+5"},
      {"blank sign", "% d", {5}, " 5"},
      {"alternate hex", "%#x", {255}, "0xff"},
      {"alternate upper hex", "%#X", {255}, "0XFF"},
      {"alternate hex of zero", "%#x", {0}, "0"},
      {"alternate octal", "%#o", {8}, "010"},
      {"alternate octal of zero", "%#o", {0}, "0"},
      {"unsigned of -1", "%u", {-1}, "4294967295"},
      {"hex of -1", "%x", {-1}, "ffffffff"},
      {"zero-padded hex with prefix", "%#06x", {255}, "0x00ff"},
      {"boolean as integer", "%d", {true}, "1"},
      {"character as integer", "%d", {'A'}, "65"},
      {"high character is its byte", "%u", {static_cast<char>(0xE9)}, "233"},
      {"star width", "%*d", {4, 7}, "   7"},
      {"negative star width left-justifies", "%*d|", {-4, 7}, "7   |"},
      {"star precision", "%.*d", {3, 7}, "007"},
      {"size prefixes ignored", "%ld %hd %Ld", {1, 2, 3}, "1 2 3"},
      {"character", "%c", {'x'}, "x"},
      {"character padded", "%3c", {'x'}, "  x"},
      {"repeat to width", "%5C", {'='}, "====="},
      {"repeat without width", "%C", {'='}, "="},
      {"repeat ignores left-justify", "%-3C|", {'-'}, "---|"},
      {"text cut to width", "%-8S|", {kTwelve}, "abcdefgh|"},
      {"text padded to width", "%-8S|", {"abc"}, "abc     |"},
      {"s is not cut to width", "%3s", {"abcdef"}, "abcdef"},
      {"precision limits text", "%.2s", {"a"}, "a"},
      {"precision cuts text", "%.2s", {"abc"}, "ab"},
      {"nil text", "%s", {static_cast<const char*>(nullptr)}, "(nil)"},
      {"empty string value", "[%s]", {kEmpty}, "[]"},
      {"boolean text", "%s %s", {true, false}, "Verdadero Falso"},
      {"char text", "%s", {'q'}, "q"},
      {"string table entry", "%r", {5081}, "Falso"},
      {"missing entry", "%r", {1}, "(nil)"},
      {"R cuts entry to width", "%4R", {5080}, "Verd"},
      {"two percent signs", "100%%", {}, "100%"},
      {"unknown directive prints itself", "%k", {}, "k"},
      {"capital F is no conversion", "%F", {}, "F"},
      {"lone percent ends output", "abc%", {}, "abc"},
      {"percent and minus end output", "abc%-", {}, "abc"},
      {"plus on text (steps as written)", "%+s", {"a"}, "+a"},
      {"zero pad on text (steps as written)", "%05s", {"ab"}, "000ab"},
      {"pointer from integer", "%p", {255}, "ff"},
      {"capital integer letters", "%D %i %U %O", {-1, 2, 3, 9}, "-1 2 3 11"},
      {"precision and width after flags", "%-6.3d|", {5}, "005   |"},
      {"point without digits is precision 0", "%.d|%.s|", {0, "abc"}, "||"},
      {"negative star precision means none", "%.*d", {-1, 0}, "0"},
      {"char as star width", "%*d", {static_cast<char>(3), 1}, "  1"},
      {"pointer 64-bit", "%p", {reinterpret_cast<const void*>(0x123456789abcULL)}, "123456789abc"},
  };
  // The row name is printed on a mismatch, since many rows share a similar format.
  for (const Case& c : cases) EXPECT_EQ(Fmt(c.format, c.args), c.expected) << c.name;
}

// For integer conversions the emission steps agree with C's printf on every
// combination of flags, width and precision; the C library is the oracle.
TEST(VtPrintf, IntegerDirectivesAgreeWithC) {
  const char* flagSets[] = {"", "-", "0", "+", " ", "#", "-0", "+ ", "#0", "-#", "0+", " 0#"};
  const char* widths[] = {"", "1", "6"};
  // A point without digits counts as precision 0, so "." and ".0" must give the same output,
  // including no digits for the value 0.
  const char* precisions[] = {"", ".0", ".3", "."};
  const std::int32_t values[] = {0,
                                 7,
                                 -7,
                                 255,
                                 4096,
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
  for (const char* flags : flagSets)
    for (const char* width : widths)
      for (const char* precision : precisions)
        for (char conversion : {'d', 'u', 'o', 'x', 'X'}) {
          bool isSigned = conversion == 'd';
          // '#' with d and '+'/' ' with unsigned conversions are undefined in C.
          if (isSigned && std::strchr(flags, '#')) continue;
          // These combinations are left out because C gives the oracle no defined answer for them.
          if (!isSigned && (std::strchr(flags, '+') || std::strchr(flags, ' '))) continue;
          std::string format = std::string("%") + flags + width + precision + conversion;
          for (std::int32_t v : values) {
            char expected[64];
            if (isSigned)
              std::snprintf(expected, sizeof expected, format.c_str(), v);
            else
              std::snprintf(expected, sizeof expected, format.c_str(), static_cast<unsigned>(v));
            // The same 32 bits serve both kinds of conversion: the minimum integer is printed by
            // %u as 2147483648. ASSERT stops at the first mismatch, which avoids a flood of
            // repeats from the nested loops.
            ASSERT_EQ(Fmt(format.c_str(), {v}), expected) << format << " " << v;
          }
        }
}

TEST(VtPrintf, ShortStringAndObjects) {
  ShortString ss("corto");
  EXPECT_EQ(Fmt("%s", {ss}), "corto");
  TString empty, filled("texto");
  // An empty TString gives a nil pointer as its text and so prints "(nil)", whereas an empty
  // std::string prints nothing.
  EXPECT_EQ(Fmt("%s", {empty}), "(nil)");
  EXPECT_EQ(Fmt("%s|%5s", {filled, &filled}), "texto|texto");
}

struct FloatCase {
  const char* format;
  long double value;
  const char* point;  // with '.' as separator; ',' replaces it in the second run
};

TEST(VtPrintf, FloatsWithBothSeparators) {
  // %f defaults to two decimals and rounds exact halves away from zero, so 2.5 gives 3 where C
  // usually gives 2. A value as large as 1e19 changes to exponent form. For %e and %g the
  // precision counts significant digits, not decimals: 12345 with %.3e is 1.23E+004. %g drops
  // trailing zeros and changes to an exponent when the digits do not fit: 999.9 rounded to three
  // digits is 1000, which needs four, so it prints 1E3.
  const FloatCase cases[] = {
      {"%f", 3.14159L, "3.14"},
      {"%.4f", 3.14159L, "3.1416"},
      {"%.0f", 2.5L, "3"},
      {"%f", -1.005L, "-1.00"},
      {"%f", 0.004L, "0.00"},
      {"%f", 0.006L, "0.01"},
      {"%.1f", 0.96L, "1.0"},
      {"%f", 0.0L, "0.00"},
      {"%08.2f", -3.5L, "-0003.50"},
      {"%+f", 1.0L, "+1.00"},
      {"%f", 123456789012345678.0L, "123456789012345678.00"},
      {"%f", 1e19L, "1.00000000000000000E+019"},
      {"%e", 1.0L, "1.00000000000000E+000"},
      {"%.3e", 12345.0L, "1.23E+004"},
      {"%.3e", 0.00012345L, "1.23E-004"},
      {"%.1e", 5.0L, "5E+000"},
      {"%e", 1e-300L, "1.00000000000000E-300"},
      {"%g", 0.0L, "0"},
      {"%g", 123.456L, "123.456"},
      {"%g", 100.0L, "100"},
      {"%g", 0.0001L, "0.0001"},
      {"%g", 0.00001L, "1E-5"},
      {"%g", 1.5e-5L, "1.5E-5"},
      {"%g", 1e15L, "1E15"},
      {"%g", 123456789012345.0L, "123456789012345"},
      {"%.3g", 1234.0L, "1.23E3"},
      {"%.3g", 999.9L, "1E3"},
      {"%.25g", 0.5L, "0.5"},
      {"%g", -2.5L, "-2.5"},
      {"%E", 2.0L, "2.00000000000000E+000"},
      {"%G", 0.25L, "0.25"},
      {"%10.1f|", 2.25L, "       2.3|"},
      {"%-7.1e|", 2.0L, "2E+000 |"},
  };
  for (char sep : {'.', ','}) {
    SeparatorScope scope(sep);
    for (const FloatCase& c : cases) {
      std::string expected = c.point;
      // The table is written with a point, and this swap makes it serve both runs. It also shows
      // that the separator affects the exponent forms.
      for (char& ch : expected)
        if (ch == '.') ch = sep;
      EXPECT_EQ(Fmt(c.format, {c.value}), expected)
          << c.format << " " << static_cast<double>(c.value);
    }
  }
}

TEST(VtPrintf, FloatSpecials) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(Fmt("%f", {std::nanl("")}), "NAN");
  EXPECT_EQ(Fmt("%e", {inf}), "INF");
  EXPECT_EQ(Fmt("%g", {-inf}), "-INF");
  // The width applies to the special names too: four characters get two blanks in front.
  EXPECT_EQ(Fmt("%6g|", {-inf}), "  -INF|");
  EXPECT_EQ(Fmt("%f", {2.0}), "2.00") << "double arguments are extended floats";
}

struct ErrorCase {
  const char* name;
  const char* format;
  std::vector<VtArg> args;
  const char* reason;
  int number;
};

TEST(VtPrintf, ArgumentChecksRaiseInFrame) {
  // Each kind of mismatch has its own reason and number. A star takes its argument before the
  // value, so in the row with 1.5 and 3 it is the width that is refused, although 3 would suit the
  // directive.
  const ErrorCase cases[] = {
      {"missing", "%d %d", {1}, "Faltan argumentos", 5048},
      {"c wants a char", "%c", {65}, "Esperaba tipo CHAR", 5049},
      {"C wants a char", "%C", {"x"}, "Esperaba tipo CHAR", 5049},
      {"d wants an integer", "%d", {"texto"}, "Esperaba tipo LONG", 5050},
      {"star wants an integer", "%*d", {1.5, 3}, "Esperaba tipo LONG", 5050},
      {"r wants an integer", "%r", {"x"}, "Esperaba tipo LONG", 5050},
      {"f wants an extended", "%f", {3}, "Esperaba tipo EXTENDED", 5051},
      {"p wants a pointer", "%p", {'c'}, "Esperaba tipo POINTER", 5052},
      {"s rejects integers", "%s", {3}, "Esperaba tipo STRING", 5053},
      {"s rejects pointers",
       "%s",
       {static_cast<const void*>(nullptr)},
       "Esperaba tipo STRING",
       5053},
  };
  for (const ErrorCase& c : cases) {
    try {
      Fmt(c.format, c.args);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EVtPrintf& e) {
      // The message quotes the whole format, not just the directive that failed, followed by two
      // blanks and the reason.
      EXPECT_EQ(e.Message(), std::string("vtprintf( '") + c.format + "' ):  " + c.reason) << c.name;
      EXPECT_EQ(e.Number(), c.number) << c.name;
      EXPECT_STREQ(e.ClassName(), "EVtPrintf");
    }
  }
}

// A class that answers its text the way the string lists and fields of the
// later layers do.
class TTextual : public TObject {
 public:
  VELOR_CLASS(TTextual)
  bool GetObjectText(const char*& text, std::uint32_t& length) const override {
    // Each of the two lines takes three letters and two line-end bytes, which makes the length 10.
    // The length is handed over separately from the pointer.
    text = "uno\r\ndos\r\n";
    length = 10;
    return true;
  }
};

TEST(VtPrintf, ObjectsAnswerTheirTextThroughOneVirtual) {
  TTextual list;
  EXPECT_EQ(Fmt("[%s]", {list}), "[uno\r\ndos\r\n]");
  TString s;
  // Concat asks for the text through the same virtual as %s, and it makes no difference whether
  // the argument has the derived or the base type.
  s.Concat({list, "|", static_cast<const TObject&>(list)});
  EXPECT_EQ(s.Str(), "uno\r\ndos\r\n|uno\r\ndos\r\n");
}

TEST(VtPrintf, ObjectWithoutTextNamesItsClass) {
  TPersistent other;
  try {
    // Without a text of its own the object cannot serve %s. The class name goes into the message,
    // so the caller can tell which kind of object was passed.
    Fmt("%s", {other});
    FAIL();
  } catch (const EVtPrintf& e) {
    EXPECT_EQ(e.Message(), "vtprintf( '%s' ):  Clase no implementada 'TPersistent'");
    EXPECT_EQ(e.Number(), 5054);
  }
}

TEST(VtPrintf, OutputBeforeAnExceptionStays) {
  std::string out;
  VtArg args[] = {1, "x"};
  EXPECT_THROW(vtprintf(&out, "a%db%dc", args, 2, Text, Rep), EVtPrintf);
  // The literal b precedes the failing directive, so it has already been delivered; the c after it
  // has not.
  EXPECT_EQ(out, "a1b");

  char buffer[16];
  EXPECT_THROW(vtsnprintf(buffer, sizeof buffer, "ab%d", {"x"}), EVtPrintf);
  EXPECT_STREQ(buffer, "ab") << "the buffer stays terminated";
}

TEST(VtPrintf, SinkAnsweringFalseEndsQuietly) {
  struct Counter {
    int calls = 0;
  } counter;
  // Counts the calls and refuses the first piece, the literal "ab". A formatter that ignored the
  // answer would call again or raise for the missing second argument.
  auto stop = [](void* o, const char*, std::uint32_t) {
    ++static_cast<Counter*>(o)->calls;
    return false;
  };
  auto rep = [](void*, char, std::uint32_t) { return true; };
  // The second directive would raise; the stop comes first.
  EXPECT_NO_THROW(vtprintf(&counter, "ab%d%d", {1}, stop, rep));
  EXPECT_EQ(counter.calls, 1);
}

TEST(VtPrintf, NilOrEmptyFormatAndMissingSinks) {
  std::string out;
  vtprintf(&out, nullptr, {1}, Text, Rep);
  vtprintf(&out, "", {1}, Text, Rep);
  // Both sinks are required from the start: a missing one means no output at all, even though a
  // plain %d could do without the repeat sink.
  vtprintf(&out, "%d", {1}, nullptr, Rep);
  vtprintf(&out, "%d", {1}, Text, nullptr);
  EXPECT_EQ(out, "");
}

TEST(VtSnPrintf, CutsToTheBuffer) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // The result is the number of characters stored, 3, and not the full length of 10 that C's
  // snprintf would report. It therefore cannot be used to find the size needed.
  EXPECT_EQ(vtsnprintf(buffer, 4, "%s", {"0123456789"}), 3);
  EXPECT_STREQ(buffer, "012");
  // The padding is nine blanks, three of which fill the buffer, so the digit is never stored.
  EXPECT_EQ(vtsnprintf(buffer, 4, "%10d", {1}), 3) << "repeat pieces are cut too";
  EXPECT_STREQ(buffer, "   ");
  // A null buffer, a size of 0 and a null format each give 0.
  EXPECT_EQ(vtsnprintf(nullptr, 4, "%d", {1}), 0);
  EXPECT_EQ(vtsnprintf(buffer, 0, "%d", {1}), 0);
  EXPECT_EQ(vtsnprintf(buffer, 4, nullptr, {}), 0);

  // vtsprintf is not told the buffer size, so the caller must provide the room: here five
  // characters and the terminator in eight bytes.
  char big[8];
  EXPECT_EQ(vtsprintf(big, "%d-%s", {12, "ab"}), 5);
  EXPECT_STREQ(big, "12-ab");
  EXPECT_EQ(VtFormat("%s=%d", {"n", 3}), "n=3");
}

TEST(VtPrintf, AccentedTextsPassAsBytes) {
  // A byte above 127 must come out as it went in, neither converted nor sign-extended into
  // something else.
  EXPECT_EQ(Fmt("%s", {Ansi("camión").c_str()}), std::string(Ansi("camión").view()));
}

}  // namespace
}  // namespace velor::foundation
