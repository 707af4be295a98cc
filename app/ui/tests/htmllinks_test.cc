// The link-and-form model and the viewer's part against a note.
#include "ui/htmllinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xstringlist.h"
#include "tariff/nota.h"
#include "ui/tests/html_link_driver.h"

namespace velor::navi {
namespace {

// Href and text keep entities undecoded, while tags inside an anchor are dropped from its text:
// "<b>Tabla</b> 1" gives "Tabla 1". An anchor without an href and one inside a comment give no
// entry. Double-quoted, single-quoted and unquoted values are all read.
TEST(HtmlLinks, AnchorsKeepTheirRawHref) {
  const HtmlLinkModel m(
      "<p><a href=\"NtCA?c=1&o=2&i=3&Cat=main&Table=0&Item=1\"><b>Tabla</b> 1</a>"
      "<A HREF='cat=main'>back</A><a name=\"indice\">no link</a>"
      "<a href=C05>Cap.&nbsp;05</a><!-- <a href=\"hidden\">x</a> -->"
      "<a href=\"norvik_es://ES/1234\">ext</a><a href=\"#Indice\">\xCDndice</a>");
  std::vector<std::pair<std::string, std::string>> got;
  for (const HtmlAnchor& a : m.Anchors()) got.emplace_back(a.Href, a.Text);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"NtCA?c=1&o=2&i=3&Cat=main&Table=0&Item=1", "Tabla 1"},
                     {"cat=main", "back"},
                     {"C05", "Cap.&nbsp;05"},
                     {"norvik_es://ES/1234", "ext"},
                     {"#Indice", "\xCDndice"}}));
}

TEST(HtmlLinks, FormFieldsInDocumentOrder) {
  // The form opens before a table and closes inside one of its cells.
  HtmlLinkModel m(
      "<form Method=Post Action=\"NtCA\"><input type=HIDDEN Name=c Value=\"7\">"
      "<input type=HIDDEN Name=HREF Value=\"Cat:F2$Table:0$Item:0\">"
      "<table cellpadding=4 border><tr><th>a<tr><td align=center><select Name=Rango>"
      "<option Value=0>&#160;uno<option Value=1 selected>&#160;dos<option>tres</select><p>"
      "<input type=submit Value=\"Seleccionar\"></form><td>&nbsp; </table>"
      "<form Method=Post Action=\"NtCA\"><b>C:</b> <input Name=CodAdd type=TEXT MaxLength=4 "
      "Size=8> <input type=submit name=go value=\"Buscar\"><input type=checkbox name=k>"
      "<input type=radio name=r value=x checked></form>"
      "<input type=hidden name=outside value=1>");
  ASSERT_EQ(m.Forms().size(), 2u);
  EXPECT_EQ(m.Forms()[0].Action, "NtCA");
  // The submitter is an index among the form's controls: c is 0, HREF 1, Rango 2 and the button 3.
  // The button has no name, so it adds no field.
  EXPECT_EQ(m.Fields(0, 3),
            (std::vector<std::string>{"c=7", "HREF=Cat:F2$Table:0$Item:0", "Rango=1"}));
  EXPECT_EQ(m.Forms()[0].Controls[2].OptionTexts,
            (std::vector<std::string>{"&#160;uno", "&#160;dos", "tres"}));
  // Three options give the indexes 0 to 2; 3 and -1 are refused.
  EXPECT_TRUE(m.Select(0, "Rango", 2));
  EXPECT_FALSE(m.Select(0, "Rango", 3));
  EXPECT_FALSE(m.Select(0, "Rango", -1));
  // The third option has no Value, so its text is sent instead.
  EXPECT_EQ(m.Fields(0).back(), "Rango=tres");

  EXPECT_TRUE(m.SetText(1, "CodAdd", "A1234567"));
  EXPECT_FALSE(m.SetText(1, "Nothing", "x"));
  // MaxLength=4 cuts the text to "A123". The unchecked box k sends nothing, and neither button is
  // sent without a submitter; the hidden input after the form belongs to no form.
  EXPECT_EQ(m.Fields(1), (std::vector<std::string>{"CodAdd=A123", "r=x"}));
  // The named button takes its place in document order, between CodAdd and r.
  EXPECT_EQ(m.Fields(1, 1), (std::vector<std::string>{"CodAdd=A123", "go=Buscar", "r=x"}));
}

