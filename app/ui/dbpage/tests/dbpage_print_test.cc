// The listings on the sample, with the page's print events wired as the
// texts window wires them, on the recording printer.
#include "ui/dbpage/dbpage_print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/dberror.h"
#include "dblayer/engine_seam.h"
#include "tariff/codekey.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/dbpage/testing/print_wiring.h"
#include "ui/dbpage/testing/row_fixture.h"
#include "ui/dbpage/tests/sample_fixture.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using testing::KeyOf;
using testing::SampleKeysInRefOrder;
using ui::headless::Answer;

constexpr int kDpi = 300;

// Returns the padded key with its full fixed length, so padding is kept whatever bytes it consists
// of. Callers pass c_str() of the temporary, which lives until the called function has returned.
std::string Key(const char* digits) {
  tariff::TCodeKey key;
  tariff::PadCodeKey(digits, static_cast<int>(std::strlen(digits)), key);
  return std::string(key, tariff::kCodeKeySize);
}

// Joins the sample table, a page and the recording printer, and collects in printed_ the keys of
// the items the page reports, so a test can check both which lines were printed and how the sheets
// look.
class Listings : public testing::SampleTariff {
 protected:
  void SetUp() override {
    testing::SampleTariff::SetUp();
    // A fixed clock keeps time text that reaches the sheets equal from run to run, as the golden
    // files need.
    ui_.SetNow({2026, 12, 15, 16, 5, 0, 0});
    ui_.TestPrinter().Configure("Impresora", kDpi, {2480, 1600});
    source_ = std::make_unique<TDBPageSource>(testing::TextsTable(), tariff::dbTextGetFile());
    source_->CodeColumnWidth =
        MeasureCodeColumn(source_->CodeFonts(), ui_.ScreenCanvas(), source_->DashWidth);
    page_.SetClientSize({500, 400});
    page_.SetSource(source_.get());
    // An item can be reported more than once in a row, so a key is added only when it differs from
    // the one before it.
    testing::WireListingEvents(page_, [this](const TObjectPageItem& item) {
      const std::string key = KeyOf(item);
      if (printed_.empty() || printed_.back() != key) printed_.push_back(key);
    });
  }
  // The page is made inactive while the sample is still there; the base takes that down
  // afterwards.
  void TearDown() override {
    page_.SetActive(false);
    testing::SampleTariff::TearDown();
  }
  // The sample's keys of lines whose code digits start with `prefix`.
  static std::vector<std::string> KeysStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& k : SampleKeysInRefOrder())
      if (k.compare(0, prefix.size(), prefix) == 0) out.push_back(k);
    return out;
  }
  // Covers only the most recent document and needs at least one, so tests call it after a listing
  // that printed.
  std::string DumpDocument() const {
    std::ostringstream out;
    const ui::headless::PrintedDocument& doc = ui_.Documents().back();
    out << "# " << codepage::ToUtf8(codepage::Page::Cp1252, doc.title) << "\n";
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
      out << "## sheet " << i + 1 << "\n" << testing::DumpOps(doc.pages[i]);
    return out.str();
  }
  void ExpectGolden(const char* name) {
    const std::string path = std::string(VELOR_DBPAGE_GOLDEN_DIR) + "/" + name;
    if (std::getenv("VELOR_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << DumpDocument();
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(DumpDocument(), golden.str()) << name;
  }

  std::unique_ptr<TDBPageSource> source_;
  // Declared after the source it points to, so it is destroyed first and never outlives that
  // source.
  TObjectPage page_;
  std::vector<std::string> printed_;
};

TEST_F(Listings, ChapterOverSeveralSheets) {
  // The key lies inside the chapter, yet the whole of chapter 84 is expected: only its first two
  // digits choose the listing. The final true prints without asking first.
  PrintChapter(Key("847130").c_str(), page_, true);
  ASSERT_EQ(ui_.Documents().size(), 1u);
  const auto& doc = ui_.Documents()[0];
  EXPECT_EQ(doc.title, std::string(Ansi("Imprimiendo Capítulo")));
  EXPECT_TRUE(doc.ended);
  EXPECT_GT(doc.pages.size(), 1u);
  EXPECT_EQ(printed_, KeysStarting("84"));
  EXPECT_TRUE(ui_.ProgressWindows().empty());
  ExpectGolden("listing_chapter_84.txt");
}

TEST_F(Listings, HeadingAndTheCurrentView) {
  PrintHeading(Key("84713000").c_str(), page_, true);
  EXPECT_EQ(ui_.Documents().back().title, "Imprimiendo Partida");
  EXPECT_EQ(printed_, KeysStarting("8471"));
  ExpectGolden("listing_heading_8471.txt");

  // The list keeps growing from one document to the next, so it is emptied before the second
  // listing.
  printed_.clear();
  page_.SetActive(true);
  page_.Paint(ui_.TestScreenCanvas());
  // The expected keys are taken from the painted rows before printing starts, so they are what the
  // view held at that moment.
  std::vector<std::string> rows;
  for (int i = 0; i < page_.VisibleCount(); ++i) rows.push_back(KeyOf(*page_.Row(i).Item));
  PrintCurrentView(page_, true);
  EXPECT_EQ(ui_.Documents().back().title, "Imprimiendo Partida");
  EXPECT_EQ(printed_, rows);
  ExpectGolden("listing_view.txt");
}

// Chapter 84 on sheets of many heights, so that sheet ends fall on every
// kind of line: a chapter row, or a line whose next line is indented deeper
// (the heading of it), never ends a sheet with that next line on the next.
TEST_F(Listings, NoSheetEndsWithAHeadingOfTheNextLine) {
  struct Line {
    std::string key;
    int level = 0;   // code length / 2
    int indent = 0;  // indent marks
    int sheet = 0;
  };
  std::vector<Line> lines;
  // This replaces the fixture's own events, so printed_ stays empty in this test and the lines are
  // collected here instead.
  testing::WireListingEvents(page_, [&](const TObjectPageItem& item) {
    const auto& row = dynamic_cast<const TDBPageItem&>(item);
    const std::string key = KeyOf(item);
    // The item's second event comes once its sheet is decided.
    if (lines.empty() || lines.back().key != key) lines.push_back({key, row.Level(), 0, 0});
    lines.back().indent = row.Desc().Level();
    // Overwritten at each report of the same item, so the value that stays is the sheet of the
    // last one.
    lines.back().sheet = ui_.TestPrinter().PageNumber();
  });
  int kept_over = 0;  // headings that start a sheet
  for (int height = 1000; height <= 2000; height += 50) {
    SCOPED_TRACE("sheet height " + std::to_string(height));
    lines.clear();
    ui_.TestPrinter().Configure("Impresora", kDpi, {2480, height});
    PrintChapter(Key("84").c_str(), page_, true);
    ASSERT_TRUE(ui_.Documents().back().ended);
    ASSERT_GT(ui_.Documents().back().pages.size(), 1u);
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const Line& heading = lines[i];
      const Line& next = lines[i + 1];
      // A chapter row always counts as a heading; another line counts only if the next is indented
      // deeper. One dash followed by two dashes is checked, two dashes followed by two are passed
      // over.
      if (heading.level != 1 && next.indent <= heading.indent) continue;
      // A heading that starts its sheet (the chapter row with its banners on
      // a short sheet) is where it can be.
      if (i == 0 || lines[i - 1].sheet != heading.sheet) {
        ++kept_over;
        continue;
      }
      EXPECT_EQ(heading.sheet, next.sheet) << heading.key << " heads " << next.key;
    }
  }
  EXPECT_GT(kept_over, 1) << "no sheet height put a heading at a sheet's top";
}

