// ObjectPageWidget under the offscreen platform with QTest: keys and clicks
// move and mark, the highlight is painted where the page puts the selection,
// the bar and the aligned children are placed, and an error of the source
// shows the error box while the page stays usable. The picture is saved as
// screens/objpage.png.
#include "ui/objpage/qt/objpage_widget.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <set>
#include <string>

#include "ui/color.h"
#include "ui/objpage/testing/fake_source.h"
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using testing::FakeSource;
using testing::kNext;
using testing::kSlots;

// The source is a member of the fixture and the widgets are locals of the test bodies, so the
// source outlives the page and its items, whose destructors write to it.
class ObjectPageWidgetTest : public ui::qt::test::QtPlatformTest {
 protected:
  // The font and the source are set before the window is shown, and the page is made active only
  // once the window is exposed and has its size. At 200 pixels high, without a header, ten rows of
  // 20 pixels fit. A failed ASSERT leaves this helper only, and the calling test goes on.
  void Show(ObjectPageWidget& w) {
    w.Page().SetFont({"Arial", 10, 0, ui::clWindowText});
    w.Page().SetSource(&source);
    w.resize(320, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.Page().SetActive(true);
    w.setFocus();
    QApplication::processEvents();
  }
  int SelectedPosition(ObjectPageWidget& w) {
    // Positions start at 10, so -1 can stand for no selection.
    TObjectPageItem* item = w.Page().Selected();
    return item ? item->Position() : -1;
  }
  // The centre of a row, in widget coordinates.
  QPoint RowCentre(ObjectPageWidget& w, int row) {
    // The row's top is in the page's client coordinates. They match the widget's only while the
    // page has no frame, so a test with bsSingle adds the frame's 2 pixels itself.
    const TObjectPageListItem& r = w.Page().Row(row);
    return {w.Page().ContentRect().left + 40, r.Top + r.Height / 2};
  }

  // A hundred items of 20 pixels, with positions 10 to 1000.
  FakeSource source{100, 20};
};

TEST_F(ObjectPageWidgetTest, KeysAndClicksMoveMarkAndPaintTheHighlight) {
  ObjectPageWidget w;
  w.Page().MultiSelect = true;
  Show(w);
  EXPECT_EQ(SelectedPosition(w), 10);

  QTest::keyClick(&w, Qt::Key_Down);
  QTest::keyClick(&w, Qt::Key_Down);
  EXPECT_EQ(SelectedPosition(w), 30);
  // Ten rows are on view, so a page down takes the top row from 10 to 110.
  QTest::keyClick(&w, Qt::Key_PageDown);
  EXPECT_EQ(w.Page().Row(0).Item->Position(), 110);
  QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(SelectedPosition(w), 1000);
  QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(SelectedPosition(w), 10);

  // Rows count from 0 and the page is back at its top, so row 3 is position 10 x (3 + 1) = 40.
  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, RowCentre(w, 3));
  EXPECT_EQ(SelectedPosition(w), 40);
  // With MultiSelect a Ctrl+click both marks the row and selects it.
  QTest::mouseClick(&w, Qt::LeftButton, Qt::ControlModifier, RowCentre(w, 5));
  EXPECT_TRUE(w.Page().IsMarked(60));
  EXPECT_EQ(SelectedPosition(w), 60);
  // Moves the selection off the marked row. FakeItem paints a selected row in the highlight even
  // when it is marked, so the yellow of 60 would not show otherwise.
  QTest::keyClick(&w, Qt::Key_Up);
  EXPECT_EQ(SelectedPosition(w), 50);

  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  const QString path = QString(VELOR_SCREENS_DIR) + "/objpage.png";
  ASSERT_TRUE(image.save(path));
  std::printf("screen saved: %s\n", path.toUtf8().constData());
  // Every third pixel each way is enough to tell a painted page, with its fills and text, from a
  // blank one.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << "the picture is not blank";

