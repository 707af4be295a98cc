// The HTML viewer component on the real Qt layer (offscreen): look, the
// tags of the program's documents, no resource loads, raw link texts by
// clicks, hover, in-page jumps, the two form shapes of the additional-code
// pages, and printing to PDF with header and footer bands.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <fstream>

#include "codepage/codepage.h"
#include "tariff/nota.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/htmlview/qt/htmlviewer.h"
#include "ui/htmlview/qt/page_starts.h"
#include "ui/mainsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "viewer_qt_support.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using namespace test;
using ViewerQt = ui::qt::test::QtPlatformTest;

// A viewer shown at a fixed size.
struct Shown {
  // The size is fixed because tests point at fixed places, such as (630, 470) for a spot off every
  // link. Waiting for exposure lets them grab pictures and send mouse events to a window that is
  // really up.
  Shown() {
    viewer.resize(640, 480);
    viewer.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  }
  // Pending events are run so that layout and the placing of form controls are done before a test
  // reads positions.
  void Load(std::string_view html) {
    viewer.LoadHtml(html);
    QApplication::processEvents();
  }
  HtmlViewer viewer;
};

TEST_F(ViewerQt, LookDefaultsMarginsBorderAndSelection) {
  Shown s;
  HtmlViewer& v = s.viewer;
  // ui::Color holds blue in the high byte and red in the low one: 0xEAFFFF is red FF, green FF,
  // blue EA, the same colour as the QColor on the next line.
  EXPECT_EQ(v.DefaultBackground(), ui::Color(0xEAFFFF));
  EXPECT_EQ(v.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xEA));
  EXPECT_EQ(v.DefaultFontName(), "Arial");
  EXPECT_EQ(v.DefaultFontSize(), 10);
  EXPECT_EQ(v.FixedFontName(), "Courier New");
  EXPECT_TRUE(v.textInteractionFlags() & Qt::TextSelectableByMouse);
  // Only selecting by mouse may go; links must still answer clicks, so the flags cannot simply be
  // cleared.
  v.SetSelectable(false);
  EXPECT_FALSE(v.textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(v.textInteractionFlags() & Qt::LinksAccessibleByMouse);
  // The about box's margins: 0 wide, 8 high, and no border.
  v.SetMargins(0, 8);
  v.SetBorder(false);
  // The margins were set before this load, so the new document's root frame has to take them over.
  s.Load("<p>x");
  const QTextFrameFormat f = v.document()->rootFrame()->frameFormat();
  EXPECT_EQ(f.leftMargin(), 0);
  EXPECT_EQ(f.topMargin(), 8);
  EXPECT_EQ(v.frameShape(), QFrame::NoFrame);
}

TEST_F(ViewerQt, TheDocumentsTagsRender) {
  Shown s;
  // Loose markup of several kinds at once: cells, list items and paragraphs left open, attributes
  // without quotes, a table inside a cell, and named as well as numeric entities.
  s.Load(Ansi("<body bgcolor=\"#FFFFF0\"><center><h3>Tabla &nbsp;A&amp;B</h3></center>"
              "<table border=1 cellpadding=3 width='90%'><tr><th valign=top>Código"
              "<td><table border><tr><td align=center><font face='Courier New' size='2'>"
              "dentro</font></table></table><pre>  fijo   1</pre>"
              "<dl><dd>sangría</dl><ul><li>uno<li>dos</ul><ol><li>primero</ol><hr>"
              "<p>&lt;menor&gt; &quot;cita&quot; &#241; &aacute;</body>"));
  // Both sides are brought to Cp1252, the page's text from Qt's Unicode and the expected pieces
  // from UTF-8, so that "ñ" and "á" compare byte for byte.
  const std::string text = ui::qt::ToAnsi(s.viewer.toPlainText());
  for (const char* piece : {"Tabla", "A&B", "Código", "dentro", "  fijo   1", "sangría", "dos",
                            "<menor> \"cita\" ñ á"}) {
    EXPECT_NE(text.find(codepage::FromUtf8(codepage::Page::Cp1252, piece)), std::string::npos)
        << piece;
  }
  // "pre" is set in the fixed-pitch font.
  QTextDocument* doc = s.viewer.document();
  bool pre_fixed = false;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.text().contains(QStringLiteral("fijo"))) {
      const QStringList families = b.begin().fragment().charFormat().fontFamilies().toStringList();
      // The expected family comes from the same conversion, ToQFont, so the check does not depend
      // on what name that conversion gives.
      const QString fixed = ui::qt::ToQFont({"Courier New", 10, 0, ui::clWindowText}, 96).family();
      pre_fixed = families.contains(fixed);
    }
  }
  EXPECT_TRUE(pre_fixed);
  const QImage shot = s.viewer.grab().toImage();
  EXPECT_GT(Colours(shot), 3);
  SavePicture(shot, "viewer_tags.png");
}

