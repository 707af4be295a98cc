/*
 * Runs one show of a document window without owning the window itself. A BeginShow function builds
 * the page text, FormShow loads it into the page control, and clicks and form posts may replace it
 * with pages the note supplies. Closing then lets go of the note, and EndShow ends the show and
 * starts a chapter search if a link asked for one. The page text, note pointer, back link and
 * search text are shared by all these steps, so their order matters.
 */
#include "ui/htmlview/htmlviewlogic.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/htmlstring.h"
#include "foundation/safewrite.h"
#include "foundation/vtprintf.h"
#include "foundation/xinifile.h"
#include "foundation/xstringlist.h"
#include "path/path.h"
#include "tariff/nota.h"
#include "ui/footertext.h"
#include "ui/htmllinks.h"
#include "ui/htmlview/chaptersearch.h"
#include "ui/mainsettings.h"
#include "ui/platform.h"
#include "ui/print/confirmprint.h"
#include "ui/shelllink.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "winerror/winerror.h"

namespace velor::navi {
namespace {

using codepage::Ansi;

constexpr std::size_t kMaxTitle = 255;
constexpr int kMaxFontSize = 200;
constexpr int kLastPage = 9999;

std::string NotesSection() { return foundation::UserSectionName("Notas"); }

}  // namespace

std::string PageWithoutHeading(std::string_view body) {
  std::string page = "<body bgcolor=\"#FFFFF0\"><p>";
  page += body;
  page += "</body>";
  return page;
}

std::string PageWithHeading(std::string_view heading, std::string_view body) {
  std::string page = "<body bgcolor=\"#FFFFF0\"><p><center>";
  page += heading;
  page += "</center><p>";
  page += body;
  page += "</body>";
  return page;
}

std::string SavedPagePath() { return path::UserDocumentsDir() + "Velor.htm"; }

// The meta line names the character set, so that a browser reads accented letters in the saved
// bytes correctly.
std::string SavedPageBytes(std::string_view page_html) {
  std::string bytes =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n";
  bytes += page_html;
  return bytes;
}

// Each setting is applied on its own: a missing or unusable one leaves the page's present value,
// and the others still count.
void ReadNotesLook(HtmlPageControl& page) {
  foundation::TXIniFile ini(foundation::CurrentIniFileName());
  const std::string section = NotesSection();
  const std::string bg = ini.ReadString(section, "BG", "");
  if (!bg.empty()) {
    try {
      page.SetBackground(ui::StringToColor(bg));
    } catch (const std::exception&) {
      // Not a colour: the default stays.
    }
  }
  const std::string name = ini.ReadString(section, "FontName", "");
  if (!name.empty()) page.SetFontName(name);
  const std::string size = ini.ReadString(section, "FontSize", "");
  if (!size.empty()) {
    char* end = nullptr;
    const long v = std::strtol(size.c_str(), &end, 10);
    // The whole text must be a number from 1 to 200: "12" is taken, while "12pt", "0" and "201"
    // are ignored. An overflowing number also falls outside the range.
    if (end && *end == '\0' && v >= 1 && v <= kMaxFontSize) page.SetFontSize(static_cast<int>(v));
  }
}

void WriteNotesLook(HtmlPageControl& page) {
  foundation::TXIniFile ini(foundation::CurrentIniFileName());
  const std::string section = NotesSection();
  ini.WriteString(section, "BG", ui::ColorToString(page.Background()));
  ini.WriteString(section, "FontName", page.FontName());
  ini.WriteInteger(section, "FontSize", page.FontSize());
}

HtmlViewLogic::HtmlViewLogic(HtmlPageControl& page, std::function<ComboEditPrompt&()> prompt)
    : page_(page), prompt_(std::move(prompt)) {}

void HtmlViewLogic::Create() {
  ReadNotesLook(page_);
  LoadHtmlPrintMargins(margins_);
  search_text_.clear();
  back_link_.clear();
  top_heading_.reset();
}

// Clears what the last show left behind, so it must run before the callers set their own note,
// heading or flags. A second call before EndShow throws.
void HtmlViewLogic::BeginShow(std::string_view title) {
  if (showing_) throw std::logic_error("TFHtmlView: a show while one is in progress");
  showing_ = true;
  title_ = std::string(title.substr(0, kMaxTitle));
  note_ = nullptr;
  answers_ = false;
  top_heading_.reset();
  back_link_.clear();
  pending_chapter_.reset();
}

void HtmlViewLogic::BeginShowHtmlText(std::string_view title, std::string_view body, bool links) {
  BeginShow(title);
  answers_ = links;
  page_html_ = PageWithoutHeading(body);
}

// The note is borrowed, not copied, and must live until Closing. A null heading means none, while
// an empty one still gives the centred heading block.
void HtmlViewLogic::BeginShowNote(std::string_view title, tariff::TNota& note,
                                  const char* heading) {
  BeginShow(title);
  note_ = &note;
  answers_ = note.AnswersLinks;
  if (heading) top_heading_ = std::string(heading);
  Rebuild(note.Html());
}

void HtmlViewLogic::BeginShowWithSearch(std::string_view title, std::string_view body,
                                        const std::vector<std::string>& words) {
  BeginShowHtmlText(title, body, false);
  prompt_().SetHistory(words);
  // The first word becomes the search text, which FormShow looks for as soon as the page is
  // loaded. It is set after BeginShow, which leaves the search text alone.
  search_text_ = words.empty() ? std::string() : words.front();
}

// The heading is kept for the whole show, so pages the note answers with later carry it too.
void HtmlViewLogic::Rebuild(const char* body) {
  page_html_ = top_heading_ ? PageWithHeading(*top_heading_, body) : PageWithoutHeading(body);
}

void HtmlViewLogic::FormShow() {
  ApplyHintMode();
  // Must be set before UpdateCopyState below, which does nothing while printing is disabled.
  print_enabled_ = true;
  // The page's own setting is remembered before the next line turns selection on regardless.
  selection_menu_ = page_.Selectable();
  page_.SetSelectable(true);
  status_text_.clear();
  back_link_.clear();
  page_.LoadPage(page_html_);
  UpdateCopyState();
  // The search needs the page already loaded, since it looks through the page control's text.
  if (!search_text_.empty()) Search();
  page_.TakeFocus();
}

void HtmlViewLogic::Closing() {
  page_.ClearPage();
  // Without this the next show would open with a search for the old text.
  search_text_.clear();
  WriteNotesLook(page_);
  // The note's builder frees it once the show returns; nothing here may
  // reach it after this.
  note_ = nullptr;
}

void HtmlViewLogic::EndShow() {
  note_ = nullptr;
  page_html_.clear();
  page_html_.shrink_to_fit();
  back_link_.clear();
  // The show must count as over before the chapter search runs: that search may begin a show of
  // its own, and BeginShow throws while this flag is set.
  showing_ = false;
  if (pending_chapter_) {
    // Copied and cleared first, because a show begun by the search resets the pending chapter
    // while the text is still in use.
    const std::string chapter = *pending_chapter_;
    pending_chapter_.reset();
    RunChapterSearch(chapter);
  }
}

// Calls the note through `fn` and shows the page it returns. True means the click or post was
// dealt with, which includes an exception already shown to the user; false means the note returned
// no page and the present one stays.
template <typename Fn>
bool HtmlViewLogic::AskNote(Fn fn) {
  std::string back;
  foundation::THtmlString* html = nullptr;
  try {
    html = fn(back);
  } catch (const std::exception& e) {
    ShowException(e);
    return true;
  }
  // The back link changes even when no page came back, but after an exception the old one remains.
  back_link_ = back;
  if (!html) return false;
  const char* text = html->GetText();
  Rebuild(text ? text : "");
  page_.LoadPage(page_html_);
  return true;
}

bool HtmlViewLogic::HotSpotClick(const std::string& link) {
  const LinkRoute route = ClassifyLink(link, note_ != nullptr && answers_);
  switch (route.kind) {
    case LinkRoute::kShell:
      // A shell link counts as handled even when the filter gives no target; then nothing is
      // opened.
      if (std::optional<std::string> target = ShellLinkTarget(link))
        ui::Platform().ShellOpen(*target);
      return true;
    case LinkRoute::kChapter:
      // The search waits for EndShow, so the window closes first and the search finds no show in
      // progress.
      pending_chapter_ = route.target;
      if (OnClose) OnClose();
      return true;
    case LinkRoute::kNote:
      return AskNote([&](std::string& back) { return note_->GetHtml(route.target.c_str(), back); });
    case LinkRoute::kNone:
      break;
  }
  return false;
}

void HtmlViewLogic::HotSpotCovered(const std::string& link) {
  hint_ = link.empty() ? std::string() : std::string(Ansi("Pulse para acceder al enlace"));
  if (!MainSettings().HintFloating) status_text_.clear();
}

void HtmlViewLogic::FormSubmit(const std::string& action, const std::vector<std::string>& fields) {
  // Without a note that answers links there is nobody to receive the fields, so the post is
  // dropped.
  if (!note_ || !answers_) return;
  foundation::XStringList list;
  for (const std::string& f : fields) list.AddStr(f);
  AskNote([&](std::string& back) { return note_->Post(action.c_str(), list, back); });
  page_.TakeFocus();
}

void HtmlViewLogic::Back() {
  // A copy is needed because AskNote overwrites back_link_ while the click on it is still being
  // handled.
  const std::string link = back_link_;
  HotSpotClick(link);
}

// While a back link is offered, Escape goes back one page; otherwise it closes the window.
void HtmlViewLogic::Escape() {
  if (BackVisible()) {
    Back();
  } else if (OnClose) {
    OnClose();
  }
}

void HtmlViewLogic::Search() {
  if (!page_.FindText(search_text_)) {
    CenteredMessageBox("Texto no encontrado", Ansi("Atención"), ui::MB_OK | ui::MB_ICONINFORMATION);
  }
}

void HtmlViewLogic::Find() {
  ComboEditPrompt& prompt = prompt_();
  prompt.SetCaption("Buscar");
  prompt.SetPrompt("Introduzca texto a buscar:");
  std::string text;
  // A cancelled prompt keeps the earlier search text, so FindNext can still repeat it.
  if (prompt.Execute(search_text_.c_str(), text) != kComboEditOk) return;
  search_text_ = text;
  Search();
}

void HtmlViewLogic::FindNext() {
  if (search_text_.empty()) {
    Find();
  } else {
    Search();
  }
}

void HtmlViewLogic::Print() {
  if (!print_enabled_) return;
  if (!ConfirmPrint(MainSettings().NoAskToPrint, "el documento",
                    title_.empty() ? nullptr : title_.c_str()))
    return;
  ui::Printer& printer = ui::Platform().GlobalPrinter();
  printer.SetTitle(title_);
  // The page control calls the two functions back while it prints; both read the title, font or
  // footer at that moment.
  page_.PrintPageRange(
      printer, margins_, 1, kLastPage,
      [this](ui::Canvas& c, ui::Point at, int w, int n) { PrintHeader(c, at, w, n); },
      [this](ui::Canvas& c, ui::Point at, int w, int) { PrintFooter(c, at, w); });
}

void HtmlViewLogic::PrintHeader(ui::Canvas& canvas, ui::Point origin, int width, int page) {
  canvas.SetFont({page_.FontName(), 11, 0, ui::clBlack});
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  canvas.SetTextBackground(ui::clWhite, true);
  canvas.SetPen(ui::clBlack, 1);
  // Measured in the 11-point title font, so it must come before the font changes below. "Wg"
  // covers a capital and a descender: with origin.y 100 and a height of 15 the rule lies at 119.
  const int rule = origin.y + canvas.TextExtent("Wg").height + 4;
  canvas.MoveTo({origin.x, rule});
  canvas.LineTo({origin.x + width, rule});
  canvas.TextOut(origin.x, origin.y, title_);
  canvas.SetFont({page_.FontName(), page_.FontSize(), 0, ui::clBlack});
  const ui::DateTime today = ui::Platform().Now();
  char date[32];
  std::snprintf(date, sizeof date, "%d/%d/%d", today.day, today.month, today.year);
  const std::string text =
      foundation::VtFormat(Ansi("%s Página - %d").c_str(), {date, static_cast<std::int32_t>(page)});
  // Right-aligned with a gap one "W" wide: for origin.x 50, width 600, a "W" of 10 and a text of
  // 120 it starts at 520.
  canvas.TextOut(origin.x + width - canvas.TextWidth("W") - canvas.TextWidth(text), origin.y, text);
}

void HtmlViewLogic::PrintFooter(ui::Canvas& canvas, ui::Point origin, int width) {
  canvas.SetFont({page_.FontName(), page_.FontSize(), 0, ui::clBlack});
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  canvas.SetTextBackground(ui::clWhite, true);
  canvas.SetPen(ui::clBlack, 1);
  canvas.MoveTo(origin);
  canvas.LineTo({origin.x + width, origin.y});
  canvas.TextOut(origin.x, origin.y + 4, FooterText());
}

void HtmlViewLogic::SelectAll() {
  page_.SelectAll();
  // Selecting from code must refresh the copy state here, or Copy would stay disabled.
  UpdateCopyState();
}

void HtmlViewLogic::Copy() { page_.CopySelection(); }

void HtmlViewLogic::UpdateCopyState() {
  if (print_enabled_) copy_enabled_ = !page_.SelectedText().empty();
}

// Writes the page as now shown, including one a note supplied later, and replaces an earlier save,
// as the path is fixed. A failed write throws with the system's error text and the path.
void HtmlViewLogic::Save() {
  const std::string path = SavedPagePath();
  const int error = foundation::ReplaceFile(path, SavedPageBytes(page_html_));
  if (error) {
    std::string text(winerror::SystemText(winerror::FromErrno(error)));
    // The system table may have no text for this error, so the C library's wording fills in.
    if (text.empty()) text = std::strerror(error);
    throw foundation::Exception(text + " (" + path + ")");
  }
  std::string text = foundation::VtFormat("Archivo %s salvado.", {path});
  // Opening the file is offered only where the system has a program for it; otherwise the message
  // just reports the save.
  if (ui::Platform().HasShellAssociation(path)) {
    text += Ansi("\r\r¿Quiere ver el contenido del archivo?");
    if (CenteredMessageBox(text, Ansi("Atención"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
      ui::Platform().ShellOpen(path);
  } else {
    CenteredMessageBox(text, Ansi("Atención"), ui::MB_OK | ui::MB_ICONINFORMATION);
  }
}

// The status line is shown only while hints do not float.
void HtmlViewLogic::ApplyHintMode() { status_visible_ = !MainSettings().HintFloating; }

std::string HtmlViewLogic::Caption() const { return AppCaption(title_); }

}  // namespace velor::navi
