/*
 * Checks one formatting engine through its front ends: a returned string, a bounded buffer, a
 * malloc'd text, a stdio stream, and the core driven by caller-supplied sinks. Tables pin the
 * conversions, including where they differ from C's printf, such as %C, %S, %D and rounding of
 * ties. Later cases cover the limits of each sink and what it returns. The last two tests compare
 * random formats with snprintf, restricted to inputs where both are expected to agree.
 */
#include "util/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace velor::util {
namespace {

using std::string;

// Each row: what it shows, the output, and the formatted result.
struct Row {
  const char* what;
  // Filled while the table is being built, so all the formatting calls of a table have run before
  // its first comparison.
  string got;
  const char* want;
};

// EXPECT rather than ASSERT lets one bad row be reported without hiding the rows after it.
void CheckRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

// Precision is applied before width: for "%5.3d" the 7 becomes 007, and two spaces then fill the
// width of five. A given precision also switches the '0' flag off, so "%08.3d" pads with spaces.
// The h modifier keeps the low 16 bits, so 65537, which is 65536 + 1, prints as 1. D, U and O read
// a long without needing an l, so their arguments must be of long size.
TEST(FormatTest, IntegerFlagsWidthsAndPrecisions) {
  CheckRows({
      {"precision pads with zeros inside the width", FormatString("%5.3d", 7), "  007"},
      {"left-justified", FormatString("%-5d|", 7), "7    |"},
      {"zero padding after the sign", FormatString("%05d", -42), "-0042"},
      {"'-' cancels '0'", FormatString("%-05d|", 42), "42   |"},
      {"precision turns zero padding off", FormatString("%08.3d", 5), "     005"},
      {"plus sign", FormatString("%+d", 5), "+5"},
      {"space sign", FormatString("% d", 5), " 5"},
      {"'+' beats ' '", FormatString("%+ d", 5), "+5"},
      {"zero with precision 0 has no digits", FormatString("[%.0d]", 0), "[]"},
      {"zero with precision 0 keeps the width", FormatString("[%3.0d]", 0), "[   ]"},
      {"i as d", FormatString("%i", -3), "-3"},
      {"star width", FormatString("%*d|", 4, 1), "   1|"},
      {"negative star width left-justifies", FormatString("%*d|", -4, 1), "1   |"},
      {"star precision", FormatString("%.*d", 3, 9), "009"},
      {"negative star precision is none", FormatString("%.*d", -1, 9), "9"},
      {"flags after the width", FormatString("%5-d|", 3), "3    |"},
      {"short wraps", FormatString("%hd", 65537), "1"},
      {"unsigned short", FormatString("%hu", 65535 + 2), "1"},
      {"long", FormatString("%ld", 1234567890123L), "1234567890123"},
      {"D is long", FormatString("%D", -1234567890123L), "-1234567890123"},
      {"U is unsigned long", FormatString("%U", 18446744073709551615UL), "18446744073709551615"},
      {"O is long octal", FormatString("%O", 01777777777777UL), "1777777777777"},
      {"minimum int", FormatString("%d", std::numeric_limits<int>::min()), "-2147483648"},
      {"unsigned has no sign", FormatString("%+u", 5u), "5"},
      {"hex lower", FormatString("%x", 255u), "ff"},
      {"hex upper", FormatString("%X", 255u), "FF"},
      {"hex alternate", FormatString("%#x", 255u), "0xff"},
      {"HEX alternate", FormatString("%#X", 255u), "0XFF"},
      {"hex alternate of 0 has no prefix", FormatString("%#x", 0u), "0"},
      {"hex alternate zero padded", FormatString("%#08x", 255u), "0x0000ff"},
      {"octal alternate", FormatString("%#o", 8u), "010"},
      {"octal alternate with leading zero from precision", FormatString("%#.3o", 8u), "010"},
      {"octal", FormatString("%o", 8u), "10"},
      {"pointer without prefix", FormatString("%p", reinterpret_cast<void*>(0xbeef)), "beef"},
  });
}

// For C the width is a repeat count rather than padding. For S the width is both limit and
// padding: "%3S" cuts "abcdef" to abc and "%5S" pads ab to five. With a precision as well, "%4.2S"
// cuts to two characters first and then pads to four. An unknown conversion loses its percent sign
// and prints its letter.
TEST(FormatTest, CharactersTextsAndLiterals) {
  CheckRows({
      {"character", FormatString("%c", 'a'), "a"},
      {"character in a width", FormatString("%3c|%-3c|", 'a', 'b'), "  a|b  |"},
      {"C repeats width times", FormatString("%5C", 'x'), "xxxxx"},
      {"C once without width", FormatString("%C", 'x'), "x"},
      {"C ignores sign flags", FormatString("%+3C", 'x'), "xxx"},
      {"text", FormatString("%s", "abc"), "abc"},
      {"text padded", FormatString("%5s|%-5s|", "ab", "cd"), "   ab|cd   |"},
      {"precision limits a text", FormatString("%.2s", "abcdef"), "ab"},
      {"null text", FormatString("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"S: width limits", FormatString("%3S", "abcdef"), "abc"},
      {"S: width pads a short text", FormatString("%5S", "ab"), "   ab"},
      {"S: precision and width", FormatString("%4.2S", "abcdef"), "  ab"},
      {"percent", FormatString("100%%"), "100%"},
      {"unknown conversion prints itself", FormatString("%y%k"), "yk"},
      {"lone percent at the end", FormatString("ab%"), "ab"},
      {"no conversions", FormatString("plain"), "plain"},
  });
}

// Rounding looks at the next decimal digit of the stored value. 2.675 is held in binary slightly
// below that, so its next digit is 4 and the result is 2.67. 2.625 is held exactly, and its tie
// goes up to 2.63, where a round-half-to-even printf gives 2.62. A negative value that rounds to
// zero loses its sign, also unlike printf. In exponent form 9.996 rounds to 10.00 and is shifted
// back to 1.00e+01.
TEST(FormatTest, FloatDigitsRoundingAndSigns) {
  CheckRows({
      {"default precision", FormatString("%f", 1.5), "1.500000"},
      {"l gives 14 decimals", FormatString("%lf", 1.0), "1.00000000000000"},
      {"rounds by the next produced digit", FormatString("%.2f", 2.675), "2.67"},
      {"ties round up", FormatString("%.2f", 2.625), "2.63"},
      {"rounds down below 5", FormatString("%.2f", 1.234), "1.23"},
      {"carry over the point", FormatString("%.2f", 9.999), "10.00"},
      {"carry adds a leading 1", FormatString("%.0f", 99.5), "100"},
      {"minus zero dropped", FormatString("%.2f", -0.001), "0.00"},
      {"negative zero value", FormatString("%.1f", -0.0), "0.0"},
      {"negative that rounds up keeps its sign", FormatString("%.2f", -0.006), "-0.01"},
      {"precision 0 has no point", FormatString("%.0f", 3.0), "3"},
      {"alternate keeps the point", FormatString("%#.0f", 3.0), "3."},
      {"values below 1", FormatString("%.3f", 0.125), "0.125"},
      {"zero padded float", FormatString("%08.2f", -1.5), "-0001.50"},
      {"plus on floats", FormatString("%+.1f", 2.0), "+2.0"},
      {"left float", FormatString("%-7.2f|", 1.0), "1.00   |"},
      {"long double", FormatString("%.3Lf", 2.5L), "2.500"},
      {"big integer part", FormatString("%.0f", 1e20), "100000000000000000000"},
      {"exponent", FormatString("%e", 12345.678), "1.234568e+04"},
      {"EXPONENT", FormatString("%E", 0.00012), "1.200000E-04"},
      {"exponent of zero", FormatString("%.2e", 0.0), "0.00e+00"},
      {"exponent carry renormalises", FormatString("%.2e", 9.996), "1.00e+01"},
      {"three exponent digits", FormatString("%.1e", 1e100), "1.0e+100"},
      {"exponent alternate", FormatString("%#.0e", 2.0), "2.e+00"},
      {"g strips zeros", FormatString("%g", 0.5), "0.5"},
      {"g of an integer value", FormatString("%g", 100.0), "100"},
      {"g below 0.0001 uses the exponent", FormatString("%g", 0.00001), "1e-05"},
      {"g with more integer digits than precision", FormatString("%.3g", 123456789.0), "1.23e+08"},
      {"G upper exponent", FormatString("%G", 1e-5), "1E-05"},
      {"g alternate keeps zeros", FormatString("%#g", 1.5), "1.50000"},
      {"g of zero", FormatString("%g", 0.0), "0"},
      {"g precision 0 counts as 1", FormatString("%.0g", 7.0), "7"},
      {"lg has 14 significant digits", FormatString("%lg", 0.1), "0.1"},
  });
}

// Covers precisions beyond the digits the engine produces. In the width check, "1." plus 41 zeros
// makes 43 characters, so seven spaces must come first to reach 50; padding computed before the
// zeros were added would overshoot.
TEST(FormatTest, PrecisionsOfFortyAndMore) {
  // 39 digits are produced; the rest are zeros.
  string s = FormatString("%.45f", 0.5);
  // The insert puts the 5 in front of 44 zeros, which makes the 45 decimals asked for.
  EXPECT_EQ(s, "0." + string(45 - 1, '0').insert(0, "5"));
  EXPECT_EQ(FormatString("%.40e", 1.0), "1." + string(40, '0') + "e+00");
  // g and G append them only with '#'.
  EXPECT_EQ(FormatString("%.42g", 0.5), "0.5");
  // The 42 significant digits are the 5 and 41 zeros; the "0." in front does not count as
  // significant, so the size is 3 + 41.
  EXPECT_EQ(FormatString("%#.42g", 0.5).size(), string("0.5").size() + 41);
  // The width counts the appended zeros.
  EXPECT_EQ(FormatString("%50.41f", 1.0).size(), 50u);
}

// Non-finite values have no digits, so the '0' flag must not put zeros in front of them: "%06f"
// gives three spaces and inf. The sign is kept for infinity and dropped for nan, and E and G give
// capitals.
TEST(FormatTest, NanAndInfinitiesEnd) {
  double inf = std::numeric_limits<double>::infinity();
  double nan = std::numeric_limits<double>::quiet_NaN();
  CheckRows({
      {"inf", FormatString("%f", inf), "inf"},
      {"-inf", FormatString("%f", -inf), "-inf"},
      {"nan", FormatString("%f", nan), "nan"},
      {"negative nan", FormatString("%e", -nan), "nan"},
      {"upper for E", FormatString("%E", inf), "INF"},
      {"upper for G", FormatString("%G", nan), "NAN"},
      {"padded with spaces", FormatString("%06f", inf), "   inf"},
      {"long double inf", FormatString("%Lg", -static_cast<long double>(inf)), "-inf"},
  });
}

TEST(FormatTest, HugeAndTinyValuesAreBounded) {
  string big = FormatString("%.3lf", 1e300);
  // 1e300 has 301 integer digits, and the point with three decimals adds four characters.
  EXPECT_EQ(big.size(), 301u + 4u);
  EXPECT_EQ(big.substr(0, 2), "10");
  EXPECT_EQ(big.substr(big.size() - 4), ".000");
  // The smallest positive double prints with a three-character fraction such as 4.94, so the
  // exponent starts at index 4. The mantissa digits are left unchecked.
  EXPECT_EQ(FormatString("%.2e", 5e-324).substr(4), "e-324");
  string lmax = FormatString("%.0Lf", std::numeric_limits<long double>::max());
  // The largest value of a long double with a 15-bit exponent is about 1.19e4932, which has 4933
  // integer digits. A platform whose long double is a plain double would need another count here.
  EXPECT_EQ(lmax.size(), 4933u);
}

// FormatBuf returns the number of characters stored, without the NUL. This differs from snprintf,
// which returns the length the full text would have had, so a caller cannot detect truncation by
// comparing the result with the capacity.
TEST(FormatTest, BoundedSink) {
  char buf[16];
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(FormatBuf(buf, 4, "abcdef"), 3);
  EXPECT_STREQ(buf, "abc");
  // The first byte past the capacity of 4 must keep its fill, which proves that the NUL went to
  // index 3.
  EXPECT_EQ(buf[4], 'z');
  // Capacity 0 writes nothing at all.
  buf[0] = 'q';
  EXPECT_EQ(FormatBuf(buf, 0, "abc"), 0);
  EXPECT_EQ(buf[0], 'q');
  // Capacity 1 holds only the NUL.
  EXPECT_EQ(FormatBuf(buf, 1, "abc"), 0);
  EXPECT_STREQ(buf, "");
  // Padding that overflows is cut too.
  EXPECT_EQ(FormatBuf(buf, 6, "%10d", 1), 5);
  EXPECT_STREQ(buf, "     ");
  // Null and empty formats give an empty text.
  buf[0] = 'q';
  EXPECT_EQ(FormatBuf(buf, sizeof buf, nullptr), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FormatBuf(buf, sizeof buf, ""), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FormatBuf(buf, sizeof buf, "%s=%d", "k", 12), 4);
  EXPECT_STREQ(buf, "k=12");
}

// The caller owns the result and releases it with std::free, so it must come from the malloc
// family. An empty format still yields an allocated empty text, while a null format yields a null
// pointer.
TEST(FormatTest, GrowingSink) {
  char* s = FormatAlloc("%s-%05d", "key", 42);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "key-00042");
  std::free(s);
  // Long output crosses many growth steps.
  string big(10000, 'x');
  s = FormatAlloc("[%s|%2000d]", big.c_str(), 7);
  ASSERT_NE(s, nullptr);
  // The two parts are 10000 and 2000 characters, and the brackets and the bar add three. The
  // closing bracket is thus at index 12002, which shows the tail survived the growth.
  EXPECT_EQ(std::strlen(s), 10000u + 2000u + 3u);
  EXPECT_EQ(s[10000 + 2000 + 2], ']');
  std::free(s);
  s = FormatAlloc("");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "");
  std::free(s);
  EXPECT_EQ(FormatAlloc(nullptr), nullptr);
}

// State for the test sinks, reached through FormatOut::context: they collect into got until it
// holds limit characters.
struct StopAfter {
  std::size_t limit;
  string got;
};
// Sink for a run of one repeated character, such as padding. Returning 0 tells the core to stop,
// and a nonzero value lets it go on. Characters that still fit are kept even when the run as a
// whole does not.
int StopChars(FormatOut& out, char c, std::size_t n) {
  auto* s = static_cast<StopAfter*>(out.context);
  for (std::size_t i = 0; i < n; ++i) {
    // Tested before each append, so got cannot grow past limit.
    if (s->got.size() >= s->limit) return 0;
    s->got += c;
  }
  return 1;
}
// The counterpart for text runs. It relies on the length n and does not look for a NUL.
int StopText(FormatOut& out, const char* t, std::size_t n) {
  auto* s = static_cast<StopAfter*>(out.context);
  for (std::size_t i = 0; i < n; ++i) {
    if (s->got.size() >= s->limit) return 0;
    s->got += t[i];
  }
  return 1;
}

// FormatCore takes a va_list, so this variadic wrapper builds one. The result is held in r because
// va_end has to run before the function returns.
int CallCore(FormatOut& out, PutCharsFn pc, PutTextFn pt, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = FormatCore(out, format, args, pc, pt);
  va_end(args);
  return r;
}

TEST(FormatTest, CoreStopsWhenTheSinkStops) {
  // The full text is "ab", four spaces, the 1 and " tail". A limit of 5 stops inside the padding,
  // after three of the four spaces, so the digit and the tail must not appear.
  StopAfter stop{5, {}};
  FormatOut out;
  out.context = &stop;
  EXPECT_EQ(CallCore(out, StopChars, StopText, "ab%5d tail", 1), 0);
  EXPECT_EQ(stop.got, "ab   ");
  StopAfter all{100, {}};
  // Only the context changes; the same FormatOut serves the second run.
  out.context = &all;
  EXPECT_NE(CallCore(out, StopChars, StopText, "ab%5d tail", 1), 0);
  EXPECT_EQ(all.got, "ab    1 tail");
  // Missing sinks and empty formats give 0 without output.
  EXPECT_EQ(CallCore(out, nullptr, StopText, "x"), 0);
  EXPECT_EQ(CallCore(out, StopChars, StopText, ""), 0);
  EXPECT_EQ(CallCore(out, StopChars, StopText, nullptr), 0);
  // This sink still has room for many characters, so unchanged text means the three rejected calls
  // wrote nothing.
  EXPECT_EQ(all.got, "ab    1 tail");
}

TEST(FormatTest, StreamFrontEnd) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FormatStream(f, "%s:%d", "n", 5), 3);
  // C requires a reposition between writing to a stream and reading from it; this also moves back
  // to the start.
  std::rewind(f);
  // Zero filled and read to one byte less than its size, so the text is NUL-terminated.
  char buf[8] = {};
  ASSERT_EQ(std::fread(buf, 1, sizeof buf - 1, f), 3u);
  EXPECT_STREQ(buf, "n:5");
  EXPECT_EQ(FormatStream(f, nullptr), 0);
  std::fclose(f);
  testing::internal::CaptureStdout();
  const int n = FormatStdout("%s=%03d", "k", 7);
  std::fflush(stdout);
  // Ends the capture before the count is checked, so a failure message about n goes to the real
  // stdout.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "k=007");
  EXPECT_EQ(n, 5);
}

