/*
 * Turns a duty entry into a list of text runs, then paints or measures that list. The overload for
 * an entry picks the text and the flags, and the overload for a text splits it and sets bold and
 * colour. Painting and measuring step through the runs with the same indent and fonts, and both
 * leave the canvas with the base font and the text colour they found.
 */
#include "ui/windows/origin_row.h"

#include "tariff/dutyentries.h"

namespace velor::navi {

OriginRowLayout OriginRowRuns(const std::string& text, bool heading, bool marked, bool selected) {
  OriginRowLayout row;
  std::optional<ui::Color> color;
  if (!selected) color = marked ? ui::clMaroon : ui::clWindowText;
  // The first colon splits the row. A marked "ES: 5" gives a bold "ES:" and a plain " 5"; as an
  // unmarked heading it gives a plain "ES:" and a bold " 5". Without a colon, a marked text is
  // bold as a whole.
  const std::size_t colon = text.find(':');
  std::string rest = text;
  if (colon != std::string::npos) {
    row.runs.push_back({text.substr(0, colon + 1), marked, color});
    rest = text.substr(colon + 1);
  }
  const bool rest_bold = heading || (marked && colon == std::string::npos);
  row.runs.push_back({rest, rest_bold, color});
  row.rule = heading;
  return row;
}

OriginRowLayout OriginRowRuns(const tariff::TVaskDer& entry, bool selected,
                              const std::string& efta_rest) {
  const auto kind = entry.GetKind();
  std::string text = entry.GetText();
  bool heading = false;
  if (kind == tariff::TVaskDer::kBase) {
    // An entry without a group gets -1, which matches no case below, so it keeps its own text but
    // is still drawn as a heading.
    const int group = entry.Group() ? entry.Group()->Index() : -1;
    heading = true;
    if (group == 1) {
      if (!efta_rest.empty()) {
        text = efta_rest;
        // A list of countries is shown as an ordinary row, without bold or rule.
        heading = false;
      } else {
        text = "ACUERDO PREFERENCIAL";
      }
    } else if (group == 2) {
      text = "MEDITERRANEOS";
    } else if (group == 4) {
      text = "TERCEROS";
    }
  }
  const bool marked = kind == tariff::TVaskDer::kMeasure || kind == tariff::TVaskDer::kCode;
  return OriginRowRuns(text, heading, marked, selected);
}

namespace {

ui::Font RunFont(const ui::Font& base, const OriginRowRun& run) {
  ui::Font font = base;
  // Only the bold bit changes; the other styles of the base font are kept.
  font.style = run.bold ? (base.style | ui::kBold) : (base.style & ~ui::kBold);
  return font;
}

}  // namespace

void DrawOriginRow(ui::Canvas& canvas, const ui::Font& base, ui::Color brush, const OriginRowLayout& row,
                   const ui::Rect& rect) {
  canvas.SetBrushColor(brush);
  canvas.FillRect(rect);
  // Read before the first SetFont, which would replace it; runs without a colour of their own are
  // drawn in it.
  const ui::Color highlight = canvas.GetTextColor();
  int x = rect.left + kOriginRowIndent;
  for (const OriginRowRun& run : row.runs) {
    canvas.SetFont(RunFont(base, run));
    canvas.SetTextColor(run.color.value_or(highlight));
    canvas.TextOut(x, rect.top, run.text);
    // Measured while the run's own font is still set, so a bold run pushes the next one by its
    // bold width.
    x += canvas.TextWidth(run.text);
  }
  canvas.SetFont(base);
  canvas.SetTextColor(highlight);
  if (row.rule) {
    canvas.SetPen(ui::clBtnShadow, 1);
    canvas.MoveTo({0, rect.bottom - 1});
    canvas.LineTo({rect.right, rect.bottom - 1});
  }
}

int MeasureOriginRow(ui::Canvas& canvas, const ui::Font& base, const OriginRowLayout& row) {
  const ui::Color color = canvas.GetTextColor();  // a font change sets the font's colour
  int width = kOriginRowIndent;
  for (const OriginRowRun& run : row.runs) {
    canvas.SetFont(RunFont(base, run));
    width += canvas.TextWidth(run.text);
  }
  canvas.SetFont(base);
  canvas.SetTextColor(color);
  return width;
}

}  // namespace velor::navi
