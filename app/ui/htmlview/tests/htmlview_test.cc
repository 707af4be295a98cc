// The viewer's Qt-free parts: the link filter before the opener, routing,
// the form pre-pass, print margins in real settings files, the page loop on
// the recording printer and the folded find.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "ui/htmlview/findfold.h"
#include "ui/htmlview/formscan.h"
#include "ui/htmlview/margins.h"
#include "ui/htmlview/printloop.h"
#include "ui/headless/headless.h"
#include "ui/shelllink.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::Answer;
using ui::headless::Headless;

TEST(ShellLinkTarget, OnlyWebAddressesOrAConfiguredBaseReachTheOpener) {
  // The bases stay set between calls, so the whole table below runs against these three: one
  // usable, one empty and one that is refused because it is not a web address.
  SetLinkBase(kSchemeCelex, "https://eur.example/celex?id=");
  SetLinkBase(kSchemeNorvikEs, "");
  SetLinkBase(kSchemeNorvikEu, "file:///etc/");  // not a web address: no base
  const std::string accented = std::string(Ansi("http://x.example/Índice a"));
  struct Case {
    std::string link;
    std::optional<std::string> target;
    const char* why;
  } cases[] = {
      {"http://www.example.com/a?b=1&c=2", "http://www.example.com/a?b=1&c=2", "plain web link"},
      {"HTTPS://Example.com/X", "HTTPS://Example.com/X", "scheme in capitals kept"},
      {accented, accented, "accents and blanks as written"},
      {"http://a.example/\"<x>%41", "http://a.example/\"<x>%41", "no byte re-encoded"},
      {"http://a.example/\x01", std::nullopt, "control byte"},
      {"http://", std::nullopt, "no host"},
      {"http:///etc/passwd", std::nullopt, "no host, a path"},
      {"celex://32019R0001", "https://eur.example/celex?id=32019R0001", "celex under its base"},
      {"CELEX://a b/c", "https://eur.example/celex?id=a%20b%2Fc", "celex text percent-encoded"},
      {"celex://http://eur.example/doc", "http://eur.example/doc", "celex holding a web address"},
      {"norvik_es://1234", std::nullopt, "norvik_es without a base"},
      {"norvik_es://https://n.example/1", "https://n.example/1", "norvik_es with a web address"},
      {"norvik_eu://x", std::nullopt, "a base that is no web address"},
      {"celex:///usr/bin/xterm", "https://eur.example/celex?id=%2Fusr%2Fbin%2Fxterm",
       "a program path stays text under the base"},
      {"/usr/bin/xterm", std::nullopt, "local path"},
      {"file:///etc/passwd", std::nullopt, "file address"},
      {"ftp://a.example/", std::nullopt, "other scheme"},
      {"mailto:a@b.example", std::nullopt, "mail without the caller's leave"},
  };
  // An accepted web link must come back byte for byte. Text under the celex base is
  // percent-encoded instead, slash included, so "a b/c" becomes "a%20b%2Fc" and cannot add a path
  // to the base address.
  for (const Case& c : cases) EXPECT_EQ(ShellLinkTarget(c.link), c.target) << c.why;
  // The second argument admits mail links. The scheme matches in either case and the blank stays
  // as written, but a line break is still refused.
  EXPECT_EQ(ShellLinkTarget("MailTo:a b@b.example", true), "MailTo:a b@b.example");
  EXPECT_EQ(ShellLinkTarget("mailto:a@b\n.example", true), std::nullopt);
  // Clears the bases so that later tests in the same process do not inherit them. The norvik_es
  // base was empty from the start.
  SetLinkBase(kSchemeCelex, "");
  SetLinkBase(kSchemeNorvikEu, "");
}

// The two form shapes of the additional-code pages, inside table cells.
constexpr char kSearchForm[] =
    "<center><form Method=Post Action=\"NtCA\">"
    "<input type=HIDDEN Name=c Value=\"1\"><input type=HIDDEN Name=o Value=\"2\">"
    "<input type=HIDDEN Name=i Value=\"3\"><input type=HIDDEN Name=HREF Value=\"cat=SearchCA\">"
    "<b>C&oacute;digo Adicional:</b> <input Name=CodAdd type=TEXT MaxLength=4 Size=8> "
    "<input type=submit value=\"Buscar\"></form></center>";
