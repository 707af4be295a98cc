// The note documents, the document loader and its rewrites, the symbol
// tables and the country helpers, on the sample.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tariff/docbuilders.h"
#include "tariff/doctext.h"
#include "tariff/notacodadd.h"
#include "tariff/symboltables.h"
#include "tariff/tests/docs_fixture.h"
#include "ui/tests/html_link_driver.h"

namespace velor::tariff {
namespace {

// Reads duty records, hands them to the note builders, and compares the titles, HTML and message
// boxes that come back with expected texts; the text rewrites, symbol tables and country helpers
// are called directly. In the Docs tests, Duty() reads a record, a Show function turns its decoded
// data into a note, and the callback from Recorder() appends title and HTML to shown_. Answers to
// boxes are queued before the call that shows them. Canary mode is global: a test switches it on
// before reading the records it concerns and off again at its end.
TEST(DocText, ChapterLinksAndHiddenParts) {
  const struct {
    const char* in;
    const char* out;
  } links[] = {
      {"Cap.&nbsp;01 y Cap.&nbsp;2",
       "<a HREF=\"C1\">Cap.&nbsp;01</a>  y <a HREF=\"C2\">Cap.&nbsp;2</a> "},
      {"Cap.&nbsp;1Cap.&nbsp;3", "<a HREF=\"C1\">Cap.&nbsp;1</a> <a HREF=\"C3\">Cap.&nbsp;3</a> "},
      {"Cap.&nbsp;sin", "Cap.&nbsp;sin"},
      {"Cap.&nbsp;1234567890", "Cap.&nbsp;1234567890"},
      {"x Cap.&nbsp;", "x Cap.&nbsp;"},
  };
  // The link target drops the leading zero (01 gives C1) while the visible text keeps it. A blank
  // follows each closing tag, hence two blanks before "y". Without digits, or with ten of them,
  // the text stays as it was.
  for (const auto& c : links) EXPECT_EQ(LinkChapterRefs(c.in), c.out) << c.in;
  const struct {
    const char* in;
    const char* out;
  } hidden[] = {
      {"a<!--hide-->b<!--/hide-->c<!--hide-->d<!--/hide-->e", "ace"},
      {"a<!--hide-->b<!--/hide-->c<!--hide-->d", "ac<!--hide-->d"},
      {"<!--/hide-->a", "<!--/hide-->a"},
  };
  // Only a complete pair is cut out. An opening mark without its end stays with the text after it,
  // and so does a lone closing mark.
  for (const auto& c : hidden) EXPECT_EQ(StripHiddenParts(c.in), c.out) << c.in;
  // Note 2 stands under both CF and SO and is kept once for each. Where the two parts meet, a
  // single bar remains.
  EXPECT_EQ(CollapseMapBars(SymbolNoteMapPart("|2|13|", "CF") + SymbolNoteMapPart("|2|", "SO")),
            "|2:CF|13:CF|2:SO|");
  EXPECT_EQ(SymbolNoteMapPart("", "CF"), "");
}

class Docs : public DocsDatabase {
 protected:
  struct Shown {
    std::string title, html;
  };
  std::vector<Shown> shown_;
  // The callback captures the fixture and copies both strings, so shown_ lists the notes in the
  // order of the calls. It keeps growing until a test clears it.
  TShowHtmlProc Recorder() {
    return [this](const std::string& t, const std::string& h) { shown_.push_back({t, h}); };
  }
};

TEST_F(Docs, LoadHtmlDocLinksTheIndexAndStripsTheIntroduction) {
  std::string doc;
  ASSERT_TRUE(LoadHtmlDoc(doc, {"INDICE"}, false));
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(doc.rfind("<FONT face=\"verdana,Arial\" size=\"-1\">", 0), 0u);
  EXPECT_TRUE(Has(doc, "<a HREF=\"C1\">Cap.&nbsp;01</a>  Animales"));
  EXPECT_TRUE(Has(doc, "<a HREF=\"C9\">Cap.&nbsp;09</a> "));
  EXPECT_TRUE(Has(doc, "Cap.&nbsp;sin"));
  navi::HtmlLinkModel model(doc);
  // Three anchors: "Cap.&nbsp;sin" has no chapter number and gets none.
  ASSERT_EQ(model.Anchors().size(), 3u);
  // The classifier gives the chapter with two digits, although the rewritten link says C9.
  EXPECT_EQ(navi::ClassifyLink(model.Anchors()[2].Href, false).target, "09");

  ASSERT_TRUE(LoadHtmlDoc(doc, {"INTRO1", "INTRO2"}, false));
  EXPECT_TRUE(Has(doc, "<!--hide-->"));
  // The last argument decides whether hidden parts are cut out: with false the marks were still in
  // the page, with true the hidden text is gone and the second part remains.
  ASSERT_TRUE(LoadHtmlDoc(doc, {"INTRO1", "INTRO2"}, true));
  EXPECT_FALSE(Has(doc, A("reservado")));
  EXPECT_TRUE(Has(doc, A("Segunda parte")));
  EXPECT_EQ(doc.substr(doc.size() - 7), "</font>");

  // When a later part is missing the call returns false, but the string already holds the first
  // part, without the closing font tag. A caller must go by the result, not by whether the string
  // is empty.
  EXPECT_FALSE(LoadHtmlDoc(doc, {"INTRO1", "INTRO9"}, false));
  EXPECT_TRUE(Has(doc, A("Introducción al Arancel")));
  EXPECT_FALSE(Has(doc, "</font>"));

  // The sample's index page, for looking at.
  ASSERT_TRUE(LoadHtmlDoc(doc, {"INDICE"}, false));
  const std::string path = std::string(VELOR_TARIFF_DATA) + "/sample_index.htm";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is printed.
  std::ofstream(path, std::ios::binary) << doc;
  std::printf("index page: %s\n", path.c_str());
}

TEST_F(Docs, BuildersCallBackOnceWithTheirTitles) {
  auto liqueur = Duty("2208701000");
  ShowNotaIva(liqueur->Decoded(), Recorder());
  ShowNotaImpuestosEspeciales(liqueur->Decoded(), Recorder());
  ShowNotaRegComExportacion(liqueur->Decoded(), Recorder());
  ShowNotaCapitulo(liqueur->Fields().CodeKey, Recorder());
  std::vector<std::string> titles;
  for (const Shown& s : shown_) titles.push_back(s.title);
  // Comparing the whole list checks the order as well, and a builder that called back twice would
  // add a title and fail.
  EXPECT_EQ(titles, (std::vector<std::string>{"Nota de IVA", "Nota de Impuestos Especiales",
                                              A("Nota de Régimen de Comercio Exportación"),
                                              A("Capítulo 22")}));
  for (const Shown& s : shown_) EXPECT_FALSE(s.html.empty()) << s.title;

  shown_.clear();
  ShowNotaFranquicias(liqueur->Decoded(), Recorder());
  ShowNotaRegComImportacion(liqueur->Decoded(), 4, Recorder());
  AnswerBoxes(1);  // chapter 22 has no update note
  ShowNotaActualizacion(liqueur->Fields().CodeKey, Recorder());
  EXPECT_EQ(BoxTexts().back(),
            A("No se encontró la Nota de Estado de Actualización del capítulo 22"));
  // This refers to an entry inside liqueur's decoded record, so that record must stay alive and
  // must not be read again while the reference is used.
  const TVaskDer& third = liqueur->OrigGroup(4).Base()->Der();
  std::vector<std::string> notes;
  // This builder passes the note object and a header instead of finished HTML. The header is empty
  // here, which leaves two bars side by side in the expected text.
  ShowNotaDerechos(liqueur->Decoded(), third,
                   [&](const std::string& title, TNota& note, const std::string& header) {
                     notes.push_back(title + "|" + header + "|" + (note.Html()[0] ? "html" : ""));
                   });
  EXPECT_EQ(notes, std::vector<std::string>{"Nota de Derechos||html"});
  titles.clear();
  for (const Shown& s : shown_) titles.push_back(s.title);
  // Three builders ran since the list was cleared but two titles are expected: the update note
  // showed its box and did not call back.
  EXPECT_EQ(titles, (std::vector<std::string>{A("Franquicias de Productos Farmacéuticos"),
                                              A("Nota de Régimen de Comercio Importación")}));

  // Nothing to show: no callback.
  shown_.clear();
  auto coffee = Duty("0901110000");
  ShowNotaIva(coffee->Decoded(), Recorder());
  ShowNotaImpuestosEspeciales(coffee->Decoded(), Recorder());
  ShowNotaRegComExportacion(coffee->Decoded(), Recorder());
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Docs, SelectionNoteIsWalkedInsideItsCallbackAndFreedWhenItThrows) {
  auto sweets = Duty("1704909900");
  const TVaskDer& entry = sweets->OrigGroup(4).Base()->Der();
  // The checks inside the callback prove nothing if it is not run, so the calls are counted and
  // compared afterwards.
  int calls = 0;
  ShowSeleccionCodAdd(sweets->Decoded(), entry,
                      [&](const std::string& title, TNota& note, const std::string& header) {
                        ++calls;
                        EXPECT_EQ(title, A("Códigos Adicionales"));
                        EXPECT_EQ(header, "");
                        navi::HtmlLinkDriver view(note);
                        // Clicking the code's text moves the driver from the note's first page to
                        // the table PR001, whose back link leads to the main page. The note is
                        // used only while the callback runs.
                        ASSERT_TRUE(view.ClickText("PR001"));
                        EXPECT_TRUE(Has(view.Page(), "Tabla PR001"));
                        EXPECT_EQ(view.BackLink(), "cat=main");
                      });
  EXPECT_EQ(calls, 1);
  // An exception thrown by the callback reaches the caller with its own type; the builder does not
  // swallow it.
  EXPECT_THROW(ShowSeleccionCodAdd(sweets->Decoded(), entry,
                                   [](const std::string&, TNota&, const std::string&) {
                                     throw std::runtime_error("closed");
                                   }),
               std::runtime_error);
}

TEST_F(Docs, DutyTextsAndAiem) {
  auto sweets = Duty("1704909900");
  EXPECT_EQ(GetDerText(nullptr), "");
  const std::string text = GetDerText(&sweets->OrigGroup(4).Base()->Der());
  EXPECT_EQ(text.rfind("9 % + EA\r\n", 0), 0u) << text;
  EXPECT_TRUE(Has(text, " % + DAA\r\nMP DAH")) << text;
}

TEST_F(Docs, AdditionalInformationAndExplanatoryNotes) {
  // A code with an extra line: the extra line first, the code's own text
  // indented below it.
  ShowInformacionAdicional(Key("0901210000").c_str(), Recorder());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].title, A("Información Adicional"));
  // A reference into shown_, so it must not be used after the vector is cleared below.
  const std::string& extra = shown_[0].html;
  EXPECT_TRUE(Has(extra, A("<B>Código: </B>0901.21.00.00<p><B>Texto:</B><ul>Café tostado sin "
                           "descafeinar, en grano")))
      << extra;
  EXPECT_TRUE(Has(extra, "</ul><p><ul><ul><li>Sin descafeinar</li></ul></ul><p>")) << extra;

