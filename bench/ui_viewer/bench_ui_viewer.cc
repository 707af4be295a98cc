// The HTML viewer on the Qt layer (offscreen), over generated reports of
// tables, paragraphs, links and the range forms. Figures: showing a 1 MB
// report over a 100 KB one (goal at most 12); printing ten times the pages
// to PDF (goal at most 12); our load of the 1 MB report (form pre-pass,
// page, widgets) over a bare QTextBrowser::setHtml of the same text (goal
// at most 1.3). Each load is laid out to its end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench_figures.h"
#include "ui/htmlview/qt/htmlviewer.h"
#include "ui/qt/qt_platform.h"

namespace {

// A report page of about `bytes` bytes.
std::string Report(std::size_t bytes) {
  std::string html = "<body bgcolor=\"#FFFFF0\"><p><center><h3>Informe Arancelario</h3></center>";
  for (int section = 0; html.size() < bytes; ++section) {
    html += "<hr><center><b>Secci\xF3n " + std::to_string(section) + "</b></center><dl><dd>";
    html += "<table border cellpadding=3 width=90%><tr><th>C\xF3" "digo<th>Descripci\xF3n<th>Derecho";
    for (int row = 0; row < 12; ++row) {
      html += "<tr><td><a href=\"NtCA?c=1&o=4&i=0&Cat=Code&Code=A" + std::to_string(row) +
              "\">A" + std::to_string(row) + "</a><td>Az\xFA" "car de ca\xF1" "a en bruto, "
              "sin adici\xF3n de aromatizante ni colorante<td>9 % + EA";
    }
    html += "</table></dl><p>Los siguientes c\xF3" "digos s\xF3lo son aplicables para "
            "<b>Estados Unidos</b> y <a href=\"#franq\">franquicias</a>.";
    if (section % 8 == 0) {
      html += "<form Method=Post Action=\"NtCA\"><input type=HIDDEN Name=HREF Value=\"Cat:F2\">"
              "<table border><tr><td><select Name=Rango><option Value=0>&#160;&gt;= 0 &lt; 30"
              "<option Value=1 selected>&#160;&gt;= 30</select><p><input type=submit "
              "Value=\"Seleccionar\"></form></table>";
    }
  }
  return html + "</body>";
}

double LoadMs(velor::navi::qt::HtmlViewer& viewer, const std::string& html) {
  return velor::bench::BestMs(3, [&] {
    viewer.LoadHtml(html);
    benchmark::DoNotOptimize(viewer.document()->size());
  });
}

double BareMs(QTextBrowser& browser, const std::string& html) {
  const QString text = QString::fromLatin1(html.data(), static_cast<int>(html.size()));
  return velor::bench::BestMs(3, [&] {
    browser.setHtml(text);
    benchmark::DoNotOptimize(browser.document()->size());
  });
}

double PrintMs(velor::ui::qt::QtPlatform& platform, velor::navi::qt::HtmlViewer& viewer,
               const std::string& html, int& pages) {
  viewer.LoadHtml(html);
  const std::string pdf = "/tmp/bench_ui_viewer_" + std::to_string(getpid()) + ".pdf";
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  const double ms = velor::bench::BestMs(2, [&] {
    pages = viewer.PrintPageRange(platform.GlobalPrinter(), velor::navi::HtmlPrintMargins{}, 1,
                                  9999, nullptr, nullptr);
  });
  platform.QtGlobalPrinter().SetPdfOutput("");
  std::remove(pdf.c_str());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  velor::navi::qt::HtmlViewer viewer;
  viewer.resize(800, 600);
  viewer.show();
  QTextBrowser browser;
  browser.resize(800, 600);
  browser.show();
  const std::string small = Report(100 * 1024);
  const std::string large = Report(1024 * 1024);
  const double small_ms = LoadMs(viewer, small);
  const double large_ms = LoadMs(viewer, large);
  const double bare_ms = BareMs(browser, large);
  velor::bench::Figure("ui.viewer.load.scale10", large_ms / small_ms);
  velor::bench::Figure("ui.viewer.load.vs_qtextbrowser", large_ms / bare_ms);
  int small_pages = 0, large_pages = 0;
  const std::string print_small = Report(20 * 1024);
  const std::string print_large = Report(200 * 1024);
  const double p_small = PrintMs(platform, viewer, print_small, small_pages);
  const double p_large = PrintMs(platform, viewer, print_large, large_pages);
  std::printf("pages %d and %d\n", small_pages, large_pages);
  velor::bench::Figure("ui.viewer.print.scale10", p_large / p_small);
  return 0;
}