  const QColor highlight = ui::qt::ToQColor(ui::clHighlight);
  const QColor marked = ui::qt::ToQColor(ui::clYellow);
  const QColor window = ui::qt::ToQColor(ui::clWindow);
  const int dpr = static_cast<int>(image.devicePixelRatio());
  // Reads 150 image pixels to the right of the row's centre, past the short label at the left, so
  // that the row's fill is met and not a letter. Widget points are scaled by the device pixel
  // ratio because the grabbed image is in device pixels.
  auto pixel = [&](QPoint p) { return image.pixelColor(p.x() * dpr + 150, p.y() * dpr); };
  EXPECT_EQ(pixel(RowCentre(w, 4)), highlight) << "the selected row";
  EXPECT_EQ(pixel(RowCentre(w, 5)), marked) << "the marked row";
  EXPECT_EQ(pixel(RowCentre(w, 2)), window);
}

TEST_F(ObjectPageWidgetTest, BarAndAlignedChildrenArePlaced) {
  ObjectPageWidget w;
  auto* header = new QLabel("Código  Descripción");
  // Only the height 22 counts for a child aligned to the top, and only the width 30 for the one at
  // the right. The two 10s are replaced by the layout, which makes the header 318 wide and the
  // panel 178 high.
  header->resize(10, 22);
  auto* panel = new QWidget;
  panel->resize(30, 10);
  w.AddAlignedChild(header, TAlign::alTop);
  w.AddAlignedChild(panel, TAlign::alRight);
  Show(w);
  const int thumb = ui::Platform().SystemMetric(ui::SM_CXHTHUMB);
  ASSERT_TRUE(w.ScrollBar()->isVisible());
  // A QRect made from two points includes both corners, so the bar is `thumb` pixels wide and 22
  // to 199 is 178 pixels high. The header runs above the bar, and one pixel at each side stays
  // with the bevel.
  EXPECT_EQ(w.ScrollBar()->geometry(), QRect(QPoint(319 - thumb, 22), QPoint(318, 199)));
  EXPECT_EQ(header->geometry(), QRect(1, 0, 318, 22));
  // The panel stands to the left of the bar: the right edge 319, less the bar, less its own 30
  // pixels.
  EXPECT_EQ(panel->geometry(), QRect(319 - thumb - 30, 22, 30, 178));
  EXPECT_EQ(w.Page().ContentRect().right, 319 - thumb - 30);
  EXPECT_EQ(w.Page().Row(0).Top, 22);

  // The bar counts ordinals, not positions: 0 to 99 for the hundred items.
  EXPECT_EQ(w.ScrollBar()->maximum(), 99);
  EXPECT_EQ(w.ScrollBar()->pageStep(), w.Page().VisibleCount());
  // Clears the calls made while the page was shown, so the counts below belong to the key strokes
  // and the bar alone.
  source.ResetCalls();
  for (int i = 0; i < 3; ++i) QTest::keyClick(&w, Qt::Key_Down);
  EXPECT_EQ(w.ScrollBar()->value(), 3) << "the bar follows the selection";
  // If mirroring the bar signalled a move, the page would take it for the user's and fetch the
  // item by its ordinal.
  EXPECT_EQ(source.Calls(testing::kItemAtIndex), 0) << "the page's own moves of the bar are silent";
  // Ordinal 70 is position 10 x 71 = 710, read with a single ItemAtIndex.
  w.ScrollBar()->setValue(70);
  EXPECT_EQ(SelectedPosition(w), 710) << "a move of the bar selects that item";
  EXPECT_EQ(source.Calls(testing::kItemAtIndex), 1);
  EXPECT_TRUE(w.hasFocus());
}

