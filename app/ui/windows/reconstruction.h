// The reconstruction window's logic: ReconstClick, which fills the list of
// headings above the texts window's code and shows it, and the printing of
// that list.
#pragma once

#include <string>

#include "ui/dbpage/dbpage_lists.h"
#include "ui/objpage/objpage.h"

namespace velor::navi {

// What ReconstClick needs of the windows.
class ReconstructionHost {
 public:
  virtual ~ReconstructionHost() = default;
  // The reconstruction buttons of the main and texts windows, shown pressed
  // or released.
  virtual void SetReconstButtonsDown(bool down) = 0;
  // The code key of the texts window's current line.
  virtual std::string CurrentTextsCode() = 0;
  // Shows the reconstruction window modally with `source` as its page's
  // source; returns when it closes.
  virtual void ShowReconstruction(TDBPageReconstruccion& source) = 0;
};

// Presses both buttons, fills a reconstruction of the current code and
// shows it, or warns "Imposible mostrar reconstrucción."; the buttons are
// released on every path, an exception's included (which goes on).
void ReconstClick(ReconstructionHost& host);

// The page's print events of the reconstruction: the header "Reconstrucción
// de partidas", the deployment's footer and the per-item progress text.
void WireReconstructionPrint(TObjectPage& page);

// Prints the whole page after ConfirmPrint ("la reconstrucción"; `silent`
// skips the question) on a job "Imprimiendo Reconstrucción" with a
// cancellable progress window.
void PrintReconstruction(TObjectPage& page, bool silent);

}  // namespace velor::navi
