// The note viewer's behaviour on the headless platform, over a page of the
// link-and-form model: routing of clicks and posts, notes with and without
// their flag, back and Esc, errors of the note, finding, printing, copying,
// the settings of "Notas", and saving the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/xinifile.h"
#include "foundation/xstringlist.h"
#include "modelpage.h"
#include "tariff/nota.h"
#include "ui/footertext.h"
#include "ui/headless/headless.h"
#include "ui/htmlview/chaptersearch.h"
#include "ui/htmlview/htmlviewlogic.h"
#include "ui/mainsettings.h"
#include "ui/shelllink.h"
#include "fault/fault.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using testing::ModelPage;
using ui::headless::Answer;
using ui::headless::Headless;
using Step = ScriptedComboEditPrompt;

// A note that answers from a table of pages: link -> (page or none, back).
class ScriptedNote : public tariff::TNota {
 public:
  // A reply without html stands for "no page", yet its back link is still handed over, so the two
  // can be tested apart.
  struct Reply {
    std::optional<std::string> html;
    std::string back;
  };
  // Looked up by the exact link; a posted form is looked up as "post:" plus its action, so "NtCA"
  // posted needs the key "post:NtCA".
  std::map<std::string, Reply> replies;
  // Filled before the answer is worked out, so a link that throws or has no reply is counted too.
  std::vector<std::string> asked;
  std::vector<std::pair<std::string, std::vector<std::string>>> posts;

  foundation::THtmlString* GetHtml(const char* link, std::string& back) override {
    asked.emplace_back(link);
    return Answer(link, back);
  }
  // Copies the fields into plain strings before answering, so that a test can compare them once
  // the call is over.
  foundation::THtmlString* Post(const char* action, const foundation::XStringList& fields,
                                std::string& back) override {
    std::vector<std::string> f;
    for (std::int32_t i = 0; i < fields.Count(); ++i) f.emplace_back(fields.GetStr(i));
    posts.push_back({action, f});
    return Answer(std::string("post:") + action, back);
  }

 private:
  // Shared by links and posts. The throw comes before anything is written, so `back` keeps the
  // caller's value; an unknown key leaves it alone too. A page is put into body_ and its address
  // returned, so the next answer replaces the text of the last one.
  foundation::THtmlString* Answer(const std::string& key, std::string& back) {
    if (key == "boom" || key == "post:boom")
      throw foundation::Exception(std::string(Ansi("Error 3 en Nota de Código Adicional")));
    auto it = replies.find(key);
    if (it == replies.end()) return nullptr;
    back = it->second.back;
    if (!it->second.html) return nullptr;
    body_.SetStr(*it->second.html);
    return &body_;
  }
};

// Gives each test its own viewer over a model page, a scripted prompt and a scripted note. The
// order of the members matters: logic_ is built with a reference to page_, so page_ has to be
// declared above it. The environment, the INI name, the link bases and the settings record outlive
// a test, which is why SetUp puts them in a known state.
class ViewerLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run side by side out of each other's
    // directory; remove_all clears what an aborted run with the same id left.
    dir_ = std::filesystem::temp_directory_path() / ("viewer_logic_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "home");
    // Kept for TearDown, since getenv's pointer may no longer hold the old value after setenv.
    old_home_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", (dir_ / "home").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", (dir_ / "home").c_str(), 1);
    ini_ = (dir_ / "NAVI.INI").string();
    foundation::SetIniFileName(ini_);
    // The record is a static of the process: without this, a test that sets NoAskToPrint would
    // change the next one run in the same process.
    MainSettings() = TMainSettings();
    SetLinkBase(kSchemeCelex, "");
    SetLinkBase(kSchemeNorvikEs, "");
    SetLinkBase(kSchemeNorvikEu, "");
    logic_.OnClose = [this] { ++closes_; };
    // Records whether the window was still showing at the moment of the search, which cannot be
    // told afterwards.
    SetChapterSearchHook([this](const std::string& c) { searches_.push_back({c, logic_.Showing()}); });
    note_.AnswersLinks = true;
    note_.Body().SetStr("<p>general <a href=\"cat=main\">main</a>");
  }
  void TearDown() override {
    // The hook captures this fixture, so it must go before the fixture does.
    SetChapterSearchHook(nullptr);
    foundation::SetIniFileName("");
    setenv("HOME", old_home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    SetLinkBase(kSchemeCelex, "");
    SetLinkBase(kSchemeNorvikEs, "");
    std::filesystem::remove_all(dir_);
  }
  // Shows the note and the window.
  void ShowNote(const char* heading = nullptr) {
    // BeginShowNote prepares the page and FormShow plays the window's appearing; tests that act
    // between the two call them separately.
    logic_.BeginShowNote("Nota", note_, heading);
    logic_.FormShow();
  }
  // Ends a show in the window's order: Closing lets go of the note, EndShow makes the next Begin
  // call possible. A chapter search left waiting by a click has run by the time this returns.
  void Finish() {
    logic_.Closing();
    logic_.EndShow();
  }
  // Needs at least one box shown before, as back() on an empty list is undefined.
  const ui::headless::ShownDialog& LastBox() { return ui_.Dialogs().back(); }

  Headless ui_;
  std::filesystem::path dir_;
  std::string old_home_;
  std::string ini_;
  ModelPage page_;
  ScriptedComboEditPrompt prompt_;
  // The viewer gets its prompt through this function; handing out the same object each time lets a
  // test queue steps beforehand and read the history and start texts afterwards.
  HtmlViewLogic logic_{page_, [this]() -> ComboEditPrompt& { return prompt_; }};
  ScriptedNote note_;
  int closes_ = 0;
  std::vector<std::pair<std::string, bool>> searches_;  // chapter, shown at the time
};

