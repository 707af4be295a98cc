// The country printout on the recording printer: header, column titles,
// rows, the sheet break and the footer on every sheet, and the scale.
#include "ui/windows/country_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/headless/headless.h"
#include "ui/print/xprinter.h"

namespace velor::navi {
namespace {

using ui::headless::DrawOp;

TEST(CountryPrint, ScaleIsAtLeastOne) {
  struct Case {
    int printer_w, screen_w, scale;
  } cases[] = {{66, 11, 6}, {70, 11, 6}, {11, 11, 1}, {8, 11, 1}, {0, 11, 1}, {50, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(CountryPrintScale(c.printer_w, c.screen_w), c.scale) << c.printer_w << "/" << c.screen_w;
}

TEST(CountryPrint, SheetsWithHeaderTitlesRowsAndFooter) {
  ui::headless::Headless ui;
  ui.TestPrinter().Configure("Impresora", 300, {2480, 1200});
  CountryPrintout list;
  list.titles = {"Nombre", "Sigla", "C\xf3\x64igo", "Origen"};
  list.widths = {255, 39, 41, 48};
  for (int i = 0; i < 60; ++i)
    list.rows.push_back({"Pais " + std::to_string(i), "P" + std::to_string(i % 10),
                         std::to_string(100 + i), "T"});
  list.origin = "TERCEROS";
  list.app_title = "dbVelor";
  list.footer = "Pie de lista";
  const ui::Font font{"Arial", 9, 0, ui::clWindowText};
  {
    auto job = TPrintEx::Create("Imprimiendo paises");
    PrintCountryList(*job, font, 11, list);
    job->Finish();
  }
  const auto& doc = ui.Documents().back();
  ASSERT_GT(doc.pages.size(), 1u);
  int printed = 0;
  for (std::size_t p = 0; p < doc.pages.size(); ++p) {
    const auto& ops = doc.pages[p];
    const auto text_at = [&](const std::string& t) {
      return std::find_if(ops.begin(), ops.end(),
                          [&](const DrawOp& op) { return op.kind == DrawOp::Kind::Text && op.text == t; });
    };
    EXPECT_NE(text_at("dbVelor. Listado de Paises"), ops.end()) << p;
    EXPECT_NE(text_at("Pie de lista"), ops.end()) << p;
    const auto title = text_at("Origen TERCEROS");
    ASSERT_NE(title, ops.end()) << p;
    EXPECT_TRUE(title->font.style & ui::kBold);
    EXPECT_NE(text_at("Sigla"), ops.end()) << p;
    // The rows of the sheet: regular, one line apart; the last one is the
    // first whose top + 2 lines reaches the footer's limit.
    std::vector<int> tops;
    int footer_top = 0;
    for (const DrawOp& op : ops) {
      if (op.kind != DrawOp::Kind::Text) continue;
      if (op.text.rfind("Pais ", 0) == 0) {
        EXPECT_FALSE(op.font.style & ui::kBold);
        tops.push_back(op.box.top);
      }
      if (op.text == "Pie de lista") footer_top = op.box.top;
    }
    ASSERT_GE(tops.size(), 2u) << p;
    printed += static_cast<int>(tops.size());
    const int line = tops[1] - tops[0];
    EXPECT_GT(line, 0);
    EXPECT_LT(tops.back() + line, footer_top) << p;  // no row runs into the footer
    if (p + 1 < doc.pages.size()) {
      EXPECT_LT(tops[tops.size() - 2] + 2 * line, footer_top) << p;
    }
  }
  EXPECT_EQ(printed, 60);
}

}  // namespace
}  // namespace velor::navi