// The options, rows and cells have no end tags and the form closes inside the table it opened, so
// an option's text has to end at the next option or at the select's end tag. The second option is
// the one preselected.
constexpr char kRangeForm[] =
    "<form Method=Post Action=\"NtCA\"><input type=HIDDEN Name=HREF "
    "Value=\"Cat:main$Table:0$Item:1\"><table cellpadding=4 border><tr><th>F1<tr>"
    "<td align=center><select Name=Rango><option Value=0>&#160;0 - 10"
    "<option Value=1 selected>&#160;10 - 20<option Value=2>&#160;20 &amp; m&aacute;s"
    "</select><p><input type=submit Value=\"Seleccionar\"></form><td>&nbsp; </table><p>";

TEST(ScanForms, TheModelsVisibleControlsBecomePlaceholdersInDocumentOrder) {
  const std::string page = std::string(kSearchForm) + kRangeForm;
  FormScan scan = ScanForms(page);
  ASSERT_EQ(scan.model.Forms().size(), 2u);
  ASSERT_EQ(scan.placeholders.size(), 4u);
  // Pairs of form and control index. Hidden fields count in the index though they get no
  // placeholder: the first form has four of them at 0 to 3, so its text field is 4 and its button
  // 5. The second form has one, which puts the select at 1 and the button at 2.
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 4}, {0, 5}, {1, 1}, {1, 2}};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(scan.placeholders[n].form, expected[n].first) << n;
    EXPECT_EQ(scan.placeholders[n].control, expected[n].second) << n;
    // The number in the image source runs through the whole page and does not restart with each
    // form, so the second form's select is "velorctl:2".
    EXPECT_NE(scan.html.find("<img src=\"velorctl:" + std::to_string(n) + "\">"), std::string::npos);
  }
  // The visible controls left the page whole (a select with its options);
  // hidden fields, which show nothing, and the rest stay as written.
  for (const char* gone : {"CodAdd", "Buscar", "<select", "<option", "</select>", "Seleccionar"})
    EXPECT_EQ(scan.html.find(gone), std::string::npos) << gone;
  for (const char* kept : {"Name=HREF", "<form Method=Post", "</form>", "<td>&nbsp; </table>"})
    EXPECT_NE(scan.html.find(kept), std::string::npos) << kept;
  // The model read the original page: the page with placeholders has the
  // same forms and the fields they post.
  EXPECT_EQ(scan.model.Fields(1, 2), HtmlLinkModel(page).Fields(1, 2));
}

// A control cut off by the end of the page still gets its placeholder, while one in a comment,
// outside every form or of a kind without a widget gets none. An input inside an open select
// belongs to the select's text, which is why that case counts one and not two.
TEST(ScanForms, BrokenMarkupGivesOnePlaceholderPerControlItStillShows) {
  struct Case {
    const char* html;
    std::size_t placeholders;
    const char* why;
  } cases[] = {
      {"<form><select name=a><option>x", 1, "select left open to the end"},
      {"<form><select name=a><option>x<input name=b></form>", 1, "input inside an open select"},
      {"<form><input name=a value=\"unclosed", 1, "attribute left open"},
      {"<form><!-- <input name=a> --></form>", 0, "comment"},
      {"<form><input type=checkbox name=a></form>", 0, "a kind with no widget"},
      {"<input name=r><form><input name=q></form>", 1, "outside every form"},
      {"<", 0, "a lone bracket"},
  };
  for (const Case& c : cases) {
    FormScan scan = ScanForms(c.html);
    EXPECT_EQ(scan.placeholders.size(), c.placeholders) << c.why;
  }
}

TEST(DecodeEntities, ShownTextsOfOptionsAndCaptions) {
  EXPECT_EQ(DecodeEntities("&#160;20 &amp; m&aacute;s &lt;x&gt; &quot;&Ntilde;&quot;"),
            std::string(Ansi("\u00A020 & más <x> \"Ñ\"")));
  // What cannot be decoded stays as written: an unknown name, the number 999 and an ampersand that
  // starts no entity.
  EXPECT_EQ(DecodeEntities("&unknown; &#999; & x;"), "&unknown; &#999; & x;");
  // Reads back the image sources that ScanForms writes. Missing digits, trailing characters or
  // another source give -1, which can never be a placeholder's number since those start at 0.
  EXPECT_EQ(PlaceholderNumber("velorctl:12"), 12);
  EXPECT_EQ(PlaceholderNumber("velorctl:"), -1);
  EXPECT_EQ(PlaceholderNumber("velorctl:1x"), -1);
  EXPECT_EQ(PlaceholderNumber("pic.png"), -1);
}