TEST_F(ViewerLogic, ClicksGoToTheOpenerTheChapterSearchOrTheNote) {
  // Only this scheme gets a base, so its row shows the key appended with the blank escaped: "12
  // 34" becomes "12%2034".
  SetLinkBase(kSchemeNorvikEs, "https://n.example/es?q=");
  ShowNote();
  struct Case {
    std::string link;
    std::optional<std::string> opened;  // what reached the opener
    bool to_note;
  } cases[] = {
      {"HTTP://Www.Example.com/a b", "HTTP://Www.Example.com/a b", false},
      {"https://x.example/", "https://x.example/", false},
      {"Celex://32019R0001", std::nullopt, false},  // no base: handled, nothing opens
      {"celex://https://eur.example/d", "https://eur.example/d", false},
      {"NORVIK_ES://12 34", "https://n.example/es?q=12%2034", false},
      {"norvik_eu://file:///etc/passwd", std::nullopt, false},
      {"/usr/bin/xterm", std::nullopt, true},  // a local path is the note's to answer
      {"file:///etc/passwd", std::nullopt, true},
      {"C", std::nullopt, true},
      {"c05", std::nullopt, true},
      {"C5x", std::nullopt, true},
  };
  // The last rows mark the limits of a chapter link: "C" without digits, a small "c05" and "C5x"
  // with a trailing letter are all left to the note.
  for (const Case& c : cases) {
    // Counts taken before the click let each row be checked by its difference, whatever the rows
    // before it did.
    const std::size_t opens = ui_.ShellOpens().size();
    const std::size_t asked = note_.asked.size();
    // The result is not checked for the note's links: this note has no replies, so a click that
    // reaches it brings no page.
    EXPECT_TRUE(logic_.HotSpotClick(c.link) || c.to_note) << c.link;
    if (c.opened) {
      ASSERT_EQ(ui_.ShellOpens().size(), opens + 1) << c.link;
      EXPECT_EQ(ui_.ShellOpens().back(), *c.opened);
    } else {
      EXPECT_EQ(ui_.ShellOpens().size(), opens) << c.link;
    }
    EXPECT_EQ(note_.asked.size(), asked + (c.to_note ? 1 : 0)) << c.link;
  }
  EXPECT_EQ(closes_, 0);
  // A chapter link closes the window; the search runs once the show is over.
  EXPECT_TRUE(logic_.HotSpotClick("C05"));
  // The click has asked for the close, but the show is not over, so the search has to wait.
  EXPECT_EQ(closes_, 1);
  EXPECT_TRUE(searches_.empty());
  Finish();
  ASSERT_EQ(searches_.size(), 1u);
  // The "C" is cut off and the leading zero stays: "C05" searches for "05".
  EXPECT_EQ(searches_[0].first, "05");
  EXPECT_FALSE(searches_[0].second);
}

