// TPrintEx: the print job of every printout. It begins its document on the
// printer chosen in printer set-up when it is made and is itself a printer
// over that one, so the page views print on it. One variant shows the
// hourglass for the job's life, the other a progress window whose Cancel
// button, once the user confirms, cancels the job.
//
//   auto job = TPrintEx::CreateWithProgress(title, nullptr, 0, true);
//   page.PrintRange(*job, from, to);   // items poll Cancelled
//   job->Finish();                     // sends it, unless aborted
//
// A job destroyed without Finish (an exception left the print loop) is
// aborted: nothing of a truncated document reaches the printer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/progress.h"
#include "ui/platform.h"
#include "ui/printer.h"

namespace velor::navi {

class TPrintEx : public ui::Printer {
 public:
  // The hourglass variant: remembers the screen cursor, shows the hourglass,
  // then BeginJob. BeginDoc failing raises ui::PrinterError with the cursor
  // put back.
  static std::unique_ptr<TPrintEx> Create(const char* title);
  // The progress variant: a window captioned "Imprimiendo" with `text`
  // (nil: "Imprimiendo el documento  '<title>'"), bar kind `bar_kind` (0 none,
  // 1 gauge, 2 progress bar) and, with `cancel_button`, a Cancel button that
  // asks whether to cancel; shown at once, then BeginJob. BeginDoc failing
  // raises ui::PrinterError with the window closed.
  static std::unique_ptr<TPrintEx> CreateWithProgress(const char* title, const char* text,
                                                      int bar_kind, bool cancel_button);

  // Aborts a document still printing (Finish was not reached), restores the
  // cursor and closes the progress window.
  ~TPrintEx() override;
  TPrintEx(const TPrintEx&) = delete;
  TPrintEx& operator=(const TPrintEx&) = delete;

  // Ends a document still printing and sends it; nothing after an abort.
  void Finish();

  // Once cancelled stays true; otherwise asks the progress window (which
  // lets pending events run) and remembers its answer.
  bool Cancelled();
  // Marks the job cancelled and, while printing, aborts the document.
  void AbortJob();
  // The progress window's first text line; nothing without a window.
  void SetProgressText(const char* text);
  foundation::TProgress* Progress() const { return progress_.get(); }

  // Draws at most `max_len` bytes of `text` (all when max_len <= 0) at
  // (x, y) and moves the pen to x plus their width up to the first line
  // break, at y.
  void TextOutLimited(int x, int y, const char* text, int max_len);
  void Line(int x1, int y1, int x2, int y2);
  // The canvas's text alignment from the two fields: vertical 0 top,
  // 1 baseline, other bottom; horizontal 0 left, 1 centre, other right.
  void ApplyTextAlign();
  std::uint8_t VerticalAlign = 0;
  std::uint8_t HorizontalAlign = 0;
  // The resolutions read when the document began.
  int ResolutionX() const { return dpi_x_; }
  int ResolutionY() const { return dpi_y_; }

  // --- ui::Printer over the global printer ----------------------------------
  std::string DeviceName() override { return printer_.DeviceName(); }
  bool WritesToFile() override { return printer_.WritesToFile(); }
  void SetOutputFile(std::string_view path) override { printer_.SetOutputFile(path); }
  void SetTitle(std::string_view title) override { printer_.SetTitle(title); }
  std::string Title() const override { return printer_.Title(); }
  void BeginDoc() override { printer_.BeginDoc(); }
  void NewPage() override { printer_.NewPage(); }
  void EndDoc() override { printer_.EndDoc(); }
  void Abort() override { printer_.Abort(); }
  bool Printing() const override { return printer_.Printing(); }
  bool Aborted() const override { return printer_.Aborted(); }
  int PageNumber() const override { return printer_.PageNumber(); }
  int PageWidth() const override { return printer_.PageWidth(); }
  int PageHeight() const override { return printer_.PageHeight(); }
  int DpiX() const override { return printer_.DpiX(); }
  int DpiY() const override { return printer_.DpiY(); }
  ui::Canvas& GetCanvas() override { return printer_.GetCanvas(); }

 private:
  explicit TPrintEx(ui::Printer& printer);
  // Title, alignments top-left, BeginDoc, pen at (0, 0), the alignment
  // applied, the resolutions read, the canvas font realised at them.
  void BeginJob(const char* title);

  ui::Printer& printer_;  // the global printer
  int dpi_x_ = 0;
  int dpi_y_ = 0;
  ui::Cursor saved_cursor_ = ui::Cursor::Default;
  bool restore_cursor_ = false;
  std::unique_ptr<foundation::TProgress> progress_;
  bool cancelled_ = false;
};

// What the page windows do for each printed item: a job that is cancelled
// is aborted; otherwise its progress text becomes "Imprimiendo partida
// <code>". A printer that is no TPrintEx is left alone.
void PrintItemProgress(ui::Printer& printer, std::string_view dotted_code);

}  // namespace velor::navi