TEST_F(Listings, AChapterEndingAtTheTablesLastLine) {
  // Here the walk stops because the table has no further line, not because a line of another
  // chapter follows.
  PrintChapter(Key("97").c_str(), page_, true);
  ASSERT_FALSE(printed_.empty());
  EXPECT_EQ(printed_.back(), SampleKeysInRefOrder().back());
  EXPECT_EQ(printed_, KeysStarting("97"));
  EXPECT_TRUE(ui_.Documents().back().ended);
}

TEST_F(Listings, AChapterNotFoundWarnsWithTheKeysDigitsAndPrintsNothing) {
  // The answer to the warning box is queued before the call that opens it.
  ui_.Queue(Answer::Result(ui::IDOK));
  PrintChapter(Key("0512").c_str(), page_, true);
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  // The message carries only the chapter digits, "05" out of "0512".
  EXPECT_EQ(ui_.Dialogs()[0].text, std::string(Ansi("Error leyendo código de textos [05]")));
  EXPECT_TRUE(ui_.Documents().empty());
}

TEST_F(Listings, TheQuestionAndWhichPagesPrint) {
  ui_.Queue(Answer::Result(ui::IDNO));
  PrintChapter(Key("84").c_str(), page_, false);
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].text,
            std::string(Ansi("¿Desea imprimir el capítulo en el dispositivo Impresora?")));
  EXPECT_TRUE(ui_.Documents().empty());

  // A page over a code list has no table positions to walk.
  tariff::TSCodeList list;
  // The source is built on a pointer to this list, which is declared first and so outlives it.
  list.Add(0, Key("84").c_str());
  TDBCustomPageList over_list(&list);
  page_.SetSource(&over_list);
  PrintChapter(Key("84").c_str(), page_, true);
  PrintHeading(Key("8471").c_str(), page_, true);
  EXPECT_TRUE(ui_.Documents().empty());
  EXPECT_EQ(ui_.Dialogs().size(), 1u);
  // The source over the list is local, so the page goes back to the fixture's source before the
  // local one is destroyed.
  page_.SetSource(source_.get());
}