TEST_F(ViewerQt, APageNamingExistingFilesOpensNone) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("viewer_files_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The files must really exist: an attempt to open a missing one would leave no event in the
  // directory's watch.
  for (const char* name : {"pic.png", "style.css", "page.htm"}) std::ofstream(dir / name) << "x";
  // Non-blocking, since in the good case there is no event and a plain read would wait for ever.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The watch starts after the files are written, so the test's own opens are not counted.
  ASSERT_GE(inotify_add_watch(fd, dir.c_str(), IN_OPEN | IN_ACCESS), 0);
  {
    // The viewer lives in this block and is destroyed before the events are read, so an open
    // during its shutdown would be noticed too.
    Shown s;
    const std::string d = dir.string();
    s.Load("<html><head><link rel=stylesheet href=\"" + d + "/style.css\"></head><body>"
           "<img src=\"" + d + "/pic.png\" width=40 height=30><img src=\"file://" + d +
           "/pic.png\"><a href=\"" + d + "/page.htm\">page</a></body></html>");
    // The result of the click does not matter here, only whether following the link opens the
    // file.
    ClickLink(s.viewer, QString::fromStdString(d + "/page.htm"));
    s.viewer.grab();
    QApplication::processEvents();
  }
  char buffer[4096];
  // With an empty queue the read fails and gives -1; a single open or access event would give a
  // positive byte count.
  EXPECT_LT(read(fd, buffer, sizeof buffer), 0) << "a file of the page was opened";
  close(fd);
  fs::remove_all(dir);
}

TEST_F(ViewerQt, ClickedLinksGiveTheirRawTextAndHoverShowsThem) {
  const std::string accented(Ansi("#Índice general"));
  // These texts would change if they passed through URL handling: mixed case in scheme and host, a
  // blank, a bare "&", and accented letters in Cp1252.
  struct Case {
    std::string href;
  } cases[] = {{"NtCA?c=1&o=2&i=3&Cat=main&Table=0&Item=1"},
               {"cat=main"},
               {"C05"},
               {"#franq"},
               {accented},
               {"norvik_es://32019R0001?x=1&y=2"},
               {"HtTp://Mixed.Example/Case?A=1"},
               {std::string(Ansi("celex://a b/ñ"))}};
  std::string html;
  for (const Case& c : cases) {
    // Written as the notes write them: raw, "&" unescaped.
    html += "<p><a href=\"" + c.href + "\">link " + c.href + "</a>";
  }
  Shown s;
  std::vector<std::string> clicked, covered;
  // Returning true marks the link as handled, so "#franq" is reported and the viewer does not try
  // to jump; the next test returns false to get the jump.
  s.viewer.OnHotSpotClick = [&](const std::string& link) {
    clicked.push_back(link);
    return true;
  };
  s.viewer.OnHotSpotCovered = [&](const std::string& link) { covered.push_back(link); };
  s.Load(html);
  for (const Case& c : cases) {
    ASSERT_TRUE(ClickLink(s.viewer, ui::qt::FromAnsi(c.href))) << c.href;
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), c.href);
  }
  // One report per click: a link reported twice would pass the check on back() but not this count.
  EXPECT_EQ(clicked.size(), std::size(cases));
  // Hover: the link's text over it, "" once off every link.
  ASSERT_FALSE(covered.empty());
  EXPECT_EQ(covered.back(), cases[std::size(cases) - 1].href);
  // Near the lower right corner of the 640 by 480 window, to the right of the short link lines.
  QTest::mouseMove(s.viewer.viewport(), QPoint(630, 470));
  EXPECT_EQ(covered.back(), "");
}

TEST_F(ViewerQt, UnhandledInPageLinksJumpIgnoringCase) {
  // Each link differs in case from the name it points to: FRANQ and franq, ÍNDICE and índice. The
  // second also needs an accented letter to be folded.
  std::string html = "<p><a href=\"#FRANQ\">to franq</a> <a href=\"" +
                     std::string(Ansi("#ÍNDICE GENERAL")) + "\">to index</a>";
  // Filler before each target puts it below the window, and filler after the last leaves room to
  // scroll that one up as well.
  for (int i = 0; i < 120; ++i) html += "<p>filler " + std::to_string(i);
  html += "<p><a name=\"franq\">Franquicias</a>";
  for (int i = 0; i < 120; ++i) html += "<p>more " + std::to_string(i);
  html += std::string(Ansi("<p><a name=\"índice General\">Índice</a>"));
  for (int i = 0; i < 120; ++i) html += "<p>tail " + std::to_string(i);
  Shown s;
  // False means that nobody took the link, which leaves the in-page jump to the viewer.
  s.viewer.OnHotSpotClick = [](const std::string&) { return false; };
  s.Load(html);
  QScrollBar* bar = s.viewer.verticalScrollBar();
  ASSERT_TRUE(ClickLink(s.viewer, "#FRANQ"));
  const int franq = bar->value();
  EXPECT_GT(franq, 0);
  // The place at the top after the jump must not count as a link, as an <a name> is a target only.
  EXPECT_TRUE(s.viewer.LinkAt(QPoint(5, 5)).empty());
  // Back to the top, so that the second jump starts from the same place as the first.
  bar->setValue(0);
  ASSERT_TRUE(ClickLink(s.viewer, ui::qt::FromAnsi(Ansi("#ÍNDICE GENERAL"))));
  // The second target lies 120 paragraphs below the first, so a jump to the wrong one cannot pass.
  EXPECT_GT(bar->value(), franq);
  EXPECT_FALSE(s.viewer.JumpToAnchor("nowhere"));
}

