/*
 * Runs one print job on the global printer. A maker function builds the job, puts up the hourglass
 * or the progress window and begins the document, so the caller receives a job that is already
 * under way. Drawing goes to that printer's canvas, and the job ends through Finish, AbortJob or
 * the destructor. Cancelling is a flag that the window sets and Cancelled reads; setting it does
 * not stop the document by itself, which happens once someone calls AbortJob, as PrintItemProgress
 * does between items.
 */
#include "ui/print/xprinter.h"

#include <cstring>

#include "foundation/msgdlg.h"
#include "foundation/strtable.h"
#include "foundation/textwidth.h"
#include "foundation/tstring.h"

namespace velor::navi {

namespace {

constexpr int kCaptionEntry = 5072;   // "Imprimiendo"
constexpr int kQuestionEntry = 5073;  // the cancel question, with the title
constexpr int kTextEntry = 5074;      // the default progress text, with the title

}  // namespace

TPrintEx::TPrintEx(ui::Printer& printer) : printer_(printer) {}

std::unique_ptr<TPrintEx> TPrintEx::Create(const char* title) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<TPrintEx> job(new TPrintEx(ui::Platform().GlobalPrinter()));
  // Saved before the hourglass replaces it; restore_cursor_ stays false in the progress variant,
  // so the destructor leaves the cursor alone there.
  job->saved_cursor_ = ui::Platform().GetCursor();
  job->restore_cursor_ = true;
  ui::Platform().SetCursor(ui::Cursor::HourGlass);
  job->BeginJob(title);  // a failure destroys the job, which puts the cursor back
  return job;
}

std::unique_ptr<TPrintEx> TPrintEx::CreateWithProgress(const char* title, const char* text,
                                                       int bar_kind, bool cancel_button) {
  std::unique_ptr<TPrintEx> job(new TPrintEx(ui::Platform().GlobalPrinter()));
  const std::string name = title ? title : "";
  const std::string caption = foundation::LoadStrStr(kCaptionEntry);
  const std::string first =
      text ? std::string(text) : foundation::LoadStrFmtStr(kTextEntry, {name.c_str()});
  auto progress = std::make_unique<foundation::TProgress>(caption.c_str(), bar_kind, cancel_button);
  progress->SetText(0, first.c_str());
  // Captured by value, because the query runs after this function's locals are gone.
  progress->SetCancelQuery([name, caption](foundation::TProgress&, bool&) {
    return foundation::ConfirmResFmt(false, caption.c_str(), kQuestionEntry, {name.c_str()});
  });
  // Returning the unique_ptr moves only the pointer, so this address stays valid for the callback.
  TPrintEx* raw = job.get();
  progress->SetOnClose([raw](foundation::TProgress&) { raw->cancelled_ = true; });
  job->progress_ = std::move(progress);
  job->progress_->ShowNow();
  job->BeginJob(title);  // a failure destroys the job, which closes the window
  return job;
}

TPrintEx::~TPrintEx() {
  if (printer_.Printing()) printer_.Abort();
  if (restore_cursor_) ui::Platform().SetCursor(saved_cursor_);
  if (progress_) progress_->Hide();
}

void TPrintEx::BeginJob(const char* title) {
  printer_.SetTitle(title ? title : "");
  VerticalAlign = 0;
  HorizontalAlign = 0;
  printer_.BeginDoc();
  ui::Canvas& canvas = printer_.GetCanvas();
  canvas.MoveTo({0, 0});
  ApplyTextAlign();
  dpi_x_ = canvas.PixelsPerInchX();
  dpi_y_ = canvas.PixelsPerInchY();
  // Fonts are kept in points: setting the font again realises it at the
  // printer's resolution.
  const ui::Font font = canvas.GetFont();
  canvas.SetFont(font);
}

void TPrintEx::Finish() {
  if (printer_.Printing()) printer_.EndDoc();
}

// The flag is tested first, so after a cancel the window is not asked again. Without a window only
// AbortJob can turn the answer true.
bool TPrintEx::Cancelled() {
  if (!cancelled_ && progress_) cancelled_ = progress_->Cancelled();
  return cancelled_;
}

void TPrintEx::AbortJob() {
  cancelled_ = true;
  if (printer_.Printing()) printer_.Abort();
}

void TPrintEx::SetProgressText(const char* text) {
  if (progress_) progress_->SetText(0, text);
}

void TPrintEx::TextOutLimited(int x, int y, const char* text, int max_len) {
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  // Never past the text's end, whatever the count asks for.
  const std::size_t n = max_len <= 0 ? length : std::min(length, static_cast<std::size_t>(max_len));
  ui::Canvas& canvas = printer_.GetCanvas();
  canvas.TextOut(x, y, std::string_view(text, n));
  // With x = 100 and a width of 40 the pen ends at (140, y).
  const int width = foundation::TextWidthLine(&canvas, text, static_cast<std::uint32_t>(n));
  canvas.MoveTo({x + width, y});
}

void TPrintEx::Line(int x1, int y1, int x2, int y2) {
  ui::Canvas& canvas = printer_.GetCanvas();
  canvas.MoveTo({x1, y1});
  canvas.LineTo({x2, y2});
}

// Changing the two fields has no effect on the canvas until this runs. Vertical 1 with horizontal
// 2 gives TA_BASELINE | TA_RIGHT.
void TPrintEx::ApplyTextAlign() {
  unsigned align = VerticalAlign == 0   ? ui::TA_TOP
                   : VerticalAlign == 1 ? ui::TA_BASELINE
                                        : ui::TA_BOTTOM;
  align |= HorizontalAlign == 0 ? ui::TA_LEFT : HorizontalAlign == 1 ? ui::TA_CENTER : ui::TA_RIGHT;
  printer_.GetCanvas().SetTextAlign(align);
}

// Nothing is returned, so a print loop that should stop early has to ask Cancelled itself.
void PrintItemProgress(ui::Printer& printer, std::string_view dotted_code) {
  auto* job = dynamic_cast<TPrintEx*>(&printer);
  if (!job) return;
  if (job->Cancelled()) {
    job->AbortJob();
    return;
  }
  const std::string text = "Imprimiendo partida " + std::string(dotted_code);
  job->SetProgressText(text.c_str());
}

}  // namespace velor::navi
