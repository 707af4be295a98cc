/*
 * Checks the free routines on text, memory, numbers and drives, largely with tables of inputs and
 * expected results. Accented text goes through Ansi or Oem first, because the routines treat one
 * byte as one character. Many cases fix what happens on nil, on empty text or when a buffer is
 * full. The decimal separator and the drive folders outlive a single call, so the tests that set
 * them reset them at the end.
 */
#include "foundation/routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"

namespace velor::foundation {
namespace {

using codepage::Ansi;
using codepage::Oem;

// The expected table starts as the identity; a to z move down by 32, for example 97 to 65, and the
// listed accented vowels go to their plain capital. All 256 entries are compared, so a code that
// folds by mistake fails too.
TEST(FoldTable, EveryEntryAsListed) {
  unsigned char expected[256];
  for (int i = 0; i < 256; ++i) expected[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) expected[c] = static_cast<unsigned char>(c - 32);
  const struct {
    unsigned char to;
    int from[8];
  } groups[] = {{'A', {192, 193, 194, 196, 224, 225, 226, 228}},
                {'E', {200, 201, 202, 203, 232, 233, 234, 235}},
                {'I', {204, 205, 206, 207, 236, 237, 238, 239}},
                {'O', {210, 211, 212, 214, 242, 243, 244, 246}},
                {'U', {217, 218, 219, 220, 249, 250, 251, 252}}};
  for (const auto& g : groups)
    for (int c : g.from) expected[c] = g.to;
  // ñ (241) folds to Ñ (209) and not to N, so the two letters stay apart in folded text.
  expected[241] = 209;

  unsigned char table[256];
  BuildFoldTable(table, true);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], expected[i]) << "code " << i;
  EXPECT_EQ(std::memcmp(FoldTable(), expected, 256), 0);

  BuildFoldTable(table, false);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);

  // Ñ, Ã, Õ, Å, ç and Ç stay themselves.
  for (unsigned char c : {209, 195, 213, 197, 231, 199}) EXPECT_EQ(FoldTable()[c], c);
}

TEST(StrUpperFold, SpanishWords) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {{std::string(Ansi("camión").view()), "CAMION"},
                      {std::string(Ansi("niño").view()), std::string(Ansi("NIÑO").view())},
                      {std::string(Ansi("ç").view()), std::string(Ansi("ç").view())},
                      {std::string(Ansi("pingüino Ártico").view()), "PINGUINO ARTICO"}};
  for (const Row& r : rows) {
    std::string s = r.in;
    StrUpperFold(s.data());
    EXPECT_EQ(s, r.out);
  }
  EXPECT_EQ(StrUpperFold(nullptr), nullptr);
}

TEST(SpanishSingular, Rules) {
  struct Row {
    const char* word;
    bool ok;
    const char* dest;
    bool prefix;
  };
  // CASAS loses S and FLORES loses ES, so the result is a prefix of the word. LUCES becomes LUz,
  // with a small z whatever the case of the word, and that is no prefix. A refused word such as
  // MES gives an empty dest and prefix true.
  const Row rows[] = {
      {"CASAS", true, "CASA", true}, {"FLORES", true, "FLOR", true}, {"LUCES", true, "LUz", false},
      {"luces", true, "luz", false}, {"MES", false, "", true},       {"PAPEL", false, "", true},
      {"TABUS", true, "TABU", true}, {"RELOJS", false, "", true},    {"", false, "", true},
  };
  for (const Row& r : rows) {
    std::string dest;
    bool prefix = false;
    EXPECT_EQ(SpanishSingular(r.word, dest, prefix), r.ok) << r.word;
    EXPECT_EQ(dest, r.dest) << r.word;
    EXPECT_EQ(prefix, r.prefix) << r.word;
  }
  std::string dest;
  bool prefix = false;
  EXPECT_TRUE(SpanishSingular(Ansi("MANÍS").c_str(), dest, prefix)) << "the fold table sees Í as I";
  EXPECT_FALSE(SpanishSingular(nullptr, dest, prefix));
  EXPECT_TRUE(prefix);
}