// The four hidden inputs make no widgets but are posted with the form. The text field and the
// button give the first two of the four widgets in the forms test.
constexpr char kSearchForm[] =
    "<table><tr><td><center><form Method=Post Action=\"NtCA\">"
    "<input type=HIDDEN Name=c Value=\"1\"><input type=HIDDEN Name=o Value=\"2\">"
    "<input type=HIDDEN Name=i Value=\"3\"><input type=HIDDEN Name=HREF Value=\"cat=SearchCA\">"
    "<b>C&oacute;digo Adicional:</b> <input Name=CodAdd type=TEXT MaxLength=4 Size=8> "
    "<input type=submit value=\"Buscar\"></form></center></table><hr>";
// The form opens before its table and is closed inside it. Entry 1 is preselected, so the list
// starts at "10 - 20", the value the printing test looks for on paper.
constexpr char kRangeForm[] =
    "<form Method=Post Action=\"NtCA\"><input type=HIDDEN Name=HREF "
    "Value=\"Cat:main$Table:0$Item:1$F1:1\"><table cellpadding=4 border><tr><th>Rango<tr>"
    "<td align=center><select Name=Rango><option Value=0>&#160;0 - 10"
    "<option Value=1 selected>&#160;10 - 20<option Value=2>&#160;20 y m&aacute;s"
    "</select><p><input type=submit Value=\"Seleccionar\"></form></table><p>";

TEST_F(ViewerQt, FormsPostTheirFieldsByEnterAndByClickAndFollowScrolling) {
  Shown s;
  std::vector<std::pair<std::string, std::vector<std::string>>> posts;
  // Posts are collected rather than answered, so the page and its widgets stay in place through
  // all three submits.
  s.viewer.OnFormSubmit = [&](const std::string& action, const std::vector<std::string>& f) {
    posts.push_back({action, f});
  };
  std::string html = std::string(kSearchForm) + kRangeForm;
  for (int i = 0; i < 80; ++i) html += "<p>after " + std::to_string(i);
  s.Load(html);
  const auto& w = s.viewer.ControlWidgets();
  ASSERT_EQ(w.size(), 4u);
  auto* code = qobject_cast<QLineEdit*>(w[0]);
  auto* buscar = qobject_cast<QPushButton*>(w[1]);
  auto* rango = qobject_cast<QComboBox*>(w[2]);
  auto* select = qobject_cast<QPushButton*>(w[3]);
  // qobject_cast gives null for another type, so this also checks that the widgets come in
  // document order: field, button, list, button.
  ASSERT_TRUE(code && buscar && rango && select);
  EXPECT_EQ(code->maxLength(), 4);
  EXPECT_EQ(rango->currentIndex(), 1);
  EXPECT_EQ(rango->count(), 3);
  EXPECT_EQ(select->text(), QStringLiteral("Seleccionar"));
  EXPECT_TRUE(code->isVisible());

  // Typed text is cut at MaxLength; Enter posts the search form.
  code->setFocus();
  QTest::keyClicks(code, QStringLiteral("41015"));
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].first, "NtCA");
  // The fields come in document order, hidden ones included, and the submit button adds nothing as
  // it has no name. Five digits were typed and MaxLength is 4, so CodAdd is "4101".
  EXPECT_EQ(posts[0].second,
            (std::vector<std::string>{"c=1", "o=2", "i=3", "HREF=cat=SearchCA", "CodAdd=4101"}));
  // Tab goes on in document order.
  QTest::keyClick(code, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), buscar);
  QTest::mouseClick(buscar, Qt::LeftButton);
  EXPECT_EQ(posts.size(), 2u);

  rango->setCurrentIndex(2);
  QTest::mouseClick(select, Qt::LeftButton);
  ASSERT_EQ(posts.size(), 3u);
  // The option's Value is posted, not the text shown: entry 2 reads "20 y más" and sends "2".
  // Nothing of the search form is mixed in.
  EXPECT_EQ(posts[2].second,
            (std::vector<std::string>{"HREF=Cat:main$Table:0$Item:1$F1:1", "Rango=2"}));

  const QImage shot = s.viewer.grab().toImage();
  SavePicture(shot, "viewer_forms.png");
  // Scrolling moves the controls with the page.
  const QPoint before = select->pos();
  // The controls are widgets of their own laid over the page, so they have to be moved when it
  // scrolls: down by 40 in the page is up by 40 for the button.
  s.viewer.verticalScrollBar()->setValue(40);
  QApplication::processEvents();
  EXPECT_EQ(select->pos(), before - QPoint(0, 40));
  // A new page takes the old controls away.
  s.Load("<p>plain");
  // From here on `code`, `buscar`, `rango` and `select` must not be used, as their widgets went
  // with the old page.
  QApplication::processEvents();
  EXPECT_TRUE(s.viewer.ControlWidgets().empty());
}