TEST_F(Listings, ACancelMidChapterAbortsTheJob) {
  int pumps = 0;
  ui_.SetPumpHook([&] {
    // Acts once, at the eighth pump, when some lines are already printed but the chapter is not
    // finished. The yes is queued before the close request, so it is ready when the question
    // comes.
    if (++pumps == 8 && !ui_.ProgressWindows().empty()) {
      ui_.Queue(Answer::Result(ui::IDYES));
      ui_.ProgressWindows()[0]->RequestClose();
    }
  });
  PrintChapter(Key("84").c_str(), page_, true);
  // The hook refers to the local counter, so it is removed while that counter still exists.
  ui_.SetPumpHook(nullptr);
  const auto& doc = ui_.Documents().back();
  EXPECT_TRUE(doc.aborted);
  EXPECT_FALSE(doc.ended);
  EXPECT_FALSE(printed_.empty());
  EXPECT_LT(printed_.size(), KeysStarting("84").size());
}

// An engine read failing in the middle of the run: the job is aborted, not
// sent, and the failure reaches the caller.
TEST_F(Listings, AReadFailureMidRunAbortsTheJobAndPassesOn) {
  struct FailLater : dblayer::DbEngine {
    int left = 0;
    std::int32_t ReadPositionedRecord(DbHandle* h, std::uint32_t p, void* b, std::uint16_t s,
                                      std::uint16_t* l, std::uint16_t o, std::uint16_t c) override {
      // With left at 4, four reads go through to the real engine, and the fifth and later ones
      // return error 30.
      if (--left < 0) return 30;
      return DbEngine::ReadPositionedRecord(h, p, b, s, l, o, c);
    }
  } failing;
  failing.left = 4;
  dblayer::SetEngine(&failing);
  // EXPECT_THROW lets the test go on after a mismatch, so the line below still withdraws the
  // pointer to the local engine.
  EXPECT_THROW(PrintChapter(Key("84").c_str(), page_, true), dblayer::EDBError);
  dblayer::SetEngine(nullptr);
  ASSERT_EQ(ui_.Documents().size(), 1u);
  EXPECT_TRUE(ui_.Documents()[0].aborted);
  EXPECT_FALSE(ui_.Documents()[0].ended);
  EXPECT_TRUE(ui_.ProgressWindows().empty());
  // Something was printed before the failure, which shows that it struck during the run and not at
  // its first read.
  EXPECT_FALSE(printed_.empty());
}

}  // namespace
}  // namespace velor::navi
