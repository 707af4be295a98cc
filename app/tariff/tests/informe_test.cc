// The tariff report on the sample: its sections in order, the duty
// selections, origin texts and titles; the report mode around it.
#include "tariff/informe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/options.h"
#include "tariff/tests/docs_fixture.h"

namespace velor::tariff {
namespace {

// Whether the fragments appear in this order.
::testing::AssertionResult InOrder(const std::string& page, const std::vector<std::string>& parts) {
  // The position moves on with each match, so a fragment is looked for only behind the one before
  // it. An empty list succeeds.
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const std::size_t found = page.find(p, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << p;
    // Going on behind the whole match keeps two fragments from sharing characters. A fragment
    // listed twice must therefore stand twice in the page.
    at = found + p.size();
  }
  return ::testing::AssertionSuccess();
}

std::string Section(const char* utf8) {
  return InformeSection(A(utf8));
}

class Informe : public DocsDatabase {
 protected:
  // Runs BuildInforme with a title of its own and hands that out only when the caller passes a
  // place for it. It also checks that ReportMode is off again, so each test that goes through here
  // covers that as well. If BuildInforme raises, the check is skipped.
  std::string Build(const TDBDer& der, const TVaskDer& entry, const std::string& country,
                    std::string* title = nullptr) {
    std::string t;
    std::string page = BuildInforme(der.Decoded(), entry, country, t);
    if (title) *title = t;
    EXPECT_FALSE(AppVelorOptions().ReportMode);
    return page;
  }
  // Writes the page into the VELOR_TARIFF_DATA directory for reading by eye. Binary mode keeps the
  // bytes and line ends as built, and the unnamed stream closes at the end of its statement,
  // before the path is printed.
  static void Save(const std::string& name, const std::string& page) {
    const std::string path = std::string(VELOR_TARIFF_DATA) + "/" + name;
    std::ofstream(path, std::ios::binary) << page;
    std::printf("report page: %s\n", path.c_str());
  }
};

// An empty country asks for the report of the entry itself, here the base of origin group 4.
// Answering yes to the franchise question brings both the link and the section it points to.
TEST_F(Informe, PlainSelectionWithFranchiseAndExceptions) {
  auto der = Duty("2208701000");
  const TVaskDer& base = der->OrigGroup(4).Base()->Der();
  // The franchise question is the one box; the code's anti-dumping
  // measures (China and the Faroe Islands) get their link and section.
  ui_.Queue(ui::headless::Answer::Result(ui::IDYES));
  std::string title;
  const std::string page = Build(*der, base, "", &title);
  Save("sample_report.htm", page);
  // Comparing the whole list also fixes the number of boxes: a second question would fail here,
  // not just a changed text.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            A("Esta partida tiene Franquicias Arancelarias\r"
                              "¿Desea incluir las Franquicias en el informe?")}));
  // The blank at the end belongs to the expected title. With CanaryModule switched off, the test
  // further down expects the same words without it.
  EXPECT_EQ(title, "Informe Arancelario ");
  // The links #franq and #dump stand in the duties section, ahead of the anchors they lead to, so
  // the order of the fragments checks both ends. Text between two fragments is not looked at.
  EXPECT_TRUE(InOrder(
      page, {"<center>Partida 22.08<p>", Section("Mercancía"),
             A("<b>Código Velor: 2208.70.10.00</b><p><b>Descripción:</b><dl><dd><p>"), "<p></dl>",
             "<p><b>Origen:</b> TERCEROS<dl><p></dl>",
             "<b>Unidades Suplementarias:</b> <b>LA</b>: Litros de alcohol puro<p>",
             Section("Derechos"), "<b>Derechos Arancelarios:</b><p><dl>", "<dd>(<i>Excepto para ",
             "<dd><b>Franquicias:</b> Determinados productos "
             "pueden estar sujetos a franquicia arancelaria",
             A(", ver sección <a href=\"#franq\">Códigos Adicionales / Franquicias</a>."), "</dl>",
             A("<p><b>Derecho Antidumping:</b> Para más información ver sección <a "
               "href=\"#dump\">Derechos AntiDumpings / Antisubvención</a>"),
             "<br><p><b>IVA:</b> ", "<b>Impuestos Especiales:</b> " + A("Sí"),
             Section("Régimen de Comercio"), A("<b>Régimen Comercial Importación:</b><p><dl>"),
             A("<b>Régimen Comercial Exportación:</b><p><dl>"),
             InformeSection(A("<a name=\"dump\">Derechos AntiDumping / Antisubvención</a>")),
             "<b>Producto:</b> Licores en recipientes de hasta 2 l", "China", "Islas Feroe",
             InformeSection(A("<a name=\"franq\">Códigos Adicionales / Franquicias</a>")),
             "<p><b>Franquicias:</b><p><dl><dd>"}));
  // The exceptions name the preferential countries with other duties,
  // joined by ", " and " y ".
  const std::size_t ex = page.find("<dd>(<i>Excepto para ");
  // This has to stop the test: substr with npos as its start would throw instead of giving a
  // readable failure.
  ASSERT_NE(ex, std::string::npos);
  // The second find starts at ex, so it takes the end mark that belongs to this list and not an
  // earlier one. The length is the distance between the two positions.
  const std::string exceptions = page.substr(ex, page.find("</i>)</dd><p>", ex) - ex);
  EXPECT_NE(exceptions.find(" y "), std::string::npos) << exceptions;
}