TEST(CollapseSpaces, Cases) {
  struct Row {
    const char* in;
    const char* out;
  };
  // Blank runs shrink to one, blanks at both ends vanish, and those next to a line feed go as well
  // while the line feed itself stays, even at the start of the text.
  const Row rows[] = {
      {"  uno   dos ", "uno dos"}, {"", ""},           {"   ", ""},     {"a \n b", "a\nb"},
      {"a\n  b", "a\nb"},          {"a  \nb", "a\nb"}, {"\n a", "\na"}, {"sola", "sola"},
      {"a b c", "a b c"},
  };
  for (const Row& r : rows) {
    std::string s = r.in;
    CollapseSpaces(s.data());
    EXPECT_STREQ(s.c_str(), r.out) << '"' << r.in << '"';
  }
  EXPECT_EQ(CollapseSpaces(nullptr), nullptr);
}

TEST(Comparisons, NilCountsAsEmptyAndCaseIsAsciiOnly) {
  EXPECT_EQ(StrCmp(nullptr, ""), 0);
  EXPECT_EQ(StrICmp("abc", "ABC"), 0);
  EXPECT_NE(StrICmp(Ansi("é").c_str(), Ansi("É").c_str()), 0);
  // a is 97 and á is 225; read as a signed byte á would be -31 and come first.
  EXPECT_LT(StrCmp("a", Ansi("á").c_str()), 0) << "bytes compare unsigned";
  EXPECT_LT(StrCmp("ab", "abc"), 0);
  EXPECT_GT(StrCmp("b", nullptr), 0);
  EXPECT_EQ(StrNCmp("abcX", "abcY", 3), 0);
  EXPECT_NE(StrNCmp("abcX", "abcY", 4), 0);
  EXPECT_EQ(StrNICmp("ABCx", "abcy", 3), 0);
  EXPECT_EQ(StrNCmp("ab", "ab", 10), 0) << "stops at the terminator";
}

TEST(Searches, PrefixSuffixAndFinds) {
  const char* text = "Hola mundo";
  // A prefix match returns the position after it, 4 for HOLA, and a suffix match the position
  // where it starts, 5 for mundo. A nil pattern matches and returns the text itself, while a nil
  // text gives nil.
  EXPECT_EQ(StrIPrefix(text, "HOLA"), text + 4);
  EXPECT_EQ(StrIPrefix(text, "HOLAS"), nullptr);
  EXPECT_EQ(StrIPrefix(text, "Hola mundo y"), nullptr);
  EXPECT_EQ(StrIPrefix(text, nullptr), text);
  EXPECT_EQ(StrIPrefix(nullptr, "x"), nullptr);
  EXPECT_EQ(StrPrefix(text, "HOLA", StrNCmp), nullptr);
  EXPECT_EQ(StrSuffix(text, "mundo"), text + 5);
  EXPECT_EQ(StrSuffix(text, "MUNDO"), nullptr);
  EXPECT_EQ(StrSuffix(text, "MUNDO", StrICmp), text + 5);
  EXPECT_EQ(StrSuffix("do", "mundo"), nullptr);
  EXPECT_EQ(StrSuffix(text, nullptr), text);
  EXPECT_EQ(StrStr(text, "mun"), text + 5);
  EXPECT_EQ(StrStr(text, "xyz"), nullptr);
  EXPECT_EQ(StrStr(nullptr, "a"), nullptr);
  EXPECT_EQ(StrChr(text, 'o'), text + 1);
  EXPECT_EQ(StrRChr(text, 'o'), text + 9);
  EXPECT_EQ(StrChr(nullptr, 'o'), nullptr);
  EXPECT_EQ(SkipSpaces("   x"), std::string("x"));
  EXPECT_EQ(SkipSpaces(static_cast<const char*>(nullptr)), nullptr);
  const char mem[] = {'a', 0, 'b'};
  // The search runs over the zero byte, since the length alone ends it: b at index 2 is found
  // within 3 bytes but not within 2.
  EXPECT_EQ(MemChr(mem, 'b', 3), mem + 2);
  EXPECT_EQ(MemChr(mem, 'b', 2), nullptr);
}

