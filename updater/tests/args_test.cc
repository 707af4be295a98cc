/*
 * Checks how a command line text or an argv becomes an argument list, and how that list is then
 * searched and turned into flags. The list is a row of NUL-terminated strings closed by one more
 * NUL, so its size is the arguments' bytes, plus one for each argument, plus one. The size and
 * capacity tests rest on that sum.
 */
#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velor::updater {
namespace {

using Items = std::vector<std::string>;

TEST(ArgSplitTest, SplitsAsTheSystemDoes) {
  // The row with the NUL gives its length (15) explicitly: built from the bare literal, the string
  // would stop at the NUL and nothing would follow it to be ignored.
  struct Case {
    const char* what;
    std::string text;
    Items args;
  } cases[] = {
      {"blanks of every kind", " a\tb\n c \r\v\fd ", {"a", "b", "c", "d"}},
      {"quotes inside a word belong to it", "a\"b\"c x\"", {"a\"b\"c", "x\""}},
      {"a quoted argument keeps its blanks", "\"a b\" c", {"a b", "c"}},
      {"a quote closes only before a blank or the end", "\"a\"b c\" d", {"a\"b c", "d"}},
      {"inner quotes stay", "\"say \"hi!\"", {"say \"hi!"}},
      {"even inside, a quote before a blank closes", "\"say \"hi\" now\"", {"say \"hi", "now\""}},
      {"no closing quote: to the end", "\"a b", {"a b"}},
      {"no backslash escapes", "\"a\\\" b\\\\\" c", {"a\\", "b\\\\\"", "c"}},
      {"an empty quoted argument is ignored", "\"\" a \"\"", {"a"}},
      {"a lone quote", "\"", {}},
      {"nothing", "   ", {}},
      {"a NUL ends the text", std::string("a b\0-root:/x c", 15), {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgListItems(ArgSplitList(c.text)), c.args) << c.what;
    std::size_t needed = 0;
    // A room of 0 with a null buffer asks for the size alone: the return value counts stored
    // arguments, while needed reports what the whole list would take.
    int count = XArgSplit(c.text, &needed, 0, nullptr);
    EXPECT_EQ(count, 0) << c.what << ": nothing fits in no room";
    // For "a b" and c this gives 1 + 4 + 2 = 7.
    std::size_t expect = 1;
    for (const std::string& a : c.args) expect += a.size() + 1;
    EXPECT_EQ(needed, expect) << c.what;
  }
}

TEST(ArgSplitTest, TheCapHidesWhatDoesNotFit) {
  // Four arguments of 3 bytes need 4 * 4 + 1 = 17 bytes.
  std::size_t needed = 0;
  char buffer[17];
  EXPECT_EQ(XArgSplit("aaa bbb ccc ddd", &needed, sizeof buffer, buffer), 4);
  EXPECT_EQ(needed, 17u);
  // One byte short, ddd is dropped whole and the list is closed after ccc, at 3 * 4 + 1 = 13
  // bytes.
  EXPECT_EQ(XArgSplit("aaa bbb ccc ddd", &needed, 16, buffer), 3);
  EXPECT_EQ(std::string(buffer, 13), std::string("aaa\0bbb\0ccc\0\0", 13));
  // Once one does not fit, later short ones are not seen either.
  EXPECT_EQ(ArgListItems(ArgSplitList("aaa bbbbbbbb c", 10)), (Items{"aaa"}));

  // The program's own list: the same cap over argv.
  std::vector<std::string> many(kArgCapacity / 10 + 10, std::string(9, 'x'));
  many[0] = "-first";
  Items seen = ArgListItems(ArgsFromVector(many));
  // One byte closes the list and "-first" takes 7; what remains holds whole entries of 10 bytes,
  // and the + 1 counts "-first" itself.
  EXPECT_EQ(seen.size(), (kArgCapacity - 1 - 7) / 10 + 1);
  EXPECT_EQ(seen.front(), "-first");
  // Empty elements are dropped.
  const char* argv[] = {"updater", "", "-ui", "", "-auto"};
  EXPECT_EQ(ArgListItems(ArgsFromArgv(5, argv)), (Items{"-ui", "-auto"}));
}

TEST(ArgFindTest, PrefixAndCaseBlindFirstMatchWins) {
  XArgList list = ArgsFromVector({"-URL:http://a/", "-url:http://b/", "-uix", "-ROOT:/r"});
  const char* value = nullptr;
  ASSERT_NE(XArgFind(list, "-url:", 3, &value), nullptr);
  EXPECT_STREQ(value, "http://a/");
  // The first argument takes 14 bytes and its NUL, so the second starts at offset 15.
  EXPECT_EQ(XArgFind(list, "-url:", 1, &value), list.c_str() + 15) << "case counts in mode 1";
  EXPECT_STREQ(value, "http://b/");
  EXPECT_EQ(XArgFind(list, "-ui", 2, &value), nullptr) << "mode 2 matches whole arguments";
  EXPECT_NE(XArgFind(list, "-root:", 3, &value), nullptr);
  EXPECT_STREQ(value, "/r");
  EXPECT_EQ(XArgFind(list, "-file:", 3, &value), nullptr);
}

TEST(ArgSwitchTest, OnOffRule) {
  struct Case {
    Items args;
    std::uint32_t before, after;
  } cases[] = {
      {{"-ui"}, 0, 3},
      {{"-UI+"}, 0, 3},
      {{"-ui-"}, 3, 0},
      {{}, 3, 0},
      {{"-uix"}, 3, 3},
      {{"-uix"}, 0, 0},
      // The first matching argument wins: a later "-ui-" cannot turn it off.
      {{"-ui", "-ui-"}, 0, 3},
      {{"-ui-", "-ui"}, 3, 0},
      {{"-ui+x"}, 0, 3},
  };
  for (const Case& c : cases) {
    // 0x100 lies outside the mask 3 and must survive both switching on and switching off.
    std::uint32_t flags = c.before | 0x100;
    XArgSwitch(ArgsFromVector(c.args), "-ui", 3, &flags);
    EXPECT_EQ(flags, c.after | 0x100) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace velor::updater