TEST_F(ViewerLogic, ANotesAnswerReloadsWithItsTemplateAndSetsTheBackButton) {
  // The whole link is the key, query and letter case included, so a link changed on its way to the
  // note would find no reply.
  note_.replies["NtCA?c=1&Cat=tab"] = {"<p>tabla", "cat=main"};
  note_.replies["cat=main"] = {"<p>general again", ""};
  note_.replies["nothing"] = {std::nullopt, "cat=back"};
  ShowNote("Encabezado");
  EXPECT_EQ(page_.page, PageWithHeading("Encabezado", note_.Html()));
  EXPECT_EQ(logic_.Caption(), "navi32 - Nota");
  EXPECT_FALSE(logic_.BackVisible());

  EXPECT_TRUE(logic_.HotSpotClick("NtCA?c=1&Cat=tab"));
  // Written out in full instead of through PageWithHeading, so the heading template itself is
  // pinned here.
  EXPECT_EQ(page_.page, "<body bgcolor=\"#FFFFF0\"><p><center>Encabezado</center><p><p>tabla</body>");
  EXPECT_TRUE(logic_.BackVisible());
  // No page: the page stays, the back button follows the note's back link.
  const int loads = page_.loads;
  // False because no page came, although the note was asked and its back link taken over.
  EXPECT_FALSE(logic_.HotSpotClick("nothing"));
  EXPECT_EQ(page_.loads, loads);
  EXPECT_EQ(logic_.BackLink(), "cat=back");
  // Back asks the note for the back link; Esc with the button showing too.
  note_.replies["cat=back"] = {"<p>back page", ""};
  // With the back button showing, Esc acts as Back and must not close the window. The reply has an
  // empty back link, which hides the button, so the next Esc does close it.
  logic_.Escape();
  EXPECT_EQ(note_.asked.back(), "cat=back");
  EXPECT_FALSE(logic_.BackVisible());
  EXPECT_EQ(closes_, 0);
  logic_.Escape();  // no back button: the window closes
  EXPECT_EQ(closes_, 1);
  Finish();
  // After the show neither the note nor its page may be held: the viewer does not own the note.
  EXPECT_EQ(logic_.ShownNote(), nullptr);
  EXPECT_TRUE(logic_.PageHtml().empty());
}

TEST_F(ViewerLogic, ANoteWithoutItsFlagOrPlainTextGetsNoLinks) {
  note_.AnswersLinks = false;
  ShowNote();
  // ShowNote passes a null heading here, which selects the template without one.
  EXPECT_EQ(page_.page, PageWithoutHeading(note_.Html()));
  EXPECT_FALSE(logic_.HotSpotClick("cat=main"));
  // The flag covers posted forms as well as clicks: neither may reach the note.
  logic_.FormSubmit("NtCA", {"a=1"});
  EXPECT_TRUE(note_.asked.empty());
  EXPECT_TRUE(note_.posts.empty());
  Finish();
  // Plain text with links on: no note, so only scheme and chapter links act.
  logic_.BeginShowHtmlText("Texto", "<a href=\"x\">x</a>", true);
  logic_.FormShow();
  EXPECT_FALSE(logic_.HotSpotClick("x"));
  // Handled without a note: the digits after "C" are enough for the chapter search.
  EXPECT_TRUE(logic_.HotSpotClick("C12"));
  Finish();
  EXPECT_EQ(searches_.back().first, "12");
}

