// What the viewer's Qt tests share: finding a link or text on the shown
// page and clicking it, saving a picture, reading a PDF's pages as text.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

#include "ui/htmlview/qt/htmlviewer.h"

namespace velor::navi::qt::test {

// The viewport point in the middle of the first character of the link
// whose raw href is `href` (UTF-8 here), after scrolling it into view;
// (-1, -1) when the page has no such link.
QPoint LinkPoint(HtmlViewer& viewer, const QString& href);
// Clicks that point with the left button.
bool ClickLink(HtmlViewer& viewer, const QString& href);

// The rows of the nearest lines the page draws above and below the middle
// of `control` (one of the viewer's form widgets), down the column of its
// middle, with the control itself hidden meanwhile; -1 for none.
struct Borders {
  int above = -1, below = -1;
};
Borders BordersAround(HtmlViewer& viewer, QWidget* control);

QString SavePicture(const QImage& image, const char* name);
// How many colours a picture holds (a blank one holds one or two).
int Colours(const QImage& image);

// Each page's text of a PDF file (pdftotext), and its page count.
std::vector<std::string> PdfPages(const std::string& path);

}  // namespace velor::navi::qt::test
