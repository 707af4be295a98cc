/*
 * Lays out and draws text in the manner of the Windows DrawText call. LayoutText splits the text
 * at its line breaks, resolves "&" prefixes, wraps, shortens with dots, and then places each line
 * as runs of text with absolute positions. That order matters, because widths must be measured on
 * the bytes really drawn. DrawText either reports the measured rectangle or draws the runs, and
 * puts back the canvas state it changed.
 */
#include "ui/draw_text.h"

#include <algorithm>

namespace velor::ui {

namespace {

// One line as drawn: its bytes (prefixes resolved) and its mnemonic.
struct Line {
  std::string text;
  // Index into `text`, -1 for none; code that cuts the text has to adjust it.
  int underline_at = -1;
};

// Measures text byte by byte, with tab stops counted from the start of the line. It keeps a
// reference to the metrics, which must outlive it.
class Measure {
 public:
  Measure(const FontMetrics& m, unsigned format)
      : m_(m),
        expand_tabs_((format & DT_EXPANDTABS) != 0),
        tab_(std::max(1, 8 * m.tm.ave_char_width)) {}

  // The pen position after byte `c` drawn at `x` (line-relative).
  int Step(int x, unsigned char c) const {
    // Moves to the next stop strictly after x: with stops every 56 pixels, 0 goes to 56, and both
    // 56 and 60 go to 112.
    if (expand_tabs_ && c == '\t') return (x / tab_ + 1) * tab_;
    return x + m_.Advance(c);
  }
  int Width(std::string_view s) const {
    int x = 0;
    for (unsigned char c : s) x = Step(x, c);
    return x;
  }
  bool ExpandsTabs() const { return expand_tabs_; }

 private:
  const FontMetrics& m_;
  bool expand_tabs_;
  int tab_;  // tab stop distance in pixels
};

// Splits at CR, LF and CR LF; a break at the very end opens no line.
std::vector<std::string_view> HardLines(std::string_view text, bool single_line) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  // A single line keeps CR and LF as ordinary bytes.
  if (single_line) return {text};
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one break. "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

Line ResolvePrefixes(std::string_view s, bool no_prefix) {
  Line line;
  if (no_prefix) {
    line.text = std::string(s);
    return line;
  }
  line.text.reserve(s.size());
  // The first marked byte becomes the mnemonic; later marks only lose their "&", and "&&" leaves
  // one "&". "A&&B&C" becomes "A&BC" with underline_at 3.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      line.text += s[i];
      continue;
    }
    if (i + 1 == s.size()) break;  // a lone "&" at the end marks nothing
    if (s[i + 1] != '&' && line.underline_at < 0)
      line.underline_at = static_cast<int>(line.text.size());
    line.text += s[++i];
  }
  return line;
}

Line Slice(const Line& line, std::size_t from, std::size_t to) {
  Line out;
  out.text = line.text.substr(from, to - from);
  // The mnemonic goes to the slice that holds it, rebased to its start; -1 fails the first test
  // and stays -1.
  if (line.underline_at >= static_cast<int>(from) && line.underline_at < static_cast<int>(to))
    out.underline_at = line.underline_at - static_cast<int>(from);
  return out;
}

// Breaks one hard line into lines no wider than `width` where it can.
void WrapLine(const Line& line, const Measure& measure, int width, std::vector<Line>& out) {
  const std::string& s = line.text;
  // An empty line is kept because it still takes up a line's height.
  if (s.empty()) {
    out.push_back(line);
    return;
  }
  std::size_t start = 0;
  while (start < s.size()) {
    int x = 0;
    std::size_t i = start;
    for (; i < s.size(); ++i) {
      int next = measure.Step(x, static_cast<unsigned char>(s[i]));
      if (next > width) break;
      x = next;
    }
    if (i == s.size()) {
      out.push_back(Slice(line, start, i));
      return;
    }
    // Byte i does not fit: break at the last blank that has a word before it.
    std::size_t first_word = start;
    while (first_word < i && s[first_word] == ' ') ++first_word;
    std::size_t cut = std::string::npos;
    // Starts at byte i itself, since a blank that does not fit can still end the line. At one
    // pixel a byte and width 5, "one two three" first stops at byte 5, finds the blank at 3 and
    // yields "one", then "two" and "three".
    for (std::size_t b = i + 1; b-- > first_word + 1;) {
      if (s[b] == ' ') {
        cut = b;
        break;
      }
    }
    if (cut == std::string::npos) {
      // A word too long for the line is cut where it stops fitting. Taking at least one byte keeps
      // the loop moving even at width 0.
      std::size_t end = std::max(i, start + 1);  // at least one byte a line
      out.push_back(Slice(line, start, end));
      start = end;
      continue;
    }
    std::size_t end = cut;
    while (end > start && s[end - 1] == ' ') --end;
    out.push_back(Slice(line, start, end));
    // Blanks around the break belong to neither line; if only blanks remain, no further line is
    // added.
    start = cut;
    while (start < s.size() && s[start] == ' ') ++start;
  }
}

