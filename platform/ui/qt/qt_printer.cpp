#include "ui/qt/qt_printer.h"

#include <QPrinterInfo>

#include "codepage/codepage.h"
#include "ui/errors.h"
#include "ui/qt/qt_convert.h"

namespace velor::ui::qt {

QtPrinter::QtPrinter() = default;

QPrinter& QtPrinter::Device() const {
  // Made on first use: making it loads the system's print support, which
  // would otherwise cost every start-up of the program its first window's
  // time.
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) printer_->setPrinterName(name);
  }
  return *printer_;
}

QtPrinter::~QtPrinter() {
  if (painter_) Abort();
}

void QtPrinter::SetPdfOutput(const std::string& path) {
  pdf_ = !path.empty();
  if (pdf_) {
    Device().setOutputFormat(QPrinter::PdfFormat);
    Device().setOutputFileName(QString::fromStdString(path));
  } else {
    Device().setOutputFileName(QString());
    Device().setOutputFormat(QPrinter::NativeFormat);
  }
}

std::string QtPrinter::DeviceName() {
  if (pdf_) return "PDF";
  if (QPrinterInfo::availablePrinters().isEmpty()) return std::string();
  return ToAnsi(Device().printerName());
}

void QtPrinter::BeginDoc() {
  if (painter_) throw PrinterError(std::string(codepage::Ansi("La impresora ya está imprimiendo")));
  if (DeviceName().empty())
    throw PrinterError(std::string(codepage::Ansi("No hay ninguna impresora instalada")));
  Device().setDocName(FromAnsi(title_));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&Device()))
    throw PrinterError(std::string(codepage::Ansi("No se puede iniciar la impresión")));
  painter_ = std::move(painter);
  aborted_ = false;
  page_ = 1;
  if (!canvas_) {
    canvas_ = std::make_unique<QtCanvas>(painter_.get());
    canvas_->SetDevice(DeviceKind::Printer);
  } else
    canvas_->SetPainter(painter_.get());
}

void QtPrinter::NewPage() {
  if (!painter_)
    throw PrinterError(std::string(codepage::Ansi("La impresora no está imprimiendo")));
  if (!Device().newPage())
    throw PrinterError(std::string(codepage::Ansi("No se puede pasar a la página siguiente")));
  ++page_;
}

void QtPrinter::EndDoc() {
  if (!painter_)
    throw PrinterError(std::string(codepage::Ansi("La impresora no está imprimiendo")));
  const bool ok = painter_->end();
  canvas_->SetPainter(nullptr);
  painter_.reset();
  if (!ok) throw PrinterError(std::string(codepage::Ansi("No se puede terminar la impresión")));
}

void QtPrinter::Abort() {
  if (painter_) {
    Device().abort();
    painter_->end();
    canvas_->SetPainter(nullptr);
    painter_.reset();
  }
  aborted_ = true;
}

int QtPrinter::PageWidth() const {
  return Device().pageLayout().paintRectPixels(Device().resolution()).width();
}

int QtPrinter::PageHeight() const {
  return Device().pageLayout().paintRectPixels(Device().resolution()).height();
}

int QtPrinter::DpiX() const {
  return Device().resolution();
}
int QtPrinter::DpiY() const {
  return Device().resolution();
}

Canvas& QtPrinter::GetCanvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<QtCanvas>(Device().resolution());
    canvas_->SetDevice(DeviceKind::Printer);
  }
  return *canvas_;
}

}  // namespace velor::ui::qt
