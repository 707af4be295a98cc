// The texts of the sample in the Qt host of the paged list control, moved by
// keys through chapter 84 (screens/dbpage.png), and chapter 84 printed
// through the Qt printer to a PDF whose first page is rendered to
// screens/print_chapter.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/sections.h"
#include "ui/dbpage/dbpage_print.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/dbpage/testing/print_wiring.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;

// A null item gives an empty key, so a page with nothing selected fails a comparison instead of
// crashing it. The cast holds because the items compared here come from a TDBPageSource.
std::string KeyOf(const TObjectPageItem* item) {
  return item ? std::string(static_cast<const TDBPageItem*>(item)->Desc().Key(), 11) : "";
}

// Pixels that are not white.
int Inked(const QImage& image) {
  // Lightness runs from 0 to 255 and a pixel counts only below 200, so pale grey edges of text are
  // left out along with the white background.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 200) ++n;
  return n;
}

class DbPageQt : public ui::qt::test::QtPlatformTest {
 protected:
  // The source comes last because it is given the text file of the database opened just above;
  // TearDown releases everything in the reverse order.
  void SetUp() override {
    tariff::ResetTariffState();
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    tariff::LoadSectionTitles();
    source = std::make_unique<TDBPageSource>([] { return std::make_unique<tariff::TDesc>(); },
                                             tariff::dbTextGetFile());
    source->CodeColumnWidth =
        MeasureCodeColumn(source->CodeFonts(), ui::Platform().ScreenCanvas(), source->DashWidth);
  }
  void TearDown() override {
    source.reset();
    tariff::FreeSectionTitles();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
  }
  // The page's item of chapter 84's line.
  std::unique_ptr<TObjectPageItem> Chapter84() {
    // Goes from chapter number to padded key, then to the description, whose line id serves as the
    // item's position. The check is EXPECT_TRUE because an ASSERT cannot be used in a function
    // that returns a value.
    tariff::TDesc desc;
    tariff::TCodeKey key;
    tariff::ChapterCodeKey(84, key);
    EXPECT_TRUE(desc.ReadCode(key));
    return source->ItemAt(static_cast<int>(desc.Line().id));
  }

  // Pages hold only a raw pointer to this; each test's widget or page is a local and is gone
  // before TearDown resets it.
  std::unique_ptr<TDBPageSource> source;
};

TEST_F(DbPageQt, KeysMoveThroughChapter84) {
  ObjectPageWidget w;
  w.Page().SetSource(source.get());
  w.resize(640, 420);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.Page().SetActive(true);
  w.setFocus();
  QApplication::processEvents();
  QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  // Compared by key, since Last() builds a new item and its pointer could not equal the selected
  // one.
  EXPECT_EQ(KeyOf(w.Page().Selected()), KeyOf(source->Last().get()));
  QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(KeyOf(w.Page().Selected()), KeyOf(source->First().get()));
  QTest::keyClick(&w, Qt::Key_PageDown);
  QApplication::processEvents();
  EXPECT_NE(KeyOf(w.Page().Selected()), KeyOf(source->First().get()));

  auto chapter = Chapter84();
  ASSERT_TRUE(chapter);
  w.Page().GotoItem(chapter.get());
  QApplication::processEvents();
  for (int i = 0; i < 3; ++i) QTest::keyClick(&w, Qt::Key_Down);
  QApplication::processEvents();
  // With no selection this is empty, and substr(0, 2) then gives an empty string that fails the
  // check without throwing.
  const std::string selected = KeyOf(w.Page().Selected());
  EXPECT_EQ(selected.substr(0, 2), "84") << "still inside chapter 84";
  EXPECT_NE(selected, KeyOf(chapter.get()));

  const QImage image = w.grab().toImage();
  EXPECT_GT(Inked(image), 1000) << "rows were painted";
  const QString path = QString(VELOR_SCREENS_DIR) + "/dbpage.png";
  ASSERT_TRUE(image.save(path));
  std::printf("screen saved: %s\n", path.toUtf8().constData());
  w.Page().SetActive(false);
}

TEST_F(DbPageQt, Chapter84PrintedToPdf) {
  const std::string pdf = std::string(VELOR_SCREENS_DIR) + "/print_chapter.pdf";
  // Removing the PDF of an earlier run lets the later existence check prove that this job wrote
  // one.
  fs::remove(pdf);
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  TObjectPage page;
  page.SetSource(source.get());
  testing::WireListingEvents(page);
  int sheets = 0;
  // The wired handler is copied before it is replaced, so the wrapper can count a sheet and still
  // print its header; calling page.OnPrintHeader from inside would recurse.
  auto header = page.OnPrintHeader;
  page.OnPrintHeader = [&](TObjectPage& p, ui::Printer& printer, ui::Rect& r) {
    ++sheets;
    header(p, printer, r);
  };
  auto chapter = Chapter84();
  ASSERT_TRUE(chapter);
  PrintChapter(static_cast<TDBPageItem&>(*chapter).Desc().Key(), page, true);
  platform.QtGlobalPrinter().SetPdfOutput("");
  ASSERT_TRUE(fs::exists(pdf));
  ASSERT_GT(sheets, 0);

  const std::string info = pdf + ".info";
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()), 0);
  std::ifstream in(info);
  std::string line;
  // Stays -1 when no "Pages:" line turns up, which cannot equal the positive sheet count. For
  // "Pages:   3", substr(6) drops the label and stoi skips the blanks, giving 3.
  int pages = -1;
  while (std::getline(in, line))
    if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
  EXPECT_EQ(pages, sheets) << "one PDF page per sheet of the job";

  // Given without an extension: with -singlefile, pdftoppm appends ".png" itself and adds no page
  // number.
  const std::string png = std::string(VELOR_SCREENS_DIR) + "/print_chapter";
  ASSERT_EQ(std::system(
                ("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'").c_str()),
            0);
  QImage page1(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page1.isNull());
  EXPECT_GT(Inked(page1), 2000) << "the first sheet is not blank";
  std::printf("print saved: %s.png\n", png.c_str());
}

}  // namespace
}  // namespace velor::navi
