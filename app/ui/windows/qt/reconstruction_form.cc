/*
 * Builds the dialog that draws a TDBPageReconstruccion on an object page under a two-column
 * header. The constructor lays out the controls and attaches the source without activating the
 * page. Showing the window loads the settings, measures the code column and only then activates
 * the page; a resize measures again, and done() stores the settings and the place. The source is
 * borrowed, so the destructor detaches it.
 */
#include "windows/qt/reconstruction_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/qt/speed_button.h"
#include "windows/qt/window_places.h"
#include "windows/reconstruction.h"

namespace velor::navi::qt {

using codepage::Ansi;
using ui::qt::FromAnsi;

namespace {

// The constructor and done() share this section, so the place is read back from where it was
// written.
std::string ReconstructionPlaceSection() {
  return foundation::UserSectionName("Reconstruccion");
}

}  // namespace

TFReconstruccion::TFReconstruccion(TDBPageReconstruccion& source, QWidget* main)
    : QDialog(main), source_(source) {
  setObjectName(QStringLiteral("FReconstruccion"));
  setWindowTitle(FromAnsi(AppCaption(Ansi("Reconstrucción Jerárquica").view())));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  btnprint_ = MakeSpeedButton(this, "btnprint", "Imprimir", FromAnsi(Ansi("Imprime reconstrucción")));
  connect(btnprint_, &QToolButton::clicked, this, [this] { Guarded([&] { btnprintClick(); }); });
  row->addWidget(btnprint_);
  row->addStretch(1);
  layout->addWidget(bar);

  page_ = new ObjectPageWidget(this);
  page_->setObjectName(QStringLiteral("DBPage"));
  layout->addWidget(page_, 1);
  header_ = new NewHeaderWidget;
  header_->setObjectName(QStringLiteral("Header"));
  header_->Model().SetSections({{Ansi("Código").c_str(), 60},
                                {Ansi("Descripción").c_str(), 80}});
  header_->Model().SetAllowResize(false);
  header_->setFixedHeight(header_->sizeHint().height());
  page_->AddAlignedChild(header_, TAlign::alTop);
  page_->Page().SetSource(&source_);
  WireReconstructionPrint(page_->Page());

  // At the left edge, 40 pixels below the main window, three quarters of
  // the screen wide and half of it high; then the stored place.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // A work area of 1600 by 1000 gives a default size of 1200 by 500.
  PlaceBelowMain(*this, main, 40, {area.width() * 3 / 4, area.height() / 2}, ReconstructionPlaceSection());
}

TFReconstruccion::~TFReconstruccion() {
  // page_ is a child widget, destroyed only after this body, so it can still be deactivated here
  // before its source is taken away.
  page_->Page().SetActive(false);
  page_->Page().SetSource(nullptr);
}

void TFReconstruccion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([&] {
    // The colour and the measuring both read what this loads, so it comes first; the page is
    // activated last, with its column width known.
    source_.LoadSettings();
    page_->Page().SetColor(source_.CodeBG);
    Measure();
    page_->Page().SetActive(true);
  });
  page_->setFocus();
}

void TFReconstruccion::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Sizes set before the window is visible need no measuring here, as showEvent() does it.
  if (isVisible()) Guarded([&] { Measure(); });
}

void TFReconstruccion::Measure() {
  source_.CodeColumnWidth = MeasureCodeColumn(source_.CodeFonts(), page_->Page().Canvas(), source_.DashWidth);
  // The header's first section takes the width given to the source, which keeps the codes under
  // their heading.
  header_->Model().SetSectionWidth(0, source_.CodeColumnWidth);
  header_->update();
  page_->Page().Invalidate();
}

void TFReconstruccion::btnprintClick() {
  // An empty std::function throws when called, so it is tested first; unset gives false.
  PrintReconstruction(page_->Page(), NoAskToPrint && NoAskToPrint());
}

// Esc and the title bar's close button both arrive here through reject().
void TFReconstruccion::done(int result) {
  // Closing hides the window and keeps its page settings and place.
  Guarded([&] {
    source_.SaveSettings();
    foundation::SaveFormPlacement(std::nullopt, ReconstructionPlaceSection(), ui::qt::HandleOf(this));
  });
  QDialog::done(result);
}

}  // namespace velor::navi::qt