  // Note 2 is in both symbol maps of CF: shown under OBSRQ and under the
  // inspections, not among the general notes.
  shown_.clear();
  ShowInformacionAdicional(Key("0901120000").c_str(), Recorder());
  ASSERT_EQ(shown_.size(), 1u);
  const std::string& notes = shown_[0].html;
  EXPECT_FALSE(Has(notes, "Notas Generales")) << notes;
  const std::string item = A("<li><b>CF</b>: Control fitosanitario<p><ul><li>Se considera café");
  // The searches are chained: the first item, then the inspections heading after it, then the same
  // item again after that heading. This proves one copy on each side.
  const std::size_t first = notes.find(item);
  ASSERT_NE(first, std::string::npos) << notes;
  const std::size_t heading = notes.find("<p><hr><p><b>Inspecciones</b><p><ul>", first);
  ASSERT_NE(heading, std::string::npos) << notes;
  EXPECT_NE(notes.find(item, heading), std::string::npos) << notes;

  // A line that cannot be read: the warning, no callback.
  shown_.clear();
  // Two answers, because each of the two calls below shows the box for the unreadable line.
  AnswerBoxes(2);
  ShowInformacionAdicional(Key("0901330000").c_str(), Recorder());
  std::string title = "kept";
  EXPECT_EQ(GetNotaExplicativaHtml(Key("0901330000").c_str(), title), "");
  EXPECT_TRUE(shown_.empty());
  // BoxTexts() returns the boxes of the whole test, so this also shows that the reads above
  // brought up none.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>(2, A("Error leyendo código de textos [0901330000]"))));
  EXPECT_EQ(title, "kept");

