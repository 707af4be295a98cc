/*
 * Prints documents through one QPrinter. DeviceName settles which device is meant, BeginDoc aims
 * the QPrinter at it and opens a painter, NewPage moves on, and EndDoc or Abort closes the
 * document. A painter is held just while a document is open, so NewPage and EndDoc throw without
 * one and BeginDoc throws with one. The canvas outlives the document and only has its painter
 * exchanged. The set-up dialog works on the same QPrinter and changes the chosen device.
 */
#include "ui/qt/qt_printer.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>

#include "codepage/codepage.h"
#include "ui/dialogs.h"
#include "ui/errors.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_dialogs.h"

namespace velor::ui::qt {

namespace {

std::vector<std::string> SystemPrinters() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(ToAnsi(name));
  return names;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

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
  // A document still open is dropped, not finished.
  if (painter_) Abort();
}

void QtPrinter::SetPdfOutput(const std::string& path) {
  pdf_ = !path.empty();
  if (pdf_) {
    Device().setOutputFormat(QPrinter::PdfFormat);
    Device().setOutputFileName(QString::fromStdString(path));
  } else {
    // An empty file name ends printing to a file; the next BeginDoc then aims the QPrinter at the
    // chosen device again.
    Device().setOutputFileName(QString());
    Device().setOutputFormat(QPrinter::NativeFormat);
  }
}

std::vector<std::string> QtPrinter::Devices() const {
  std::vector<std::string> names = SystemPrinters();
  names.emplace_back(kPdfFilePrinterName);
  return names;
}

bool QtPrinter::SelectDevice(std::string_view name) {
  if (!Contains(Devices(), name)) return false;
  chosen_ = std::string(name);
  return true;
}

// Worked out anew at each call, as printers come and go. With "A" chosen but gone and the system
// holding B and C, the result is C if that is the default, else B; with no system printer it is
// the PDF-file printer. The choice itself is kept, so "A" counts again once it is back.
std::string QtPrinter::DeviceName() {
  if (pdf_) return "PDF";
  if (chosen_ == kPdfFilePrinterName) return chosen_;
  const std::vector<std::string> system = SystemPrinters();
  // A chosen printer that has gone since falls back like no choice at all.
  if (!chosen_.empty() && Contains(system, chosen_)) return chosen_;
  const std::string standard = ToAnsi(QPrinterInfo::defaultPrinterName());
  if (!standard.empty() && Contains(system, standard)) return standard;
  if (!system.empty()) return system.front();
  return kPdfFilePrinterName;
}

bool QtPrinter::WritesToFile() {
  // False while SetPdfOutput is in force, as the device name is then "PDF" and not that of the
  // PDF-file printer.
  return DeviceName() == kPdfFilePrinterName;
}

void QtPrinter::Aim(const std::string& device) {
  if (device == kPdfFilePrinterName) {
    Device().setOutputFormat(QPrinter::PdfFormat);
  } else {
    // A file name left by an earlier PDF document would otherwise send the printer's output to
    // that file.
    Device().setOutputFileName(QString());
    Device().setOutputFormat(QPrinter::NativeFormat);
    Device().setPrinterName(FromAnsi(device));
  }
}

void QtPrinter::BeginDoc() {
  if (painter_) throw PrinterError(std::string(codepage::Ansi("La impresora ya está imprimiendo")));
  const std::string device = DeviceName();
  if (device.empty())
    throw PrinterError(std::string(codepage::Ansi("No hay ninguna impresora instalada")));
  // With a fixed PDF file the QPrinter is already set, so it is not aimed again and a name from
  // SetOutputFile stays unused.
  if (!pdf_) {
    if (device == kPdfFilePrinterName && file_.empty())
      throw PrinterError(std::string(codepage::Ansi("No se ha indicado el archivo PDF")));
    Aim(device);
    // Aim sets only the format for the PDF-file printer; the file name has to follow here.
    if (device == kPdfFilePrinterName) Device().setOutputFileName(QFile::decodeName(file_.c_str()));
    // The name serves one document: the next one to the PDF-file printer needs its own
    // SetOutputFile, or BeginDoc throws.
    file_.clear();
  }
  Device().setDocName(FromAnsi(title_));
  // Kept local until begin succeeds, so a failed start leaves Printing false and the page number
  // and aborted state as they were.
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&Device()))
    throw PrinterError(std::string(codepage::Ansi("No se puede iniciar la impresión")));
  painter_ = std::move(painter);
  aborted_ = false;
  page_ = 1;
  // A canvas handed out by GetCanvas before the document is kept and given the painter, so
  // references to it stay good.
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
  // Counted only once the device has taken the new page: a document with two NewPage calls ends on
  // page 3.
  ++page_;
}

