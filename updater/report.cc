/*
 * Builds the report in two passes: the component lines and the closing sentence are made whole
 * first, then the closing sentence's size is taken off the limit and the lines share what is left.
 * The state is only read; the caller gets text and icon by value.
 */
#include "report.h"

#include <cstdio>
#include <vector>

#include "codepage/codepage.h"
#include "format.h"
#include "errtext.h"

namespace velor::updater {
namespace {

using codepage::Ansi;

constexpr auto kUpdated = Ansi("Actualizado: %s versión: %d.%d.%d fecha: %.2d-%.2d-%d\n");
constexpr auto kCancelled = Ansi("Cancelado: %s versión: %d.%d.%d fecha: %.2d-%.2d-%d\n");
constexpr auto kAvailable = Ansi("Disponible: %s versión: %d.%d.%d fecha: %.2d-%.2d-%d\n");
constexpr std::uint32_t kReported = XCOMP_AVAILABLE | XCOMP_SELECTED | XCOMP_UPDATED |
                                    XCOMP_CANCELLED;


std::string ComponentLine(const XComponent& c) {
  // XCOMP_UPDATED is tested first, so a component that also has XCOMP_CANCELLED reads as updated;
  // one that is only selected falls through to the last format.
  const char* format = (c.flags & XCOMP_UPDATED)     ? kUpdated.c_str()
                       : (c.flags & XCOMP_CANCELLED) ? kCancelled.c_str()
                                                     : kAvailable.c_str();
  return FormatText(format, c.description.c_str(), c.newVersion, c.newUpdate, c.newSub, c.day,
                c.month, c.year);
}

}  // namespace

Report MakeReport(const XUpdaterState& state, int result) {
  std::vector<std::string> lines;
  for (const XComponent* c = state.components; c; c = c->next)
    if (c->flags & kReported) lines.push_back(ComponentLine(*c));
  const char* gap = lines.empty() ? "" : "\n\n";

  Report report;
  std::string closing;
  // Cancellation is tested before the result, so a cancelled run that also ended with a failure
  // code gets this sentence, without the code or the error icon.
  if (state.Has(XUPD_CANCELLED)) {
    closing = FormatText("%sProceso cancelado por el usuario.", gap);
  } else if (result == kResultNoUpdates) {
    closing = FormatText("%sNo hay actualizaciones disponibles.", gap);
  } else if (result == kResultUpdated && state.Has(XUPD_FROM_FILE)) {
    closing = FormatText("%sActualizado desde \"%s\".", gap, state.archivePath.c_str());
  } else if (result == kResultUpdated || result == kResultAvailable) {
    closing.clear();
  } else {
    report.icon = ReportIcon::kError;
    closing = FormatText("%sEl proceso no se pudo completar.\n\nCodigo: %d\n", gap, result);
    closing += ResultText(&state, result);
    if (state.logFile >= 0 && !state.logPath.empty())
      closing += FormatText("\n\nEl archivo de registro reside en:\n\"%s\"", state.logPath.c_str());
  }

  const std::size_t room = kReportMax - 1;
  if (closing.size() > room) closing.resize(room);  // only an absurd log path gets here
  std::size_t left = room - closing.size();
  std::size_t total = 0;
  for (const std::string& l : lines) total += l.size();
  if (total <= left) {
    for (const std::string& l : lines) report.text += l;
  } else {
    static constexpr std::string_view kMore = "...\n";
    for (const std::string& l : lines) {
      // Room for the marker is kept at each step, and the first line that does not fit ends the
      // list even if a later one is shorter. With 100 bytes left and lines of 60 and 50, 60 + 4
      // fits but 60 + 50 + 4 = 114 does not, so 64 bytes are written, marker included.
      if (report.text.size() + l.size() + kMore.size() > left) break;
      report.text += l;
    }
    if (report.text.size() + kMore.size() <= left) report.text += kMore;
  }
  report.text += closing;
  return report;
}

}  // namespace velor::updater
