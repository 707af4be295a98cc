// The page views over the texts table against the table's size, as ratios
// within one run. Figures:
//   ui.dbpage.calls.full_vs_sample     source calls of Page Down, Ctrl+Home and
//                                      100 Down keys on the full-size tariff
//                                      over the same on the sample (goal 1.0)
//   ui.dbpage.time.full_vs_sample      their time (goal <= 1.5)
//   ui.dbpage.print_chapter.per_line   PrintChapter to PDF of the largest
//                                      chapter over one with about a tenth of
//                                      its lines, time per line (goal <= 1.2)
//   ui.dbpage.paint.vs_qlistview       a full page of search results rendered
//                                      into a QImage against a bare QListView
//                                      of the same rows' code and text (goal <= 3)
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_figures.h"
#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/search.h"
#include "tariff/sections.h"
#include "bench_scratch.h"
#include "bench_tariffs.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/dbpage/dbpage_print.h"
#include "ui/dbpage/testing/print_wiring.h"
#include "ui/headless/headless.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::navi;

// Callers open the database first, since the source is built on dbTextGetFile(), and keep a
// platform object alive, since the code column is measured on the platform's screen canvas. The
// lambda makes a fresh TDesc each time the source asks for one.
std::unique_ptr<TDBPageSource> TextsSource() {
  auto source = std::make_unique<TDBPageSource>(
      [] { return std::make_unique<velor::tariff::TDesc>(); }, velor::tariff::dbTextGetFile());
  source->CodeColumnWidth = MeasureCodeColumn(
      source->CodeFonts(), velor::ui::Platform().ScreenCanvas(), source->DashWidth);
  return source;
}

// The texts-table source, counting the calls a page makes of it.
class CountingSource : public TObjectListClass {
 public:
  // Keeps only a reference, so the wrapped source must outlive this object. KeyWalk ensures that
  // by declaring `texts` first.
  explicit CountingSource(TObjectListClass& inner) : inner_(inner) {}
  // The comma operator bumps the counter and then yields the inner result unchanged. Calls that
  // the inner source makes on itself don't come through this wrapper, so just the page's own
  // requests are counted.
  int Count() override { return ++calls, inner_.Count(); }
  int IndexOf(const TObjectPageItem* i) override { return ++calls, inner_.IndexOf(i); }
  std::unique_ptr<TObjectPageItem> ItemAtIndex(int i) override {
    return ++calls, inner_.ItemAtIndex(i);
  }
  std::unique_ptr<TObjectPageItem> ItemAt(int p) override { return ++calls, inner_.ItemAt(p); }
  std::unique_ptr<TObjectPageItem> First() override { return ++calls, inner_.First(); }
  std::unique_ptr<TObjectPageItem> Last() override { return ++calls, inner_.Last(); }
  std::unique_ptr<TObjectPageItem> Next(const TObjectPageItem* i) override {
    return ++calls, inner_.Next(i);
  }
  std::unique_ptr<TObjectPageItem> Prior(const TObjectPageItem* i) override {
    return ++calls, inner_.Prior(i);
  }
  // Public so that KeyWalk can zero it once the page is set up and read it after one pass.
  long calls = 0;

 private:
  TObjectListClass& inner_;
};

// `calls` and `rows` come from one and the same pass of the keys, so they can be divided by each
// other; `ms` is timed separately.
struct Walk {
  long calls;
  double ms;
  long rows;  // rows on the page summed over the moves
};