TEST_F(ObjectPageWidgetTest, ASingleBorderFramesThePageAndBevelsTakeTheirWidth) {
  ObjectPageWidget w;
  auto* header = new QLabel("Código  Descripción");
  header->resize(10, 22);
  w.AddAlignedChild(header, TAlign::alTop);
  w.Page().SetBevelInner(TPanelBevel::bvLowered);
  w.Page().SetBevelWidth(3);
  w.Page().SetBorderWidth(4);
  w.Page().SetBorderStyle(TBorderStyle::bsSingle);
  Show(w);
  // The frame takes 2 pixels from each side: 320 - 4 = 316 and 200 - 4 = 196.
  EXPECT_EQ(w.Page().ClientRect(), (ui::Rect{0, 0, 316, 196})) << "inside the 2-pixel frame";
  // In the page: bevels 3 + 3 and the border 4 at left and right, the
  // border 4 at the top, then the header.
  EXPECT_EQ(header->geometry(), QRect(2 + 10, 2 + 4, 296, 22));
  // In the page's coordinates, without the frame: the border's 4 and the header's 22.
  EXPECT_EQ(w.Page().Row(0).Top, 26);
  // RowCentre answers in page coordinates, so the frame's 2 pixels are added to get the widget
  // point to click.
  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, RowCentre(w, 3) + QPoint(2, 2));
  EXPECT_EQ(SelectedPosition(w), 40) << "the mouse is read in the page's coordinates";

  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  const QString path = QString(VELOR_SCREENS_DIR) + "/objpage_framed.png";
  ASSERT_TRUE(image.save(path));
  std::printf("screen saved: %s\n", path.toUtf8().constData());
  const int dpr = static_cast<int>(image.devicePixelRatio());
  auto at = [&](int x, int y) { return image.pixelColor(x * dpr, y * dpr); };
  const QColor shadow = ui::qt::ToQColor(ui::clBtnShadow);
  const QColor light = ui::qt::ToQColor(ui::clBtnHighlight);
  const QColor dark = ui::qt::ToQColor(ui::cl3DDkShadow);
  const QColor face = ui::qt::ToQColor(ui::clBtnFace);
  const QColor window = ui::qt::ToQColor(ui::clWindow);
  // Samples along one line of pixels, from the left edge inwards and then from the right. At the
  // left the frame covers x 0 to 1, the outer bevel 2 to 4, the border 5 to 8 and the inner bevel
  // 9 to 11. The right side mirrors these widths from 319 down, with light and dark exchanged.
  struct Pixel {
    int x;
    QColor colour;
    const char* what;
  } row[] = {
      {0, shadow, "the frame's outer ring"},   {1, dark, "the frame's inner ring"},
      {2, light, "the raised outer bevel"},    {4, light, "its third pixel"},
      {5, window, "the border band"},          {8, window, "its fourth pixel"},
      {9, shadow, "the lowered inner bevel"},  {11, shadow, "its third pixel"},
      {319, light, "the frame's outer ring"},  {318, face, "the frame's inner ring"},
      {317, shadow, "the outer bevel's dark side"}, {315, shadow, "its third pixel"},
      {314, window, "the border band"},        {310, light, "the inner bevel's light side"},
  };
  const int y = 150;  // among the rows, clear of the bevels' top and bottom
  for (const Pixel& p : row) EXPECT_EQ(at(p.x, y), p.colour) << p.what << " at x " << p.x;
  EXPECT_EQ(at(100, 0), shadow) << "the frame's top";
  EXPECT_EQ(at(100, 199), light) << "the frame's bottom";
  // The outer bevel is painted along the top too, though the layout reserves only the border's 4
  // pixels there. The header begins at y 6, below this line.
  EXPECT_EQ(at(100, 2), light) << "the outer bevel's top";
}

