// The texts that cross into page scripts and back: the JSON string encoder,
// the callback's messages and the bridge's messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge.h"
#include "json_text.h"
#include "messages.h"

namespace webpane {
namespace {

// Runs tables of small inputs through the text functions and compares exact results; no page or
// engine is started. The encoder and message tests cover what goes out, while the anchor and
// bridge tests cover reading text back, where a refused input must give an empty optional.
TEST(JsonStringLiteral, EscapesWhatCouldEndTheLiteralOrTheScriptAndMendsBadUtf8) {
  struct Case {
    std::string in;
    std::string literal;
    std::string decoded;  // what a JSON decoder reads back
  };
  // The slash is escaped so that "</script>" cannot close the script element around the literal,
  // and U+2028 and U+2029 because older JavaScript takes them as line ends. Each byte of a bad
  // sequence becomes its own U+FFFD: C0 AF gives two, the surrogate ED A0 80 three. The explicit
  // length 7 keeps the zero byte inside the string.
  const Case cases[] = {
      {"plain", "\"plain\"", "plain"},
      {"a\"b\\c/d", R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {"</script>", R"("<\/script>")", "</script>"},
      {std::string("nul\0x\x1f\x7f", 7), R"("nul\u0000x\u001f\u007f")", std::string("nul\0x\x1f\x7f", 7)},
      {"l\xE2\x80\xA8p\xE2\x80\xA9", R"("l\u2028p\u2029")", "l\xE2\x80\xA8p\xE2\x80\xA9"},
      {"\n\r\t", R"("\n\r\t")", "\n\r\t"},
      {"\xC3\xB1 \xF0\x9F\x98\x80", "\"\xC3\xB1 \xF0\x9F\x98\x80\"", "\xC3\xB1 \xF0\x9F\x98\x80"},
      {"\xFF", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
      {"\xC3", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},                          // cut sequence
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
  };
  for (const Case& c : cases) {
    std::string literal = JsonStringLiteral(c.in);
    EXPECT_EQ(literal, c.literal);
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), c.decoded);
  }
}

TEST(Messages, NavigateAndKeyTexts) {
  struct Case {
    std::string url;
    std::optional<std::string> post;
    std::string message;
  };
  // No POST and an empty POST differ: the second still adds "?". Fields end at the first zero
  // byte, so the ten bytes given last yield only "x=1".
  const Case cases[] = {
      {"http://h/a", std::nullopt, "N:http://h/a"},
      {"http://h/a", "", "N:http://h/a?"},
      {"http://h/a", "x=1&y=2", "N:http://h/a?x=1&y=2"},
      {"http://h/a?q=1", "x=1", "N:http://h/a?q=1&x=1"},
      {"http://h/a", std::string("x=1\0secret", 10), "N:http://h/a?x=1"},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> post;
    // The view borrows c.post, which outlives the call.
    if (c.post) post = *c.post;
    EXPECT_EQ(NavigateMessage(c.url, post), c.message);
  }
  EXPECT_EQ(KeyMessage(70, true, true, true), "K:70:ACS");
  // Without modifiers the second colon stays.
  EXPECT_EQ(KeyMessage(13, false, false, false), "K:13:");
}

TEST(Messages, BlankAnchorsAreDecoded) {
  EXPECT_EQ(BlankAnchor("about:blank#sec%201"), "sec 1");
  EXPECT_EQ(BlankAnchor("about:blank#"), "");
  // A cut or invalid escape is kept as it stands and decoding goes on after it, so "%zz%41" gives
  // "%zzA". An empty anchor is still a value, unlike a URL without "#".
  EXPECT_EQ(BlankAnchor("about:blank#a%2"), "a%2");
  EXPECT_EQ(BlankAnchor("about:blank#%zz%41"), "%zzA");
  EXPECT_EQ(BlankAnchor("about:blank"), std::nullopt);
  EXPECT_EQ(BlankAnchor("http://h/#x"), std::nullopt);
}

TEST(Bridge, OnlyWellFormedMessagesAreRead) {
  auto form = ParseFormReport(R"({"type":"form","form":3,"action":"http://h/","data":"a=1"})");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->form, 3);
  EXPECT_EQ(form->action, "http://h/");
  EXPECT_EQ(form->data, "a=1");
  // A report is refused whole if one field is absent or has the wrong type; the form number must
  // be a non-negative integer.
  for (const char* bad : {"", "null", "[]", "{", R"({"type":"x","form":3,"action":"","data":""})",
                          R"({"type":"form","form":-1,"action":"","data":""})",
                          R"({"type":"form","form":1.5,"action":"","data":""})",
                          R"({"type":"form","form":1,"action":2,"data":""})",
                          R"({"type":"form","form":1,"action":""})"}) {
    EXPECT_FALSE(ParseFormReport(bad)) << bad;
  }

  auto found = ParseFindResult(R"({"len":10,"hit":[2,5]})");
  ASSERT_TRUE(found && found->hit);
  EXPECT_EQ(*found->hit, (FindHit{2, 5}));
  // A null hit is a valid answer meaning no match, so the result is set but its hit is empty.
  auto missed = ParseFindResult(R"({"len":10,"hit":null})");
  ASSERT_TRUE(missed);
  EXPECT_FALSE(missed->hit);
  // A hit is a start and an end within len: [5,2] runs backwards and [2,5] passes a length of 3.
  // Leaving out hit is not the same as null.
  for (const char* bad : {R"({"len":10,"hit":[5,2]})", R"({"len":3,"hit":[2,5]})",
                          R"({"len":10,"hit":[1]})", R"({"len":10})", R"({"hit":null})", "7"}) {
    EXPECT_FALSE(ParseFindResult(bad)) << bad;
  }
}

}  // namespace
}  // namespace webpane