// Page Down, Ctrl+Home and 100 Down keys on a 600 x 400 page of the texts.
Walk KeyWalk(const fs::path& dir) {
  velor::tariff::OpenDatabase((dir.string() + "/").c_str());
  Walk result{0, 0, 0};
  {
    // The inner block destroys the page and its sources before CloseDatabase runs. Within it the
    // page is declared last and so goes first, before the source it points to.
    auto texts = TextsSource();
    CountingSource source(*texts);
    velor::ui::headless::RecordingCanvas canvas;
    TObjectPage page;
    page.SetClientSize({600, 400});
    page.SetSource(&source);
    page.SetActive(true);
    page.Paint(canvas);
    long rows = 0;
    // One pass is 102 key presses, with the visible rows added after each. Ctrl+Home brings the
    // page back to the top, so the 100 Down keys start from the same place in every pass, wherever
    // the previous one ended. `key` is set anew before each call, so the pass doesn't depend on
    // KeyDown leaving its argument alone.
    auto keys = [&] {
      int key = VK_NEXT;
      page.KeyDown(key, 0);
      rows += page.VisibleCount();
      key = VK_HOME;
      page.KeyDown(key, ssCtrl);
      rows += page.VisibleCount();
      for (int i = 0; i < 100; ++i) {
        key = VK_DOWN;
        page.KeyDown(key, 0);
        rows += page.VisibleCount();
      }
    };
    // Drops the calls made by SetSource, SetActive and the first Paint, leaving those of the key
    // presses.
    source.calls = 0;
    keys();
    // Both totals are copied before the timing, because the timed passes go on adding to
    // `source.calls` and `rows`.
    result.calls = source.calls;
    result.rows = rows;
    result.ms = velor::bench::BestMs(5, keys);
    page.SetActive(false);
  }
  velor::tariff::CloseDatabase();
  return result;
}

// Lines per chapter of the open texts table.
std::map<int, int> ChapterLines() {
  // Reads the whole table from first to last record until ReadRecord returns false. A chapter's
  // entry starts at zero on first use, and chapters without lines get no entry.
  std::map<int, int> lines;
  velor::tariff::TDesc desc;
  for (bool ok = desc.ReadRecord(velor::dblayer::kModeFirst); ok;
       ok = desc.ReadRecord(velor::dblayer::kModeNext))
    ++lines[velor::tariff::KeyChapter(desc.Key())];
  return lines;
}

void PrintFigure(velor::ui::qt::QtPlatform& platform, const fs::path& full) {
  velor::tariff::OpenDatabase((full.string() + "/").c_str());
  velor::tariff::LoadSectionTitles();
  const std::map<int, int> lines = ChapterLines();
  // 0 means that nothing is chosen yet and keeps lines.at from being asked for it. The map runs in
  // ascending order and the comparison is strict, so the lowest chapter wins a tie.
  int largest = 0;
  for (const auto& [chapter, n] : lines)
    if (!largest || n > lines.at(largest)) largest = chapter;
  // Picks the chapter whose line count is nearest to a tenth of the largest. With 1,234 lines the
  // target is 123 by integer division, so a chapter of 120 lines (3 off) beats one of 130 (7 off).
  int tenth = 0;
  for (const auto& [chapter, n] : lines)
    if (!tenth ||
        std::abs(n - lines.at(largest) / 10) < std::abs(lines.at(tenth) - lines.at(largest) / 10))
      tenth = chapter;
  auto source = TextsSource();
  TObjectPage page;
  page.SetSource(source.get());
  testing::WireListingEvents(page);
  const fs::path pdf = full.parent_path() / "chapter.pdf";
  platform.QtGlobalPrinter().SetPdfOutput(pdf.string());
  // Dividing by the chapter's lines takes its length out of the figure: 40 ms for 1,000 lines is
  // 0.04 and 5 ms for 100 lines is 0.05, a ratio of 0.8. Printing that grew faster than the line
  // count would push the ratio up.
  auto ms_per_line = [&](int chapter) {
    velor::tariff::TCodeKey key;
    velor::tariff::ChapterCodeKey(chapter, key);
    return velor::bench::BestMs(3, [&] { PrintChapter(key, page, true); }) / lines.at(chapter);
  };
  // The result is dropped; otherwise the largest chapter, measured first, would bear the one-time
  // costs alone.
  ms_per_line(tenth);  // warm-up
  const double big = ms_per_line(largest);
  const double small = ms_per_line(tenth);
  platform.QtGlobalPrinter().SetPdfOutput("");
  std::printf("chapters %d (%d lines) and %d (%d lines)\n", largest, lines.at(largest), tenth,
              lines.at(tenth));
  velor::bench::Figure("ui.dbpage.print_chapter.per_line", big / small);
  velor::tariff::FreeSectionTitles();
  velor::tariff::CloseDatabase();
}

