/*
 * Turns print jobs into PrintedDocument records. BeginDoc opens one, and NewPage, EndDoc and Abort
 * each move the canvas's display list into its pages. All pages share one canvas, so the list is
 * taken as each page closes.
 */
#include "ui/headless/recording_printer.h"

#include "codepage/codepage.h"
#include "ui/errors.h"

namespace velor::ui::headless {

void RecordingPrinter::Configure(std::string device, int dpi, Size page_pixels) {
  device_ = std::move(device);
  to_file_ = false;
  dpi_ = dpi;
  page_size_ = page_pixels;
}

void RecordingPrinter::ConfigurePdfFile(int dpi, Size page_pixels) {
  // Configure clears to_file_, so the flag is set after it.
  Configure(kPdfFilePrinterName, dpi, page_pixels);
  to_file_ = true;
}

void RecordingPrinter::Unconfigure() {
  device_.clear();
  to_file_ = false;
}

void RecordingPrinter::BeginDoc() {
  if (device_.empty())
    throw PrinterError(std::string(codepage::Ansi("No hay ninguna impresora seleccionada").view()));
  if (printing_) throw PrinterError("Printing in progress");
  if (to_file_ && file_.empty())
    throw PrinterError(std::string(codepage::Ansi("No se ha indicado el archivo PDF").view()));
  printing_ = true;
  aborted_ = false;
  page_number_ = 1;
  // The new canvas drops leftover drawing and state and takes the current resolution; the device
  // kind is lost with the old one and is set again.
  canvas_ = RecordingCanvas(dpi_, dpi_);
  canvas_.SetDevice(DeviceKind::Printer);
  documents_.push_back({title_, {}, false, false, to_file_ ? file_ : std::string()});
  // The name serves one document: the next BeginDoc on the PDF-file printer throws unless
  // SetOutputFile is called again.
  file_.clear();
}

void RecordingPrinter::NewPage() {
  if (!printing_) throw PrinterError("Printer is not currently printing");
  documents_.back().pages.push_back(canvas_.TakeOps());
  ++page_number_;
}

void RecordingPrinter::EndDoc() {
  if (!printing_) throw PrinterError("Printer is not currently printing");
  documents_.back().pages.push_back(canvas_.TakeOps());
  documents_.back().ended = true;
  printing_ = false;
}

void RecordingPrinter::Abort() {
  if (!printing_) return;
  documents_.back().pages.push_back(canvas_.TakeOps());
  documents_.back().aborted = true;
  printing_ = false;
  aborted_ = true;
}

}  // namespace velor::ui::headless