  // The explanatory note of a code is its heading's; of a chapter, the
  // chapter's.
  title.clear();
  const std::string heading_note = GetNotaExplicativaHtml(Key("0901210000").c_str(), title);
  EXPECT_EQ(title, "Nota Explicativa");
  EXPECT_EQ(heading_note.rfind(A("<center>Partida<b> 09.01</b><p>Café, incluso tostado"), 0), 0u)
      << heading_note;
  EXPECT_TRUE(Has(heading_note, A("</center><HR><p><p>Esta partida comprende el café")));
  TCodeKey chapter;
  // Two digits are padded to a full key, which is how a chapter is asked for instead of a code.
  PadCodeKey("09", 2, chapter);
  title.clear();
  const std::string chapter_note = GetNotaExplicativaHtml(chapter, title);
  EXPECT_EQ(chapter_note.rfind(A("<center>Capítulo<b> 09</b><p>"), 0), 0u) << chapter_note;
  EXPECT_EQ(title, "Nota Explicativa");
}

TEST_F(Docs, CanaryAntiDumpingAndExtendedCodeNotes) {
  auto tubes = Duty("7304110000");
  const TVaskDer& third = tubes->OrigGroup(4).Base()->Der();
  ShowNotaAntiDumping(tubes->Decoded(), third, Recorder());
  ShowNotaCodigosAdicionales(tubes->Decoded(), third, Recorder());
  // Switched on before the reads below. The tubes above were read without it, and shown_ collects
  // the notes of both modes in one list.
  SetCanaryMode(true);
  auto soda = Duty("2202990000");
  ShowNotaAIEM(soda->Decoded(), 2, Recorder());
  auto liqueur = Duty("2208701000");
  ShowNotaAPIC(liqueur->Decoded(), Recorder());
  auto coffee = Duty("0901110000");  // IGIC note 1
  // The same builder that titles its note "Nota de IVA" outside canary mode gives "Nota de IGIC"
  // here.
  ShowNotaIva(coffee->Decoded(), Recorder());
  SetCanaryMode(false);
  std::vector<std::string> titles;
  for (const Shown& s : shown_) {
    titles.push_back(s.title);
    EXPECT_FALSE(s.html.empty()) << s.title;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Derechos AntiDumping", A("Códigos Adicionales"),
                                              "Nota de AIEM", "Nota de APIC", "Nota de IGIC"}));
}