// A form button in a table cell beside a three-line cell stands inside its
// cell where the cell's vertical alignment puts its content.
TEST_F(ViewerQt, AControlInATableCellFollowsTheCellsAlignment) {
  struct Case {
    const char* valign;
    // Both gaps are in pixels and count from the border to the button's edge. They apply only when
    // not negative, so a case can check one side, or neither and just the centring.
    int from_top;     // the gap above the button, from the border over it: at most, or
    int from_bottom;  // the gap below it; -1: not checked
    bool centred;
  } cases[] = {
      {"top", 8, -1, false},
      {"bottom", -1, 8, false},
      {"middle", -1, -1, true},
      {nullptr, 8, -1, false},  // Qt keeps a cell's content at its top by default
  };
  Shown s;
  for (const Case& c : cases) {
    const std::string valign = c.valign ? std::string(" valign=") + c.valign : "";
    // The neighbouring three-line cell makes the row taller than the button; in a row of the
    // button's own height, top, middle and bottom would look the same.
    s.Load("<table border cellpadding=3><tr><td>one<br>two<br>three<td" + valign +
           "> <form Method=Post Action=\"a\"><input Type=Submit Value=\"Nota\"></form></table>");
    ASSERT_EQ(s.viewer.ControlWidgets().size(), 1u);
    QWidget* button = s.viewer.ControlWidgets()[0];
    const Borders b = BordersAround(s.viewer, button);
    const std::string shows = c.valign ? c.valign : "no valign";
    // Without both borders the gaps would be computed from a value that is no position, so the
    // test stops here.
    ASSERT_GE(b.above, 0) << shows;
    ASSERT_GT(b.below, b.above) << shows;
    const int above = button->geometry().top() - b.above;
    // QRect::bottom() is the button's last own pixel row, so both gaps count alike, and 1 means
    // touching. With borders at 10 and 60 and a button on rows 25 to 45, both are 15.
    const int below = b.below - button->geometry().bottom();
    EXPECT_GT(above, 0) << shows;
    EXPECT_GT(below, 0) << shows;
    if (c.from_top >= 0) {
      EXPECT_LE(above, c.from_top) << shows;
    }
    if (c.from_bottom >= 0) {
      EXPECT_LE(below, c.from_bottom) << shows;
    }
    if (c.centred) {
      // Two pixels of slack, as an odd amount of free space cannot be split evenly.
      EXPECT_NEAR(above, below, 2) << shows;
    }
  }
}

TEST_F(ViewerQt, FindIgnoresCaseAndAccentsFromTheCursorOnward) {
  Shown s;
  s.Load(Ansi("<p>Capítulo uno<p>CAPITULO dos<p>capitulo tres"));
  // Each search goes on from the selection the last one left, so the order of the calls below
  // matters: they meet the three paragraphs in turn, and the fourth finds nothing.
  s.viewer.moveCursor(QTextCursor::Start);
  EXPECT_TRUE(s.viewer.FindText("capitulo"));
  // The selection holds the page's own spelling, not the text searched for, which shows which
  // paragraph was hit.
  EXPECT_EQ(s.viewer.SelectedAnsiText(), std::string(Ansi("Capítulo")));
  EXPECT_TRUE(s.viewer.FindText(Ansi("capítulo")));
  EXPECT_EQ(s.viewer.SelectedAnsiText(), "CAPITULO");
  EXPECT_TRUE(s.viewer.FindText("CAPITULO"));
  EXPECT_EQ(s.viewer.SelectedAnsiText(), "capitulo");
  EXPECT_FALSE(s.viewer.FindText("capitulo"));  // no wrapping
  EXPECT_FALSE(s.viewer.FindText("a.b"));       // "." is no wildcard
  s.viewer.SelectAllText();
  s.viewer.CopySelection();
  // "Capítulo uno" is 12 bytes in Cp1252, where "í" takes one. Only this first paragraph is
  // compared, so the way paragraphs are separated does not matter.
  EXPECT_EQ(ui::Platform().ClipboardText().substr(0, 12), std::string(Ansi("Capítulo uno")));
}

