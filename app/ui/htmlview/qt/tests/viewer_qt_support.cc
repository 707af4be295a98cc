/*
 * Helpers that act on a shown page and measure the outcome. LinkPoint searches the document's text
 * fragments, scrolls the viewer and gives the viewport point that ClickLink turns into mouse
 * events. BordersAround and Colours judge pixels instead, and PdfPages runs an external command
 * that leaves its text in a file beside the PDF.
 */
#include "viewer_qt_support.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace velor::navi::qt::test {

QPoint LinkPoint(HtmlViewer& viewer, const QString& href) {
  QTextDocument* doc = viewer.document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid() || !f.charFormat().isAnchor() || f.charFormat().anchorHref() != href)
        continue;
      QTextCursor c(doc);
      c.setPosition(f.position() + 1);
      viewer.setTextCursor(c);
      viewer.ensureCursorVisible();
      QTextCursor start(doc);
      start.setPosition(f.position());
      // Both rectangles are taken after the scroll, because cursorRect answers in viewport
      // coordinates. With left edges 20 and 28 the x returned is 25.
      const QRect a = viewer.cursorRect(start);
      const QRect z = viewer.cursorRect(c);
      return QPoint((a.left() + z.left()) / 2 + 1, a.center().y());
    }
  }
  return QPoint(-1, -1);
}

bool ClickLink(HtmlViewer& viewer, const QString& href) {
  const QPoint p = LinkPoint(viewer, href);
  if (p.x() < 0) return false;
  QTextCursor none(viewer.document());
  viewer.setTextCursor(none);
  QTest::mouseMove(viewer.viewport(), p);
  QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, p);
  return true;
}

Borders BordersAround(HtmlViewer& viewer, QWidget* control) {
  const QPoint middle = control->geometry().center();
  control->hide();
  const QImage page = viewer.viewport()->grab().toImage();
  control->show();
  const int paper = qGray(page.pixel(middle));
  // A pixel counts as a line when it is more than 40 grey levels darker than the paper: on paper
  // of 255, 214 counts and 215 does not.
  const auto line = [&](int y) { return qGray(page.pixel(middle.x(), y)) + 40 < paper; };
  Borders b;
  for (int y = middle.y(); y >= 0 && b.above < 0; --y)
    if (line(y)) b.above = y;
  for (int y = middle.y(); y < page.height() && b.below < 0; ++y)
    if (line(y)) b.below = y;
  return b;
}

QString SavePicture(const QImage& image, const char* name) {
  QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
  const QString file = QStringLiteral(VELOR_SCREENS_DIR "/") + QLatin1String(name);
  EXPECT_TRUE(image.save(file));
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
  return file;
}

int Colours(const QImage& image) {
  // Only every second pixel of every second row is read, so a colour found just in between is not
  // counted.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

std::vector<std::string> PdfPages(const std::string& path) {
  const std::string txt = path + ".txt";
  const std::string command = "pdftotext -layout '" + path + "' '" + txt + "'";
  std::vector<std::string> pages;
  if (std::system(command.c_str()) != 0) return pages;
  std::ifstream in(txt);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::size_t start = 0, ff;
  // pdftotext ends each page with a form feed, so "a\fb\f" gives two pages and a blank page still
  // counts as an empty string.
  while ((ff = text.find('\f', start)) != std::string::npos) {
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  std::remove(txt.c_str());
  return pages;
}

}  // namespace velor::navi::qt::test