// The fills write exactly n bytes: the guard bytes on both sides stay, and
// nil or n = 0 writes nothing.
TEST(MemoryFills, ExactlyNBytes) {
  struct Case {
    const char* shows;
    bool zero;  // MemZero, else MemSet with '*'
    std::size_t n;
    const char* after;  // the 8-byte buffer inside its guards, '.' for 0
  } cases[] = {
      {"MemZero of 8", true, 8, "........"},
      {"MemZero of 3", true, 3, "...defgh"},
      {"MemZero of 0", true, 0, "abcdefgh"},
      {"MemSet of 8", false, 8, "********"},
      {"MemSet of 5", false, 5, "*****fgh"},
      {"MemSet of 0", false, 0, "abcdefgh"},
  };
  for (const Case& c : cases) {
    char buffer[10] = {'<', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', '>'};
    if (c.zero) {
      MemZero(buffer + 1, c.n);
    } else {
      MemSet(buffer + 1, '*', c.n);
    }
    // The size is passed because the buffer has no terminator and may hold zeros, where a plain
    // conversion would stop.
    std::string shown(buffer, sizeof buffer);
    for (char& ch : shown)
      if (ch == 0) ch = '.';
    EXPECT_EQ(shown, std::string("<") + c.after + ">") << c.shows;
  }
  MemZero(nullptr, 4);
  MemSet(nullptr, 'x', 4);
  unsigned char high[2] = {0, 0};
  MemSet(high, 0xE9, 2);
  EXPECT_EQ(high[0], 0xE9);
  EXPECT_EQ(high[1], 0xE9) << "a byte above 127 is written as it is";
}

TEST(InPlaceEdits, RemoveReplaceChar) {
  char a[] = "a-b-c";
  EXPECT_STREQ(StrRemoveChar(a, '-'), "abc");
  char b[] = "a-b";
  // 0 is the terminator's own value, so asking to remove it leaves the text as it was.
  EXPECT_STREQ(StrRemoveChar(b, 0), "a-b");
  char c[] = "a.b.c";
  EXPECT_EQ(StrReplaceChar(c, '.', ','), 2);
  EXPECT_STREQ(c, "a,b,c");
  EXPECT_EQ(StrReplaceChar(c, ',', ','), 0);
  EXPECT_EQ(StrReplaceChar(c, 0, 'x'), 0);
  EXPECT_EQ(StrReplaceChar(nullptr, 'a', 'b'), 0);
}

TEST(StrReplace, BoundedByTheBuffer) {
  struct Row {
    const char* text;
    std::size_t capacity;
    const char* find;
    const char* repl;
    int result;
    const char* after;
  };
  // aYYbYY is 6 characters and needs 7 bytes with its terminator, so capacity 7 succeeds and 6
  // gives -1. The row that turns a into aa comes to an end because the search goes on after the
  // inserted text and does not see it again.
  const Row rows[] = {
      {"aXbX", 16, "X", "YY", 2, "aYYbYY"},
      {"aXbX", 7, "X", "YY", 2, "aYYbYY"},  // exactly fits with its terminator
      {"aXbX", 6, "X", "YY", -1, "aXbX"},   // would not fit: unchanged
      {"aaa", 16, "a", "aa", 3, "aaaaaa"},  // resumes after the replacement
      {"abcabc", 16, "bc", nullptr, 2, "aa"},
      {"abc", 16, "", "x", 0, "abc"},
      {"abc", 16, "z", "x", 0, "abc"},
  };
  for (const Row& r : rows) {
    char buffer[16] = {};
    std::strcpy(buffer, r.text);
    EXPECT_EQ(StrReplace(buffer, r.capacity, r.find, r.repl), r.result)
        << r.text << " " << r.capacity;
    EXPECT_STREQ(buffer, r.after);
  }
  char small[7] = "aXbX";
  EXPECT_EQ(StrReplace(small, "X", "YY"), 2) << "capacity deduced from the array";
  std::string s = "aXbX";
  EXPECT_EQ(StrReplace(s, "X", "YYY"), 2);
  EXPECT_EQ(s, "aYYYbYYY");
}

TEST(BoundedCopies, NeverPastTheDestination) {
  // There is no terminator to begin with, so the text read back is ended by StrCpy itself: three
  // characters and a zero in 4 bytes.
  char dest[4] = {'x', 'x', 'x', 'x'};
  EXPECT_STREQ(StrCpy(dest, "abcdef"), "abc");
  EXPECT_STREQ(StrCpy(dest, nullptr), "");
  EXPECT_STREQ(StrToBuf(dest, std::string("hi")), "hi");
  EXPECT_STREQ(StrToBuf(dest, std::string("hello")), "hel");
  char guard[8] = "zzzzzzz";
  StrCpy(guard, 0, "abc");
  EXPECT_STREQ(guard, "zzzzzzz") << "capacity 0 writes nothing";
}

TEST(Characters, AsciiOnly) {
  EXPECT_TRUE(IsDigit('7'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_TRUE(IsAlpha('Z'));
  EXPECT_FALSE(IsAlpha(Ansi("ñ").c_str()[0]));
  EXPECT_EQ(ToUpper('q'), 'Q');
  EXPECT_EQ(ToUpper(Ansi("é").c_str()[0]), Ansi("é").c_str()[0]);
  EXPECT_EQ(IMin(-3, 2), -3);
  EXPECT_EQ(IMax(-3, 2), 2);
}

TEST(Numbers, IsAllDigitsAndStrToID) {
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
  struct Row {
    const char* text;
    std::int32_t value;
  };
  // Empty text is 0 here, though IsAllDigits refuses it. Both ends of the 32-bit range are
  // accepted, and 2147483648 below, one past the top, is refused.
  for (Row r : {Row{"12", 12}, Row{"", 0}, Row{"-7", -7}, Row{"+7", 7},
                Row{"2147483647", 2147483647}, Row{"-2147483648", INT32_MIN}})
    EXPECT_EQ(StrToID(r.text), r.value) << r.text;
  // Blanks are refused on either side, unlike in StrToFloat, which accepts them around 1.5.
  for (const char* bad : {"1a", " 12", "12 ", "0x10", "2147483648", "-", "+", "1.5"}) {
    try {
      StrToID(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("El valor '") + bad + "' no es un ID");
    }
  }
}

TEST(Numbers, StrToFloatUnderBothSeparators) {
  struct Row {
    char separator;
    const char* text;
    double value;
  };
  // The separator in force decides: 2,5 is read under a comma while 1,5 is refused under a point,
  // and 1.5 is read under a point and refused under a comma.
  for (Row r : {Row{'.', "2", 2}, Row{'.', " 1.5 ", 1.5}, Row{'.', "-0.25", -0.25},
                Row{'.', "+3", 3}, Row{'.', "1e1", 10}, Row{',', "2,5", 2.5}, Row{',', "-1,", -1}}) {
    SetDecimalSeparator(r.separator);
    EXPECT_DOUBLE_EQ(StrToFloat(r.text), r.value) << r.text << " under " << r.separator;
  }
  struct Bad {
    char separator;
    const char* text;
  };
  // The C function strtod would take inf and nan and would stop quietly at the c of 2cm; here such
  // texts raise.
  for (Bad b : {Bad{'.', ""}, Bad{'.', "  "}, Bad{'.', "1,5"}, Bad{',', "1.5"}, Bad{'.', "1.2.3"},
                Bad{'.', "--1"}, Bad{'.', "+-1"}, Bad{'.', "inf"}, Bad{'.', "nan"}, Bad{'.', "2cm"},
                Bad{'.', "-"}}) {
    SetDecimalSeparator(b.separator);
    try {
      StrToFloat(b.text);
      ADD_FAILURE() << b.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + b.text + "' no es un valor de coma flotante v\xE1lido");
    }
  }
  // Later tests in the same process would otherwise parse with the last separator set here.
  ResetSeparatorsFromLocale();
}

TEST(CodePages, OemRoundTrip) {
  std::string ansi(Ansi("Año de camión: 5 €").view());
  std::string oem = StrToOem(ansi);
  EXPECT_EQ(oem, std::string(Oem("Año de camión: 5 ?").view())) << "no euro in 850";
  EXPECT_EQ(OemToStr(Oem("Ñandú").view()), std::string(Ansi("Ñandú").view()));
  EXPECT_EQ(StrToOem(""), "");
  std::string longText(1000, Ansi("é").c_str()[0]);
  EXPECT_EQ(OemToStr(StrToOem(longText)), longText);
}

TEST(DriveExists, LettersMapToFolders) {
  ClearDriveFolders();
  EXPECT_FALSE(DriveExists('A'));
  auto dir = std::filesystem::temp_directory_path();
  SetDriveFolder('d', dir.string());
  EXPECT_TRUE(DriveExists('D'));
  EXPECT_TRUE(DriveExists('d'));
  // Mapping a letter does not ask for the folder to exist; DriveExists looks for the folder itself
  // and answers false.
  SetDriveFolder('e', (dir / "no-such-folder-here").string());
  EXPECT_FALSE(DriveExists('E'));
  ClearDriveFolders();
  EXPECT_FALSE(DriveExists('d'));
  try {
    // A digit is no drive letter and raises, whereas a letter without a folder gives false.
    DriveExists('1');
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), std::string(Ansi("Letra de disco 1: inválida").view()));
  }
}

}  // namespace
}  // namespace velor::foundation
