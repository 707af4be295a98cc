#include "ui/qt/qt_canvas.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "codepage/codepage.h"
#include "ui/qt/qt_bitmap.h"
#include "ui/qt/qt_convert.h"

namespace velor::ui::qt {

namespace {

// A font on one kind of device at one resolution: what a measure or a shape
// depends on. Compared field by field (a font's key() text costs a string
// built at every look-up).
struct FontOnDevice {
  QFont font;
  int type;
  int dpi_x;
  int dpi_y;
  FontOnDevice(const QFont& f, const QPaintDevice* device)
      : font(f), type(device->devType()), dpi_x(device->logicalDpiX()), dpi_y(device->logicalDpiY()) {}
  bool operator<(const FontOnDevice& o) const {
    if (std::tie(type, dpi_x, dpi_y) != std::tie(o.type, o.dpi_x, o.dpi_y))
      return std::tie(type, dpi_x, dpi_y) < std::tie(o.type, o.dpi_x, o.dpi_y);
    return font < o.font;
  }
};

// A device of the given resolutions for measuring and shaping without
// drawing: a font shapes on it as on any device of those resolutions.
QImage& DeviceAt(int dpi_x, int dpi_y) {
  static thread_local QImage image(1, 1, QImage::Format_ARGB32);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y / 0.0254)));
  return image;
}

class MeasuredAdvances;
class CharacterGlyphs;

// The fonts a paint measured and drew with, noted on the thread that
// PrepareFontsOf runs it on.
struct FontUses {
  std::set<std::shared_ptr<const MeasuredAdvances>> measured;
  std::set<std::tuple<CharacterGlyphs*, int, int>> drawn;  // with their resolutions
};
thread_local FontUses* noting = nullptr;

// The advances of one font on one kind of device at one resolution, each
// byte measured when first asked for. The font goes with the application,
// before the font database does; a byte asked for after that measures 0.
class MeasuredAdvances final : public AdvanceSource {
 public:
  explicit MeasuredAdvances(const QFontMetricsF& fm) : fm_(fm) {
    for (std::atomic<int>& a : known_) a.store(-1, std::memory_order_relaxed);
  }

  int Of(unsigned char byte) const override {
    const int kept = known_[byte].load(std::memory_order_acquire);
    if (kept >= 0) return kept;
    std::lock_guard<std::mutex> hold(lock_);
    int width = known_[byte].load(std::memory_order_relaxed);
    if (width >= 0) return width;
    width = 0;
    if (byte >= 0x20 && fm_) {
      const char32_t u = codepage::ToUnicode(codepage::Page::Cp1252, byte);
      width = static_cast<int>(std::lround(fm_->horizontalAdvance(QChar(static_cast<char16_t>(u)))));
    }
    known_[byte].store(width, std::memory_order_release);
    return width;
  }

  void Drop() const {
    std::lock_guard<std::mutex> hold(lock_);
    fm_.reset();
  }

 private:
  mutable std::mutex lock_;
  mutable std::array<std::atomic<int>, 256> known_;
  mutable std::optional<QFontMetricsF> fm_;
};

// The text metrics `fm` gives, and its advances measured as they are asked for.
FontMetrics MeasureOnDevice(const QFontMetricsF& fm) {
  FontMetrics m;
  m.tm.ascent = static_cast<int>(std::ceil(fm.ascent() - 0.01));
  m.tm.descent = static_cast<int>(std::ceil(fm.descent() - 0.01));
  m.tm.height = m.tm.ascent + m.tm.descent;
  m.tm.external_leading = std::max(0, static_cast<int>(std::lround(fm.leading())));
  m.tm.ave_char_width = std::max(1, static_cast<int>(std::lround(fm.averageCharWidth())));
  m.tm.max_char_width = std::max(1, static_cast<int>(std::lround(fm.maxWidth())));
  m.measured = std::make_shared<const MeasuredAdvances>(fm);
  return m;
}

}  // namespace

