// Rows of the page views on the headless canvas: golden display lists of
// every kind of row on screen and on paper, the height rules, the paint
// data and the code column.
#include "ui/dbpage/dbpage_item.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/tstring.h"
#include "tariff/sections.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/dbpage/testing/row_fixture.h"
#include "ui/draw_text.h"
#include "ui/headless/headless.h"
#include "ui/headless/test_font.h"
#include "ui/objpage/objpage.h"

namespace velor::navi {
namespace {

using testing::DumpOps;
using testing::MakeDesc;
using ui::headless::DrawOp;
using ui::headless::RecordingCanvas;

constexpr int kScreenDpi = 96;
// Draw scales this width with the resolution: 480 at 96 dpi becomes 1500 at 300 dpi and 3000 at
// 600 dpi, so a row has the same proportions on each medium.
constexpr int kRowWidth = 480;  // at the screen's resolution

struct RowKind {
  const char* name;
  const char* digits;
  char marker;
  const char* text;
  unsigned flags = 0;
  bool show_chapter = true;
  bool show_notas = true;
  // Also false for chapter rows painted with their banners, because the height formula that reads
  // this flag has no banner part.
  bool single_line = true;  // code and text take one line each
};

// The order and the names go into the golden files as section headings, so adding, moving or
// renaming an entry means writing those files again. The tests that loop over this table pick up a
// new entry by themselves.
const RowKind kKinds[] = {
    {"text line (no display code)", "84", '!', "Las demás máquinas:"},
    {"chapter, ShowChapter off", "84", ' ', "REACTORES NUCLEARES, CALDERAS", 0, false},
    {"heading", "8471", ' ', "Máquinas automáticas"},
    {"subheading, one dash", "847130", ' ', "-Portátiles"},
    {"level 4, two dashes", "84713000", ' ', "--De peso inferior o igual a 10 kg"},
    {"level 5, three dashes", "8471300000", ' ', "---Los demás"},
    {"four dashes", "8471300000", ' ', "----Cuatro guiones"},
    {"chapter opening a section", "84", ' ', "REACTORES NUCLEARES, CALDERAS", 0, true, true, false},
    {"chapter opening none", "85", ' ', "MÁQUINAS, APARATOS Y MATERIAL ELÉCTRICO", 0, true, true,
     false},
    {"selected", "84713000", ' ', "--De peso inferior", opSelected | opFocused},
    {"notes, ShowNotas on", "0101210000", ' ', "--Reproductores de raza pura (1)"},
    {"notes, ShowNotas off", "0101210000", ' ', "--Reproductores de raza pura (1)", 0, true, false},
    {"marked code", "0901210000", '\x80', "--Sin descafeinar"},
    {"marked code, selected", "0901210000", '\x80', "--Sin descafeinar", opSelected},
    {"the extra line", "0901210000", '\x7F', "Texto de la línea adicional"},
    {"wrapping description", "8471300000", ' ',
     "---Máquinas automáticas para tratamiento o procesamiento de datos, portátiles, de peso "
     "inferior o igual a 10 kg, que estén constituidas, al menos, por una unidad central de "
     "proceso, un teclado y un visualizador",
     0, true, true, false},
    {"accented text", "0106", ' ', "Ñandúes, pingüinos y cóndores, ¿vivos?"},
};

// Where a row is drawn: the screen, or paper at a printer's resolution.
struct Medium {
  const char* golden;  // file under the golden folder
  int dpi;
  bool paper;
};
// The screen entry has to stay first, because the test of the screen colours takes it by index.
const Medium kMedia[] = {
    {"rows_screen.txt", kScreenDpi, false},
    {"rows_paper_300.txt", 300, true},
    {"rows_paper_600.txt", 600, true},
};

// Height of one text line in the test font, with the external leading included; the expected row
// heights are built from this value.
int LineHeight(const ui::Font& font, int dpi) {
  const ui::TextMetrics tm = ui::headless::TestFontMetrics(font, dpi).tm;
  return tm.height + tm.external_leading;
}

// Holds one source whose settings stay at their defaults except for the two switches that Draw
// sets. The section titles and the description state are process-wide, so the constructor sets
// them up and the destructor undoes them for the next test.
class DbPageRows : public ::testing::Test {
 protected:
  // The source gets no description maker and no table, because the tests build each item
  // themselves from a decoded record and never ask the source for one. The code column is measured
  // once on the screen canvas, and painting on paper starts from the same two widths.
  DbPageRows() : source(nullptr, nullptr) {
    tariff::LoadSectionTitles();
    tariff::TCustomDesc::SetShowErrors(true);
    source.CodeColumnWidth =
        MeasureCodeColumn(source.CodeFonts(), ui.ScreenCanvas(), source.DashWidth);
  }
  ~DbPageRows() override {
    tariff::FreeSectionTitles();
    tariff::ResetDescState();
  }
  // Measures and paints `kind` on a fresh canvas; returns the painted height
  // and leaves the display list in `canvas`.
  struct Drawn {
    int height;
    int painted;
    std::vector<DrawOp> ops;
  };
  // Leaves the ShowChapter and ShowNotas values of `kind` set on the shared source, so a later use
  // of the source in the same test sees them until the next call.
  Drawn Draw(const RowKind& kind, const Medium& medium) {
    source.ShowChapter = kind.show_chapter;
    source.ShowNotas = kind.show_notas;
    TDBPageItem item(MakeDesc(kind.digits, kind.marker, kind.text), &source);
    RecordingCanvas canvas(medium.dpi, medium.dpi);
    // The resolution alone does not make a canvas a printer, so paper is marked through the device
    // kind, before anything is measured.
    if (medium.paper) canvas.SetDevice(ui::DeviceKind::Printer);
    const int width = kRowWidth * medium.dpi / kScreenDpi;
    // The bottom of 1 << 20 leaves practically unlimited room, so the measured height comes from
    // the row's contents and not from the box.
    const ui::Rect top{0, 0, width, 1 << 20};
    const int height = item.Height(page, top, canvas);
    // Discards what measuring may have recorded, so the list returned below holds the calls of
    // PaintRow alone.
    canvas.TakeOps();
    // Paints into a box of exactly the measured height; comparing the two numbers later shows
    // whether Height and PaintRow agree.
    const int painted = item.PaintRow(page, {0, 0, width, height}, false, kind.flags, canvas);
    return {height, painted, canvas.TakeOps()};
  }

