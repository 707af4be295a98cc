// Smoke tests of the Qt implementation on the offscreen platform: real
// dialogs answered with real key presses, a progress window rendered to a
// picture, font substitution, glyph placement and a two-page PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/dialog_layout.h"
#include "ui/draw_text.h"
#include "ui/errors.h"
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

// A font is measured once a process; what sets two fonts or two devices
// apart still measures apart, and a canvas gets what a measure of its own
// font on its device gives.
TEST_F(QtSmoke, MetricsAreKeptPerFontAndDevice) {
  QImage at96(1, 1, QImage::Format_RGB32), at192(1, 1, QImage::Format_RGB32);
  at96.setDotsPerMeterX(3780);
  at96.setDotsPerMeterY(3780);
  at192.setDotsPerMeterX(7560);
  at192.setDotsPerMeterY(7560);
  const auto advances = [](const FontMetrics& m) {
    std::array<int, 256> a{};
    for (int b = 0; b < 256; ++b) a[b] = m.Advance(static_cast<unsigned char>(b));
    return a;
  };
  const auto text_width = [](const FontMetrics& m) {
    return TextWidth(m, "Mercancias de la partida 0101");
  };
  const Font base{"Arial", 10};
  const FontMetrics first = QtFontMetrics(ToQFont(base, 96), &at96);
  for (int again = 0; again < 2; ++again) {
    const FontMetrics kept = QtFontMetrics(ToQFont(base, 96), &at96);
    EXPECT_EQ(kept.tm, first.tm);
    EXPECT_EQ(advances(kept), advances(first));
  }
  const struct {
    const char* shows;
    FontMetrics other;
  } cases[] = {
      {"a larger size", QtFontMetrics(ToQFont(Font{"Arial", 12}, 96), &at96)},
      {"bold", QtFontMetrics(ToQFont(Font{"Arial", 10, kBold}, 96), &at96)},
      {"another face", QtFontMetrics(ToQFont(Font{"Courier New", 10}, 96), &at96)},
      {"twice the resolution", QtFontMetrics(ToQFont(base, 192), &at192)},
  };
  for (const auto& c : cases) EXPECT_NE(text_width(c.other), text_width(first)) << c.shows;
  QPainter painter(&at96);
  QtCanvas canvas(&painter);
  canvas.SetFont(Font{"Arial", 12});
  EXPECT_EQ(advances(canvas.Metrics()), advances(cases[0].other));
}

// A byte's advance is measured when first asked for, whatever was asked
// before it and from whichever copy of the metrics: it is the rounded
// advance of its character in the font, 0 for a control byte, and every copy
// taken before the first use gives the same.
TEST_F(QtSmoke, EachAdvanceIsTheCharactersOwnWhenFirstUsed) {
  QImage at96(1, 1, QImage::Format_RGB32);
  at96.setDotsPerMeterX(3780);
  at96.setDotsPerMeterY(3780);
  // A face and size no other test measures: no byte has been asked for yet.
  const QFont font = ToQFont(Font{"Times New Roman", 23, kItalic}, 96);
  const FontMetrics early = QtFontMetrics(font, &at96);
  const FontMetrics copy = early;
  QFontMetricsF fm(font, &at96);
  for (int b = 255; b >= 0; --b) {
    const auto byte = static_cast<unsigned char>(b);
    const char32_t u = codepage::ToUnicode(codepage::Page::Cp1252, byte);
    const int expected =
        b < 0x20 ? 0 : static_cast<int>(std::lround(fm.horizontalAdvance(QChar(char16_t(u)))));
    const FontMetrics& from = (b % 2 == 0) ? early : copy;
    ASSERT_EQ(from.Advance(byte), expected) << "byte " << b;
  }
  const FontMetrics later = QtFontMetrics(font, &at96);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(later.Advance(static_cast<unsigned char>(b)), early.Advance(static_cast<unsigned char>(b)));
}

