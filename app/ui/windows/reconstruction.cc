/*
 * Loads the reconstruction of the current code for a host to show, and prints a page of it. The
 * windows are reached only through ReconstructionHost; printing works on the page alone, through
 * the event handlers set on it and a job made for each confirmed print.
 */
#include "windows/reconstruction.h"

#include "codepage/codepage.h"
#include "tariff/descset.h"
#include "ui/dbpage/dbpage_print.h"
#include "ui/footertext.h"
#include "ui/print/confirmprint.h"
#include "ui/print/dbhead.h"
#include "ui/print/xprinter.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

// Ties the pressed look to a scope, so an early return or an exception also releases it; a copy
// would release it twice, hence no copying.
class ButtonsDown {
 public:
  explicit ButtonsDown(ReconstructionHost& host) : host_(host) { host_.SetReconstButtonsDown(true); }
  ~ButtonsDown() { host_.SetReconstButtonsDown(false); }
  ButtonsDown(const ButtonsDown&) = delete;
  ButtonsDown& operator=(const ButtonsDown&) = delete;

 private:
  ReconstructionHost& host_;
};

}  // namespace

void ReconstClick(ReconstructionHost& host) {
  ButtonsDown down(host);
  // Lives on this stack frame, so the host must be finished with it when ShowReconstruction
  // returns.
  TDBPageReconstruccion source;
  const std::string code = host.CurrentTextsCode();
  if (tariff::LoadReconstruccion(code.c_str(), source.List())) {
    host.ShowReconstruction(source);
  } else {
    CenteredMessageBox(codepage::Ansi("Imposible mostrar reconstrucción.").view(),
                       codepage::Ansi("Atención").view(), ui::MB_OK | ui::MB_ICONWARNING);
  }
}

void WireReconstructionPrint(TObjectPage& page) {
  // The handlers capture nothing, so they may outlive this call.
  page.OnPrintHeader = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageHeader(printer, codepage::Ansi("Reconstrucción de partidas").c_str(), r);
  };
  page.OnPrintFooter = [](TObjectPage&, ui::Printer& printer, ui::Rect& r) {
    PrintPageFooter(printer, FooterText().c_str(), r);
  };
  page.OnPrintItem = [](TObjectPage&, ui::Printer& printer, TObjectPageItem& item) {
    PrintItemProgress(printer, item);
  };
}

void PrintReconstruction(TObjectPage& page, bool silent) {
  // A refusal returns before any job exists.
  if (!ConfirmPrint(silent, codepage::Ansi("la reconstrucción").c_str())) return;
  std::unique_ptr<TPrintEx> job = TPrintEx::CreateWithProgress(
      codepage::Ansi("Imprimiendo Reconstrucción").c_str(), nullptr, 0, true);
  page.PrintAll(*job);
  job->Finish();
}

}  // namespace velor::navi