  // Declared before the page and the source, so it is constructed ahead of them and destroyed
  // after them; the constructor body already needs its screen canvas.
  ui::headless::Headless ui;
  TObjectPage page;
  TDBPageSource source;
};

std::string GoldenPath(const char* name) {
  return std::string(VELOR_DBPAGE_GOLDEN_DIR) + "/" + name;
}

// Compares the complete dump of every row kind with one stored file per medium. With
// VELOR_UPDATE_GOLDEN set the files are written and nothing is compared, so such a run passes
// whatever was drawn, and the new files have to be read through by hand.
TEST_F(DbPageRows, GoldenDisplayListsOnScreenAndOnPaper) {
  for (const Medium& medium : kMedia) {
    std::ostringstream dump;
    for (const RowKind& kind : kKinds) {
      const Drawn d = Draw(kind, medium);
      dump << "## " << kind.name << " (height " << d.height << ")\n" << DumpOps(d.ops);
    }
    const std::string path = GoldenPath(medium.golden);
    if (std::getenv("VELOR_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << dump.str();
      continue;
    }
    // Binary mode here and in the writing branch keeps line ends untouched, so the comparison is
    // exact on each platform.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(dump.str(), golden.str()) << medium.golden;
  }
}

TEST_F(DbPageRows, HeightIsWhatPaintGivesAndFollowsTheRowFormula) {
  for (const Medium& medium : kMedia) {
    // The whole-number scale of the row's pixel settings: 1 at 96 dpi, 3 at 300 dpi (3.125 cut
    // down) and 6 at 600 dpi. The maximum keeps it from falling to 0 below 96 dpi.
    const int s = std::max(medium.dpi, kScreenDpi) / kScreenDpi;
    for (const RowKind& kind : kKinds) {
      const Drawn d = Draw(kind, medium);
      EXPECT_EQ(d.height, d.painted) << kind.name << " at " << medium.dpi;
      if (!kind.single_line) continue;
      TDBPageItem item(MakeDesc(kind.digits, kind.marker, kind.text), &source);
      const int level = item.Level();
      int tallest = LineHeight(source.GetDescFont(level).Font, medium.dpi);
      // A row without a display code has an empty code field, and then only the description font
      // decides the height; otherwise the taller of the two fonts does.
      if (item.Desc().Line().code[0] != 0)
        tallest = std::max(tallest, LineHeight(source.GetCodeFont(level).Font, medium.dpi));
      // The spacing counts twice, above and below. For a level 2 row with the default spacing of
      // 20, paper at 300 dpi gives 2 * 20 * 3 = 120 pixels plus the tallest line.
      EXPECT_EQ(d.height, 2 * source.GetInterLine(level) * s + tallest)
          << kind.name << " at " << medium.dpi;
    }
  }
}

TEST_F(DbPageRows, ChapterRowsAddBannersRulesAndTheSectionTitle) {
  // The parsed form of the default ChapterFont text, Arial at size 11 in the highlight colour; it
  // has to follow that default if the default changes.
  const ui::Font banner_font{"Arial", 11, 0, ui::clHighlight};
  for (const Medium& medium : kMedia) {
    const int s = std::max(medium.dpi, kScreenDpi) / kScreenDpi;
    const int banner = LineHeight(banner_font, medium.dpi);
    const int ch = source.ChapterHeight * s;
    // One chapter that opens a section and one that does not, so both the height with a section
    // title and the height without it are checked.
    for (const char* chapter : {"84", "85"}) {
      RowKind on{"on", chapter, ' ', "TEXTO"};
      RowKind off = on;
      off.show_chapter = false;
      // Starts from the same row painted without banners and adds what the banners take. At 300
      // dpi s is 3 and the default ChapterHeight of 10 gives ch = 30, so the extra is 60 + banner
      // + 9 pixels.
      int expected = Draw(off, medium).height + 2 * ch + banner + 3 * s;
      foundation::TString title;
      if (tariff::GetSectionTitle(std::atoi(chapter), title)) {
        // The title is laid out in the row width less 10 scaled pixels, which at 300 dpi is 1500 -
        // 30 = 1470. It may wrap to several lines, so its height comes from a real layout and not
        // from one line height.
        const int width = kRowWidth * medium.dpi / kScreenDpi - 10 * s;
        const std::string text = std::string(codepage::Ansi("Sección ")) + title.Str();
        const ui::TextLayout layout = ui::LayoutText(
            ui::headless::TestFontMetrics(banner_font, medium.dpi), text, {0, 0, width, 1 << 20},
            ui::DT_WORDBREAK | ui::DT_EXPANDTABS | ui::DT_EXTERNALLEADING | ui::DT_CENTER);
        // A section title brings one more ChapterHeight of space besides its own text.
        expected += ch + layout.height;
      }
      EXPECT_EQ(Draw(on, medium).height, expected) << chapter << " at " << medium.dpi;
    }
  }
}

TEST_F(DbPageRows, PaperGetsNoBackgroundsBoxesOrFramesAndThickRules) {
  for (const Medium& medium : kMedia) {
    if (!medium.paper) continue;
    for (const RowKind& kind : kKinds) {
      for (const DrawOp& op : Draw(kind, medium).ops) {
        EXPECT_NE(op.kind, DrawOp::Kind::Fill) << kind.name;
        // The pen is 2 wide at both paper resolutions; unlike the spacing it does not grow with
        // the dpi.
        if (op.kind == DrawOp::Kind::Line) EXPECT_EQ(op.pen_width, 2) << kind.name;
        if (op.kind == DrawOp::Kind::Text) {
          EXPECT_TRUE(op.transparent) << kind.name;
          EXPECT_NE(op.text_color, source.RangeColor) << kind.name << ": no range colour on paper";
        }
      }
    }
  }
}

// What the screen shows of selection, marks and notes, read from the list.
TEST_F(DbPageRows, ScreenColoursOfSelectionMarksAndNotes) {
  const Medium screen = kMedia[0];
  // Finds the code by its dot, as in 0901.21.00.00, so the descriptions used with it must contain
  // no dot. With no match it returns a default DrawOp, and the colour checks then judge that empty
  // value.
  auto code_run = [&](const RowKind& kind) {
    for (const DrawOp& op : Draw(kind, screen).ops)
      if (op.kind == DrawOp::Kind::Text && op.text.find('.') != std::string::npos) return op;
    return DrawOp{};
  };
  // The description is the last text drawn, followed by at most one call that is not text; in that
  // case the call before it is taken. A change to the order of painting at the end of a row breaks
  // this lookup.
  auto desc_run = [&](const RowKind& kind) {
    const std::vector<DrawOp> ops = Draw(kind, screen).ops;
    return ops.back().kind == DrawOp::Kind::Text ? ops.back() : ops[ops.size() - 2];
  };
  const RowKind marked{"marked", "0901210000", '\x80', "--Sin descafeinar"};
  RowKind marked_selected = marked;
  marked_selected.flags = opSelected;
  const RowKind extra{"extra", "0901210000", '\x7F', "Texto"};
  EXPECT_EQ(code_run(marked).text_color, source.RangeColor);
  // Selection wins over the mark: the same marked code gives up the range colour for the selected
  // text colour.
  EXPECT_EQ(code_run(marked_selected).text_color, source.CodeSelectedFG);
  EXPECT_FALSE(code_run(marked_selected).transparent) << "selected code on its box colour";
  EXPECT_EQ(code_run(marked_selected).back_color, source.CodeSelectedBG);
  // The 7F marker, unlike 80, leaves the code in the normal text colour.
  EXPECT_EQ(code_run(extra).text_color, ui::clWindowText);

  RowKind notes{"notes", "0101210000", ' ', "--Reproductores (1)"};
  // The (1) at the end of the text is what makes this a text with notes, and the default NotasFont
  // "i" then turns the plain style into italic.
  EXPECT_EQ(desc_run(notes).font.style, ui::kItalic);
  EXPECT_EQ(desc_run(notes).text_color, source.NotasFG);
  notes.show_notas = false;
  EXPECT_EQ(desc_run(notes).font.style, 0);
  EXPECT_EQ(desc_run(notes).text_color, ui::clWindowText);

  // A selected row's description is framed in the text colour.
  RowKind selected{"selected", "84713000", ' ', "--Texto", opSelected};
  // The frame is drawn as one fill per edge, so counting works only while nothing else in the row
  // is filled with the text colour.
  int frames = 0;
  for (const DrawOp& op : Draw(selected, screen).ops)
    if (op.kind == DrawOp::Kind::Fill && op.brush_color == ui::clWindowText) ++frames;
  EXPECT_EQ(frames, 4) << "four edges of one frame";
}

// Each case changes a few settings and lists the complete paint data it should lead to. The
// expected values are initialized by position, so reordering the fields of TPaintData silently
// changes what the entries mean.
TEST(DbPagePaintData, Table) {
  ui::headless::Headless gui;
  TDBPageSource source(nullptr, nullptr);
  const struct {
    const char* what;
    const char* digits;
    const char* text;
    unsigned flags;
    std::function<void(TDBPageSource&)> set;
    TPaintData expected;
  } cases[] = {
      {"a chapter row",
       "84",
       "TEXTO",
       0,
       nullptr,
       {ui::clWindow, ui::clWindow, "Arial@12bclGreen", "Arial@12bclGreen", "Arial@11clHighLight",
        true, 10, 0, ui::clRed}},
      {"ShowChapter off",
       "84",
       "TEXTO",
       0,
       [](TDBPageSource& s) { s.ShowChapter = false; },
       {ui::clWindow, ui::clWindow, "Arial@12bclGreen", "Arial@12bclGreen", "", false, 0, 0,
        ui::clRed}},
      {"a text line: always an @",
       "84",
       "Texto",
       0,
       nullptr,
       {ui::clWindow, ui::clWindow, "Arial@10clWindowText", "Arial@10clWindowText", "", false, 0, 0,
        ui::clRed}},
      {"selected",
       "847130",
       "-Texto",
       opSelected,
       nullptr,
       {ui::clHighlight, ui::clWindow, "Arial@10clHighlightText", "Arial@10clWindowText", "", false,
        0, opSelected, ui::clRed}},
      {"notes: styles added, colour replaced",
       "8471",
       "Texto (3)",
       0,
       nullptr,
       {ui::clWindow, ui::clWindow, "Arial@10bclWindowText", "Arial@10biclBlue", "", false, 0, 0,
        ui::clRed}},
      {"notes with ShowNotas off",
       "8471",
       "Texto (3)",
       0,
       [](TDBPageSource& s) { s.ShowNotas = false; },
       {ui::clWindow, ui::clWindow, "Arial@10bclWindowText", "Arial@10bclWindowText", "", false, 0,
        0, ui::clRed}},
      {"other settings",
       "8471",
       "Texto (3)",
       0,
       [](TDBPageSource& s) {
         // The note styles are added to those of the font, not put in their place: the bold
         // description font at level 2 ends up as "bus", while the colour after it is replaced.
         s.NotasFont = "us";
         s.NotasFG = ui::clGreen;
         s.RangeColor = ui::clBlue;
         s.CodeBG = ui::clYellow;
         s.DescBG = ui::clAqua;
         // Level 2 is the level of the four-digit code 8471. Only the code font is set, so the
         // description keeps its own face and size.
         s.SetCodeFont(2, {{"Font 3D", 9, ui::kItalic, ui::clMaroon}, true});
       },
       {ui::clYellow, ui::clAqua, "Font 3D@9iclMaroon", "Arial@10busclGreen", "", false, 0, 0,
        ui::clBlue}},
  };
  for (const auto& c : cases) {
    // A new source for each case keeps the settings changed by one case from reaching the next.
    TDBPageSource s(nullptr, nullptr);
    if (c.set) c.set(s);
    // Only the exact text "Texto" gets the text line marker; "TEXTO" and "-Texto" differ from it
    // and stay ordinary rows.
    const char marker = std::string(c.text) == "Texto" ? '!' : ' ';
    TDBPageItem item(MakeDesc(c.digits, marker, c.text), &s);
    TPaintData d;
    // The flags go in before the call, because PaintData chooses the selected colours from them.
    d.Flags = c.flags;
    s.PaintData(item, d);
    const TPaintData& e = c.expected;
    EXPECT_EQ(d.CodeBG, e.CodeBG) << c.what;
    EXPECT_EQ(d.DescBG, e.DescBG) << c.what;
    EXPECT_EQ(d.CodeFont, e.CodeFont) << c.what;
    EXPECT_EQ(d.DescFont, e.DescFont) << c.what;
    EXPECT_EQ(d.ChapterFont, e.ChapterFont) << c.what;
    EXPECT_EQ(d.ShowChapterLine, e.ShowChapterLine) << c.what;
    EXPECT_EQ(d.ChapterHeight, e.ChapterHeight) << c.what;
    EXPECT_EQ(d.Flags, e.Flags) << c.what;
    EXPECT_EQ(d.RangeColor, e.RangeColor) << c.what;
  }
}

// Recomputes the column from the test font's own advances and compares it with the measured one
// for all levels counted, for levels 1 and 2 only, and for none.
TEST(DbPageCodeColumn, CountedLevelsWidestSampleAndTheWidestM) {
  ui::headless::Headless gui;
  const char* const samples[] = {"", "88", "88.88", "8888.88", "8888.88.88", "8888.88.88.88"};
  TDBPageSource all(nullptr, nullptr);
  PageFonts two = all.CodeFonts();
  for (int n = 0; n < kPageLevels; ++n) two[n].Counted = n == 1 || n == 2;
  PageFonts none = all.CodeFonts();
  for (auto& e : none) e.Counted = false;

  for (const PageFonts* fonts : std::vector<const PageFonts*>{&all.CodeFonts(), &two, &none}) {
    // The oracle: the test font's advances.
    int widest = 0;
    int widest_m = 0;
    // Starts at -1 like dash_width below, so with no level counted the comparison proves that the
    // caller's value was left alone; the expected column width is then 0.
    int dash = -1;
    for (int n = 0; n < kPageLevels; ++n) {
      if (!(*fonts)[n].Counted) continue;
      const ui::FontMetrics m = ui::headless::TestFontMetrics((*fonts)[n].Font, kScreenDpi);
      // The strict comparison lets the first level win when two fonts have an equally wide "M",
      // which matters because their average widths may differ.
      if (ui::TextWidth(m, "M") > widest_m) {
        widest_m = ui::TextWidth(m, "M");
        dash = m.tm.ave_char_width;
      }
      // The widest sample and the widest "M" are tracked apart and may come from different levels;
      // the column is their sum.
      widest = std::max(widest, ui::TextWidth(m, samples[n]));
    }
    int dash_width = -1;
    EXPECT_EQ(MeasureCodeColumn(*fonts, gui.ScreenCanvas(), dash_width), widest + widest_m);
    EXPECT_EQ(dash_width, dash);
  }
  // The level-1 font (Arial 12 bold) has the widest "M" of all.
  int dash_width = 0;
  MeasureCodeColumn(all.CodeFonts(), gui.ScreenCanvas(), dash_width);
  EXPECT_EQ(dash_width,
            ui::headless::TestFontMetrics(all.GetCodeFont(1).Font, kScreenDpi).tm.ave_char_width);
}

}  // namespace
}  // namespace velor::navi
