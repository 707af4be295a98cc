/*
 * Passes the database layer's messages and progress displays on to the foundation's dialogs,
 * turning its strings into C strings on the way. The engine's fatal text is the exception: it goes
 * straight to the GUI layer's message box, or to standard error when there is no platform.
 */
#include "dblayer/dbui.h"

#include <cstdio>

#include "codepage/codepage.h"
#include "foundation/msgdlg.h"
#include "foundation/progress.h"
#include "ui/dialogs.h"
#include "ui/platform.h"

namespace velor::dblayer::detail {
namespace {
constexpr int kGaugeBar = 1;
}

void ErrorBox(const char* caption, const std::string& text) {
  foundation::ErrorBox(caption, text.c_str());
}

void InfoBox(const char* caption, const std::string& text) {
  foundation::InfoBox(caption, text.c_str());
}

void ShowEngineFatal(const char* ansi_text, const char* title) {
  // Without a platform the text is converted from Windows-1252 to UTF-8, `title` is dropped, and
  // the flush gets the line out before the process ends.
  if (!ui::HasPlatform()) {
    std::string utf8 = codepage::ToUtf8(codepage::Page::Cp1252, ansi_text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
    return;
  }
  ui::MessageBox(ansi_text, title, ui::MB_OK | ui::MB_ICONERROR);
}

void FatalError(int exit_code, const std::string& text) {
  foundation::FatalError(exit_code, text.c_str());
}

Progress::Progress(const char* caption, const std::string& line, int min, int max, bool with_cancel)
    : window_(std::make_unique<foundation::TProgressPct>(caption, line.c_str(), min, max, kGaugeBar,
                                                         with_cancel)) {
  window_->ShowNow();
}

// Defined here because the header only declares TProgressPct, and unique_ptr needs the complete
// type to delete it.
Progress::~Progress() = default;

void Progress::SetPosition(int position) {
  window_->SetPosition(position);
}

bool Progress::Cancelled() {
  return window_->Cancelled();
}

}  // namespace velor::dblayer::detail