// Every character of the page drawn by the canvas in `font` on a picture,
// and each drawn by QPainter's drawText at its place; true when the two
// pictures are the same pixel for pixel.
bool TextRunDrawsWhatDrawTextDraws(const Font& font) {
  std::string all;
  for (int b = 0x21; b < 0x100; ++b) all += static_cast<char>(b);
  QImage drawn(2400, 40, QImage::Format_RGB32), expected(2400, 40, QImage::Format_RGB32);
  for (QImage* image : {&drawn, &expected}) {
    image->setDotsPerMeterX(3780);
    image->setDotsPerMeterY(3780);
    image->fill(Qt::white);
  }
  int baseline = 0;
  std::vector<int> offsets;
  {
    QPainter painter(&drawn);
    QtCanvas canvas(&painter);
    canvas.SetFont(font);
    canvas.SetTextBackground(clWhite, true);
    canvas.TextOut(3, 5, all);
    baseline = 5 + canvas.Metrics().tm.ascent;
    offsets = GlyphOffsets(canvas.Metrics(), all, {});
  }
  {
    QPainter painter(&expected);
    painter.setFont(ToQFont(font, 96));
    painter.setPen(ToQColor(font.color));
    for (std::size_t i = 0; i < all.size(); ++i) {
      const char32_t u =
          codepage::ToUnicode(codepage::Page::Cp1252, static_cast<unsigned char>(all[i]));
      painter.drawText(QPointF(3 + offsets[i], baseline), QString(QChar(static_cast<char16_t>(u))));
    }
  }
  return drawn == expected;
}

// Text drawn by the canvas on a picture is pixel for pixel what QPainter's
// drawText of each character at its place draws, in every face and style,
// for every character of the page (those the face lacks included).
TEST_F(QtSmoke, TextRunsDrawWhatDrawTextDraws) {
  const Font fonts[] = {{"Arial", 10, 0, clBlack},
                        {"Times New Roman", 14, kBold | kItalic, clBlue},
                        {"Courier New", 9, 0, clMaroon},
                        {"MS Sans Serif", 8, kBold, clBlack}};
  for (const Font& font : fonts) EXPECT_TRUE(TextRunDrawsWhatDrawTextDraws(font)) << font.name;
}

// Fonts prepared ahead (their common characters measured and shaped after
// a paint that drew one character) measure and draw what they do when each
// character is first used.
TEST_F(QtSmoke, FontsPreparedAheadMeasureAndDrawAsWhenFirstUsed) {
  const Font fonts[] = {{"Arial", 17, kItalic, clNavy}, {"Courier New", 13, kBold, clBlack}};
  QImage at96(40, 40, QImage::Format_RGB32);
  at96.setDotsPerMeterX(3780);
  at96.setDotsPerMeterY(3780);
  PrepareFontsOf([&] {
    for (const Font& font : fonts) {
      QPainter painter(&at96);
      QtCanvas canvas(&painter);
      canvas.SetFont(font);
      canvas.TextOut(0, 0, "A");
    }
  });
  for (const Font& font : fonts) {
    SCOPED_TRACE(font.name);
    const FontMetrics m = QtFontMetrics(ToQFont(font, 96), &at96);
    QFontMetricsF fm(ToQFont(font, 96), &at96);
    for (int b = 0x20; b < 0x100; ++b) {
      const char32_t u = codepage::ToUnicode(codepage::Page::Cp1252, static_cast<unsigned char>(b));
      ASSERT_EQ(m.Advance(static_cast<unsigned char>(b)),
                static_cast<int>(std::lround(fm.horizontalAdvance(QChar(char16_t(u))))))
          << "byte " << b;
    }
    EXPECT_TRUE(TextRunDrawsWhatDrawTextDraws(font));
  }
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

// The PDF-file printer is always among the devices and is the one in use
// while the system has no printer; each document goes to the file named for
// it, and a document without one does not start.
TEST_F(QtSmoke, ThePdfFilePrinterIsAlwaysListed) {
  QtPrinter& printer = platform.QtGlobalPrinter();
  const std::vector<std::string> devices = printer.Devices();
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices.back(), kPdfFilePrinterName);
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    EXPECT_EQ(printer.DeviceName(), kPdfFilePrinterName) << "no system printer";
  }
  EXPECT_FALSE(printer.SelectDevice("Impresora que no existe"));
  ASSERT_TRUE(printer.SelectDevice(kPdfFilePrinterName));
  EXPECT_EQ(printer.DeviceName(), kPdfFilePrinterName);
  EXPECT_TRUE(printer.WritesToFile());
  EXPECT_THROW(printer.BeginDoc(), PrinterError) << "no file named";

  const std::string file = VELOR_TEST_OUTPUT_DIR "/archivo-pdf.pdf";
  std::remove(file.c_str());
  printer.SetOutputFile(file);
  printer.SetTitle("Prueba");
  printer.BeginDoc();
  printer.GetCanvas().TextOut(100, 100, "Cap\xEDtulo");
  printer.EndDoc();
  QFile pdf(QString::fromStdString(file));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
  EXPECT_THROW(printer.BeginDoc(), PrinterError) << "the file served one document";
  EXPECT_FALSE(printer.Printing());
}

