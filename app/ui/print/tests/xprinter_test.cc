// The print job on the headless platform: both variants, cancelling, the
// pen and alignment helpers, and what reaches the recording printer.
#include "ui/print/xprinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/errors.h"
#include "ui/headless/headless.h"
#include "ui/headless/test_font.h"
#include "ui/objpage/objpage.h"
#include "ui/objpage/testing/fake_source.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::Cursor;
using ui::headless::Answer;
using ui::headless::DrawOp;
using ui::headless::Headless;

// Each test gets its own headless platform with a 600 dpi printer. A dialog that no queued answer
// meets is a failure, so tests that expect a question must queue its answer beforehand.
class PrintJob : public ::testing::Test {
 protected:
  PrintJob() {
    ui.SetFailureHandler([](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; });
    ui.TestPrinter().Configure("Impresora", 600, {4960, 7016});
  }
  // Valid only once a document has begun; with none recorded there is no last element.
  const ui::headless::PrintedDocument& LastDocument() const { return ui.Documents().back(); }
  // Uses at(), so asking for the window when none is open throws instead of reading past the list.
  ui::headless::HeadlessProgress& Window() { return *ui.ProgressWindows().at(0); }

  Headless ui;
};

TEST_F(PrintJob, HourglassShowsForTheJobsLifeAndFinishSendsIt) {
  {
    // The inner scope destroys the job before the cursor history is compared, so the history
    // covers the job's whole life.
    auto job = TPrintEx::Create("Lista");
    EXPECT_EQ(ui.GetCursor(), Cursor::HourGlass);
    EXPECT_TRUE(job->Printing());
    EXPECT_EQ(job->Title(), "Lista");
    EXPECT_EQ(job->ResolutionY(), 600);
    EXPECT_TRUE(ui.ProgressWindows().empty());
    EXPECT_FALSE(job->Cancelled());
    job->Finish();
  }
  EXPECT_EQ(ui.CursorHistory(), (std::vector<Cursor>{Cursor::HourGlass, Cursor::Default}));
  EXPECT_TRUE(LastDocument().ended);
  EXPECT_FALSE(LastDocument().aborted);
}

TEST_F(PrintJob, ProgressWindowCaptionTextAndCancel) {
  {
    // A null text gives the standard wording with the title in quotes; a bar value of 0 means no
    // bar.
    auto job = TPrintEx::CreateWithProgress("Capitulo 84", nullptr, 0, true);
    ASSERT_EQ(ui.ProgressWindows().size(), 1u);
    EXPECT_EQ(Window().Caption(), "Imprimiendo");
    EXPECT_EQ(Window().Line(0).text, "Imprimiendo el documento  'Capitulo 84'");
    EXPECT_TRUE(Window().CancelButton().present);
    EXPECT_EQ(Window().Bar().kind, ui::BarKind::None);
    EXPECT_TRUE(Window().Visible());
    EXPECT_TRUE(ui.CursorHistory().empty()) << "no hourglass in this variant";
    job->SetProgressText("Otra cosa");
    EXPECT_EQ(Window().Line(0).text, "Otra cosa");
    job->Finish();
  }
  EXPECT_TRUE(ui.ProgressWindows().empty());
  // A text of the caller's, a bar, no button.
  auto job = TPrintEx::CreateWithProgress("T", "Preparando", 2, false);
  EXPECT_EQ(Window().Line(0).text, "Preparando");
  EXPECT_EQ(Window().Bar().kind, ui::BarKind::ProgressBar);
  EXPECT_FALSE(Window().CancelButton().present);
}

TEST_F(PrintJob, CancelAskedNoGoesOnYesCancelsForGood) {
  auto job = TPrintEx::CreateWithProgress("Doc", nullptr, 0, true);
  // The answer must be queued first, because the question comes up and is answered while
  // RequestClose runs.
  ui.Queue(Answer::Result(ui::IDNO));
  Window().RequestClose();
  ASSERT_EQ(ui.Dialogs().size(), 1u);
  EXPECT_EQ(ui.Dialogs()[0].caption, "Imprimiendo");
  EXPECT_EQ(ui.Dialogs()[0].text,
            std::string(Ansi("¿ Cancelar la impresión del documento\r\r   'Doc'   ?")));
  EXPECT_EQ(ui.Dialogs()[0].message.icon, ui::MessageIcon::Question);
  // A No must leave no trace: the job goes on and its window stays open for a later attempt.
  EXPECT_FALSE(job->Cancelled());
  EXPECT_TRUE(Window().Visible());

  ui.Queue(Answer::Result(ui::IDYES));
  Window().RequestClose();
  EXPECT_FALSE(Window().Visible()) << "the window closed; its close handler ran";
  EXPECT_TRUE(job->Cancelled());
  EXPECT_TRUE(job->Cancelled()) << "stays cancelled";
  EXPECT_TRUE(job->Printing()) << "cancelling alone does not abort";
  // Cancelling only sets a state; the job is aborted at the next item report, the point where a
  // print loop looks at it.
  PrintItemProgress(*job, "8471.30");
  EXPECT_FALSE(job->Printing());
  EXPECT_TRUE(LastDocument().aborted);
}

