/*
 * Shows a page of HTML in a QTextBrowser with live Qt widgets laid over its form controls, and
 * prints the same page. LoadHtml scans the forms, builds the widgets and hands the rewritten HTML
 * to Qt, which asks loadResource for transparent images of the widgets' sizes. Those images
 * reserve the room, and PlaceControls moves each widget onto its image after loading, resizing and
 * scrolling. The widget, size and position vectors share one index, the placeholder number. Mouse
 * events turn into link and form callbacks to the owner. Printing works on a clone of the document
 * and reads the widgets' values through FilledModel.
 */
#include "ui/htmlview/qt/htmlviewer.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "ui/htmlview/findfold.h"
#include "ui/htmlview/qt/page_starts.h"
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_printer.h"

namespace velor::navi::qt {
namespace {

using ui::qt::FromAnsi;
using ui::qt::ToAnsi;

// Calls `fn(position, name)` for every image of `doc`.
template <typename Fn>
void ForEachImage(const QTextDocument& doc, Fn fn) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      // Qt keeps an inline image as an object character with an image format, so the fragment's
      // position is also the image's position in the text.
      const QTextFragment f = it.fragment();
      if (f.isValid() && f.charFormat().isImageFormat())
        fn(f.position(), f.charFormat().toImageFormat().name());
    }
  }
}

}  // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent) {
  // Stops QTextBrowser from following links itself; clicks are judged in mouseReleaseEvent and
  // passed on by ClickLink.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setMouseTracking(true);
  // Mouse events of a scroll area arrive at its viewport, so that needs tracking too; without it,
  // moves with no button held would not reach mouseMoveEvent and links would not be reported on
  // hover.
  viewport()->setMouseTracking(true);
  setUndoRedoEnabled(false);
  SetSelectable(true);
  ApplyLook();
}

HtmlViewer::~HtmlViewer() = default;

void HtmlViewer::SetDefaultBackground(ui::Color color) {
  background_ = color;
  ApplyLook();
}

void HtmlViewer::SetDefaultFontName(std::string name) {
  font_name_ = std::move(name);
  ApplyLook();
}

void HtmlViewer::SetDefaultFontSize(int points) {
  font_size_ = points;
  ApplyLook();
}

void HtmlViewer::SetMargins(int width, int height) {
  margin_width_ = width;
  margin_height_ = height;
  // New margins shift the text and the placeholders in it, so the widgets have to be placed again
  // afterwards.
  ApplyFrameMargins(*document());
  PlaceControls();
}

void HtmlViewer::SetBorder(bool on) { setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame); }

