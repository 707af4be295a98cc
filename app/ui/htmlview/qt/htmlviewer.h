// HtmlViewer: the program's HTML control on QTextBrowser. Pages come in as
// Windows-1252 strings and nothing is ever fetched: no image, style sheet or
// linked page is loaded (images show as empty boxes of their size). A click
// on a link hands its raw text (the anchor's href as written, in
// Windows-1252) to the owner; an unhandled "#name" jumps to that anchor of
// the page, names compared ignoring case. Form controls are real widgets
// laid over placeholders of the page (see formscan.h); a submit hands the
// form's action and field list to the owner. Printing runs the page loop of
// printloop.h on the printer's painter.
#pragma once

#include <QTextBrowser>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/color.h"
#include "ui/htmlview/formscan.h"
#include "ui/htmlview/printloop.h"

namespace velor::navi::qt {

class HtmlViewer : public QTextBrowser {
 public:
  explicit HtmlViewer(QWidget* parent = nullptr);
  ~HtmlViewer() override;

  // --- look (each applies to the next LoadHtml and to the page shown) ---
  void SetDefaultBackground(ui::Color color);
  ui::Color DefaultBackground() const { return background_; }
  void SetDefaultFontName(std::string name);  // Windows name, "Arial" at first
  const std::string& DefaultFontName() const { return font_name_; }
  void SetDefaultFontSize(int points);        // 10 at first
  int DefaultFontSize() const { return font_size_; }
  const std::string& FixedFontName() const { return fixed_name_; }  // "Courier New"
  // Page margins in pixels: left and right, top and bottom.
  void SetMargins(int width, int height);
  void SetBorder(bool on);
  // Whether the user can select text (links stay clickable either way).
  void SetSelectable(bool on);
  bool Selectable() const { return selectable_; }

  // --- content ---
  // Shows `html`: the form pre-pass, the page, a widget over each control.
  void LoadHtml(std::string_view html);
  void ClearPage() { LoadHtml(""); }

  // --- owner's handlers ---
  // A link clicked: true when handled; false lets the viewer jump to a
  // "#name" anchor (and ignore any other link).
  std::function<bool(const std::string& link)> OnHotSpotClick;
  // The mouse moved onto a link (its text) or off every link ("").
  std::function<void(const std::string& link)> OnHotSpotCovered;
  // A form posted: its action and "name=value" fields in document order.
  std::function<void(const std::string& action, const std::vector<std::string>& fields)>
      OnFormSubmit;
  // After every mouse-up in the page.
  std::function<void()> OnMouseUp;

  // Scrolls the anchor `name` (Windows-1252, compared ignoring case) to the
  // top; false when the page has none.
  bool JumpToAnchor(std::string_view name);
  // The raw link text at a viewport point ("" when none).
  std::string LinkAt(const QPoint& viewport_point) const;
  // Finds `text` from the current position onward, ignoring case and
  // accents; selects and shows the match; false at the end (no wrapping).
  bool FindText(std::string_view text);

  // --- selection ---
  std::string SelectedAnsiText() const;
  void SelectAllText() { selectAll(); }
  void CopySelection();  // to the clipboard, through the platform layer

  // --- forms ---
  // The widget over each visible control, by placeholder number.
  const std::vector<QWidget*>& ControlWidgets() const { return widgets_; }
  const FormScan& Forms() const { return scan_; }
  // The page's link-and-form model with the widgets' current values in it.
  HtmlLinkModel FilledModel() const;
  // Posts form `form` as its control `submitter` (a submit button's index
  // among the form's controls, or -1 for Enter in a text field) would.
  void SubmitForm(std::size_t form, int submitter);

  // --- printing ---
  // Prints pages first..last of the page with the bands, under `margins`;
  // the number of pages printed. The printer must be the Qt one to get the
  // page; another gets the bands only.
  int PrintPageRange(ui::Printer& printer, const HtmlPrintMargins& margins, int first, int last,
                     const PrintBand& header, const PrintBand& footer);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class PrintedPage;
  void ApplyLook();
  void ApplyFrameMargins(QTextDocument& doc) const;
  void BuildControls();
  void PlaceControls();
  // Where each placeholder stands in the page's text (-1: nowhere), found
  // once per page.
  void FindPlaceholders();
  // The rectangle of placeholder `n` in document coordinates of `doc` (the
  // page or a clone of it).
  QRectF PlaceholderRect(const QTextDocument& doc, int n) const;
  void ClickLink(const std::string& link);

  ui::Color background_ = 0xEAFFFF;  // COLORREF $EAFFFF: a pale yellow
  std::string font_name_ = "Arial";
  int font_size_ = 10;
  const std::string fixed_name_ = "Courier New";  // the font of fixed-width text
  int margin_width_ = 10, margin_height_ = 10;
  bool selectable_ = true;
  FormScan scan_;
  std::vector<QWidget*> widgets_;         // by placeholder number
  std::vector<QSize> placeholder_size_;  // the size of each widget
  std::vector<int> placeholder_pos_;     // text position of each placeholder
  QString press_link_;
  std::string covered_;
};

}  // namespace velor::navi::qt