// After a no, the franchise sentence ends in a full stop right before the closing tag, where a yes
// continues with ", ver sección" and the link.
TEST_F(Informe, DecliningFranchisesKeepsTheLineWithoutLinkOrSection) {
  auto der = Duty("2208701000");
  ui_.Queue(ui::headless::Answer::Result(ui::IDNO));
  const std::string page = Build(*der, der->OrigGroup(4).Base()->Der(), "");
  EXPECT_TRUE(Has(page,
                  "<dd><b>Franquicias:</b> Determinados productos pueden estar sujetos a "
                  "franquicia arancelaria.</dl>"));
  // Link and section need separate checks, because the anchor is written name="franq", without the
  // hash sign.
  EXPECT_FALSE(Has(page, "#franq"));
  EXPECT_FALSE(Has(page, "name=\"franq\""));
}

// With a country given, the page names that country and leaves out the lists of countries that a
// report for the whole entry can carry.
TEST_F(Informe, CountrySelectionWritesEachMeasureOnce) {
  auto der = Duty("2208701000");
  AnswerBoxes(1);
  const std::string page = Build(*der, der->OrigGroup(4).Base()->Der(), "US");
  EXPECT_TRUE(Has(page, A("<dd><p><b>País:</b> Estados Unidos<p>")));
  EXPECT_TRUE(Has(page, "<b>CONTINGENTE ARANCELARIO:</b><p><dl>"));
  EXPECT_FALSE(Has(page, "Excepto para"));
  EXPECT_FALSE(Has(page, "(<i>Países"));
  // The anti-dumping measures name other countries: no link, no section.
  EXPECT_FALSE(Has(page, "#dump"));
  EXPECT_FALSE(Has(page, "name=\"dump\""));
}

TEST_F(Informe, UnknownCountryGivesAnEmptyPage) {
  auto der = Duty("2208701000");
  AnswerBoxes(1);
  EXPECT_EQ(Build(*der, der->OrigGroup(4).Base()->Der(), "ZZ"), "");
  // The count covers the whole test, reading the duty included: one box in all, for the one answer
  // prepared.
  EXPECT_EQ(BoxTexts().size(), 1u);
}