TEST_F(PrintJob, ItemHelperShowsTheCodeAndLeavesOtherPrintersAlone) {
  auto job = TPrintEx::CreateWithProgress("Doc", nullptr, 0, true);
  PrintItemProgress(*job, "8471.30.00");
  EXPECT_EQ(Window().Line(0).text, "Imprimiendo partida 8471.30.00");
  EXPECT_TRUE(job->Printing());
  job->Finish();
  // This is an ordinary printer, not a TPrintEx, so there is no window to update and no cancel to
  // act on; the helper must let its document go on.
  ui::Printer& plain = ui.GlobalPrinter();
  plain.BeginDoc();
  PrintItemProgress(plain, "01");
  EXPECT_TRUE(plain.Printing());
  plain.EndDoc();
}

// A cancel confirmed while a run prints: the next item aborts the job and
// nothing more is drawn.
TEST_F(PrintJob, CancelMidRunStopsThePrintLoop) {
  testing::FakeSource source(30, 500);
  TObjectPage page;
  page.SetSource(&source);
  auto job = TPrintEx::CreateWithProgress("Doc", nullptr, 0, true);
  std::vector<int> items;
  // Reports the item first and records it only if the job still prints, so the item at which the
  // abort happens is left out. Measuring and painting both come through here, so a painted item is
  // recorded twice.
  page.OnPrintItem = [&](TObjectPage&, ui::Printer& printer, TObjectPageItem& item) {
    PrintItemProgress(printer, std::to_string(item.Position()));
    if (printer.Printing()) items.push_back(item.Position());
  };
  int pumps = 0;
  ui.SetPumpHook([&] {
    // The equality is true once only, so one answer is queued and one close requested. Waiting for
    // the sixth pump lets some items through first, so the cancel falls inside the run.
    if (++pumps == 6) {
      ui.Queue(Answer::Result(ui::IDYES));
      Window().RequestClose();
    }
  });
  page.PrintRange(*job, 10, 300);
  // The hook holds references to locals, and `pumps` is destroyed before `job`, so it must be gone
  // before the test ends.
  ui.SetPumpHook(nullptr);
  EXPECT_FALSE(job->Printing());
  EXPECT_TRUE(LastDocument().aborted);
  EXPECT_FALSE(LastDocument().ended);
  ASSERT_FALSE(items.empty());
  // 300 is the end of the requested range, so a lower last position shows that the run stopped
  // early.
  EXPECT_LT(items.back(), 300);
  // Counts the texts on every sheet that was started. An item measured but not painted adds one
  // odd entry to `items`, which the integer division drops: 5 entries stand for 2 drawn texts.
  std::size_t texts = 0;
  for (const auto& sheet : LastDocument().pages)
    for (const DrawOp& op : sheet)
      if (op.kind == DrawOp::Kind::Text) ++texts;
  // Each item is reported twice (measure, then paint) before it is drawn.
  EXPECT_EQ(texts, items.size() / 2);
  // Finish on an aborted job must not turn it into an ended one.
  job->Finish();
  EXPECT_FALSE(LastDocument().ended) << "an aborted job is not sent";
}

// After Finish the document has been sent, so a late abort can change only the job's own state and
// not the recorded document.
TEST_F(PrintJob, AbortJobWhenNotPrintingOnlyMarksCancelled) {
  auto job = TPrintEx::Create("Doc");
  job->Finish();
  job->AbortJob();
  EXPECT_TRUE(job->Cancelled());
  EXPECT_TRUE(LastDocument().ended);
  EXPECT_FALSE(LastDocument().aborted);
}

TEST_F(PrintJob, DestroyedWithoutFinishIsAbortedAndTheExceptionPassesOn) {
  EXPECT_THROW(
      {
        auto job = TPrintEx::CreateWithProgress("Doc", nullptr, 0, true);
        job->GetCanvas().TextOut(0, 0, "medio documento");
        throw std::runtime_error("lectura fallida");
      },
      std::runtime_error);
  // The exception destroys the job while the stack unwinds, and that alone must abort the
  // half-drawn document and remove its window.
  EXPECT_TRUE(LastDocument().aborted);
  EXPECT_FALSE(LastDocument().ended);
  EXPECT_TRUE(ui.ProgressWindows().empty());

  // The hourglass variant puts the cursor back on that path too.
  EXPECT_THROW(
      {
        auto job = TPrintEx::Create("Doc");
        throw std::runtime_error("lectura fallida");
      },
      std::runtime_error);
  EXPECT_TRUE(LastDocument().aborted);
  // The first job had a progress window and set no cursor, so the history holds just the one pair
  // from the second job.
  EXPECT_EQ(ui.CursorHistory(), (std::vector<Cursor>{Cursor::HourGlass, Cursor::Default}));
}

