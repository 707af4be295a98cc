// TFHtmlView's behaviour without a window: what the note viewer shows, where
// clicks and posted forms go, finding, printing with header and footer,
// copying, saving, and the settings it keeps. The Qt window TFHtmlView runs
// it over the HtmlViewer component; tests run it over a page of the
// link-and-form model on the headless platform.
//
// Show cycle: one of the Begin calls (refused while a show is in progress),
// FormShow once the window is up, events, Closing when the window closes,
// EndShow once the modal show has returned.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/color.h"
#include "ui/controls/combo_edit.h"
#include "ui/htmlview/margins.h"
#include "ui/htmlview/printloop.h"

namespace velor::tariff {
class TNota;
}

namespace velor::navi {

// What the logic drives of the page control.
class HtmlPageControl {
 public:
  virtual ~HtmlPageControl() = default;
  virtual void LoadPage(std::string_view html) = 0;
  virtual void ClearPage() = 0;
  // From the current position on, ignoring case and accents; no wrapping.
  virtual bool FindText(std::string_view text) = 0;
  virtual std::string SelectedText() = 0;
  virtual void SelectAll() = 0;
  virtual void CopySelection() = 0;
  // Whether the caller left the user's selection on.
  virtual bool Selectable() = 0;
  virtual void SetSelectable(bool on) = 0;
  virtual void TakeFocus() = 0;
  // Default look of pages.
  virtual ui::Color Background() = 0;
  virtual void SetBackground(ui::Color c) = 0;
  virtual std::string FontName() = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual int FontSize() = 0;
  virtual void SetFontSize(int points) = 0;
  virtual int PrintPageRange(ui::Printer& printer, const HtmlPrintMargins& margins, int first,
                             int last, const PrintBand& header, const PrintBand& footer) = 0;
};

// The viewers' look in the current user's "Notas" section ("BG",
// "FontName", "FontSize"), shared by the note viewer and the news window.
// Reading takes each value on its own: one that does not convert, or a size
// outside 1..200, keeps the page's current value.
void ReadNotesLook(HtmlPageControl& page);
void WriteNotesLook(HtmlPageControl& page);

// The page templates; the body goes in unchanged.
std::string PageWithoutHeading(std::string_view body);
std::string PageWithHeading(std::string_view heading, std::string_view body);

// The file a saved page goes to: "Velor.htm" in the user's documents.
std::string SavedPagePath();
// What Save writes: one meta line declaring windows-1252, then the page.
std::string SavedPageBytes(std::string_view page_html);

class HtmlViewLogic {
 public:
  // `prompt` gives the process's one find prompt, made at its first use.
  HtmlViewLogic(HtmlPageControl& page, std::function<ComboEditPrompt&()> prompt);
  HtmlViewLogic(const HtmlViewLogic&) = delete;
  HtmlViewLogic& operator=(const HtmlViewLogic&) = delete;

  // Creation: the page's look from "Notas" (each value on its own; one
  // that does not convert, or a size outside 1..200, keeps the default),
  // the print margins (LoadHtmlPrintMargins), the texts cleared.
  void Create();

  // Each throws std::logic_error while a show is in progress.
  void BeginShowHtmlText(std::string_view title, std::string_view body, bool links);
  void BeginShowNote(std::string_view title, tariff::TNota& note, const char* heading);
  void BeginShowWithSearch(std::string_view title, std::string_view body,
                           const std::vector<std::string>& words);
  // The window is up: caption, title, page, copy state, the start search.
  void FormShow();
  // The window closes: the page cleared, SearchText cleared, the look
  // written to "Notas", the note dropped.
  void Closing();
  // The modal show returned: the page freed; a chapter link's search runs
  // now, outside the click.
  void EndShow();

  // --- events ---
  // A link clicked: true when handled (the viewer does nothing more).
  bool HotSpotClick(const std::string& link);
  void HotSpotCovered(const std::string& link);
  void FormSubmit(const std::string& action, const std::vector<std::string>& fields);
  void Back();  // btnBack
  // Esc: back when the back button shows, else the window closes.
  void Escape();
  void Find();      // F2, btnFind
  void FindNext();  // F6
  void Print();     // Ctrl+I, btnPrint
  void SelectAll();  // Ctrl+E
  void Copy();       // Ctrl+C, btnCopy
  void UpdateCopyState();  // the "Selección" menu opens; a mouse-up
  // Ctrl+F12: writes the page and shows where. A write that fails throws
  // the file system's error as an Exception; an old file stays whole.
  void Save();
  void ApplyHintMode();

  // --- what the window shows ---
  std::string Caption() const;
  const std::string& DocumentTitle() const { return title_; }
  bool BackVisible() const { return !back_link_.empty(); }
  const std::string& BackLink() const { return back_link_; }
  bool CopyEnabled() const { return copy_enabled_; }
  bool PrintEnabled() const { return print_enabled_; }
  bool SelectionMenuEnabled() const { return selection_menu_; }
  bool StatusVisible() const { return status_visible_; }
  const std::string& StatusText() const { return status_text_; }
  const std::string& Hint() const { return hint_; }
  const std::string& PageHtml() const { return page_html_; }
  const std::string& SearchText() const { return search_text_; }
  const std::optional<std::string>& TopHeading() const { return top_heading_; }
  tariff::TNota* ShownNote() const { return note_; }
  bool NoteAnswersLinks() const { return answers_; }
  bool Showing() const { return showing_; }
  HtmlPrintMargins& Margins() { return margins_; }

  // The window must close (a chapter link, Esc).
  std::function<void()> OnClose;

  // The bands of a printed page.
  void PrintHeader(ui::Canvas& canvas, ui::Point origin, int width, int page);
  void PrintFooter(ui::Canvas& canvas, ui::Point origin, int width);

 private:
  void BeginShow(std::string_view title);
  void Rebuild(const char* body);
  void Search();
  // Runs a note's link or form operation; false when it threw (shown).
  template <typename Fn>
  bool AskNote(Fn fn);

  HtmlPageControl& page_;
  std::function<ComboEditPrompt&()> prompt_;
  std::string title_;
  tariff::TNota* note_ = nullptr;  // not owned
  bool answers_ = false;
  std::optional<std::string> top_heading_;
  std::string page_html_;
  std::string back_link_;
  std::string search_text_;
  std::optional<std::string> pending_chapter_;
  bool showing_ = false;
  bool print_enabled_ = false;
  bool selection_menu_ = true;
  bool copy_enabled_ = false;
  bool status_visible_ = false;
  std::string status_text_;
  std::string hint_;
  HtmlPrintMargins margins_;
};

}  // namespace velor::navi