// Integer conversions against the C library with random flags, widths and
// precisions: both follow the same rules there.
TEST(FormatTest, IntegersAgreeWithSnprintf) {
  // The fixed seed gives the same sequence of cases on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  const char convs[] = "diuxXo";
  const char* flag_sets[] = {"", "-", "+", " ", "0", "#", "-+", "0+", "-#", "0#", " 0", "-0"};
  for (int i = 0; i < 4000; ++i) {
    // The modulus leaves out the NUL that ends convs. It and the 12 used for the flag sets must
    // follow any change to the tables.
    char conv = convs[rng() % 6];
    string fmt = "%";
    fmt += flag_sets[rng() % 12];
    if (rng() % 2) fmt += std::to_string(rng() % 20);
    if (rng() % 2) fmt += "." + std::to_string(rng() % 15);
    bool is_long = rng() % 3 == 0;
    if (is_long) fmt += 'l';
    fmt += conv;
    // Spans from -2147483647 to 4294967295, which needs a 64-bit long. The branches for int and
    // unsigned pass its low 32 bits.
    long value = static_cast<long>(rng()) - static_cast<long>(rng() % 2 ? 0 : 0x7fffffff);
    // Zero is made frequent because precision 0 and the '#' flag treat it specially.
    if (rng() % 5 == 0) value = 0;
    char want[128];
    string got;
    // Variadic arguments carry no type, so each one is cast to exactly what the conversion and the
    // l modifier read. Both formatters get the same value.
    if (conv == 'd' || conv == 'i') {
      if (is_long) {
        std::snprintf(want, sizeof want, fmt.c_str(), value);
        got = FormatString(fmt.c_str(), value);
      } else {
        std::snprintf(want, sizeof want, fmt.c_str(), static_cast<int>(value));
        got = FormatString(fmt.c_str(), static_cast<int>(value));
      }
    } else if (is_long) {
      std::snprintf(want, sizeof want, fmt.c_str(), static_cast<unsigned long>(value));
      got = FormatString(fmt.c_str(), static_cast<unsigned long>(value));
    } else {
      std::snprintf(want, sizeof want, fmt.c_str(), static_cast<unsigned>(value));
      got = FormatString(fmt.c_str(), static_cast<unsigned>(value));
    }
    // Stops at the first mismatch and prints the format and value needed to repeat it.
    ASSERT_EQ(got, want) << "format " << fmt << " value " << value;
  }
}