TEST_F(PrintJob, BeginDocFailingRaisesWithCursorAndWindowPutBack) {
  // Takes away the printer the fixture set up, so beginning a document fails.
  ui.TestPrinter().Unconfigure();
  // When the call throws, the caller has no job to destroy, so the failing call itself must put
  // back what it had already changed. The cursor is checked before the second variant runs, and
  // the empty document list shows that neither attempt left a record.
  EXPECT_THROW(TPrintEx::Create("Doc"), ui::PrinterError);
  EXPECT_EQ(ui.CursorHistory(), (std::vector<Cursor>{Cursor::HourGlass, Cursor::Default}));
  EXPECT_THROW(TPrintEx::CreateWithProgress("Doc", nullptr, 0, true), ui::PrinterError);
  EXPECT_TRUE(ui.ProgressWindows().empty());
  EXPECT_TRUE(ui.Documents().empty());
}

// A limit of zero or less means none. The pen moves right by the width of the first line and keeps
// its height, so "AB\nCD" is drawn whole but moves the pen only by the width of "AB".
TEST_F(PrintJob, TextOutLimitedDrawsAtMostMaxLenAndMovesThePen) {
  auto job = TPrintEx::Create("Doc");
  ui::Canvas& canvas = job->GetCanvas();
  const ui::FontMetrics m = ui::headless::TestFontMetrics(canvas.GetFont(), 600);
  const struct {
    const char* what;
    const char* text;
    int max_len;
    std::string drawn;
    std::string measured;  // up to the first line break
  } cases[] = {
      {"no limit", "ABCDE", 0, "ABCDE", "ABCDE"},
      {"a negative limit", "ABCDE", -3, "ABCDE", "ABCDE"},
      {"a limit", "ABCDE", 2, "AB", "AB"},
      {"a text shorter than the limit", "AB", 40, "AB", "AB"},
      {"a line break inside", "AB\nCD", 0, "AB\nCD", "AB"},
  };
  for (const auto& c : cases) {
    ui::headless::RecordingCanvas& rc = static_cast<ui::headless::RecordingCanvas&>(canvas);
    // Drops what the previous case recorded, so that the single text and operation 0 belong to
    // this case.
    rc.TakeOps();
    job->TextOutLimited(100, 50, c.text, c.max_len);
    ASSERT_EQ(rc.Texts(), std::vector<std::string>{c.drawn}) << c.what;
    EXPECT_EQ(rc.Ops()[0].at, (ui::Point{100, 50})) << c.what;
    EXPECT_EQ(canvas.PenPos(), (ui::Point{100 + ui::TextWidth(m, c.measured), 50})) << c.what;
  }
  job->Line(1, 2, 30, 40);
  const DrawOp& line = static_cast<ui::headless::RecordingCanvas&>(canvas).Ops().back();
  EXPECT_EQ(line.kind, DrawOp::Kind::Line);
  EXPECT_EQ(line.at, (ui::Point{1, 2}));
  EXPECT_EQ(line.to, (ui::Point{30, 40}));
}

TEST_F(PrintJob, ApplyTextAlignTable) {
  // The job has set top and left by itself before either alignment field is touched.
  auto job = TPrintEx::Create("Doc");
  EXPECT_EQ(job->GetCanvas().GetTextAlign(), ui::TA_TOP | ui::TA_LEFT) << "after BeginJob";
  const unsigned vertical[] = {ui::TA_TOP, ui::TA_BASELINE, ui::TA_BOTTOM};
  const unsigned horizontal[] = {ui::TA_LEFT, ui::TA_CENTER, ui::TA_RIGHT};
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 3; ++h) {
      job->VerticalAlign = static_cast<std::uint8_t>(v == 2 ? 7 : v);  // any other: bottom
      // 9 stands for a value outside the known ones, which must fall back to right, as 7 does to
      // bottom.
      job->HorizontalAlign = static_cast<std::uint8_t>(h == 2 ? 9 : h);
      // The fields are plain values; this call turns the pair into the canvas flags, so it has to
      // follow each change.
      job->ApplyTextAlign();
      EXPECT_EQ(job->GetCanvas().GetTextAlign(), vertical[v] | horizontal[h]) << v << "," << h;
    }
}

TEST_F(PrintJob, BeginJobPutsThePenHomeAndRealisesTheFontAtThePrinterResolution) {
  // 300 dpi instead of the fixture's 600, so a resolution that was fixed or left from an earlier
  // set-up would show.
  ui.TestPrinter().Configure("Impresora", 300, {2480, 3508});
  auto job = TPrintEx::Create("Doc");
  ui::Canvas& canvas = job->GetCanvas();
  EXPECT_EQ(canvas.PenPos(), (ui::Point{0, 0}));
  EXPECT_EQ(job->ResolutionX(), 300);
  EXPECT_EQ(job->ResolutionY(), 300);
  // The pixel metrics must be those of 300 dpi while the size in points stays the same: only the
  // realised font depends on the printer.
  EXPECT_EQ(canvas.Metrics().tm, ui::headless::TestFontMetrics(canvas.GetFont(), 300).tm);
  EXPECT_EQ(canvas.GetFont().size, ui::Font{}.size) << "the point size is kept";
}

}  // namespace
}  // namespace velor::navi