// Both sets of flags keep links working. The cursor set here holds until mouseMoveEvent sees the
// link under the mouse change, and that code picks its cursor from selectable_ as well.
void HtmlViewer::SetSelectable(bool on) {
  selectable_ = on;
  setTextInteractionFlags(on ? Qt::TextBrowserInteraction
                             : Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  viewport()->setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void HtmlViewer::ApplyLook() {
  QPalette p = palette();
  p.setColor(QPalette::Base, ui::qt::ToQColor(background_));
  setPalette(p);
  const int dpi = logicalDpiY();
  document()->setDefaultFont(ui::qt::ToQFont({font_name_, font_size_, 0, ui::clWindowText}, dpi));
  const QString fixed =
      ui::qt::ToQFont({fixed_name_, font_size_, 0, ui::clWindowText}, dpi).family();
  // Qt applies the default style sheet while it parses HTML, so it must be set before setHtml;
  // text already in the document keeps the formats it was given.
  document()->setDefaultStyleSheet(QStringLiteral("pre, tt, code, kbd, samp { font-family: '%1'; }")
                                       .arg(fixed));
  ApplyFrameMargins(*document());
}

// Takes the document as a parameter because it serves both the page shown and the clone made for
// printing.
void HtmlViewer::ApplyFrameMargins(QTextDocument& doc) const {
  QTextFrame* root = doc.rootFrame();
  QTextFrameFormat f = root->frameFormat();
  f.setLeftMargin(margin_width_);
  f.setRightMargin(margin_width_);
  f.setTopMargin(margin_height_);
  f.setBottomMargin(margin_height_);
  f.setPadding(0);
  root->setFrameFormat(f);
}

// The order matters. The old widgets and vectors go first, since BuildControls appends by
// placeholder number. The widgets must exist before setHtml, because Qt asks loadResource for
// image sizes that are only known once they are built. Positions can be looked up only in the
// finished document.
void HtmlViewer::LoadHtml(std::string_view html) {
  for (QWidget* w : widgets_) {
    w->hide();
    w->deleteLater();  // a widget's own signal may be what reloads the page
  }
  widgets_.clear();
  placeholder_size_.clear();
  placeholder_pos_.clear();
  covered_.clear();
  scan_ = ScanForms(html);
  BuildControls();
  setHtml(FromAnsi(scan_.html));
  // setHtml rebuilds the document's content along with its root frame format, so the margins are
  // set again for each page.
  ApplyFrameMargins(*document());
  FindPlaceholders();
  PlaceControls();
}

// Adds exactly one widget and one size per placeholder, in order, so index n means the same
// control in widgets_, placeholder_size_ and scan_.placeholders. Later code relies on this without
// checking.
void HtmlViewer::BuildControls() {
  QWidget* previous = nullptr;
  for (const FormPlaceholder& p : scan_.placeholders) {
    const HtmlControl& c = scan_.model.Forms()[p.form].Controls[p.control];
    const std::size_t form = p.form;
    QWidget* w = nullptr;
    switch (c.kind) {
      case HtmlControl::kText: {
        auto* edit = new QLineEdit(viewport());
        if (c.MaxLength >= 0) edit->setMaxLength(c.MaxLength);
        edit->setText(FromAnsi(DecodeEntities(c.Value)));
        // Room for twelve average characters plus 12 pixels: at an average width of 7 that is 7 *
        // 12 + 12 = 96. Being fixed, the width survives adjustSize below.
        edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * 12 + 12);
        // The form number is captured by value, as `p` refers into scan_, which the next LoadHtml
        // replaces. The -1 says that no button did the submitting.
        connect(edit, &QLineEdit::returnPressed, this, [this, form] { SubmitForm(form, -1); });
        w = edit;
        break;
      }
      case HtmlControl::kSelect: {
        auto* combo = new QComboBox(viewport());
        for (const std::string& text : c.OptionTexts) combo->addItem(FromAnsi(DecodeEntities(text)));
        // With no option marked as selected the combo box keeps its own choice, which is the first
        // item added.
        if (c.Selected >= 0) combo->setCurrentIndex(c.Selected);
        w = combo;
        break;
      }
      default: {
        auto* button = new QPushButton(FromAnsi(DecodeEntities(c.Value)), viewport());
        // In a dialog an auto-default button could be pressed by Enter typed elsewhere, such as in
        // a text field that already submits on Enter.
        button->setAutoDefault(false);
        // The index among the form's controls, not the placeholder number, because this is what
        // Fields expects in SubmitForm.
        const int submitter = static_cast<int>(p.control);
        connect(button, &QPushButton::clicked, this,
                [this, form, submitter] { SubmitForm(form, submitter); });
        w = button;
        break;
      }
    }
    // The font comes before adjustSize, since the size depends on it, and that size is recorded as
    // the size of the placeholder image.
    w->setFont(document()->defaultFont());
    w->adjustSize();
    widgets_.push_back(w);
    placeholder_size_.push_back(w->size());
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

QVariant HtmlViewer::loadResource(int type, const QUrl& name) {
  // Nothing is fetched. A placeholder is a clear image of its widget's size;
  // every other image is an empty box.
  if (type != QTextDocument::ImageResource) return QVariant();
  const int n = PlaceholderNumber(ToAnsi(name.toString()));
  QSize size(1, 1);
  // Names that give no known placeholder number keep the 1 by 1 size.
  if (n >= 0 && n < static_cast<int>(placeholder_size_.size())) size = placeholder_size_[n];
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it must be filled even to be transparent.
  image.fill(Qt::transparent);
  return image;
}

void HtmlViewer::FindPlaceholders() {
  placeholder_pos_.assign(widgets_.size(), -1);
  if (widgets_.empty()) return;
  ForEachImage(*document(), [&](int position, const QString& name) {
    const int n = PlaceholderNumber(ToAnsi(name));
    // The range check drops numbers that have no widget, and the test for a negative position lets
    // the first image win when a name occurs twice.
    if (n >= 0 && n < static_cast<int>(placeholder_pos_.size()) && placeholder_pos_[n] < 0)
      placeholder_pos_[n] = position;
  });
}

// Finds the text line holding the placeholder and works out the image's box from it. A null
// rectangle means that it has no position or no laid-out line; PlaceControls then hides the widget
// and printing skips the control.
QRectF HtmlViewer::PlaceholderRect(const QTextDocument& doc, int n) const {
  if (n < 0 || n >= static_cast<int>(placeholder_pos_.size()) || placeholder_pos_[n] < 0)
    return QRectF();
  // Positions were found in the page shown but hold for its clone too, as both have the same text.
  const int position = placeholder_pos_[n];
  const QTextBlock block = doc.findBlock(position);
  const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
  if (!layout) return QRectF();
  const int in_block = position - block.position();
  const QTextLine line = layout->lineForTextPosition(in_block);
  if (!line.isValid()) return QRectF();
  const QRectF b = doc.documentLayout()->blockBoundingRect(block);
  const QSizeF size(placeholder_size_[n]);
  // Line coordinates are relative to the block, so the block's own corner is added to both x and
  // y.
  const qreal x = b.left() + line.cursorToX(in_block);
  // The image stands where Qt draws an inline object of its vertical
  // alignment: a cell's "valign" reaches the image through its format, and
  // top, middle and bottom refer to the line's box, not its baseline.
  QTextCharFormat format;
  for (auto it = block.begin(); !it.atEnd(); ++it)
    if (it.fragment().contains(position)) format = it.fragment().charFormat();
  const qreal line_top = b.top() + line.y();
  // Example: a line at 100 with ascent 20 and height 26, and an image 18 high. On the baseline its
  // top is 100 + 20 - 18 = 102, at the top 100, in the middle 100 + 8 / 2 = 104, and at the bottom
  // 100 + 26 - 18 = 108.
  qreal top = line_top + line.ascent() - size.height();  // on the baseline
  switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignTop:
      top = line_top;
      break;
    case QTextCharFormat::AlignMiddle:
      top = line_top + (line.height() - size.height()) / 2;
      break;
    case QTextCharFormat::AlignBottom:
      top = line_top + line.height() - size.height();
      break;
    default:
      break;
  }
  return QRectF(QPointF(x, top), size);
}

void HtmlViewer::PlaceControls() {
  if (widgets_.empty()) return;
  // Widgets are children of the viewport while rectangles are in document coordinates. With the
  // page scrolled down by 420, a control at y 500 goes to 80.
  const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
  for (std::size_t n = 0; n < widgets_.size(); ++n) {
    QWidget* w = widgets_[n];
    if (!w) continue;
    const QRectF r = PlaceholderRect(*document(), static_cast<int>(n));
    if (r.isNull()) {
      w->hide();
      continue;
    }
    w->move(r.topLeft().toPoint() - offset);
    w->show();
  }
}

void HtmlViewer::resizeEvent(QResizeEvent* e) {
  // The base class goes first because it lays the text out for the new width, and the placeholders
  // move with it.
  QTextBrowser::resizeEvent(e);
  PlaceControls();
}

void HtmlViewer::scrollContentsBy(int dx, int dy) {
  QTextBrowser::scrollContentsBy(dx, dy);
  // Places come from the scroll bars' values rather than from dx and dy, so no error builds up
  // over many scrolls.
  PlaceControls();
}

HtmlLinkModel HtmlViewer::FilledModel() const {
  // Works on a copy, so scan_ keeps the values the page was loaded with. Text goes in as typed,
  // without entities; buttons need no update.
  HtmlLinkModel model = scan_.model;
  for (std::size_t n = 0; n < widgets_.size(); ++n) {
    const FormPlaceholder& p = scan_.placeholders[n];
    const HtmlControl& c = scan_.model.Forms()[p.form].Controls[p.control];
    if (auto* edit = qobject_cast<QLineEdit*>(widgets_[n])) {
      model.SetText(p.form, c.Name, ToAnsi(edit->text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(widgets_[n])) {
      model.Select(p.form, c.Name, combo->currentIndex());
    }
  }
  return model;
}

void HtmlViewer::SubmitForm(std::size_t form, int submitter) {
  if (form >= scan_.model.Forms().size() || !OnFormSubmit) return;
  // The handler gets values taken from this local copy, not from scan_, so they stay valid if it
  // loads another page.
  const HtmlLinkModel model = FilledModel();
  const std::string action = model.Forms()[form].Action;
  OnFormSubmit(action, model.Fields(form, submitter));
}

std::string HtmlViewer::LinkAt(const QPoint& viewport_point) const {
  return ToAnsi(anchorAt(viewport_point));
}

void HtmlViewer::mousePressEvent(QMouseEvent* e) {
  // A press of any other button stores an empty string, which no release can match.
  press_link_ = e->button() == Qt::LeftButton ? anchorAt(e->position().toPoint()) : QString();
  QTextBrowser::mousePressEvent(e);
}

void HtmlViewer::mouseMoveEvent(QMouseEvent* e) {
  QTextBrowser::mouseMoveEvent(e);
  const std::string link = LinkAt(e->position().toPoint());
  // Reports only changes, so moving along one link calls the handler once, and leaving it calls it
  // with an empty string.
  if (link != covered_) {
    covered_ = link;
    viewport()->setCursor(!link.empty() ? Qt::PointingHandCursor
                                        : (selectable_ ? Qt::IBeamCursor : Qt::ArrowCursor));
    if (OnHotSpotCovered) OnHotSpotCovered(link);
  }
}

void HtmlViewer::mouseReleaseEvent(QMouseEvent* e) {
  const QString link = anchorAt(e->position().toPoint());
  // A click needs the left button, the same link under press and release, and no selected text, so
  // dragging to select inside a link does not follow it. This is settled before the base class
  // handles the release, which may change the selection.
  const bool click = e->button() == Qt::LeftButton && !link.isEmpty() && link == press_link_ &&
                     !textCursor().hasSelection();
  press_link_.clear();
  QTextBrowser::mouseReleaseEvent(e);
  if (click) ClickLink(ToAnsi(link));
  if (OnMouseUp) OnMouseUp();
}

// A missing handler counts as one that declined. For "#notes" the name looked up is "notes"; other
// links then do nothing.
void HtmlViewer::ClickLink(const std::string& link) {
  if (OnHotSpotClick && OnHotSpotClick(link)) return;
  if (!link.empty() && link.front() == '#') JumpToAnchor(std::string_view(link).substr(1));
}

bool HtmlViewer::JumpToAnchor(std::string_view name) {
  const QString wanted = FromAnsi(name);
  QTextDocument* doc = document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      for (const QString& a : f.charFormat().anchorNames()) {
        if (a.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        const QTextLayout* layout = b.layout();
        const QTextLine line = layout->lineForTextPosition(f.position() - b.position());
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        // The scroll bar limits the value to its range, so an anchor near the end of the page may
        // stand below the top of the view.
        verticalScrollBar()->setValue(
            static_cast<int>(r.top() + (line.isValid() ? line.y() : 0)));
        QTextCursor c(doc);
        c.setPosition(f.position());
        // Moving the cursor to the anchor also makes the next FindText start from there.
        setTextCursor(c);
        return true;
      }
    }
  }
  return false;
}

bool HtmlViewer::FindText(std::string_view text) {
  if (text.empty()) return false;
  // The pattern is handed to Qt as UTF-8, unlike the Windows-1252 page text. Qt matches a pattern
  // within one block at a time, so a phrase split over two paragraphs is not found.
  const QRegularExpression pattern(QString::fromUtf8(FoldedFindPattern(text)));
  if (find(pattern)) return true;
  return false;
}

std::string HtmlViewer::SelectedAnsiText() const {
  // Qt returns paragraph and line breaks as Unicode separators, which are turned into plain
  // newlines before the conversion to Windows-1252.
  QString t = textCursor().selectedText();
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  t.replace(QChar::Nbsp, QLatin1Char(' '));
  return ToAnsi(t);
}

void HtmlViewer::CopySelection() {
  const std::string text = SelectedAnsiText();
  // An empty selection leaves the clipboard as it was.
  if (!text.empty()) ui::Platform().SetClipboardText(text);
}

// The shown page as a printed document: a clone laid out at the printer's
// resolution, each page painted through the printer's painter, the form
// controls drawn as their current value in a thin frame.
class HtmlViewer::PrintedPage : public PrintBody {
 public:
  explicit PrintedPage(HtmlViewer& viewer) : viewer_(viewer) {}

  // Prepares everything PaintPage uses: the clone, the page starts, the control values and the
  // scale. The count is at least 1, since PageStarts begins its list with 0 even for an empty
  // page.
  int Paginate(ui::Size size, int dpi) override {
    // As a child of the viewer, the clone gets its images through the viewer's loadResource, so
    // the placeholders keep their sizes.
    doc_.reset(viewer_.document()->clone(&viewer_));
    auto* printer = dynamic_cast<ui::qt::QtPrinter*>(&ui::Platform().GlobalPrinter());
    // Makes the layout measure text with the printer's metrics instead of the screen's.
    if (printer) doc_->documentLayout()->setPaintDevice(&printer->Device());
    QFont font = doc_->defaultFont();
    // Points to device pixels: 10 points at 600 dpi give 10 * 600 / 72 = 83, rounded down. A pixel
    // size must be above zero, hence the lower limit.
    font.setPixelSize(std::max(1, viewer_.font_size_ * dpi / 72));
    doc_->setDefaultFont(font);
    viewer_.ApplyFrameMargins(*doc_);
    QTextFrameFormat f = doc_->rootFrame()->frameFormat();
    // The screen margins are dropped, as the body rectangle given to PaintPage already places the
    // text on the paper.
    f.setLeftMargin(0);
    f.setRightMargin(0);
    f.setTopMargin(0);
    f.setBottomMargin(0);
    doc_->rootFrame()->setFrameFormat(f);
    page_height_ = size.height;
    // Laid out as one column; the pages are cut from it between lines and
    // table rows, headings kept with their first lines.
    doc_->setTextWidth(size.width);
    // Page starts are read from laid-out lines, so the font, margins and text width must all be
    // final by now.
    starts_ = PageStarts(*doc_, page_height_);
    model_ = viewer_.FilledModel();
    // Device pixels per screen pixel, for frames and insets: 600 dpi against a 96 dpi screen gives
    // 6.25.
    scale_ = dpi / static_cast<qreal>(std::max(1, viewer_.logicalDpiY()));
    return static_cast<int>(starts_.size());
  }

  void PaintPage(ui::Printer& printer, int page, const ui::Rect& body) override {
    auto* qt_printer = dynamic_cast<ui::qt::QtPrinter*>(&printer);
    QPainter* painter = qt_printer ? qt_printer->Painter() : nullptr;
    if (!painter || !doc_) return;
    // Pages count from 1 while starts_ counts from 0.
    if (page < 1 || page > static_cast<int>(starts_.size())) return;
    painter->save();
    const qreal top = starts_[page - 1];
    // A page ends where the next one starts, which can be short of the full height. With starts 0,
    // 940 and 1900 and a height of 1000, page 2 covers 940 to 1900, and the last page runs to
    // 2900.
    const qreal end = page < static_cast<int>(starts_.size()) ? starts_[page] : top + page_height_;
    // Shifts the tall column so that the page's first line lands on the top of the body: with a
    // body top of 50, document y 940 is painted at 50 + 940 - 940 = 50.
    painter->translate(body.left, body.top - top);
    const QRectF clip(0, top, body.Width(), std::min(end - top, page_height_));
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    // Lines that begin where the page ends belong to the next page: not
    // even drawn clipped, so that the page's text holds none of them.
    context.clip = clip.adjusted(0, 0, 0, -0.5);
    context.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(painter, context);
    // Drawn after the text and still in document coordinates, as PlaceholderRect returns them. The
    // restore below then takes away the shift and the clip, so they do not affect what is painted
    // next.
    PaintControls(*painter, clip);
    painter->restore();
  }

 private:
  void PaintControls(QPainter& painter, const QRectF& clip) {
    const FormScan& scan = viewer_.scan_;
    for (std::size_t n = 0; n < scan.placeholders.size(); ++n) {
      const FormPlaceholder& p = scan.placeholders[n];
      const HtmlControl& c = model_.Forms()[p.form].Controls[p.control];
      const QRectF r = viewer_.PlaceholderRect(*doc_, static_cast<int>(n));
      // A control that touches the page at all is drawn, and the painter's clip cuts off what lies
      // outside.
      if (r.isNull() || !r.intersects(clip)) continue;
      painter.setPen(QPen(Qt::black, std::max<qreal>(1, scale_)));
      painter.setBrush(Qt::white);
      painter.drawRect(r);
      std::string shown = c.Value;
      // A text field's value came from its widget through FilledModel and is already plain, while
      // option texts and button captions are still as written in the page and need their entities
      // decoded.
      if (c.kind == HtmlControl::kSelect)
        shown = c.Selected >= 0 ? DecodeEntities(c.OptionTexts[c.Selected]) : "";
      else if (c.kind == HtmlControl::kSubmit)
        shown = DecodeEntities(c.Value);
      painter.setFont(doc_->defaultFont());
      painter.drawText(r.adjusted(3 * scale_, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       FromAnsi(shown));
    }
  }

  HtmlViewer& viewer_;
  // Owned here although the viewer is its Qt parent; deleting it first also removes it from the
  // parent's children.
  std::unique_ptr<QTextDocument> doc_;
  qreal page_height_ = 1;
  std::vector<double> starts_;  // each page's top in the laid-out column
  qreal scale_ = 1;
  // The control values as they were at pagination, so all pages of a print show the same ones.
  HtmlLinkModel model_;
};

int HtmlViewer::PrintPageRange(ui::Printer& printer, const HtmlPrintMargins& margins, int first,
                               int last, const PrintBand& header, const PrintBand& footer) {
  // Lives for this call only, so each print clones and lays out the page as it is shown at that
  // moment.
  PrintedPage body(*this);
  return PrintPages(printer, body, margins, first, last, header, footer);
}

}  // namespace velor::navi::qt