TEST_F(ViewerLogic, PostedFormsGoToTheNoteWithTheModelsFields) {
  // The hidden field's value itself holds a "=", so the field list must carry "HREF=cat=SearchCA"
  // with only the first "=" parting name from value.
  note_.Body().SetStr(
      "<form Method=Post Action=\"NtCA\"><input type=HIDDEN Name=HREF Value=\"cat=SearchCA\">"
      "<input Name=CodAdd type=TEXT MaxLength=4><input type=submit value=\"Buscar\"></form>");
  note_.replies["post:NtCA"] = {"<p>elemento", "cat=main"};
  ShowNote();
  // Longer than the form's MaxLength of 4, so the model cuts "410155" to "4101", the value
  // expected in the post below.
  page_.model.SetText(0, "CodAdd", "410155");
  const int focused = page_.focused;
  // Takes action and fields from the page's model, as a real submit would. The submit button has
  // no name and so adds no field.
  logic_.FormSubmit(page_.model.Forms()[0].Action, page_.model.Fields(0, -1));
  ASSERT_EQ(note_.posts.size(), 1u);
  EXPECT_EQ(note_.posts[0].first, "NtCA");
  EXPECT_EQ(note_.posts[0].second, (std::vector<std::string>{"HREF=cat=SearchCA", "CodAdd=4101"}));
  EXPECT_EQ(page_.page, PageWithoutHeading("<p>elemento"));
  EXPECT_TRUE(logic_.BackVisible());
  // Loading the answer to a post gives the focus back to the page, exactly once.
  EXPECT_EQ(page_.focused, focused + 1);
  Finish();
}

TEST_F(ViewerLogic, ANotesExceptionIsShownAndLeavesThePageAsItWas) {
  // A good page with a back link comes first, so that there is something for the failing calls to
  // leave untouched.
  note_.replies["tab"] = {"<p>tabla", "cat=main"};
  ShowNote();
  logic_.HotSpotClick("tab");
  const std::string page = page_.page;
  // The answer has to be queued before the click, since the box is shown and answered inside it.
  ui_.Queue(Answer::Result(ui::IDOK));
  // True although the note threw: the error was shown, so the click counts as handled.
  EXPECT_TRUE(logic_.HotSpotClick("boom"));
  EXPECT_EQ(LastBox().text, std::string(Ansi("Error 3 en Nota de Código Adicional")));
  EXPECT_EQ(LastBox().message.icon, ui::MessageIcon::Error);
  ui_.Queue(Answer::Result(ui::IDOK));
  logic_.FormSubmit("boom", {});
  // One box for the click and one for the post; the exception leaves neither call.
  EXPECT_EQ(ui_.Dialogs().size(), 2u);
  EXPECT_EQ(page_.page, page);
  EXPECT_EQ(logic_.BackLink(), "cat=main");
  Finish();
}

TEST_F(ViewerLogic, AShowDuringAShowIsRefusedAndTheNoteIsDroppedOnClose) {
  ShowNote();
  // The refused call must not disturb the running show, so the first note is still the one shown.
  EXPECT_THROW(logic_.BeginShowHtmlText("otra", "x", false), std::logic_error);
  EXPECT_EQ(logic_.ShownNote(), &note_);
  // Closing alone drops the note, before EndShow. A click that comes between the two must find no
  // note instead of one its owner may have destroyed.
  logic_.Closing();
  EXPECT_EQ(logic_.ShownNote(), nullptr);
  EXPECT_FALSE(logic_.HotSpotClick("cat=main"));  // the note is not reached any more
  EXPECT_TRUE(note_.asked.empty());
  logic_.EndShow();
  // Once EndShow has run, the viewer takes a new show again.
  EXPECT_NO_THROW(logic_.BeginShowHtmlText("otra", "x", false));
  Finish();
}

