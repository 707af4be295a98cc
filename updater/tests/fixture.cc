#include "fixture.h"

#include "report.h"

namespace velor::updater::testing {

void RecordingUi::ReportBox(XUpdaterState*, const std::string& text, ReportIcon icon) {
  journal_->push_back("report");
  report_text = text;
  report_icon = icon;
  ++reports;
  unsigned type = ui::MB_OK | (icon == ReportIcon::kError ? ui::MB_ICONERROR
                                                          : ui::MB_ICONINFORMATION);
  ui::MessageBox(text, kBoxCaption.view(), type);
}

}  // namespace velor::updater::testing
