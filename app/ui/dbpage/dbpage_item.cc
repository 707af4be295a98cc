/*
 * Lays out and paints one tariff line as a row of the paged list. Paint and Height both end in
 * PaintRow, which takes the same steps whether it draws or measures, so the height the page
 * reserves is the height the row uses. PaintRow gets spacing, fonts and colours from the item's
 * source, then works downwards through banners, code, dashes and description, with r.top as the
 * cursor and h as the running height. The item owns its description but only borrows the source,
 * which must outlive it.
 */
#include "ui/dbpage/dbpage_item.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "foundation/tstring.h"
#include "tariff/codekey.h"
#include "tariff/sections.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/draw_text.h"
#include "ui/exfont.h"
#include "ui/objpage/objpage.h"
#include "ui/xjustf.h"

namespace velor::navi {

namespace {

// The canvas takes the font that `text` describes. A text that leaves parts
// out (a chapter font without a size) completes them from the default font,
// not from whatever the canvas drew last, so that measuring and painting a
// row agree.
void TakeFont(ui::Canvas& canvas, const std::string& text) {
  ui::Font font;
  TextToFont(font, text);
  canvas.SetFont(font);
}

// A brush with a colour fills text backgrounds; a clear one leaves them.
void SolidBrush(ui::Canvas& canvas) {
  canvas.SetTextBackground(canvas.GetBrushColor(), false);
}
void ClearBrush(ui::Canvas& canvas) {
  canvas.SetTextBackground(canvas.GetBrushColor(), true);
}

void Rule(ui::Canvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.MoveTo({x1, y1});
  canvas.LineTo({x2, y2});
}

// Draws (or with DT_CALCRECT measures) into a copy, so that measuring and
// painting lay the row out alike.
int Justified(ui::Canvas& canvas, const std::string& text, const ui::Rect& r, unsigned format) {
  ui::Rect box = r;
  return DrawJustifiedText(canvas, text.c_str(), -1, box, format);
}

// The larger resolution over the smaller, at least 1.
int Scale(int a, int b) {
  // Whole-number ratio, the same whichever way round the arguments come: 600 and 96 give 6, the
  // remainder dropped. Raising the divisor to 1 keeps a zero resolution from dividing by zero.
  const int lo = std::max(1, std::min(a, b));
  return std::max(1, std::max(a, b) / lo);
}

}  // namespace

// The class-wide flag stays off when this returns; TDBPageSource::NewItem sets it again from its
// show_errors_ straight afterwards.
TDBPageItem::TDBPageItem(const DescFactory& make, TDBPageSource* source,
                         foundation::TObject* context)
    : desc_(make()), source_(source) {
  desc_->SetSource(context);
  tariff::TCustomDesc::SetShowErrors(false);
  desc_->ShowErrors = false;
}

TDBPageItem::TDBPageItem(std::unique_ptr<tariff::TCustomDesc> desc, TDBPageSource* source)
    : desc_(std::move(desc)), source_(source) {
  tariff::TCustomDesc::SetShowErrors(false);
  desc_->ShowErrors = false;
}

TDBPageItem::~TDBPageItem() = default;

int TDBPageItem::Position() const {
  return static_cast<int>(desc_->Line().id);
}

int TDBPageItem::Level() const {
  return tariff::CodeKeyLength(desc_->Key()) / 2;
}

void TDBPageItem::Paint(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas, unsigned flags, int) {
  PaintRow(page, rect, false, flags, canvas);
}

int TDBPageItem::Height(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas) {
  return PaintRow(page, rect, true, 0, canvas);
}

bool TDBPageItem::KeepsWithNext(const TObjectPageItem& next) const {
  const auto* line = dynamic_cast<const TDBPageItem*>(&next);
  if (!line) return false;
  // Two different levels meet here: Level() comes from the key's length, Desc().Level() is the
  // indent that PaintRow draws as dashes. A next line at the same indent does not keep.
  return Level() == 1 || line->Desc().Level() > desc_->Level();
}

int TDBPageItem::PaintRow(TObjectPage& page, ui::Rect r, bool measure, unsigned flags,
                          ui::Canvas& canvas) {
  TDBPageSource& source = *source_;
  // The level indexes the source's per-level arrays, so a longer key shares the last entry.
  const int level = std::clamp(Level(), 0, kPageLevels - 1);
  const bool printing = canvas.Device() == ui::DeviceKind::Printer;
  const bool painting = !measure;
  const bool on_screen = painting && !printing;

  int code_width = source.CodeColumnWidth;
  int dash_width = source.DashWidth;
  int pen_width = 1;
  int sx = 1;
  int sy = 1;
  if (printing) {
    // The source's widths are not used on paper: the column is measured again with the printer's
    // own metrics. This also leaves a measuring font in the canvas, so each text below takes its
    // font first.
    code_width = MeasureCodeColumn(source.CodeFonts(), canvas, dash_width);
    pen_width = 2;
    ui::Canvas& screen = page.Canvas();
    sx = Scale(canvas.PixelsPerInchX(), screen.PixelsPerInchX());
    sy = Scale(canvas.PixelsPerInchY(), screen.PixelsPerInchY());
    flags = 0;  // nothing is selected on paper
  }
  const int inter_line = source.GetInterLine(level) * sy;

  int h = inter_line;  // the spacing above; the same comes below
  int tallest = 0;     // the taller of code and description so far
  r.top += inter_line;
  r.left += 5 * sx;
  r.right -= 5 * sx;
  unsigned format = ui::DT_WORDBREAK | ui::DT_EXPANDTABS | ui::DT_EXTERNALLEADING;
  if (measure) format |= ui::DT_CALCRECT;
  if (painting) {
    canvas.SetPen(ui::clWindowText, pen_width);
    SolidBrush(canvas);
  }

  TPaintData data;
  // The flags go in before PaintData runs, since it picks the selected or the plain code colours
  // from them.
  data.Flags = flags;
  source.PaintData(*this, data);
  // The closing chapter rule starts here; r.left itself moves on past the code and the dashes.
  const int x0 = r.left;
  const std::string code = desc_->Line().code;
  const int chapter_gap = data.ChapterHeight * sy;

  // Every step adds the same amount to r.top and h. With a gap of 10 and banners 16 high, section
  // and chapter take 10 + 16 + 10 + 16 + 10 = 62. Without a section title the chapter banner
  // follows the first gap directly.
  if (data.ShowChapterLine) {
    if (painting) Rule(canvas, r.left, r.top, r.right - 4 * sx, r.top);
    TakeFont(canvas, data.ChapterFont);
    r.top += chapter_gap;
    h += chapter_gap;
    foundation::TString title;
    if (tariff::GetSectionTitle(std::atoi(code.c_str()), title)) {
      ClearBrush(canvas);
      const int t = Justified(canvas, std::string(codepage::Ansi("Sección ")) + title.Str(), r,
                              format | ui::DT_CENTER);
      h += t;
      if (painting) Rule(canvas, r.left, r.top + t, r.right - 4 * sx, r.top + t);
      r.top += t + chapter_gap;
      h += chapter_gap;
      TakeFont(canvas, data.ChapterFont);
    }
    ClearBrush(canvas);
    const int t = Justified(canvas, "CAPITULO " + code, r, format | ui::DT_CENTER);
    h += t + chapter_gap;
    r.top += t + chapter_gap;
  }

  // The code in its column.
  ui::Rect code_rect = r;
  code_rect.right = r.left + code_width;
  TakeFont(canvas, data.CodeFont);
  if (on_screen) {
    canvas.SetBrushColor(data.CodeBG);
    // The box is one text line high in the code font, so it depends on the TakeFont above.
    const ui::Rect box{code_rect.left - 4 * sx, code_rect.top, code_rect.right - 8 * sx,
                       code_rect.top + canvas.TextExtent("Wg").height};
    if (data.Flags & opSelected) {
      SolidBrush(canvas);
      if (!code.empty()) canvas.FillRect(box);
    } else {
      canvas.FillRect(box);
      ClearBrush(canvas);
      const char* key = desc_->Key();
      if (tariff::IsMarkedCodeKey(key) && !tariff::IsExtraLineKey(key))
        canvas.SetTextColor(data.RangeColor);
    }
  } else {
    ClearBrush(canvas);  // no backgrounds on paper
  }
  {
    const int t = Justified(canvas, code, code_rect, format | ui::DT_EDITCONTROL);
    if (t > tallest) {
      h += t - tallest;
      tallest = t;
    }
  }

  // One dash per indent level.
  r.left = code_rect.right;
  // Integer parts: a dash 6 wide gives a gap of 2 + 3 = 5, so each indent level moves the
  // description 11 to the right.
  const int gap = dash_width / 3 + dash_width / 2;
  const int dash_y = r.top + canvas.TextExtent("M").height / 2;
  int x = r.left;
  // The loop runs when measuring too, because x sets the description's left edge and so where its
  // lines wrap.
  for (int i = 0; i < desc_->Level(); ++i) {
    if (painting) Rule(canvas, x, dash_y, x + dash_width, dash_y);
    x += dash_width + gap;
  }
  r.left = x;

  // Makes room for the closing rule; the 3 * sy added to h at the end pays for it.
  if (data.ShowChapterLine) r.bottom -= 3 * sy;
  if (on_screen) {
    canvas.SetBrushColor(data.DescBG);
    canvas.FillRect({r.left, r.top, r.right + 3 * sx, r.bottom});
    if (data.Flags & opSelected) {
      canvas.SetBrushColor(ui::clWindowText);
      canvas.FrameRect({r.left, r.top, r.right + 3 * sx, r.bottom});
      canvas.SetBrushColor(data.DescBG);
    }
  }

  // The description, justified.
  r.left += 2 * sx;
  r.right -= 4 * sx;
  TakeFont(canvas, data.DescFont);
  format |= ui::DT_EDITCONTROL;
  ClearBrush(canvas);
  {
    const int t = Justified(canvas, desc_->DisplayText(), r, format);
    // The row is as high as its taller column: a code of 16 and a description of 48 add 16 above
    // and 32 here, 48 in all.
    if (t > tallest) h += t - tallest;
  }

  if (data.ShowChapterLine) {
    if (painting) {
      canvas.SetPen(ui::clWindowText, pen_width);
      Rule(canvas, x0, r.bottom + sy, r.right + sx, r.bottom + sy);
    }
    h += 3 * sy;
  }
  h += inter_line;
  return h;
}

}  // namespace velor::navi