namespace {

// The glyphs QPainter::drawText draws for the characters of one font on one
// kind of device at one resolution, each placed with the baseline at y 0:
// a character is shaped once, not at every draw.
class CharacterGlyphs {
 public:
  // The glyphs of `font` on `device`; valid for the rest of the process.
  static CharacterGlyphs& Of(const QFont& font, QPaintDevice* device) {
    FontOnDevice key(font, device);
    std::lock_guard<std::mutex> hold(Lock());
    std::map<FontOnDevice, CharacterGlyphs>& fonts = Fonts();
    // The glyphs hold font engines: they go with the application, before
    // the fonts do.
    if (fonts.empty()) qAddPostRoutine([] {
        std::lock_guard<std::mutex> hold(Lock());
        Fonts().clear();
      });
    const int dpi_x = key.dpi_x, dpi_y = key.dpi_y;
    CharacterGlyphs& glyphs = fonts.try_emplace(std::move(key), font).first->second;
    if (noting != nullptr) noting->drawn.insert({&glyphs, dpi_x, dpi_y});
    return glyphs;
  }

  explicit CharacterGlyphs(const QFont& font) : font_(font) {}

  // The glyphs of `c` on `device` (of the kind and resolution the entry was
  // made for). UI thread.
  const QList<QGlyphRun>& For(char16_t c, QPaintDevice* device) {
    auto at = shaped_.find(c);
    if (at != shaped_.end()) return at->second;
    QTextLayout layout(QString(QChar(c)), font_, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    const qreal ascent = line.isValid() ? line.ascent() : 0;
    for (QGlyphRun& run : runs) {
      QList<QPointF> positions = run.positions();
      for (QPointF& p : positions) p.ry() -= ascent;
      run.setPositions(positions);
    }
    return shaped_.emplace(c, std::move(runs)).first->second;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::map<FontOnDevice, CharacterGlyphs>& Fonts() {
    static std::map<FontOnDevice, CharacterGlyphs> fonts;  // entries stay where they are
    return fonts;
  }

  QFont font_;
  std::map<char16_t, QList<QGlyphRun>> shaped_;
};

// Glyph runs gathered while they are in one font with the same flags, and
// drawn as one: each glyph at the place its own run would have put it.
class GlyphBatch {
 public:
  explicit GlyphBatch(QPainter& painter) : painter_(painter) {}
  ~GlyphBatch() { Flush(); }

  // `glyphs` as drawGlyphRun(at, glyphs) would draw it, after what is held.
  void Add(const QPointF& at, const QGlyphRun& glyphs) {
    if (!indexes_.isEmpty() && (glyphs.flags() != flags_ || glyphs.rawFont() != font_)) Flush();
    if (indexes_.isEmpty()) {
      font_ = glyphs.rawFont();
      flags_ = glyphs.flags();
    }
    indexes_ += glyphs.glyphIndexes();
    for (const QPointF& p : glyphs.positions()) positions_.append(at + p);
  }

  void Flush() {
    if (indexes_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(font_);
    run.setFlags(flags_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter_.drawGlyphRun(QPointF(0, 0), run);
    indexes_.clear();
    positions_.clear();
  }

 private:
  QPainter& painter_;
  QRawFont font_;
  QGlyphRun::GlyphRunFlags flags_;
  QList<quint32> indexes_;
  QList<QPointF> positions_;
};

}  // namespace

namespace {

std::mutex& MeasureLock() {
  static std::mutex lock;
  return lock;
}

// The metrics of every font measured so far, by font (under MeasureLock).
std::map<FontOnDevice, FontMetrics>& MeasuredMetrics() {
  static std::map<FontOnDevice, FontMetrics> measured;
  return measured;
}

// The advances of metrics that QtFontMetrics made.
std::shared_ptr<const MeasuredAdvances> AdvancesOf(const FontMetrics& m) {
  return std::static_pointer_cast<const MeasuredAdvances>(m.measured);
}

}  // namespace

FontMetrics QtFontMetrics(const QFont& font, QPaintDevice* device) {
  // Canvases come and go (every control's measure and paint makes one) and
  // each measured its font again: fontconfig look-ups and glyph loads.
  // The same font on the same kind of device at the same resolution always
  // measures the same, so each is measured once a process, and each of its
  // bytes once, when first used.
  std::map<FontOnDevice, FontMetrics>& measured = MeasuredMetrics();
  FontOnDevice key(font, device);
  std::optional<FontMetrics> m;
  {
    std::lock_guard<std::mutex> hold(MeasureLock());
    if (auto at = measured.find(key); at != measured.end()) m = at->second;
  }
  if (!m) {
    FontMetrics fresh = MeasureOnDevice(QFontMetricsF(font, device));
    std::lock_guard<std::mutex> hold(MeasureLock());
    // The fonts go with the application; an application made after it
    // measures afresh.
    if (measured.empty()) qAddPostRoutine([] {
        std::lock_guard<std::mutex> hold(MeasureLock());
        for (const auto& [font_on_device, kept] : MeasuredMetrics()) AdvancesOf(kept)->Drop();
        MeasuredMetrics().clear();
      });
    // Another thread may have measured the font meanwhile: its entry stays.
    m = measured.emplace(std::move(key), std::move(fresh)).first->second;
  }
  if (noting != nullptr) noting->measured.insert(AdvancesOf(*m));
  return *m;
}

void PrepareFontsOf(const std::function<void()>& paint) {
  FontUses uses;
  noting = &uses;
  struct Done {
    ~Done() { noting = nullptr; }
  } done;
  paint();
  noting = nullptr;  // what follows measures for the noted fonts only
  // Printable ASCII and the letters and signs of Spanish beyond it.
  std::string common = codepage::Ansi("áéíóúÁÉÍÓÚñÑüÜºª¿¡€").c_str();
  for (int b = 0x20; b < 0x7F; ++b) common += static_cast<char>(b);
  for (const std::shared_ptr<const MeasuredAdvances>& a : uses.measured)
    for (char c : common) a->Of(static_cast<unsigned char>(c));
  for (const auto& [glyphs, dpi_x, dpi_y] : uses.drawn)
    for (char c : common)
      if (c != ' ')
        glyphs->For(static_cast<char16_t>(
                        codepage::ToUnicode(codepage::Page::Cp1252, static_cast<unsigned char>(c))),
                    &DeviceAt(dpi_x, dpi_y));
}

QtCanvas::QtCanvas(QPainter* painter) : StatefulCanvas(96, 96, clWindow), painter_(painter) {
  AdoptDeviceResolution();
  SetFont(GetFont());
}

QtCanvas::QtCanvas(int dpi) : StatefulCanvas(dpi, dpi, clWindow) {
  SetFont(GetFont());
}

QtCanvas::~QtCanvas() = default;

void QtCanvas::AdoptDeviceResolution() {
  if (painter_ && painter_->device())
    SetResolution(painter_->device()->logicalDpiX(), painter_->device()->logicalDpiY());
}

void QtCanvas::SetPainter(QPainter* painter) {
  painter_ = painter;
  AdoptDeviceResolution();
  SetFont(GetFont());
  ApplyClip();
}

void QtCanvas::SetFont(const Font& font) {
  StatefulCanvas::SetFont(font);
  qfont_ = ToQFont(font, PixelsPerInchY());
}

FontMetrics QtCanvas::MeasureFont() {
  QPaintDevice* device = painter_ && painter_->device()
                             ? painter_->device()
                             : static_cast<QPaintDevice*>(&DeviceAt(PixelsPerInchY(), PixelsPerInchY()));
  // Underline and strike-out do not change advances; the run draws them
  // as lines over the whole run, not per glyph.
  QFont plain = qfont_;
  plain.setUnderline(false);
  plain.setStrikeOut(false);
  return QtFontMetrics(plain, device);
}

void QtCanvas::SetClip(std::optional<Rect> clip) {
  StatefulCanvas::SetClip(clip);
  ApplyClip();
}

void QtCanvas::ApplyClip() {
  if (!painter_) return;
  if (const std::optional<Rect> clip = GetClip())
    painter_->setClipRect(ToQRect(*clip));
  else
    painter_->setClipping(false);
}

void QtCanvas::DrawTextRun(const TextRun& run) {
  const FontMetrics& m = Metrics();
  const RunPlacement placed = PlaceRun(run);
  const std::vector<int>& offsets = placed.offsets;
  const int width = placed.width;
  const Point top_left = placed.top_left;
  if (!painter_) return;
  painter_->save();
  if (!TransparentText())
    painter_->fillRect(QRect(top_left.x, top_left.y, width, m.tm.height),
                       ToQColor(TextBackground()));
  QFont plain = qfont_;
  plain.setUnderline(false);
  plain.setStrikeOut(false);
  painter_->setFont(plain);
  QColor color = ToQColor(GetTextColor());
  painter_->setPen(color);
  const int baseline = top_left.y + m.tm.ascent;
  // On the raster engine (windows, pictures) each character's glyphs are
  // shaped once and drawn as drawText draws them; other engines (the PDF
  // printer, which keeps the characters of the text) take the text itself.
  QPaintDevice* device = painter_->device();
  const bool raster = painter_->paintEngine() != nullptr &&
                      painter_->paintEngine()->type() == QPaintEngine::Raster && device != nullptr;
  CharacterGlyphs* glyphs = raster ? &CharacterGlyphs::Of(plain, device) : nullptr;
  // The glyphs of neighbouring characters in the same font go in one run:
  // the same glyphs at the same places, drawn in the same order, in one call
  // instead of one a character.
  GlyphBatch batch(*painter_);
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(run.text[i]);
    if (c <= 0x20) continue;
    const auto u = static_cast<char16_t>(codepage::ToUnicode(codepage::Page::Cp1252, c));
    const QPointF at(top_left.x + offsets[i], baseline);
    // A lone soft hyphen is drawn by drawText, hidden by a text layout.
    if (glyphs != nullptr && u != 0x00AD) {
      for (const QGlyphRun& run_glyphs : glyphs->For(u, device)) batch.Add(at, run_glyphs);
    } else {
      batch.Flush();
      painter_->drawText(at, QString(QChar(u)));
    }
  }
  batch.Flush();
  const FontStyles style = GetFont().style;
  const bool underline_at =
      run.underline_at >= 0 && static_cast<std::size_t>(run.underline_at) < run.text.size();
  if ((style & (kUnderline | kStrikeOut)) || underline_at) {
    QFontMetricsF fm(plain, painter_->device());
    const int thick = std::max(1, static_cast<int>(std::lround(fm.lineWidth())));
    auto line_at = [&](int y, int x0, int x1) {
      painter_->fillRect(QRect(x0, y, x1 - x0, thick), color);
    };
    const int underline_y = baseline + std::max(1, static_cast<int>(std::lround(fm.underlinePos())));
    if (style & kUnderline) line_at(underline_y, top_left.x, top_left.x + width);
    if (style & kStrikeOut)
      line_at(baseline - static_cast<int>(std::lround(fm.strikeOutPos())), top_left.x,
              top_left.x + width);
    if (underline_at)
      line_at(underline_y, top_left.x + offsets[run.underline_at],
              top_left.x + offsets[run.underline_at + 1]);
  }
  painter_->restore();
}

void QtCanvas::LineTo(Point p) {
  if (painter_) {
    painter_->save();
    QPen pen(ToQColor(PenColor()));
    pen.setWidth(std::max(1, PenWidth()));
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    const Point from = PenPos();
    painter_->drawLine(from.x, from.y, p.x, p.y);
    painter_->restore();
  }
  MoveTo(p);
}

void QtCanvas::DrawBitmap(const Bitmap& bitmap, const Rect& dest,
                          std::optional<Color> transparent) {
  if (!painter_ || bitmap.Empty() || dest.Empty()) return;
  painter_->drawImage(ToQRect(dest), ToQImage(bitmap, transparent));
}

void QtCanvas::FillRect(const Rect& r) {
  if (painter_ && !r.Empty()) painter_->fillRect(ToQRect(r), ToQColor(GetBrushColor()));
}

}  // namespace velor::ui::qt