TEST_F(ViewerQt, PrintsEveryPageToPdfWithItsHeaderAndFooter) {
  Shown s;
  std::string html = "<h3>Informe</h3>";
  for (int i = 0; i < 150; ++i) html += "<p>renglón " + std::to_string(i);
  html += kRangeForm;
  // The source text is UTF-8 while the viewer takes Cp1252, so the whole page is converted once,
  // after the form has been added.
  s.Load(codepage::FromUtf8(codepage::Page::Cp1252, html));
  const std::string pdf =
      (std::filesystem::temp_directory_path() / ("viewer_" + std::to_string(getpid()) + ".pdf"))
          .string();
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  // The page number is handed in by the viewer; writing it out lets the checks tell both that the
  // band is there and that the numbering is right.
  auto header = [](ui::Canvas& c, ui::Point at, int, int page) {
    c.SetFont({"Arial", 11, 0, ui::clBlack});
    c.TextOut(at.x, at.y, "Cabecera " + std::to_string(page));
  };
  auto footer = [](ui::Canvas& c, ui::Point at, int, int page) {
    c.SetFont({"Arial", 10, 0, ui::clBlack});
    c.TextOut(at.x, at.y, "Pie " + std::to_string(page));
  };
  // 9999 lies beyond the last page, so the range means "to the end". The return value must be the
  // number of pages printed, not the size of the range.
  const int printed =
      s.viewer.PrintPageRange(platform.GlobalPrinter(), HtmlPrintMargins{}, 1, 9999, header, footer);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GE(printed, 2);
  ASSERT_EQ(static_cast<int>(pages.size()), printed);
  for (int n = 1; n <= printed; ++n) {
    const std::string& page = pages[n - 1];
    EXPECT_NE(page.find("Cabecera " + std::to_string(n)), std::string::npos) << n;
    EXPECT_NE(page.find("Pie " + std::to_string(n)), std::string::npos) << n;
    // The header's text has to come before the footer's in the text of the page.
    EXPECT_LT(page.find("Cabecera"), page.find("Pie")) << n;
  }
  EXPECT_NE(pages[0].find("Informe"), std::string::npos);
  EXPECT_NE(pages.back().find("10 - 20"), std::string::npos);  // the select's value, framed
  // Page 2 onward only: the range starts later.
  EXPECT_EQ(s.viewer.PrintPageRange(platform.GlobalPrinter(), HtmlPrintMargins{}, 2, 2, header,
                                    footer),
            1);
  // The second print replaced the PDF at the same path. Its only page is therefore at(0), yet the
  // header must carry the document's page number, 2.
  EXPECT_NE(PdfPages(pdf).at(0).find("Cabecera 2"), std::string::npos);
  platform.QtGlobalPrinter().SetPdfOutput("");
  std::filesystem::remove(pdf);
}

// The top of the first line of the first block holding `text`, laid out as
// one column; -1 when no block holds it.
qreal LineTopOf(QTextDocument& doc, const QString& text) {
  // The block's rectangle is in document coordinates but a line's y counts from its block, hence
  // the sum. The search minds case, so "Encabezado" does not match inside "Subencabezado".
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text().contains(text))
      return doc.documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(0).y();
  return -1;
}

// The page (from 0) on which `y` lies.
int PageAt(const std::vector<double>& starts, qreal y) {
  // upper_bound finds the first page that starts after `y`; the one before it holds `y`. With
  // starts 0, 100, 200, y = 100 gives 2 - 1 = page 1 and y = 99 gives page 0. Needs rising starts
  // and y not below 0.
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), y) - starts.begin()) - 1;
}