TEST_F(QtSmoke, PrinterSetupOffersThePdfFilePrinter) {
  QtPrinter& printer = platform.QtGlobalPrinter();
  QStringList listed;
  QString title;
  test::WhenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* devices = dialog->findChild<QComboBox*>("cbPrinter");
    ASSERT_NE(devices, nullptr);
    for (int i = 0; i < devices->count(); ++i) listed << devices->itemText(i);
    devices->setCurrentIndex(devices->findText(QStringLiteral("Archivo PDF")));
    QTest::keyClick(devices, Qt::Key_Return);
  });
  EXPECT_TRUE(platform.PrinterSetup());
  EXPECT_EQ(title, QString::fromUtf8("Configurar impresión"));
  EXPECT_TRUE(listed.contains(QStringLiteral("Archivo PDF"))) << listed.join(',').toStdString();
  EXPECT_EQ(printer.DeviceName(), kPdfFilePrinterName);

  test::WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_FALSE(platform.PrinterSetup());
  EXPECT_EQ(printer.DeviceName(), kPdfFilePrinterName);
}

// The save dialog offers the name suggested, adds the extension to a name
// typed without it, and opens the next time in the folder last used.
TEST_F(QtSmoke, SaveDialogNamesTheFile) {
  SaveFileDialog d;
  d.caption = "Guardar la impresi\xF3n como";
  d.suggested_name = "cap\xEDtulo 84.pdf";
  d.filter_name = "Documentos PDF";
  d.extension = "pdf";
  const QString folder = QStringLiteral(VELOR_TEST_OUTPUT_DIR);
  QString title;
  QString offered;
  test::WhenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    offered = name->text();
    // Set rather than typed: typing a path pops up the completer, which on
    // a real display takes the Return meant for the dialog.
    name->setText(folder + QStringLiteral("/listado"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  const std::optional<std::string> path = platform.AskSaveFileName(d);
  EXPECT_EQ(title, QString::fromUtf8("Guardar la impresión como"));
  EXPECT_EQ(offered, QString::fromUtf8("capítulo 84.pdf"));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, std::string(VELOR_TEST_OUTPUT_DIR "/listado.pdf"));

  QString directory;
  test::WhenModal([&](QWidget* dialog) {
    if (auto* box = qobject_cast<QFileDialog*>(dialog)) directory = box->directory().absolutePath();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(platform.AskSaveFileName(d)) << "cancelled";
  EXPECT_EQ(directory, QDir(folder).absolutePath());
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
  const QImage loaded(path);
  ASSERT_FALSE(loaded.isNull());
  const Bitmap b = FromQImage(loaded);
  EXPECT_EQ(b.GetSize(), (Size{2, 2}));
  EXPECT_EQ(b.Pixel(1, 0), Rgb(0, 0, 255));
  EXPECT_EQ(b.AutoTransparentColor(), Rgb(0, 255, 0));

  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    QtCanvas canvas(&painter);
    canvas.DrawBitmap(b, {0, 0, 8, 8}, b.AutoTransparentColor());
  }
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0)) << "stretched: each pixel 4 x 4";
  EXPECT_EQ(target.pixel(6, 1), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(1, 6), qRgb(255, 255, 255)) << "the transparent colour leaves the white";
  EXPECT_TRUE(b.ColorTable().empty()) << "a direct-colour file has no colour table";
}

TEST_F(QtSmoke, AnIndexedBitmapKeepsItsColourTable) {
  QImage file(2, 1, QImage::Format_Indexed8);
  file.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 128), qRgb(255, 255, 0)});
  file.setPixel(0, 0, 2);
  file.setPixel(1, 0, 1);
  const QString path = QStringLiteral(VELOR_TEST_OUTPUT_DIR "/indexed.bmp");
  ASSERT_TRUE(file.save(path));
  const QImage loaded(path);
  ASSERT_EQ(loaded.format(), QImage::Format_Indexed8);
  const Bitmap b = FromQImage(loaded);
  ASSERT_GE(b.ColorTable().size(), 3u);
  EXPECT_EQ(std::vector<Color>(b.ColorTable().begin(), b.ColorTable().begin() + 3),
            (std::vector<Color>{Rgb(255, 0, 0), Rgb(0, 0, 128), Rgb(255, 255, 0)}));
  EXPECT_EQ(b.Pixel(0, 0), Rgb(255, 255, 0)) << "the pixels hold the colours themselves";
  EXPECT_EQ(b.Pixel(1, 0), Rgb(0, 0, 128));
}

}  // namespace
}  // namespace velor::ui::qt