void QtPrinter::EndDoc() {
  if (!painter_)
    throw PrinterError(std::string(codepage::Ansi("La impresora no está imprimiendo")));
  const bool ok = painter_->end();
  // The canvas lets go of the painter before it is destroyed. All this comes before the throw, so
  // a failed end still leaves the printer ready for another BeginDoc.
  canvas_->SetPainter(nullptr);
  painter_.reset();
  if (!ok) throw PrinterError(std::string(codepage::Ansi("No se puede terminar la impresión")));
}

void QtPrinter::Abort() {
  if (painter_) {
    // The job is aborted before the painter ends, since ending it first would hand the job over as
    // finished.
    Device().abort();
    painter_->end();
    canvas_->SetPainter(nullptr);
    painter_.reset();
  }
  aborted_ = true;
}

int QtPrinter::PageWidth() const {
  // The printable width inside the margins, in printer dots: 8 inches at 600 dpi give 4800.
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
    // Outside a document the canvas has no painter, only the printer's resolution; BeginDoc later
    // supplies the painter.
    canvas_ = std::make_unique<QtCanvas>(Device().resolution());
    canvas_->SetDevice(DeviceKind::Printer);
  }
  return *canvas_;
}

bool ExecPrinterSetupDialog(QtPrinter& printer, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(FromAnsi(codepage::Ansi("Configurar impresión")));
  auto* grid = new QGridLayout(&dialog);
  auto* label = new QLabel(QStringLiteral("&Nombre:"), &dialog);
  auto* devices = new QComboBox(&dialog);
  devices->setObjectName(QStringLiteral("cbPrinter"));
  const std::string current = printer.DeviceName();
  for (const std::string& name : printer.Devices()) {
    devices->addItem(FromAnsi(name));
    // If no entry has the current name, as may happen with a fixed PDF file, the first entry stays
    // current.
    if (name == current) devices->setCurrentIndex(devices->count() - 1);
  }
  devices->setMinimumContentsLength(32);
  label->setBuddy(devices);
  auto* properties = new QPushButton(QStringLiteral("&Propiedades..."), &dialog);
  // Keeps Enter on the accept button even while this one has the focus.
  properties->setAutoDefault(false);
  QObject::connect(properties, &QPushButton::clicked, &dialog, [&] {
    // The page set-up of the device in the box, whether or not it is kept.
    printer.Aim(ToAnsi(devices->currentText()));
    QPageSetupDialog setup(&printer.Device(), &dialog);
    CentreOnWindow(setup, &dialog);
    setup.exec();
  });
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(FromAnsi(ButtonCaption(IDOK)), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(FromAnsi(ButtonCaption(IDCANCEL)), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  grid->addWidget(label, 0, 0);
  grid->addWidget(devices, 0, 1);
  grid->addWidget(properties, 0, 2);
  grid->addWidget(buttons, 1, 0, 1, 3);
  CentreOnWindow(dialog, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The list of devices is read again here: a printer removed while the dialog was open gives
  // false and leaves the earlier choice.
  return printer.SelectDevice(ToAnsi(devices->currentText()));
}

}  // namespace velor::ui::qt