// A settings file of its own for each test.
class MarginSettings : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running at the same time apart. A file left by
  // an earlier run is removed, since the test of missing keys needs to start without one, and the
  // separators are fixed so that the result does not depend on the machine's locale.
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("margins_" + std::to_string(getpid()) + ".ini");
    std::filesystem::remove(path_);
    foundation::SetIniFileName(path_.string());
    foundation::SetDecimalSeparator('.');
    foundation::SetThousandSeparator(',');
  }
  // The file name and both separators are settings of the whole process, so they are put back for
  // the tests that follow.
  void TearDown() override {
    foundation::SetIniFileName("");
    foundation::SetDecimalSeparator('.');
    foundation::SetThousandSeparator(',');
    std::filesystem::remove(path_);
  }
  // Replaces the whole file. The stream closes on return, so the text is complete before a test
  // loads the margins. The order is left, top, right, bottom.
  void Store(const std::string& left, const std::string& top, const std::string& right,
             const std::string& bottom) {
    std::ofstream out(path_);
    out << "[DBVELOR]\r\nHTMLLEFT=" << left << "\r\nHTMLTOP=" << top << "\r\nHTMLRIGHT=" << right
        << "\r\nHTMLBOTTOM=" << bottom << "\r\n";
  }
  // Opens the file anew on each call to see what was written last. A missing key reads as "?",
  // which matches no margin text.
  std::string Stored(const char* key) {
    foundation::TXIniFile ini(path_.string());
    return ini.ReadString("DBVELOR", key, "?");
  }
  std::filesystem::path path_;
  Headless ui_;
};

TEST_F(MarginSettings, StoredTextsReadUnderTheLocaleAndAreWrittenBack) {
  struct Case {
    char decimal, thousand;
    const char* stored;
    double expected;
    const char* written;
  } cases[] = {
      {',', '.', "1.5", 1.5, "1,50"},  // thousands separator read as decimal
      {',', '.', "1,5", 1.5, "1,50"},
      {'.', ',', "1,5", 1.5, "1.50"},  // the C locale
      {'.', ',', " 0 ", 0, "0.00"},
      {'.', ',', "10", 10, "10.00"},
  };
  for (const Case& c : cases) {
    // The separators must be set before the load, because they decide both the reading and the
    // text written back. With a decimal comma, "1.5" has to read as 1.5 and not as 15, and returns
    // to the file as "1,50".
    foundation::SetDecimalSeparator(c.decimal);
    foundation::SetThousandSeparator(c.thousand);
    Store(c.stored, c.stored, c.stored, c.stored);
    HtmlPrintMargins m;
    LoadHtmlPrintMargins(m);
    EXPECT_DOUBLE_EQ(m.left, c.expected) << c.stored;
    EXPECT_DOUBLE_EQ(m.bottom, c.expected) << c.stored;
    EXPECT_EQ(Stored("HTMLTOP"), c.written) << c.stored;
  }
  // No dialog in any of the cases: a separator from the other convention is accepted without a
  // warning.
  EXPECT_TRUE(ui_.Dialogs().empty());
}

