#include "ui/qt/qt_printer.h"

#include <QPrinterInfo>

#include "codepage/codepage.h"
#include "ui/errors.h"
#include "ui/qt/qt_convert.h"

namespace velor::ui::qt {

QtPrinter::QtPrinter() : printer_(QPrinter::HighResolution) {
  const QString name = QPrinterInfo::defaultPrinterName();
  if (!name.isEmpty()) printer_.setPrinterName(name);
}

QtPrinter::~QtPrinter() {
  if (painter_) Abort();
}

void QtPrinter::SetPdfOutput(const std::string& path) {
  pdf_ = !path.empty();
  if (pdf_) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(QString::fromStdString(path));
  } else {
    printer_.setOutputFileName(QString());
    printer_.setOutputFormat(QPrinter::NativeFormat);
  }
}

std::string QtPrinter::DeviceName() {
  if (pdf_) return "PDF";
  if (QPrinterInfo::availablePrinters().isEmpty()) return std::string();
  return ToAnsi(printer_.printerName());
}

void QtPrinter::BeginDoc() {
  if (painter_) throw PrinterError(std::string(codepage::Ansi("La impresora ya está imprimiendo")));
  if (DeviceName().empty())
    throw PrinterError(std::string(codepage::Ansi("No hay ninguna impresora instalada")));
  printer_.setDocName(FromAnsi(title_));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&printer_))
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
  if (!printer_.newPage())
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
    printer_.abort();
    painter_->end();
    canvas_->SetPainter(nullptr);
    painter_.reset();
  }
  aborted_ = true;
}

int QtPrinter::PageWidth() const {
  return printer_.pageLayout().paintRectPixels(printer_.resolution()).width();
}

int QtPrinter::PageHeight() const {
  return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

int QtPrinter::DpiX() const {
  return printer_.resolution();
}
int QtPrinter::DpiY() const {
  return printer_.resolution();
}

Canvas& QtPrinter::GetCanvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<QtCanvas>(printer_.resolution());
    canvas_->SetDevice(DeviceKind::Printer);
  }
  return *canvas_;
}

}  // namespace velor::ui::qt
