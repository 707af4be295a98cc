// The process-wide printer on a QPrinter: one of the system's printers or
// the PDF-file printer ("Archivo PDF"), which is the one in use while the
// user has chosen none and the system has no printer. SetPdfOutput sends
// every document to one fixed PDF file instead (device name "PDF"), for
// tests and benchmarks.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

#include "ui/printer.h"
#include "ui/qt/qt_canvas.h"

namespace velor::ui::qt {

class QtPrinter : public Printer {
 public:
  QtPrinter();
  ~QtPrinter() override;

  // Sends later documents to the PDF file `path` (UTF-8); empty goes back to
  // the chosen device.
  void SetPdfOutput(const std::string& path);
  // The devices to choose among: the system's printers, then the PDF-file
  // printer.
  std::vector<std::string> Devices() const;
  // Makes `name`, one of Devices, the chosen device; false for another name.
  bool SelectDevice(std::string_view name);
  // Points the QPrinter at `device` (one of Devices), as before a document.
  void Aim(const std::string& device);
  // The QPrinter, made on first use.
  QPrinter& Device() const;
  // The painter of the document in hand, nullptr when not printing.
  QPainter* Painter() { return painter_.get(); }

  std::string DeviceName() override;
  bool WritesToFile() override;
  void SetOutputFile(std::string_view path) override { file_ = std::string(path); }
  void SetTitle(std::string_view title) override { title_ = title; }
  std::string Title() const override { return title_; }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return painter_ != nullptr; }
  bool Aborted() const override { return aborted_; }
  int PageNumber() const override { return page_; }
  int PageWidth() const override;
  int PageHeight() const override;
  int DpiX() const override;
  int DpiY() const override;
  Canvas& GetCanvas() override;

 private:
  mutable std::unique_ptr<QPrinter> printer_;
  bool pdf_ = false;
  std::string chosen_;  // the device chosen in set-up; empty: none yet
  std::string file_;    // the file the next PDF-file document goes to
  std::string title_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<QtCanvas> canvas_;
  bool aborted_ = false;
  int page_ = 0;
};

// The printer set-up dialog ("Configurar impresión"): the devices in a
// combo box (object name "cbPrinter") with the chosen one current, a
// "Propiedades..." button with the page set-up of the device in the box, and
// Aceptar / Cancelar. Accepting chooses the device in the box.
bool ExecPrinterSetupDialog(QtPrinter& printer, QWidget* parent);

}  // namespace velor::ui::qt
