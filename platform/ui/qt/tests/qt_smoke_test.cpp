// Smoke tests of the Qt implementation on the offscreen platform: real
// dialogs answered with real key presses, a progress window rendered to a
// picture, font substitution, glyph placement and a two-page PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <set>

#include "ui/dialog_layout.h"
#include "ui/draw_text.h"
#include "ui/qt/qt_bitmap.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/qt_progress_window.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::ui::qt {
namespace {

using QtSmoke = test::QtPlatformTest;

bool NotBlank(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return colours.size() > 3;
}

QWidget* Focused(QWidget* modal) {
  QWidget* f = modal->focusWidget();
  return f ? f : modal;
}

TEST_F(QtSmoke, MessageBoxAnsweredByEscTabEnterAndMnemonic) {
  struct Case {
    unsigned flags;
    std::function<void(QWidget*)> keys;
    int expected;
  };
  const Case cases[] = {
      {MB_YESNOCANCEL, [](QWidget* m) { QTest::keyClick(Focused(m), Qt::Key_Escape); }, IDCANCEL},
      {MB_OK, [](QWidget* m) { QTest::keyClick(Focused(m), Qt::Key_Escape); }, IDOK},
      {MB_YESNO,
       [](QWidget* m) {
         QTest::keyClick(Focused(m), Qt::Key_Tab);
         QTest::keyClick(Focused(m), Qt::Key_Return);
       },
       IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3,
       [](QWidget* m) { QTest::keyClick(Focused(m), Qt::Key_Return); }, IDCANCEL},
      {MB_YESNOCANCEL, [](QWidget* m) { QTest::keyClick(m, Qt::Key_N, Qt::AltModifier); }, IDNO},
      {MB_ABORTRETRYIGNORE, [](QWidget* m) { QTest::keyClick(m, Qt::Key_R, Qt::AltModifier); },
       IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    test::WhenModal(c.keys);
    EXPECT_EQ(
        MessageBox("Texto de prueba\r\nsegunda l\xEDnea", "Prueba", c.flags | MB_ICONQUESTION),
        c.expected);
  }
}

// A placement read from a shown window and set on a new window before its
// first show (as a form restores its stored place) reads back the same after
// the show: the window does not grow by its frame from run to run.
TEST_F(QtSmoke, PlacementSetBeforeTheFirstShowReadsBackTheSame) {
  WindowPlacement stored;
  {
    QWidget first;
    first.setGeometry(120, 90, 300, 200);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    auto p = Platform().GetWindowPlacement(reinterpret_cast<WindowHandle>(&first));
    ASSERT_TRUE(p.has_value());
    stored = *p;
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    QWidget next;
    ASSERT_TRUE(Platform().SetWindowPlacement(reinterpret_cast<WindowHandle>(&next), stored));
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    auto p = Platform().GetWindowPlacement(reinterpret_cast<WindowHandle>(&next));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->normal.Width(), stored.normal.Width());
    EXPECT_EQ(p->normal.Height(), stored.normal.Height());
    stored = *p;
  }
}

// The dialog's widgets sit where the layer's layout formula puts them; the
// picture is kept in the build tree for a person to look at.
TEST_F(QtSmoke, DialogsAreLaidOutByTheLayerFormula) {
  QtCanvas measure(static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY() + 0.5));
  measure.SetFont(Font{});
  const int screen = platform.ScreenRect().Width();

  MessageDialog d = MessageBoxDialog("Primera l\xEDnea del mensaje,\rseguida de otra m\xE1s larga",
                                     "Dise\xF1o", MB_YESNOCANCEL | MB_ICONINFORMATION);
  const MessageLayout expected = LayoutMessageDialog(measure.Metrics(), d, screen);
  QSize client;
  std::vector<QRect> buttons;
  bool painted = false;
  test::WhenModal([&](QWidget* m) {
    client = m->size();
    for (QPushButton* b : m->findChildren<QPushButton*>()) buttons.push_back(b->geometry());
    const QImage image = m->grab().toImage();
    const QString file = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/message.png");
    image.save(file);
    std::printf("message dialog picture: %s\n", file.toLocal8Bit().constData());
    painted = NotBlank(image);
    QTest::keyClick(Focused(m), Qt::Key_Escape);
  });
  EXPECT_EQ(platform.ShowMessage(d), IDCANCEL);
  EXPECT_EQ(client, QSize(expected.client.width, expected.client.height));
  ASSERT_EQ(buttons.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i], ToQRect(expected.buttons[i])) << i;
  EXPECT_TRUE(painted);

  InputDialog in{"Entrada", true, "Valor:", "", 10, "Aceptar", "Cancelar"};
  const InputLayout input = LayoutInputDialog(measure.Metrics(), in.prompt, screen);
  QRect edit;
  test::WhenModal([&](QWidget* m) {
    client = m->size();
    edit = m->findChild<QLineEdit*>()->geometry();
    QTest::keyClick(Focused(m), Qt::Key_Escape);
  });
  EXPECT_EQ(platform.ShowInput(in), std::nullopt);
  EXPECT_EQ(client, QSize(input.client.width, input.client.height));
  EXPECT_EQ(edit, ToQRect(input.edit));
}

TEST_F(QtSmoke, InputTypedAndAccepted) {
  test::WhenModal([](QWidget* m) {
    QTest::keyClicks(Focused(m), "abc");
    QTest::keyClick(Focused(m), Qt::Key_Return);
  });
  InputDialog d{"Entrada", true, "Valor:", "viejo", 10, "Aceptar", "Cancelar"};
  EXPECT_EQ(platform.ShowInput(d), std::optional<std::string>("abc"));

  test::WhenModal([](QWidget* m) { QTest::keyClick(Focused(m), Qt::Key_Escape); });
  EXPECT_EQ(platform.ShowInput(d), std::nullopt);
}