// Each kind of heading the documents print, with filler above it and two
// lines under it; the page ends inside the first of those lines, so that
// by itself the heading would end page 1 and its lines start page 2.
TEST_F(ViewerQt, AHeadingAtThePagesFootGoesOverWithTheLinesUnderIt) {
  const struct {
    const char* kind;
    const char* html;  // the heading, holding "Encabezado"
    // True when the text counts as a heading and must start page 2; false when it is ordinary text
    // and stays on page 1 although the line after it goes over.
    bool moved;
  } cases[] = {
      {"the report's section banner under its rule",
       "<Font Color=\"Maroon\"><hr Size=2><table width=100% align=center cellspacing=0><th "
       "BGCOLOR=\"#EDEDED\" align=center>Encabezado</center></th></table></Font><br><p>",
       true},
      {"a bold label", "<p><b>Encabezado:</b><p><dl>", true},
      {"an h3 title", "<h3>Encabezado</h3>", true},
      {"a table row of header cells",
       "<table><tr><th>Indice</th><th><h3>&nbsp;Encabezado</h3></th></tr></table>", true},
      {"two headings in a row", "<p><b>Encabezado</b><p><b>Subencabezado:</b>", true},
      {"a plain line", "<p>Encabezado", false},
      {"a line bold in part", "<p><b>IVA:</b> Encabezado", false},
      {"a data row of a table",
       "<table><tr><td><b>L:</b></td><td>Encabezado</td></tr></table>", false},
      {"a bold paragraph of two lines",
       "<p><b>Encabezado largo que ocupa dos renglones<br>en negrita</b>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    QString html;
    // With lines above it the heading is not the first on its page; if it were, it would stay
    // where it is and the case would prove nothing.
    for (int i = 0; i < 6; ++i) html += QStringLiteral("<p>relleno %1").arg(i);
    html += QString::fromUtf8(c.html) +
            QStringLiteral("<p>contenido uno<table><tr><td>contenido dos</td></tr></table>");
    QTextDocument doc;
    doc.setHtml(html);
    // PageStarts needs a document with a text width set, and the positions read next exist only
    // after this layout.
    doc.setTextWidth(400);
    const qreal first_line = LineTopOf(doc, QStringLiteral("contenido uno"));
    const qreal heading = LineTopOf(doc, QStringLiteral("Encabezado"));
    ASSERT_GT(first_line, heading);
    // Page 1 ends two units into the first line under the heading. With that line at 200, the
    // height is 202: the line begins on the page but does not fit, so it must start page 2.
    const std::vector<double> starts = PageStarts(doc, first_line + 2);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(PageAt(starts, heading), c.moved ? 1 : 0);
    EXPECT_EQ(PageAt(starts, first_line), 1);
    // Guards against breaking too early: the line just above the heading has to remain on page 1.
    EXPECT_EQ(PageAt(starts, LineTopOf(doc, QStringLiteral("relleno 5"))), 0);
    // The rule above the banner goes with it.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        EXPECT_EQ(PageAt(starts, doc.documentLayout()->blockBoundingRect(b).top() + 1), 1);
  }
}

// A page that ends inside the report's banner ends before the rule above it.
TEST_F(ViewerQt, ARuleGoesOverWithTheBannerUnderIt) {
  QTextDocument doc;
  doc.setHtml(QStringLiteral("<p>relleno uno<p>relleno dos"
                             "<Font Color=\"Maroon\"><hr Size=2><table width=100% align=center "
                             "cellspacing=0><th BGCOLOR=\"#EDEDED\" align=center>Encabezado"
                             "</center></th></table></Font><br><p><p>contenido uno<p>contenido dos"));
  doc.setTextWidth(400);
  // Qt keeps an <hr> as a property of a text block, so the rule is found by that property and not
  // by any text.
  qreal rule = -1;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
      rule = doc.documentLayout()->blockBoundingRect(b).top();
  const qreal heading = LineTopOf(doc, QStringLiteral("Encabezado"));
  ASSERT_GT(rule, LineTopOf(doc, QStringLiteral("relleno dos")));
  ASSERT_GT(heading, rule);
  // Now the page ends inside the banner's own line, not below it, so the break first falls on the
  // banner and must then move up to the rule.
  const std::vector<double> starts = PageStarts(doc, heading + 2);
  ASSERT_GE(starts.size(), 2u);
  // An exact match: the page begins at the top of the rule's block, neither at the banner nor at
  // the filler line above.
  EXPECT_EQ(starts[1], rule);
}

// A heading that already starts its page stays there (a break would only
// leave a blank page); one whose lines fit under it stays too.
TEST_F(ViewerQt, AHeadingThatStartsItsPageOrFitsStays) {
  QTextDocument doc;
  doc.setHtml(QStringLiteral("<h3>Primero</h3><p>uno<p>dos<p><b>Segundo:</b><p>tres<p>cuatro"));
  doc.setTextWidth(400);
  // With room for everything, the result is the single start 0; the heading "Segundo:" has its two
  // lines under it and causes no break.
  EXPECT_EQ(PageStarts(doc, 1e6), (std::vector<double>{0}));
  const qreal second_line = LineTopOf(doc, QStringLiteral("dos"));
  // Only "uno" fits under "Primero", one line short of kLinesKeptWithHeading. The heading stays
  // all the same because it opens the page, and the break falls at "dos".
  const std::vector<double> starts = PageStarts(doc, second_line + 2);  // "dos" starts page 2
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[1], second_line);
  EXPECT_EQ(PageAt(starts, LineTopOf(doc, QStringLiteral("Primero"))), 0);
}