// Floats with short exact binary values at precisions that need no rounding
// agree with the C library digit for digit.
TEST(FormatTest, ExactFloatsAgreeWithSnprintf) {
  std::mt19937 rng(777);
  const char* flag_sets[] = {"", "-", "+", " ", "0", "#", "-+", "0+"};
  const char convs[] = "feEgG";
  for (int i = 0; i < 3000; ++i) {
    // m / 2^k with m below 2^20 and k up to 8: at most 8 binary decimals,
    // so 8 decimal places and 8 + integer digits significant digits are exact.
    double value = static_cast<double>(rng() % (1u << 20)) / (1u << (rng() % 9));
    if (rng() % 2) value = -value;
    // Also catches negative zero, which compares equal to 0. Its sign is printed by the C library
    // but dropped by FormatString, so the two would differ.
    if (value == 0) value = 0.25;
    char conv = convs[rng() % 5];
    int precision;
    if (conv == 'f') {
      // At least 8 decimals, enough for the largest divisor of 256, so no digit is rounded away
      // and the different tie rules do not matter.
      precision = 8 + static_cast<int>(rng() % 10);
    } else {
      // Values below 1048576 have up to 7 integer digits and 8 decimals, 15 significant digits in
      // all, so a precision of 16 or more leaves nothing to round.
      precision = 16 + static_cast<int>(rng() % 10);  // significant digits to spare
    }
    if ((conv == 'g' || conv == 'G') && std::fabs(value) < 1) continue;  // C picks other forms
    string fmt = "%";
    fmt += flag_sets[rng() % 8];
    if (rng() % 2) fmt += std::to_string(rng() % 30);
    fmt += "." + std::to_string(precision);
    fmt += conv;
    char want[256];
    std::snprintf(want, sizeof want, fmt.c_str(), value);
    ASSERT_EQ(FormatString(fmt.c_str(), value), want) << "format " << fmt << " value " << value;
  }
}

}  // namespace
}  // namespace velor::util