// The process in a decimal-comma locale, as navi32 runs under
// LC_ALL=es_ES.UTF-8: the C library's own number reading would stop at a ".".
TEST_F(MarginSettings, APointedMarginKeepsItsDecimalsUnderASpanishLocale) {
  struct Locale {
    // A null locale only asks for the current one. The answer is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // Runs on every way out of the test, including the skip and a failed ASSERT, and before
    // TearDown sets its own separators.
    ~Locale() {
      std::setlocale(LC_ALL, saved.c_str());
      foundation::ResetSeparatorsFromLocale();
    }
  } locale;
  if (!std::setlocale(LC_ALL, "es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
  // The separators do not follow setlocale by themselves here, so they are read again. The two
  // assertions after it make sure that the point really is the thousands separator, without which
  // the test would prove little.
  foundation::ResetSeparatorsFromLocale();
  ASSERT_EQ(foundation::DecimalSeparator(), ',');
  ASSERT_EQ(foundation::ThousandSeparator(), '.');
  Store("1.5", "3.50", "1,25", "2");
  HtmlPrintMargins m;
  LoadHtmlPrintMargins(m);
  EXPECT_DOUBLE_EQ(m.left, 1.5);
  EXPECT_DOUBLE_EQ(m.top, 3.5);
  EXPECT_DOUBLE_EQ(m.right, 1.25);
  EXPECT_DOUBLE_EQ(m.bottom, 2);
  EXPECT_EQ(Stored("HTMLLEFT"), "1,50");
  EXPECT_EQ(Stored("HTMLTOP"), "3,50");
  EXPECT_EQ(Stored("HTMLRIGHT"), "1,25");
  EXPECT_EQ(Stored("HTMLBOTTOM"), "2,00");
  EXPECT_TRUE(ui_.Dialogs().empty());
}

// The margins are read left, right, top, so a bad right one leaves the left at 3 while right and
// top keep 1 and 2.5. All are then written back, which is why the good "4" stored for the top ends
// up as "2.50".
TEST_F(MarginSettings, ABadTextWarnsStopsThereAndIsRewrittenFromTheViewer) {
  // The limits include their ends: 0 and 10 are accepted in the test of stored texts, while -1 and
  // 11 are refused here.
  struct Case {
    const char* right;
    const char* why;
  } cases[] = {{"abc", "no number"}, {"11", "above 10 cm"}, {"-1", "negative"},
               {"1e3", "exponent"}, {"1.2.3", "two separators"}};
  for (const Case& c : cases) {
    Store("3", "4", c.right, "5");
    // The answer is queued before the load, which shows the warning and needs a reply to go on.
    // Each case uses up one.
    ui_.Queue(Answer::Result(ui::IDOK));
    // Made anew for each case, so the values checked are the viewer's own and not left over from
    // the case before.
    HtmlPrintMargins m;
    LoadHtmlPrintMargins(m);
    EXPECT_DOUBLE_EQ(m.left, 3) << c.why;    // read before the bad one
    EXPECT_DOUBLE_EQ(m.right, 1) << c.why;   // the viewer's own
    EXPECT_DOUBLE_EQ(m.top, 2.5) << c.why;   // not read: the conversion stopped
    EXPECT_EQ(Stored("HTMLRIGHT"), "1.00") << c.why;
    EXPECT_EQ(Stored("HTMLTOP"), "2.50") << c.why;
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(ui_.Dialogs().empty());
    EXPECT_EQ(ui_.Dialogs().back().caption, std::string(Ansi("Atención")));
    EXPECT_EQ(ui_.Dialogs().back().message.icon, ui::MessageIcon::Exclamation);
  }
}

// SetUp removed the file, so no key exists at all. The load must still succeed and create the file
// with the margins it kept.
TEST_F(MarginSettings, MissingKeysKeepTheViewersMarginsAndAreWritten) {
  HtmlPrintMargins m;
  LoadHtmlPrintMargins(m);
  EXPECT_DOUBLE_EQ(m.top, 2.5);
  EXPECT_EQ(Stored("HTMLLEFT"), "1.00");
  EXPECT_EQ(Stored("HTMLBOTTOM"), "2.00");
}

// A body of a fixed number of pages that records what it was asked.
class FakeBody : public PrintBody {
 public:
  explicit FakeBody(int pages) : pages_(pages) {}
  // Keeps the size it was offered so that the test can check the body area, and ignores the second
  // argument.
  int Paginate(ui::Size size, int) override {
    size_ = size;
    return pages_;
  }
  // Draws one text at the body's corner with the page number as passed, so the recorded page shows
  // both which page was asked for and when it was painted.
  void PaintPage(ui::Printer& printer, int page, const ui::Rect& body) override {
    printer.GetCanvas().TextOut(body.left, body.top, "body " + std::to_string(page));
  }
  ui::Size size_;

 private:
  int pages_;
};

TEST(PrintPages, EveryPageGetsItsBodyAndBothBandsInTheMargins) {
  Headless ui;
  ui.TestPrinter().Configure("Laser", 254, {2100, 2970});  // 100 pixels a cm
  FakeBody body(3);
  std::vector<std::pair<ui::Point, int>> headers, footers;
  // Records the position and width it is given and draws the page number, which ties each header
  // to its page.
  auto header = [&](ui::Canvas& c, ui::Point at, int w, int n) {
    headers.push_back({at, w});
    c.TextOut(at.x, at.y, "head " + std::to_string(n));
  };
  auto footer = [&](ui::Canvas&, ui::Point at, int w, int) { footers.push_back({at, w}); };
  HtmlPrintMargins m;  // 1, 2.5, 1, 2 cm
  // The last page asked for, 9999, is far past the end, so the count returned is that of the pages
  // printed. The body is 2100 - 100 - 100 = 1900 wide.
  EXPECT_EQ(PrintPages(ui.TestPrinter(), body, m, 1, 9999, header, footer), 3);
  EXPECT_EQ(body.size_.width, 1900);
  EXPECT_EQ(body.size_.height, 2970 - 250 - 200);
  ASSERT_EQ(ui.Documents().size(), 1u);
  ASSERT_EQ(ui.Documents()[0].pages.size(), 3u);
  // The order of the recorded texts is the order of painting: the body first, then the header.
  EXPECT_EQ(ui.Documents()[0].pages[2][0].text, "body 3");
  EXPECT_EQ(ui.Documents()[0].pages[2][1].text, "head 3");
  // The header starts at the left margin, above the body's top at 250, and is as wide as the body.
  for (auto [at, w] : headers) {
    EXPECT_EQ(at.x, 100);
    EXPECT_LT(at.y, 250);
    EXPECT_EQ(w, 1900);
  }
  for (auto [at, w] : footers) {
    EXPECT_EQ(at.x, 100);
    EXPECT_GE(at.y, 2970 - 200);
  }
  // A range past the end stops at the last page; the first page can be later.
  FakeBody five(5);
  // Pages 4 and 5 of five are printed, hence 2. Null bands are allowed and draw nothing, and the
  // job is recorded as a new document, the last in the list.
  EXPECT_EQ(PrintPages(ui.TestPrinter(), five, m, 4, 9999, nullptr, nullptr), 2);
  EXPECT_EQ(ui.Documents().back().pages[0][0].text, "body 4");
}

TEST(BodyRect, MarginsThatLeaveNoBodyShrinkToOneCentimetreOfIt) {
  HtmlPrintMargins wide{10, 10, 10, 10};
  // The side margins ask for 20 cm of a 10 cm page. The body keeps 1 cm, 100 pixels, and the other
  // 900 are shared by two equal margins, which puts its left edge at 450.
  ui::Rect r = BodyRect({1000, 1500}, 254, wide);  // a 10 x 15 cm page
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 100);
  EXPECT_EQ(r.left, 450);
  // A page of 50 pixels cannot hold the 100 of one centimetre, so the body becomes the whole page
  // and no margin is left.
  ui::Rect tiny = BodyRect({50, 50}, 254, wide);  // a page under 1 cm
  EXPECT_EQ(tiny, (ui::Rect{0, 0, 50, 50}));
  HtmlPrintMargins none{0, 0, 0, 0};
  EXPECT_EQ(BodyRect({1000, 1500}, 254, none), (ui::Rect{0, 0, 1000, 1500}));
}

TEST(FoldedFindPattern, LettersBecomeClassesOfWhatFoldsAlike) {
  const std::string p = FoldedFindPattern(Ansi("é."));
  // "é" folds with e, E, è, ë, É...; "." is itself, not "any character".
  for (const char* member : {"\\x{65}", "\\x{45}", "\\x{E9}", "\\x{E8}", "\\x{C9}"})
    EXPECT_NE(p.find(member), std::string::npos) << member;
  // One escape is six characters long. Ending in exactly that shows that the point stands alone
  // and not in a class, which would end with a bracket.
  EXPECT_EQ(p.substr(p.size() - 6), "\\x{2E}");
}

}  // namespace
}  // namespace velor::navi

namespace velor::navi {
namespace {

TEST(ScanForms, InputsInsideASelectLeftOpenKeepTheSelectWhole) {
  // Enough inputs to make the form's control list grow while the select is
  // still open.
  std::string html = "<form><select name=s><option value=1>uno";
  for (int i = 0; i < 40; ++i) html += "<input name=i" + std::to_string(i) + ">";
  // The second option comes after all the inputs, so it is found only if the scan still knows
  // which select is open.
  html += "<option value=2 selected>dos</select></form>";
  FormScan scan = ScanForms(html);
  ASSERT_EQ(scan.model.Forms().size(), 1u);
  // A reference into the scan's own model, valid only as long as `scan` lives.
  const HtmlControl& select = scan.model.Forms()[0].Controls[0];
  EXPECT_EQ(select.OptionValues, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(select.Value, "2");
  // End is the offset just past the select's end tag, counted in the original page and not in the
  // one with placeholders. Only "</form>" follows it.
  EXPECT_EQ(select.End, html.size() - std::string("</form>").size());
  EXPECT_EQ(scan.placeholders.size(), 1u);  // the inputs lie inside the select's text
}

}  // namespace
}  // namespace velor::navi