TEST_F(ViewerLogic, FindStartsFromTheLastTextAndSaysWhenNothingIsFound) {
  // Three spellings of one word, differing in case and accent; a search for "capítulo" has to find
  // them in turn.
  logic_.BeginShowHtmlText("T", Ansi("<p>Capítulo uno, capitulo dos, CAPÍTULO tres"), false);
  logic_.FormShow();
  // F6 with no text yet opens the prompt.
  prompt_.Queue(Step::Type(std::string(Ansi("capítulo"))));
  prompt_.Queue(Step::Ok());
  // Without a search text FindNext behaves like Find; the two queued steps answer its prompt.
  logic_.FindNext();
  EXPECT_EQ(prompt_.Caption(), "Buscar");
  EXPECT_EQ(prompt_.Prompt(), "Introduzca texto a buscar:");
  EXPECT_EQ(prompt_.StartEntries().back(), "");
  EXPECT_EQ(page_.selected, std::string(Ansi("Capítulo")));
  // The text is known now, so no prompt opens and the search goes on behind the first match.
  logic_.FindNext();
  EXPECT_EQ(page_.selected, "capitulo");
  // F2 starts from the text searched last.
  prompt_.Queue(Step::Ok());
  // Confirming the prompt unchanged continues from the current place, not from the top: the third
  // spelling is found, not the first.
  logic_.Find();
  EXPECT_EQ(prompt_.StartEntries().back(), std::string(Ansi("capítulo")));
  EXPECT_EQ(page_.selected, std::string(Ansi("CAPÍTULO")));
  ui_.Queue(Answer::Result(ui::IDOK));
  logic_.FindNext();  // the end: no wrapping
  EXPECT_EQ(LastBox().text, "Texto no encontrado");
  EXPECT_EQ(LastBox().caption, std::string(Ansi("Atención")));
  EXPECT_EQ(LastBox().message.icon, ui::MessageIcon::Information);
  // Cancel keeps the text.
  prompt_.Queue(Step::Cancel());
  logic_.Find();
  // The cancelled prompt leaves the earlier text in force for the next FindNext.
  EXPECT_EQ(logic_.SearchText(), std::string(Ansi("capítulo")));
  Finish();
  // The search text belongs to one show; the next one starts without it.
  EXPECT_TRUE(logic_.SearchText().empty());
}

TEST_F(ViewerLogic, ShowWithSearchFindsTheFirstWordAtOnce) {
  logic_.BeginShowWithSearch("Explicativas", Ansi("<p>los ANIMALES vivos y el ganado"),
                             {std::string(Ansi("animales")), "ganado"});
  // The words go into the prompt's history in the given order, before the window is shown.
  EXPECT_EQ(prompt_.History(), (std::vector<std::string>{std::string(Ansi("animales")), "ganado"}));
  logic_.FormShow();
  // FormShow itself ran the search, with the first word only: "ganado" stays in the history for
  // the user to pick.
  EXPECT_EQ(page_.selected, "ANIMALES");
  EXPECT_FALSE(logic_.NoteAnswersLinks());
  Finish();
  // A word the page lacks: the box at once.
  ui_.Queue(Answer::Result(ui::IDOK));
  logic_.BeginShowWithSearch("E", "<p>nada", {"caballos"});
  logic_.FormShow();
  EXPECT_EQ(LastBox().text, "Texto no encontrado");
  Finish();
}

TEST_F(ViewerLogic, PrintingAsksUnlessTheSettingSaysNotAndDrawsTheBands) {
  ui_.TestPrinter().Configure("Laser", 254, {2100, 2970});
  // Fixes the clock so the date in the band is known: 7 March 2026 prints as "7/3/2026", day first
  // and without leading zeros.
  ui_.SetNow({2026, 3, 7, 10, 0, 0, 0});
  logic_.BeginShowHtmlText("Informe de la partida", "<p>x", false);
  logic_.Print();  // not yet shown: printing is not on
  EXPECT_TRUE(ui_.Documents().empty());
  logic_.FormShow();
  // No at the question must leave the printer without a document.
  ui_.Queue(Answer::Result(ui::IDNO));
  logic_.Print();
  EXPECT_NE(LastBox().text.find("el documento"), std::string::npos);
  EXPECT_TRUE(ui_.Documents().empty());
  MainSettings().NoAskToPrint = true;
  // With NoAskToPrint set the number of boxes must stay the same while a document appears.
  const std::size_t boxes = ui_.Dialogs().size();
  logic_.Print();
  EXPECT_EQ(ui_.Dialogs().size(), boxes);
  ASSERT_EQ(ui_.Documents().size(), 1u);
  const auto& pages = ui_.Documents()[0].pages;
  // The model page claims two printed pages by its print_pages.
  ASSERT_EQ(pages.size(), 2u);
  // The model's body paints nothing, so the texts and lines found come from the header and footer
  // bands alone. The title, the date with the page number and the footer text must come in that
  // order; n counts from 0 and the printed number from 1.
  for (std::size_t n = 0; n < pages.size(); ++n) {
    std::vector<std::string> texts;
    int lines = 0;
    for (const auto& op : pages[n]) {
      if (op.kind == ui::headless::DrawOp::Kind::Text) texts.push_back(op.text);
      if (op.kind == ui::headless::DrawOp::Kind::Line) ++lines;
    }
    const std::string date = std::string(Ansi("7/3/2026 Página - ")) + std::to_string(n + 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"Informe de la partida", date, FooterText()}));
    EXPECT_EQ(lines, 2);
  }
  // The date ends one "W" before the body's right edge, in the default size.
  for (const auto& op : pages[0]) {
    // Picks the date out by its year, since it is the only text of the bands checked here for
    // place and size.
    if (op.kind != ui::headless::DrawOp::Kind::Text || op.text.find("2026") == std::string::npos)
      continue;
    EXPECT_EQ(op.font.size, 10);
    EXPECT_LT(op.box.right, 2100 - 100);
  }
  EXPECT_EQ(ui_.Documents()[0].title, "Informe de la partida");
  Finish();
}

