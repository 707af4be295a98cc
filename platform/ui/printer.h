// The printer the user chose in printer set-up, as one process-wide object
// (the Windows class library's global printer). Besides the system's
// printers the choice always offers the PDF-file printer, which writes each
// document to a PDF file the user names; it is the one chosen when the system
// has no printer.
#pragma once

#include <string>
#include <string_view>

#include "ui/canvas.h"

namespace velor::ui {

// The PDF-file printer's name in the printer choice and in DeviceName.
inline constexpr char kPdfFilePrinterName[] = "Archivo PDF";

class Printer {
 public:
  virtual ~Printer() = default;

  // The chosen device's name; empty when no printer is configured.
  virtual std::string DeviceName() = 0;

  // Whether the chosen device writes each document to a file that must be
  // named first (the PDF-file printer).
  virtual bool WritesToFile() = 0;
  // The file (a path as the file system spells it) the next document of a
  // file-writing device goes to; BeginDoc takes it, so every document is
  // named anew. Other devices ignore it.
  virtual void SetOutputFile(std::string_view path) = 0;

  // The document title the spooler shows; set before BeginDoc.
  virtual void SetTitle(std::string_view title) = 0;
  virtual std::string Title() const = 0;

  // Starts a document on page 1. Throws PrinterError when there is no printer,
  // a file-writing device has no file named, or it cannot start.
  // requires: not Printing().
  virtual void BeginDoc() = 0;
  // Ends the page in hand and starts the next. requires: Printing().
  virtual void NewPage() = 0;
  // Ends the document and sends it. requires: Printing().
  virtual void EndDoc() = 0;
  // Drops the document; Printing() becomes false and Aborted() true.
  virtual void Abort() = 0;
  virtual bool Printing() const = 0;
  virtual bool Aborted() const = 0;
  // The page in hand, counted from 1 in the current document.
  virtual int PageNumber() const = 0;

  // Printable page in device pixels and the device resolution.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  // The page's canvas. requires: Printing(); valid until EndDoc or Abort.
  virtual Canvas& GetCanvas() = 0;
};

}  // namespace velor::ui