TEST_F(ObjectPageWidgetTest, NavigationKeysReachThePageInsideADialog) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* w = new ObjectPageWidget;
  layout->addWidget(w);
  layout->addWidget(new QPushButton("Aceptar"));
  w->Page().SetFont({"Arial", 10, 0, ui::clWindowText});
  w->Page().SetSource(&source);
  dialog.resize(320, 240);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // QApplication::focusWidget() looks in the active window, so the dialog has to be active before
  // a key is sent. Otherwise there may be no widget to send it to.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  w->Page().SetActive(true);
  w->setFocus();
  QApplication::processEvents();
  // Keys go where the keyboard sends them: to the dialog's focus widget.
  auto type = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The focus widget is looked up anew for each key. If one key moved the focus to the button,
    // the next would go there and the page's selection would no longer agree.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  };
  ASSERT_EQ(QApplication::focusWidget(), w);
  type(Qt::Key_Down);
  EXPECT_EQ(SelectedPosition(*w), 20);
  type(Qt::Key_PageDown);
  // The dialog's layout decides the page's height, so the test asks only that the top row has
  // changed.
  EXPECT_NE(w->Page().Row(0).Item->Position(), 10);
  type(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(SelectedPosition(*w), 1000);
  type(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(SelectedPosition(*w), 10);
  type(Qt::Key_Right);
  // The first item is selected, so Up has no item to go to. Even then the key must not hand the
  // focus to the button.
  type(Qt::Key_Up);
  EXPECT_TRUE(w->hasFocus()) << "arrows stay with the page";
}

TEST_F(ObjectPageWidgetTest, GrabDoubleClickAndFocus) {
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  ObjectPageWidget w;
  Show(w);
  other.setFocus();
  int double_clicks = 0;
  w.Page().OnDblClick = [&](TObjectPage&) { ++double_clicks; };

  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, RowCentre(w, 1));
  EXPECT_TRUE(w.Page().Captured());
  // 30 pixels below the widget's bottom edge. The press on row 1 still holds the mouse, so the
  // page gets the move and starts scrolling. The release at the same outside point must end both
  // the scrolling and the capture.
  QTest::mouseMove(&w, QPoint(40, w.height() + 30));
  EXPECT_TRUE(w.Page().AutoScrolling()) << "the grab holds moves below the page";
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(40, w.height() + 30));
  EXPECT_FALSE(w.Page().AutoScrolling());
  EXPECT_FALSE(w.Page().Captured());

  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, RowCentre(w, 2));
  EXPECT_TRUE(w.hasFocus()) << "a click takes the focus";
  QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, RowCentre(w, 2));
  // The plain click just before must not count as a double click.
  EXPECT_EQ(double_clicks, 1);
}

TEST_F(ObjectPageWidgetTest, AThrownSourceErrorShowsTheBoxAndThePageStaysUsable) {
  ObjectPageWidget w;
  Show(w);
  // End selects the last visible row, so the Down below has to fetch a new item with Next, the
  // slot made to throw.
  QTest::keyClick(&w, Qt::Key_End);
  source.ThrowFrom(kNext);
  QString box_caption;
  // The answer is arranged before the key is sent, because the box comes up while the key is being
  // handled. Return goes to the box's focused child, or to the box itself when it has none.
  ui::qt::test::WhenModal([&](QWidget* box) {
    box_caption = box->windowTitle();
    QWidget* f = box->focusWidget();
    QTest::keyClick(f ? f : box, Qt::Key_Return);
  });
  QTest::keyClick(&w, Qt::Key_Down);
  EXPECT_EQ(box_caption.toStdString(), ApplicationTitle()) << "the error box came up";
  // The failed scroll neither lost nor kept an item: one is alive for each visible row.
  EXPECT_EQ(source.LiveItems(), w.Page().VisibleCount());

  // kSlots is no real slot, so no call matches it and the source stops throwing. Home and Down
  // then have to end on the second row.
  source.ThrowFrom(kSlots);
  QTest::keyClick(&w, Qt::Key_Home);
  QTest::keyClick(&w, Qt::Key_Down);
  EXPECT_EQ(SelectedPosition(w), w.Page().Row(1).Item->Position());
}

}  // namespace
}  // namespace velor::navi