TEST_F(ViewerLogic, CopyStateCaptionHintsAndStatusPanel) {
  logic_.BeginShowHtmlText("Doc", "<p>texto", false);
  // Set between Begin and FormShow, where FormShow reads it: the menu stays disabled for this
  // show, while the page itself is made selectable again.
  page_.selectable = false;  // the caller switched selection off
  MainSettings().HintFloating = false;
  logic_.FormShow();
  EXPECT_FALSE(logic_.SelectionMenuEnabled());
  EXPECT_TRUE(page_.selectable);
  EXPECT_TRUE(logic_.StatusVisible());
  EXPECT_EQ(logic_.Caption(), "navi32 - Doc");
  // Copy follows the selection: off while nothing is selected, on after SelectAll.
  EXPECT_FALSE(logic_.CopyEnabled());
  logic_.SelectAll();
  EXPECT_TRUE(logic_.CopyEnabled());
  logic_.Copy();
  // The model selects its whole source, so the clipboard holds the page with its template, not
  // just the text passed in.
  EXPECT_EQ(ui_.ClipboardText(), page_.page);
  logic_.HotSpotCovered("x");
  EXPECT_EQ(logic_.Hint(), "Pulse para acceder al enlace");
  // An empty link means the mouse has left the link, which clears the hint.
  logic_.HotSpotCovered("");
  EXPECT_EQ(logic_.Hint(), "");
  MainSettings().HintFloating = true;
  // Brings the open window in line with the changed setting: floating hints need no status panel.
  logic_.ApplyHintMode();
  EXPECT_FALSE(logic_.StatusVisible());
  Finish();
}

TEST_F(ViewerLogic, TheLookOfNotasRoundTripsAndBadValuesKeepTheirDefaults) {
  // One row per INI content with the look expected from it. 200 is still accepted as a size; 0,
  // 201 and "12pt" fall back to 10, and the unknown colour "verde" falls back to 0xEAFFFF. A bad
  // value does not spoil the good ones beside it.
  struct Case {
    const char* bg;
    const char* name;
    const char* size;
    ui::Color want_bg;
    std::string want_name;
    int want_size;
  } cases[] = {
      {"clAqua", "Times New Roman", "14", ui::clAqua, "Times New Roman", 14},
      {"$00C0FFEE", "Arial", "200", 0x00C0FFEE, "Arial", 200},
      {"verde", "Arial", "0", 0xEAFFFF, "Arial", 10},
      {"clRed", "Arial", "201", ui::clRed, "Arial", 10},
      {"clRed", "Arial", "12pt", ui::clRed, "Arial", 10},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the text is in the file before Create reads it.
      std::ofstream out(ini_);
      out << "[NOTAS]\r\nBG=" << c.bg << "\r\nFontName=" << c.name << "\r\nFontSize=" << c.size
          << "\r\n";
    }
    // A new page and viewer for each row, so that a value from the row before cannot pass for a
    // default.
    ModelPage page;
    HtmlViewLogic logic(page, [this]() -> ComboEditPrompt& { return prompt_; });
    logic.Create();
    EXPECT_EQ(page.background, c.want_bg) << c.bg;
    EXPECT_EQ(page.font_name, c.want_name) << c.name;
    EXPECT_EQ(page.font_size, c.want_size) << c.size;
    logic.BeginShowHtmlText("t", "x", false);
    logic.FormShow();
    // Stands for a change made by the user while the window is open; ending the show must write it
    // back.
    page.font_size = 12;
    logic.Closing();
    logic.EndShow();
    foundation::TXIniFile ini(ini_);
    // Read through a new TXIniFile. A colour that could not be read is replaced in the file by the
    // default in use.
    EXPECT_EQ(ini.ReadString("NOTAS", "BG", ""), ui::ColorToString(c.want_bg));
    EXPECT_EQ(ini.ReadString("NOTAS", "FontSize", ""), "12");
  }
  // A user's section is the user's own.
  {
    // Both sections hold a size, 16 for the user and 8 in the common one, so the result tells
    // which was read. The section has the user's name in capitals, though the user is set as
    // "ana".
    std::ofstream out(ini_);
    out << "[USERS]\r\nana=1\r\n[ANA\\NOTAS]\r\nFontSize=16\r\n[NOTAS]\r\nFontSize=8\r\n";
  }
  ASSERT_TRUE(foundation::SetCurrentUser("ana"));
  ModelPage page;
  HtmlViewLogic logic(page, [this]() -> ComboEditPrompt& { return prompt_; });
  logic.Create();
  EXPECT_EQ(page.font_size, 16);
  // The current user is process-wide too; left set, it would turn later tests to another section.
  foundation::SetCurrentUser("");
}