void AddEllipsis(Line& line, const Measure& measure, int width) {
  if (measure.Width(line.text) <= width) return;
  static constexpr std::string_view kDots = "...";
  // Keep the longest head that leaves room for the dots.
  const int room = width - measure.Width(kDots);
  // At 10 pixels a byte and width 75, "abcdefgh" has 45 pixels of room and becomes "abcd...". When
  // even the dots do not fit, nothing but the dots is left.
  std::size_t keep = 0;
  for (int x = 0; keep < line.text.size(); ++keep) {
    x = measure.Step(x, static_cast<unsigned char>(line.text[keep]));
    if (x > room) break;
  }
  line.text.resize(keep);
  // A mnemonic in the part cut off is dropped, or the underline would land on a dot.
  if (line.underline_at >= static_cast<int>(line.text.size())) line.underline_at = -1;
  line.text += kDots;
}

// The runs of one line: tabs (when expanded) separate them and are not drawn.
void AddRuns(const Line& line, const Measure& measure, Point origin, TextLayout& layout) {
  const std::string& s = line.text;
  int x = 0;
  std::size_t start = 0;
  auto flush = [&](std::size_t end, int run_x) {
    // Neighbouring tabs, or one at either end of the line, leave no empty run.
    if (end == start) return;
    LaidOutRun run;
    run.at = {origin.x + run_x, origin.y};
    run.text = s.substr(start, end - start);
    if (line.underline_at >= static_cast<int>(start) && line.underline_at < static_cast<int>(end))
      run.underline_at = line.underline_at - static_cast<int>(start);
    run.width = measure.Width(run.text);
    layout.runs.push_back(std::move(run));
  };
  int run_x = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (measure.ExpandsTabs() && s[i] == '\t') {
      flush(i, run_x);
      // x is relative to the line, so tab stops shift with a centred or right-aligned line.
      x = measure.Step(x, '\t');
      start = i + 1;
      run_x = x;
      continue;
    }
    x = measure.Step(x, static_cast<unsigned char>(s[i]));
  }
  flush(s.size(), run_x);
}

}  // namespace

TextLayout LayoutText(const FontMetrics& m, std::string_view text, const Rect& rect,
                      unsigned format) {
  const bool single = (format & DT_SINGLELINE) != 0;
  const Measure measure(m, format);
  const int width = rect.Width();

  std::vector<Line> lines;
  for (std::string_view hard : HardLines(text, single)) {
    Line line = ResolvePrefixes(hard, (format & DT_NOPREFIX) != 0);
    if ((format & DT_WORDBREAK) && !single)
      WrapLine(line, measure, width, lines);
    else
      lines.push_back(std::move(line));
  }
  // Runs after wrapping, so each line that is too wide gets its own dots, not just the last.
  if (format & DT_END_ELLIPSIS)
    for (Line& line : lines) AddEllipsis(line, measure, width);

  TextLayout layout;
  const int line_height = m.tm.height + ((format & DT_EXTERNALLEADING) ? m.tm.external_leading : 0);
  layout.lines = static_cast<int>(lines.size());
  layout.height = layout.lines * line_height;

  int y = rect.top;
  // Vertical placement applies to single lines only; a multi-line text starts at the top whatever
  // the flags.
  const bool placed = single && (format & (DT_VCENTER | DT_BOTTOM));
  if (single && (format & DT_VCENTER))
    y = rect.top + (rect.Height() - line_height) / 2;
  else if (single && (format & DT_BOTTOM))
    y = rect.bottom - line_height;

  for (const Line& line : lines) {
    int w = measure.Width(line.text);
    layout.widest = std::max(layout.widest, w);
    int x = rect.left;
    if (format & DT_CENTER)
      x = rect.left + (width - w) / 2;
    else if (format & DT_RIGHT)
      x = rect.right - w;
    AddRuns(line, measure, {x, y}, layout);
    y += line_height;
  }

  // For a placed line the result reaches from the rectangle's top to the line's bottom: a 16-high
  // line centred in 40 starts at 12 and gives 28, while layout.height stays 16.
  layout.result = placed && layout.lines > 0 ? y - rect.top : layout.height;
  // Starts at the given left and top whatever the alignment; only the size comes from the text.
  layout.calc_rect = {rect.left, rect.top, rect.left + layout.widest, rect.top + layout.height};
  return layout;
}

int DrawText(Canvas& canvas, std::string_view text, Rect& rect, unsigned format) {
  TextLayout layout = LayoutText(canvas.Metrics(), text, rect, format);
  // Measuring overwrites the caller's rectangle and leaves the canvas untouched.
  if (format & DT_CALCRECT) {
    rect = layout.calc_rect;
    return layout.result;
  }
  // The runs carry finished top-left positions, so the canvas's own alignment or justification
  // would shift them; both are neutral while drawing and restored below.
  const unsigned align = canvas.GetTextAlign();
  const Justification justification = canvas.GetTextJustification();
  const std::optional<Rect> clip = canvas.GetClip();
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  canvas.SetTextJustification({});
  if (!(format & DT_NOCLIP)) {
    Rect r = rect;
    // Intersected with the clip already set, so drawing cannot spill outside the caller's area.
    if (clip) {
      r.left = std::max(r.left, clip->left);
      r.top = std::max(r.top, clip->top);
      r.right = std::min(r.right, clip->right);
      r.bottom = std::min(r.bottom, clip->bottom);
    }
    canvas.SetClip(r);
  }
  for (const LaidOutRun& run : layout.runs)
    canvas.DrawTextRun({run.at, run.text, run.underline_at});
  canvas.SetClip(clip);
  canvas.SetTextJustification(justification);
  canvas.SetTextAlign(align);
  return layout.result;
}

}  // namespace velor::ui