// On any page height, pages are cut between lines and between table rows,
// never through one; a row taller than a page is cut where the page ends.
TEST_F(ViewerQt, PagesAreCutBetweenLinesAndTableRows) {
  QString html = QStringLiteral("<h3>Tabla</h3><table border=1 cellpadding=4>");
  // Rows 0, 7, 14, 21 and 28 have four lines and the others two, so the row ends are not evenly
  // spaced.
  for (int r = 0; r < 30; ++r)
    html += QStringLiteral("<tr><td>fila %1</td><td>uno<br>dos%2</td></tr>")
                .arg(r)
                .arg(r % 7 == 0 ? QStringLiteral("<br>tres<br>cuatro") : QString());
  html += QStringLiteral("</table>");
  for (int i = 0; i < 40; ++i) html += QStringLiteral("<p>renglón %1 de un párrafo").arg(i);
  QTextDocument doc;
  doc.setHtml(html);
  doc.setTextWidth(300);
  const qreal height = doc.size().height();
  // Fourteen heights, from 100 to 399 in steps of 23, let the page end fall at many different
  // places within lines and rows.
  for (qreal page = 100; page < 400; page += 23) {
    SCOPED_TRACE("page height " + std::to_string(page));
    const std::vector<double> starts = PageStarts(doc, page);
    // Ending a page early can only add pages, so the plain quotient is the least there can be: a
    // height of 1000 with pages of 123 needs at least 8.
    EXPECT_GE(starts.size(), static_cast<std::size_t>(height / page));
    // Strictly rising starts mean that no page is empty and that the walk down the document always
    // gets on.
    for (std::size_t n = 1; n < starts.size(); ++n) EXPECT_GT(starts[n], starts[n - 1]);
    // Every line lies whole on the page it begins on.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      const qreal top = doc.documentLayout()->blockBoundingRect(b).top();
      for (int i = 0; i < b.layout()->lineCount(); ++i) {
        const QTextLine line = b.layout()->lineAt(i);
        const qreal from = top + line.y(), to = from + line.height();
        // Half a unit is added to land inside the line, so that rounding at its top edge cannot
        // assign it to the page before; the check below allows the same half unit.
        const double start = starts[PageAt(starts, from + 0.5)];
        EXPECT_LE(to, start + page + 0.5) << b.text().toStdString() << " cut at " << start + page;
      }
    }
  }
  // A row taller than the page.
  doc.setHtml(QStringLiteral("<p>antes<table><tr><td>") +
              QStringLiteral("renglón<br>").repeated(40) + QStringLiteral("</td></tr></table>"));
  doc.setTextWidth(300);
  const std::vector<double> starts = PageStarts(doc, 100);
  ASSERT_GE(starts.size(), 3u);
  // Counting begins at 2 because page 1 also holds "antes" and may end before the tall row. From
  // the row's first page on, each cut must come exactly one page height after the last.
  for (std::size_t n = 2; n < starts.size(); ++n) EXPECT_DOUBLE_EQ(starts[n] - starts[n - 1], 100);
}

}  // namespace
}  // namespace velor::navi::qt