TEST_F(ViewerLogic, SaveWritesThePageAndOffersToOpenIt) {
  logic_.BeginShowHtmlText("Doc", Ansi("<p>Índice"), false);
  logic_.FormShow();
  const std::string path = SavedPagePath();
  // XDG_DOCUMENTS_DIR is unset in SetUp, so the page is saved directly in the test's home
  // directory.
  EXPECT_EQ(path, (dir_ / "home" / "Velor.htm").string());
  // Without an associated program: an information box naming the path.
  ui_.SetShellAssociation(false);
  ui_.Queue(Answer::Result(ui::IDOK));
  logic_.Save();
  EXPECT_EQ(LastBox().text, "Archivo " + path + " salvado.");
  EXPECT_EQ(LastBox().message.icon, ui::MessageIcon::Information);
  // Opened in binary so that the line ends are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), SavedPageBytes(logic_.PageHtml()));
  // rfind with position 0 can match only at the start, so this checks that the file begins with
  // the charset line.
  EXPECT_EQ(bytes.str().rfind("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=windows-1252\">\r\n", 0), 0u);
  EXPECT_NE(bytes.str().find(Ansi("Índice")), std::string::npos);
  // With one: the question; Yes opens the file, No does not.
  ui_.SetShellAssociation(true);
  // The same path is saved again on each Save; No must leave the opener untouched.
  ui_.Queue(Answer::Result(ui::IDNO));
  logic_.Save();
  EXPECT_EQ(LastBox().text,
            "Archivo " + path + " salvado." + std::string(Ansi("\r\r¿Quiere ver el contenido del archivo?")));
  EXPECT_TRUE(ui_.ShellOpens().empty());
  ui_.Queue(Answer::Result(ui::IDYES));
  logic_.Save();
  EXPECT_EQ(ui_.ShellOpens(), (std::vector<std::string>{path}));
  Finish();
}

TEST_F(ViewerLogic, AFailedSaveRaisesTheErrorAndLeavesTheOldFileWhole) {
  const std::string path = SavedPagePath();
  // The temporary stream is closed at the end of the statement, so the old page is on disk before
  // Save runs.
  std::ofstream(path) << "old page";
  logic_.BeginShowHtmlText("Doc", "<p>new", false);
  logic_.FormShow();
  {
    // Limits the fault to this block, so the checks after it work with ordinary file calls. The
    // first write fails with ENOSPC, as on a full disk.
    fault::Scope scope;
    fault::FailNth(fault::Op::kWrite, 1, ENOSPC);
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
    // file.
    try {
      logic_.Save();
      ADD_FAILURE() << "no exception";
    } catch (const foundation::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
  }
  // Save lets the exception out to its caller and shows no box of its own, neither an error nor
  // the saved message.
  EXPECT_TRUE(ui_.Dialogs().empty());
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "old page");
  std::size_t files = 0;
  // The old page is the one file allowed here; a leftover temporary file would make the count 2.
  for (auto& e : std::filesystem::directory_iterator(dir_ / "home")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left
  Finish();
}

}  // namespace
}  // namespace velor::navi
