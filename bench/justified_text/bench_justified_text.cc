// Justified text scaling: descriptions of 1 KB and 64 KB drawn with the
// test font into a page-view column. Figures: the time of each, the
// ratio of the two (64x the text in at most 70x the time), and for each size
// the metric calls made against the bound of 2 per byte + 1 per line.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_figures.h"
#include "ui/draw_text.h"
#include "ui/headless/recording_canvas.h"
#include "ui/xjustf.h"

namespace {

// The test font's canvas, keeping no display list: what is timed is the
// line fitting and drawing calls, not the recorder's bookkeeping.
class CountingCanvas : public velor::ui::headless::RecordingCanvas {
 public:
  void DrawTextRun(const velor::ui::TextRun& run) override {
    ++runs;
    drawn_bytes += run.text.size();
  }
  int runs = 0;
  std::size_t drawn_bytes = 0;
};

// Words of 1 to 11 letters, a paragraph break every 40 words.
std::string Description(std::size_t bytes) {
  static const char* const kWords[] = {
      "de", "las",      "partidas", "animales", "vivos",         "productos",
      "y",  "materias", "textil",   "excepto",  "manufacturadas"};
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i) {
    text += kWords[(i * 7 + i / 3) % 11];
    text += i % 40 == 39 ? '\n' : ' ';
  }
  text.resize(bytes);
  return text;
}

struct Run {
  double ms = 0;
  double calls_per_bound = 0;
};

// Draws a text of `bytes` bytes `repeat` times per timing; the time is per
// drawing, so that the small text is not timed at the clock's grain.
Run Measure(std::size_t bytes, int repeat) {
  const std::string text = Description(bytes);
  const unsigned format = velor::ui::DT_EDITCONTROL | velor::ui::DT_WORDBREAK;
  CountingCanvas canvas;
  canvas.SetFont({"Arial", 10, 0, velor::ui::clWindowText});
  const int line_height = canvas.Metrics().tm.height;

  Run run;
  const int before = canvas.MetricsCalls();
  velor::ui::Rect r{0, 0, 320, 1 << 30};
  const int lines =
      velor::navi::DrawJustifiedText(canvas, text.c_str(), -1, r, format) / line_height;
  const int calls = canvas.MetricsCalls() - before;
  run.calls_per_bound =
      static_cast<double>(calls) / (2.0 * static_cast<double>(text.size()) + lines);

  run.ms = velor::bench::BestMs(7,
                                [&] {
                                  for (int i = 0; i < repeat; ++i) {
                                    velor::ui::Rect page{0, 0, 320, 1 << 30};
                                    benchmark::DoNotOptimize(velor::navi::DrawJustifiedText(
                                        canvas, text.c_str(), -1, page, format));
                                  }
                                }) /
           repeat;
  return run;
}

}  // namespace

int main() {
  const Run small = Measure(1024, 64);
  const Run large = Measure(64 * 1024, 1);
  velor::bench::Figure("justified_text_1kb_us", small.ms * 1000);
  velor::bench::Figure("justified_text_64kb_us", large.ms * 1000);
  velor::bench::Figure("justified_text_64x_text_time_ratio", large.ms / small.ms);
  velor::bench::Figure("justified_text_1kb_metric_calls_per_bound", small.calls_per_bound);
  velor::bench::Figure("justified_text_64kb_metric_calls_per_bound", large.calls_per_bound);
  return 0;
}