// The origin text depends on which countries the chosen entry covers, so the rows pick entries by
// their place in group 1. The rows hold references, which is why both duties are read first and
// kept until the end.
TEST_F(Informe, EftaOriginTexts) {
  auto gum = Duty("1704100000");
  auto sweets = Duty("1704909900");
  const TVaskOrig& gum_efta = gum->OrigGroup(1);
  const TVaskOrig& sweets_efta = sweets->OrigGroup(1);
  const struct {
    const char* what;
    const TDBDer& der;
    const TVaskDer& entry;
    std::string origin;
  } cases[] = {
      {"CH and LI", *gum, gum_efta.All().at(1)->Der(), A("EFTA / Espacio Económico Europeo")},
      {"CH alone", *gum, gum_efta.All().at(2)->Der(), "EFTA"},
      {"IS and NO", *sweets, sweets_efta.All().at(1)->Der(), A("Espacio Económico Europeo")},
      {"CH then TR", *sweets, sweets_efta.All().at(2)->Der(), "Acuerdo Preferencial"},
      // The others name CH, IS and LI: the report is for NO (code 028).
      {"base for the rest", *gum, gum_efta.Base()->Der(), A("Espacio Económico Europeo")},
  };
  // The closing <dl> makes the match exact. Without it, "EFTA" would also be found in a page that
  // says "EFTA / Espacio Económico Europeo".
  for (const auto& c : cases) {
    const std::string page = Build(c.der, c.entry, "");
    EXPECT_TRUE(Has(page, "<p><b>Origen:</b> " + c.origin + "<dl>")) << c.what;
  }
  // No country was asked for, yet the page for the base entry names Norway, the one left over once
  // the other entries have taken theirs.
  const std::string rest = Build(*gum, gum_efta.Base()->Der(), "");
  EXPECT_TRUE(Has(rest, A("<dd><p><b>País:</b> Noruega<p>")));
}

TEST_F(Informe, AdditionalCodeSectionAndTitleWithOneModule) {
  auto sweets = Duty("1704909900");
  // The switch is put back straight after the build, before the checks, because the options are
  // not local to this test.
  AppVelorOptions().CanaryModule = false;
  std::string title;
  const std::string page = Build(*sweets, sweets->OrigGroup(4).Base()->Der(), "", &title);
  AppVelorOptions().CanaryModule = true;
  EXPECT_EQ(title, "Informe Arancelario");
  EXPECT_TRUE(InOrder(page, {InformeSection(A("<a name=\"franq\">Códigos Adicionales</a>")),
                             A("<b>Código Adicional:</b><p><dl><dd>Este producto requiere un "
                               "código adicional para poder conocer el importe del Elemento "
                               "Agrícola <i>(consultar dbVelor)</i><p></dl>")}));
  EXPECT_TRUE(Has(page, "<dd>9 % + EA</dd>"));
}

// Saying yes to the franchises leads the report into the note that raises. BuildInforme is called
// directly here, since an exception would pass over the check inside Build.
TEST_F(Informe, ReportModeIsRestoredWhenANoteRaises) {
  // The note-cases data: a franchise whose salt list lacks its sales list.
  CloseDatabase();
  // The duty is read only after the change of directory, so that the record and its notes come
  // from the same data.
  OpenDatabase(DataDir("note-cases").c_str());
  auto der = Duty("3004390000");
  ui_.Queue(ui::headless::Answer::Result(ui::IDYES));
  std::string title;
  EXPECT_EQ(RaisedMessage(
                [&] { BuildInforme(der->Decoded(), der->OrigGroup(4).Base()->Der(), "", title); }),
            "Lista de Sales no encontrada");
  EXPECT_FALSE(AppVelorOptions().ReportMode);
}

TEST_F(Informe, ACodeWithoutItsTextEndsWithTheWarning) {
  // The duty-cases data: a raw duty record whose code has no text line.
  CloseDatabase();
  OpenDatabase(DataDir("duty-cases").c_str());
  AnswerBoxes(2);  // the duty record's own messages: no VAT, no text line
  auto der = Duty("0101300050");
  // Reading the duty shows boxes of its own. Remembering their number lets the comparison below
  // start at the first box of the report: with 2 before, it begins at index 2.
  const std::size_t before = BoxTexts().size();
  AnswerBoxes(1);
  EXPECT_EQ(Build(*der, der->OrigGroup(4).Base()->Der(), ""), "");
  const std::vector<std::string> boxes = BoxTexts();
  EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(before), boxes.end()),
            std::vector<std::string>{A("Error leyendo código de textos [0101300050]")});
}

TEST_F(Informe, ReportModeIsRestoredWhenTheReportEndsEarly) {
  auto der = Duty("2208701000");
  // Gives the mode a known value first, so the last check compares against what was set here. The
  // unknown country makes the report end without a page.
  AppVelorOptions().ReportMode = false;
  AnswerBoxes(1);
  Build(*der, der->OrigGroup(4).Base()->Der(), "ZZ");
  EXPECT_FALSE(AppVelorOptions().ReportMode);
}

}  // namespace
}  // namespace velor::tariff
