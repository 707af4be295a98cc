// A printer that records each document's pages as display lists: none
// configured at first, a device with a resolution and page size, or the
// PDF-file printer, whose documents each need a file named first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/headless/recording_canvas.h"
#include "ui/printer.h"

namespace velor::ui::headless {

// A printed document: its title and each page's display list.
struct PrintedDocument {
  std::string title;
  std::vector<std::vector<DrawOp>> pages;
  bool aborted = false;
  bool ended = false;  // EndDoc reached (the document went to the printer)
  std::string file;    // the PDF-file printer: the file it was written to
};

class RecordingPrinter : public Printer {
 public:
  // No printer configured until Configure. Its canvas says Printer.
  RecordingPrinter() { canvas_.SetDevice(DeviceKind::Printer); }
  void Configure(std::string device, int dpi, Size page_pixels);
  // The PDF-file printer as the chosen device.
  void ConfigurePdfFile(int dpi = 600, Size page_pixels = {4960, 7016});
  void Unconfigure();

  std::string DeviceName() override { return device_; }
  bool WritesToFile() override { return to_file_; }
  void SetOutputFile(std::string_view path) override { file_ = std::string(path); }
  void SetTitle(std::string_view title) override { title_ = std::string(title); }
  std::string Title() const override { return title_; }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return printing_; }
  bool Aborted() const override { return aborted_; }
  int PageNumber() const override { return page_number_; }
  int PageWidth() const override { return page_size_.width; }
  int PageHeight() const override { return page_size_.height; }
  int DpiX() const override { return dpi_; }
  int DpiY() const override { return dpi_; }
  Canvas& GetCanvas() override { return canvas_; }

  const std::vector<PrintedDocument>& Documents() const { return documents_; }

 private:
  std::string device_;
  bool to_file_ = false;
  std::string file_;
  int dpi_ = 600;
  Size page_size_{4960, 7016};  // A4 at 600 dpi
  std::string title_;
  bool printing_ = false;
  bool aborted_ = false;
  int page_number_ = 0;
  RecordingCanvas canvas_;
  std::vector<PrintedDocument> documents_;
};

}  // namespace velor::ui::headless
