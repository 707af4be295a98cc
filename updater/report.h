// The final report of a run with "-ui": a pure function of the state and
// the run's result.
//
// One line per component (list order) whose flags other than D and X are
// not all clear: "Actualizado: ", else "Cancelado: ", else "Disponible: "
// with the description, the offered version and the date (day-month-year).
// Then one closing sentence ("\n\n" before it when a line was written):
// cancelled, no updates, updated from a file, nothing more for -200 / -202,
// or the failure with its code, text and the log file's name. The text holds
// at most kReportMax - 1 bytes: the closing sentence always fits; component
// lines that do not fit are dropped whole for one "...\n". Windows-1252.
#pragma once

#include <string>

#include "codepage/codepage.h"
#include "ui.h"

namespace velor::updater {

inline constexpr std::size_t kReportMax = 4096;
// The caption of the report box and of the run's other boxes.
inline constexpr auto kBoxCaption = codepage::Ansi("Atención");

struct Report {
  std::string text;
  ReportIcon icon = ReportIcon::kInformation;
};

Report MakeReport(const XUpdaterState& state, int result);

}  // namespace velor::updater