TEST_F(Docs, CanaryTextsOfAiem) {
  SetCanaryMode(true);
  auto soda = Duty("2202990000");
  EXPECT_EQ(GetAiemText(soda->Decoded()), "5%");
  auto coffee = Duty("0901110000");
  EXPECT_EQ(GetAiemText(coffee->Decoded()), "--");  // as stored: no digit at its end
  SetCanaryMode(false);
}

TEST_F(Docs, SymbolTables) {
  std::string title;
  const std::string units = GetSymbolTable(0, title);
  EXPECT_EQ(title, "Tabla de Unidades Suplementarias");
  EXPECT_TRUE(Has(units, "<tr><td align=right valign=top><b>LT</b></td><td>Litros</td>"));
  EXPECT_EQ(units.substr(units.size() - 15), "</table></font>");
  // Table numbers run from 0 to 4. Outside them the title is emptied too, unlike the explanatory
  // note, which leaves the title alone when it fails.
  for (int bad : {-1, 5}) {
    EXPECT_EQ(GetSymbolTable(bad, title), "") << bad;
    EXPECT_EQ(title, "") << bad;
  }
  const std::string all = GetSymbolTables(title);
  EXPECT_EQ(title, A("Tablas de Símbolos"));
  EXPECT_TRUE(Has(all, A("<li><a href=\"#Reducción Arancelaria\">Reducción Arancelaria</A></ul>")));
  EXPECT_TRUE(Has(all,
                  "<a name=\"Medidas Especiales\"></a><FONT COLOR=\"Maroon\"><h3>&nbsp;"
                  "Medidas Especiales</h3></Font></th></table><font face"));

  auto list = std::make_unique<foundation::XStringList>();
  list->AddStr("A=uno");
  list->AddStr("sin igual");
  list->AddStr("B=dos=tres");
  // The list is handed over by move and replaces the one behind table 0. A line without "=" gives
  // no row, and the first "=" separates symbol and text, so B shows "dos=tres".
  SetSymbolList(SymbolList::kUN, std::move(list));
  const std::string rows = GetSymbolTable(0, title);
  EXPECT_TRUE(Has(rows,
                  "<b>A</b></td><td>uno</td><tr><td align=right valign=top><b>B</b></td>"
                  "<td>dos=tres</td></table>"));
}