// A chapter is a capital C with one to nine digits, and a single digit is padded, so "C5" gives
// "05"; ten digits or a lower-case c go to the note. A celex or norvik target is only the text
// after the scheme, while a web target is the whole link. What remains goes to the note, or is
// kNone with an empty target when the note answers no links.
TEST(HtmlLinks, ClicksAreClassifiedInTheViewersOrder) {
  const struct {
    const char* link;
    bool to_note;
    LinkRoute::Kind kind;
    std::string target;
  } cases[] = {
      {"http://www.example.es/a", true, LinkRoute::kShell, "http://www.example.es/a"},
      {"HTTPS://www.example.es/", true, LinkRoute::kShell, "HTTPS://www.example.es/"},
      {"Celex://32013R0952", true, LinkRoute::kShell, "32013R0952"},
      {"norvik_eu://doc", false, LinkRoute::kShell, "doc"},
      {"C05", true, LinkRoute::kChapter, "05"},
      {"C5", false, LinkRoute::kChapter, "05"},
      {"C123456789", true, LinkRoute::kChapter, "123456789"},
      {"C1234567890", true, LinkRoute::kNote, "C1234567890"},
      {"C", true, LinkRoute::kNote, "C"},
      {"c05", true, LinkRoute::kNote, "c05"},
      {"C5x", true, LinkRoute::kNote, "C5x"},
      {"cat=main", true, LinkRoute::kNote, "cat=main"},
      {"cat=main", false, LinkRoute::kNone, ""},
  };
  for (const auto& c : cases) {
    const LinkRoute r = ClassifyLink(c.link, c.to_note);
    EXPECT_EQ(r.kind, c.kind) << c.link;
    EXPECT_EQ(r.target, c.target) << c.link;
  }
  // A target for the note is cut to 255 bytes.
  EXPECT_EQ(ClassifyLink(std::string(300, 'x'), true).target.size(), 255u);
}

// A note that answers "next" with a numbered page and keeps the previous
// link as its back link.
class CountingNote : public tariff::TNota {
 public:
  CountingNote() {
    // Without this flag the driver's Submit returns early and a click on "next" is kNone, so the
    // note would not be asked.
    AnswersLinks = true;
    body_.Append("<a href=\"next\">next</a><form action=\"post\"><input name=a value=1></form>");
  }
  foundation::THtmlString* GetHtml(const char* link, std::string& back) override {
    links.push_back(link);
    // Must come before last is overwritten, or the back link would be the link just clicked. On
    // the first call last is empty, which keeps the back button hidden.
    back = last;
    last = link;
    // Comes after the bookkeeping, so an unanswered link still counts in links and still moves the
    // back link.
    if (std::string(link) == "none") return nullptr;
    body_.Clear();
    body_.AppendStr("<a href=\"next\">page " + std::to_string(links.size()) + "</a>");
    return &body_;
  }
  foundation::THtmlString* Post(const char* action, const foundation::XStringList& fields,
                                std::string& back) override {
    // Records just the first field, so a posted form needs at least one.
    posted = std::string(action) + "|" + fields.GetStr(0);
    back = "posted";
    return nullptr;
  }
  std::vector<std::string> links;
  std::string last, posted;
};

TEST(HtmlLinks, DriverHandsNoteLinksAndPostsToTheNote) {
  CountingNote note;
  HtmlLinkDriver view(note);
  EXPECT_FALSE(view.BackVisible());
  EXPECT_EQ(view.Click("http://x").kind, LinkRoute::kShell);
  EXPECT_EQ(view.Click("C22").target, "22");
  // Shell and chapter clicks are only recorded by the driver and do not reach the note.
  EXPECT_TRUE(note.links.empty());
  ASSERT_TRUE(view.ClickText("next"));
  EXPECT_EQ(view.Page(), "<a href=\"next\">page 1</a>");
  EXPECT_FALSE(view.BackVisible());
  view.Click("next");
  // The second "next" hands back the first one as its back link.
  EXPECT_EQ(view.BackLink(), "next");
  // No page: the page stays, the back button follows the note.
  view.Click("none");
  EXPECT_FALSE(view.Reloaded());
  EXPECT_EQ(view.Page(), "<a href=\"next\">page 2</a>");
  // "none" left "next" as the back link, so Back asks for "next" again. That is the fourth link
  // the note received, hence "page 4"; "none" was the third and gave no page.
  ASSERT_TRUE(view.Back());
  EXPECT_EQ(note.links.back(), "next");
  EXPECT_EQ(view.Page(), "<a href=\"next\">page 4</a>");

  CountingNote fresh;
  HtmlLinkDriver form_view(fresh);
  // False because Post returned null and no page came back, although the note did receive the
  // fields and set the back link.
  EXPECT_FALSE(form_view.Submit(0));
  EXPECT_EQ(fresh.posted, "post|a=1");
  EXPECT_EQ(form_view.BackLink(), "posted");
  // The driver reads the flag at each click, so clearing it takes effect on the next one.
  fresh.AnswersLinks = false;
  EXPECT_EQ(form_view.Click("next").kind, LinkRoute::kNone);
  EXPECT_TRUE(fresh.links.empty());
}

}  // namespace
}  // namespace velor::navi