TEST_F(QtSmoke, ProgressWindowRendersAndReportsEsc) {
  auto window = platform.CreateProgressWindow();
  int requests = 0;
  window->on_close_request = [&] { ++requests; };
  window->SetCaption("Progreso", true);
  window->SetFont(Font{"MS Sans Serif", 8, 0, clWindowText});
  window->SetClientSize({320, 150});
  window->SetLine(0, {10, 8, 310, 24}, "Primera l\xEDnea del progreso", TextAlignment::Left, true,
                  true);
  window->SetLine(1, {10, 26, 310, 42}, "Segunda\tcon tabulador", TextAlignment::Center, true,
                  true);
  window->SetLine(2, {10, 44, 310, 60}, "Tercera a la derecha", TextAlignment::Right, true, true);
  window->SetBar(BarKind::Gauge, {10, 70, 310, 90}, 0, 100, 40);
  window->SetCancelButton(true, {120, 105, 200, 130}, "Cancelar");
  window->Show();
  auto* widget = static_cast<QWidget*>(static_cast<QtProgressWindow*>(window.get())->Widget());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  const QImage image = widget->grab().toImage();
  const QString file = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/progress.png");
  ASSERT_TRUE(image.save(file));
  std::printf("progress window picture: %s\n", file.toLocal8Bit().constData());
  EXPECT_TRUE(NotBlank(image));

  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(window->Visible());
  window->Hide();
}

TEST_F(QtSmoke, WindowsFacesResolveToLiberation) {
  const struct {
    const char* windows;
    const char* family;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"MS Sans Serif", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const auto& c : cases)
    EXPECT_EQ(QFontInfo(ToQFont(Font{c.windows, 10}, 96)).family().toStdString(), c.family)
        << c.windows;
}

// The rightmost column holding ink in rows [top, bottom), -1 when none.
int RightmostInk(const QImage& image, int top, int bottom) {
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = top; y < bottom; ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

TEST_F(QtSmoke, DrawnWidthIsMeasuredWidthAndJustifiedLineReachesMargin) {
  QImage image(400, 60, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QtCanvas canvas(&painter);
    canvas.SetFont(Font{"Arial", 12, 0, clBlack});
    canvas.SetTextBackground(clWhite, true);
    const std::string text = "HHHHHHHHHH";
    const int width = canvas.TextWidth(text);
    canvas.TextOut(10, 5, text);
    const int ink = RightmostInk(image, 0, 30);
    // The last H's stem ends inside its advance, within a couple of pixels.
    EXPECT_LE(ink, 10 + width);
    EXPECT_GE(ink, 10 + width - 4);

    const std::string words = "Una l\xEDnea justificada";
    const int margin = 380;
    const int natural = canvas.TextWidth(words);
    canvas.SetTextJustification({margin - 10 - natural, 2});
    canvas.TextOut(10, 32, words);
    canvas.SetTextJustification({});
    const int right = RightmostInk(image, 30, 60);
    EXPECT_LE(right, margin);
    EXPECT_GE(right, margin - 4);
  }
}

TEST_F(QtSmoke, TwoPagesToPdf) {
  const std::string file = VELOR_TEST_OUTPUT_DIR "/two-pages.pdf";
  std::remove(file.c_str());
  QtPrinter& printer = platform.QtGlobalPrinter();
  printer.SetPdfOutput(file);
  EXPECT_EQ(printer.DeviceName(), "PDF");
  printer.SetTitle("Prueba");
  printer.BeginDoc();
  Canvas& canvas = printer.GetCanvas();
  canvas.SetFont(Font{"Times New Roman", 12, 0, clBlack});
  canvas.TextOut(100, 100, "P\xE1gina 1");
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  canvas.TextOut(100, 100, "P\xE1gina 2");
  printer.EndDoc();
  printer.SetPdfOutput("");
  QFile pdf(QString::fromStdString(file));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(
      bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2)
      << "pages in the file";
}

TEST_F(QtSmoke, SystemMetricsFromTheStyle) {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_GT(extent, 0);
  EXPECT_EQ(platform.SystemMetric(SM_CXHSCROLL), extent);
  EXPECT_EQ(platform.SystemMetric(SM_CXVSCROLL), extent);
  EXPECT_EQ(platform.SystemMetric(SM_CYBORDER), 1);
  EXPECT_EQ(platform.SystemMetric(999), 0);
}

TEST_F(QtSmoke, BitmapsLoadAndDrawStretchedWithATransparentColour) {
  QImage file(2, 2, QImage::Format_RGB32);
  file.setPixel(0, 0, qRgb(255, 0, 0));
  file.setPixel(1, 0, qRgb(0, 0, 255));
  file.setPixel(0, 1, qRgb(0, 255, 0));
  file.setPixel(1, 1, qRgb(0, 255, 0));
  const QString path = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/bitmap.png");
  ASSERT_TRUE(file.save(path));
  const std::optional<Bitmap> b = LoadBitmap(path);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetSize(), (Size{2, 2}));
  EXPECT_EQ(b->Pixel(1, 0), Rgb(0, 0, 255));
  EXPECT_EQ(b->AutoTransparentColor(), Rgb(0, 255, 0));
  EXPECT_FALSE(LoadBitmap(QStringLiteral(VELOR_TEST_OUTPUT_DIR "/missing.png")));

  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    QtCanvas canvas(&painter);
    canvas.DrawBitmap(*b, {0, 0, 8, 8}, b->AutoTransparentColor());
  }
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0)) << "stretched: each pixel 4 x 4";
  EXPECT_EQ(target.pixel(6, 1), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(1, 6), qRgb(255, 255, 255)) << "the transparent colour leaves the white";
}

}  // namespace
}  // namespace velor::ui::qt