void PaintFigure(const fs::path& full) {
  velor::tariff::OpenDatabase((full.string() + "/").c_str());
  {
    // The search is run before it is moved into the set; `search` is null afterwards, and the
    // results are reached through `set`.
    auto search = std::make_unique<velor::tariff::TDBSearch>();
    search->NewSearch(velor::codepage::Ansi("demás").c_str());
    TDBPageSet set(std::move(search));
    set.CodeColumnWidth =
        MeasureCodeColumn(set.CodeFonts(), velor::ui::Platform().ScreenCanvas(), set.DashWidth);
    const QSize size(600, 400);
    QImage image(size, QImage::Format_RGB32);
    ObjectPageWidget widget;
    widget.Page().SetSource(&set);
    widget.resize(size);
    // The widget is rendered without ever being shown, so the page is told by hand that it is
    // showing.
    widget.Page().SetShowing(true);
    widget.Page().SetActive(true);
    // Rendered once before the visible rows are read below, which also keeps first-paint work out
    // of the timing.
    widget.render(&image);

    QStringList texts;
    // Copies just the rows visible on the page, so the list view gets the same texts and no
    // further results. The cast relies on the set's items being TDBPageItem.
    for (int i = 0; i < widget.Page().VisibleCount(); ++i) {
      const auto& row = static_cast<const TDBPageItem&>(*widget.Page().Row(i).Item);
      texts << velor::ui::qt::FromAnsi(std::string(row.Desc().Line().code) + "  " +
                                       row.Desc().DisplayText());
    }
    QStringListModel model(texts);
    QListView list;
    list.setModel(&model);
    list.setFont(velor::ui::qt::ToQFont({"Arial", 10, 0, velor::ui::clWindowText}, 96));
    list.setWordWrap(true);
    list.resize(size);
    std::printf("results %d, rows on the page %d\n", set.Count(), widget.Page().VisibleCount());

    // Both sides draw the same number of frames into the same image, so the count cancels out in
    // the ratio.
    constexpr int kFrames = 100;
    const double page_ms = velor::bench::BestMs(5, [&] {
      for (int i = 0; i < kFrames; ++i) widget.render(&image);
    });
    const double list_ms = velor::bench::BestMs(5, [&] {
      for (int i = 0; i < kFrames; ++i) list.render(&image);
    });
    velor::bench::Figure("ui.dbpage.paint.vs_qlistview", page_ms / list_ms);
    widget.Page().SetActive(false);
  }
  velor::tariff::CloseDatabase();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication is constructed, which is when Qt picks its platform plugin. The
  // final 0 keeps a QT_QPA_PLATFORM that is already set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  velor::tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_ui_dbpage");
  velor::bench::BuildSampleAndFullTariffs(dir, VELOR_SAMPLE_SOURCE);
  {
    // The headless platform lives in its own block, so it is gone before QtPlatform is created for
    // the printing and painting figures.
    velor::ui::headless::Headless ui;
    velor::tariff::TCustomDesc::SetShowErrors(false);
    KeyWalk(dir / "sample");  // warms the OS cache
    const Walk sample = KeyWalk(dir / "sample");
    const Walk big = KeyWalk(dir / "full");
    // The tariffs' rows differ in height, so a page holds a different number
    // of them: the calls per row shown tell size from content.
    std::printf("calls: sample %ld (%.2f per row shown), full %ld (%.2f per row shown)\n",
                sample.calls, double(sample.calls) / double(sample.rows), big.calls,
                double(big.calls) / double(big.rows));
    velor::bench::Figure("ui.dbpage.calls.full_vs_sample",
                         static_cast<double>(big.calls) / static_cast<double>(sample.calls));
    velor::bench::Figure("ui.dbpage.time.full_vs_sample", big.ms / sample.ms);
  }
  {
    velor::ui::qt::QtPlatform platform;
    // Each of the two opens and closes the database itself, so they have to run one after the
    // other.
    PrintFigure(platform, dir / "full");
    PaintFigure(dir / "full");
  }
  fs::remove_all(dir);
  return 0;
}
