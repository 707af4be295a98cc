// The process-wide printer on a QPrinter. With no printer installed the
// device name is empty and BeginDoc raises PrinterError; SetPdfOutput makes
// it write a PDF file instead (device name "PDF").
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "ui/printer.h"
#include "ui/qt/qt_canvas.h"

namespace velor::ui::qt {

class QtPrinter : public Printer {
 public:
  QtPrinter();
  ~QtPrinter() override;

  // Sends later documents to the PDF file `path` (UTF-8); empty goes back to
  // the system printer.
  void SetPdfOutput(const std::string& path);
  // The QPrinter, made on first use.
  QPrinter& Device() const;
  // The painter of the document in hand, nullptr when not printing.
  QPainter* Painter() { return painter_.get(); }

  std::string DeviceName() override;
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
  std::string title_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<QtCanvas> canvas_;
  bool aborted_ = false;
  int page_ = 0;
};

}  // namespace velor::ui::qt