namespace velor::navi::qt {
namespace {

// A note answering every link with a page of that link.
class EchoNote : public tariff::TNota {
 public:
  // The result points to the note's own body, which the next call overwrites and which dies with
  // the note. `back` is set for every link, so the viewer has somewhere to return to from each
  // page.
  foundation::THtmlString* GetHtml(const char* link, std::string& back) override {
    back = "cat=main";
    body_.SetStr(std::string("<p>page of ") + link + " <a href=\"x\">x</a>");
    return &body_;
  }
};

TEST_F(ViewerQt, AFreedNoteIsNotReachedByTheNextPlainPage) {
  TFHtmlView view;
  {
    // The note belongs to this inner block while `view` outlives it, so a pointer kept by the
    // window would dangle at the second show.
    auto note = std::make_unique<EchoNote>();
    note->AnswersLinks = true;
    note->Body().SetStr("<p><a href=\"cat=one\">one</a>");
    ui::qt::test::WhenModal([&](QWidget*) {
      // Following the link makes the note supply a second page, which brings up the Back button;
      // that state must not carry over to the next show.
      ClickLink(*view.Viewer(), QStringLiteral("cat=one"));
      EXPECT_TRUE(view.BtnBack()->isVisible());
      view.close();
    });
    view.ShowNote("Nota", *note, nullptr);
    // Checked while the note still exists: the window has to drop it when the show ends, not when
    // the next one begins.
    EXPECT_EQ(view.Logic().ShownNote(), nullptr);
  }  // the builder frees the note
  ui::qt::test::WhenModal([&](QWidget*) {
    EXPECT_FALSE(view.BtnBack()->isVisible());
    // A click on a plain page with a link "x", the very thing that would be passed to the note if
    // the window still knew it.
    ClickLink(*view.Viewer(), QStringLiteral("x"));
    // With no page to go back to, Esc closes the window; nothing else in this script does, so the
    // show returns only if that works.
    QTest::keyClick(view.Viewer()->viewport(), Qt::Key_Escape);
  });
  view.ShowHtmlText("Texto", "<p><a href=\"x\">x</a>", true);
  EXPECT_FALSE(view.isVisible());
  // A show while one is up is refused.
  ui::qt::test::WhenModal([&](QWidget*) {
    // The refusal is an exception, which leaves the first show running; the close after it is
    // still needed to let the outer call return.
    EXPECT_THROW(view.ShowHtmlText("otra", "x", false), std::logic_error);
    view.close();
  });
  view.ShowHtmlText("Texto", "<p>y", false);
}

// The Qt layer with the desktop's opener replaced by a record of what
// reached it.
class ShellRecordingPlatform : public ui::qt::QtPlatform {
 public:
  // The target is copied into a string because a string_view does not own its characters. True
  // reports success, so the caller goes on as if the link had opened.
  bool ShellOpen(std::string_view target) override {
    opened.emplace_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

TEST_F(ViewerQt, WebLinksOfANoteReachTheShellAsTheDocumentWroteThem) {
  // Creating the object is all the test does to put it in place; the links clicked below must then
  // arrive in `opened`.
  ShellRecordingPlatform shell;
  const std::string accented(Ansi("http://x.example/Índice a"));
  // Mixed-case schemes and host, a blank, "%41" and an accented letter: tidying the address as a
  // URL would alter these, for instance by turning "%41" into "A".
  const std::string links[] = {"HTTPS://a.example/x", "Http://B.example/a b?q=%41&r=1",
                               accented};
  EchoNote note;
  note.AnswersLinks = true;
  std::string body;
  for (const std::string& link : links) body += "<p><a href=\"" + link + "\">web</a>";
  note.Body().SetStr(body);
  TFHtmlView view;
  ui::qt::test::WhenModal([&](QWidget*) {
    // All the links are clicked on the same page, so opening one outside must not replace the page
    // shown.
    for (const std::string& link : links)
      EXPECT_TRUE(ClickLink(*view.Viewer(), ui::qt::FromAnsi(link))) << link;
    view.close();
  });
  view.ShowNote("Nota", note, nullptr);
  // Comparing the whole list checks text, order and number together; a link opened twice would
  // fail.
  EXPECT_EQ(shell.opened, std::vector<std::string>(std::begin(links), std::end(links)));
}

TEST_F(ViewerQt, TheWindowsFormNamesHintsAndMinimumSize) {
  TFHtmlView view;
  // Must be set before the show, where the status bar is expected to be visible. The settings are
  // global, so the last line of the test sets the flag to true again.
  MainSettings().HintFloating = false;
  ui::qt::test::WhenModal([&](QWidget*) {
    EXPECT_EQ(view.windowTitle(), QStringLiteral("navi32 - Doc"));
    EXPECT_EQ(view.RightToolBar()->text(), QStringLiteral("Doc"));
    EXPECT_TRUE(view.StatusBar()->isVisible());
    for (const char* name : {"btnPrint", "btnFind", "btnCopy", "btnBack", "RightToolBar",
                             "StatusBar", "Viewer"})
      EXPECT_NE(view.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(view.BtnPrint()->toolTip(), QStringLiteral("Imprime el documento - Control+I"));
    // Nothing is selected when the page has just been shown, so there is nothing to copy.
    EXPECT_FALSE(view.BtnCopy()->isEnabled());
    // The least size is measured in buttons and tool bar heights rather than in pixels, so it
    // follows the font and style in use.
    EXPECT_GE(view.minimumWidth(), 15 * view.BtnPrint()->sizeHint().width());
    EXPECT_GE(view.minimumHeight(), 8 * view.ToolBar()->sizeHint().height());
    // Hover over a link: the hint, and nothing once off it.
    const QPoint p = LinkPoint(*view.Viewer(), QStringLiteral("a"));
    QTest::mouseMove(view.Viewer()->viewport(), p);
    EXPECT_EQ(view.Logic().Hint(), "Pulse para acceder al enlace");
    // Two pixels inside the lower left corner, far below the page's single line, so the pointer is
    // over no link and the hint has to be cleared.
    QTest::mouseMove(view.Viewer()->viewport(), QPoint(2, view.Viewer()->viewport()->height() - 2));
    EXPECT_EQ(view.Logic().Hint(), "");
    SavePicture(view.grab().toImage(), "viewer_window.png");
    view.close();
  });
  view.ShowHtmlText("Doc", "<p>texto <a href=\"a\">enlace</a>", false);
  MainSettings().HintFloating = true;
}

}  // namespace
}  // namespace velor::navi::qt