TEST_F(Docs, CountryHelpers) {
  const struct {
    const char* text;
    std::vector<std::string> codes;
  } lists[] = {
      {"Países:CH, IS,LI", {"CH", "IS", "LI"}},
      {"Países: CH, IS", {"IS"}},  // only blanks after a comma are skipped
      {"CH,  NO", {"CH", "NO"}},
      {"XYZ, NO, E", {"NO"}},
      {"", {}},
  };
  // A code counts only if it is exactly two characters long: "XYZ" and "E" are dropped and NO
  // between them is kept.
  for (const auto& c : lists) EXPECT_EQ(ParseCountryList(c.text), c.codes) << c.text;
  // ZZ is unknown and is left out without a trace; the others are joined by a carriage return.
  EXPECT_EQ(ExpandRegComText("VP - AU - ZZ - L"),
            A("VP: Vigilancia previa comunitaria\rAU: Autorización administrativa de "
              "importación\rL: Libertad comercial"));

  auto sweets = Duty("1704909900");
  const TVaskDer& ma_tn = sweets->OrigGroup(2).All().at(1)->Der();
  const struct {
    const char* code;
    bool has;
  } has[] = {{"MA", true}, {"tn", true}, {"ES", false}, {"XK", false}};
  // Lower case "tn" matches as well.
  for (const auto& c : has) EXPECT_EQ(DerHasCountry(ma_tn, c.code), c.has) << c.code;
  // One country in common is enough: FR is not in the entry, TN is.
  EXPECT_TRUE(DerSharesCountry(ma_tn, {"FR", "TN"}));
  EXPECT_FALSE(DerSharesCountry(ma_tn, {"FR"}));
  // The other EFTA entries name IS and NO, CH and TR.
  EXPECT_EQ(GetEftaRestCountries(sweets->OrigGroup(1).Base()->Der()), "LI");
  auto coffee = Duty("0901110000");
  // Coffee's result is the full list of four, where sweets above lost those that its other entries
  // name.
  EXPECT_EQ(GetEftaRestCountries(coffee->OrigGroup(1).Base()->Der()), "CH, IS, LI, NO");
}

}  // namespace
}  // namespace velor::tariff
