// The additional-code note on the sample (1704.90.99.00: EA in the
// third-country duty, DAA and DAH in its bounds, a Mediterranean entry for
// MA and TN with EA(R)), walked through the viewer's headless driver, and on
// in-memory records for the load's messages and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/codaddkeys.h"
#include "tariff/tests/mapcodaddsource.h"
#include "tariff/notacodadd.h"
#include "tariff/options.h"
#include "tariff/tests/docs_fixture.h"
#include "ui/tests/html_link_driver.h"

namespace velor::tariff {
namespace {

using navi::HtmlLinkDriver;

bool Has(const std::string& page, const std::string& fragment) {
  return page.find(fragment) != std::string::npos;
}

using MapSource = MapCodAddSource;

// Builds a range-table record: the row and column counts as 16-bit values, low byte first, then
// the titles and the three lists under their markers. Counts of 1 and 1 start the record with the
// bytes 1 0 1 0. Because of such zero bytes the record is kept as a std::string and not as a C
// string.
std::string TableExt(int rows, int columns, const std::string& ff, const std::string& cc,
                     const std::string& fc) {
  std::string s;
  s += static_cast<char>(rows & 0xFF);
  s += static_cast<char>(rows >> 8);
  s += static_cast<char>(columns & 0xFF);
  s += static_cast<char>(columns >> 8);
  return s + "#F1:Fila#F2:Subfila#C1:Columna#C2:Subcolumna#FF:" + ff + "#CC:" + cc + "#FC:" + fc;
}

// Gives each test a freshly read duty record of 1704909900. GoogleTest makes a new fixture object
// for each test, so what one test does to the record does not reach the next. Entries handed out
// by Entry belong to record_ and are valid only while it is.
class CodAdd : public DocsDatabase {
 protected:
  void SetUp() override {
    NotesDatabase::SetUp();
    record_ = std::make_unique<TDBDer>();
    ReadDuty(*record_, "1704909900");
  }
  TDBDer& der() { return *record_; }
  const TVaskDer& Entry(int group, std::size_t index = 0) {
    return record_->OrigGroup(group).All().at(index)->Der();
  }
  std::string Page(TNota& note) { return note.Html(); }

  std::unique_ptr<TDBDer> record_;
};

// Walks main page, table page, row range (F1), row sub-range (F2), column range (C1), column
// sub-range (C2) and final page (FC). Each form hides the choices made so far in its HREF field
// and sends the new one as Rango; the next form then holds it under its own name, as in F1:0$F2:1.
// The choices here are F1 0, F2 1, C1 1, then C2 1, which gives no page, and C2 0.
TEST_F(CodAdd, ScriptedWalkFromTheMainPageToTheElementPage) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  ASSERT_EQ(note.TableNames().Count(), 2);
  EXPECT_STREQ(note.TableNames().GetStr(0), "XTCM001");
  EXPECT_STREQ(note.TableNames().GetStr(1), "XTPR001");
  const TCATableExt& ext = *note.Tables()[0]->Items[0]->TableExt;
  EXPECT_EQ(ext.Code(), "1704");
  EXPECT_EQ(ext.Kind(), 'A');
  EXPECT_EQ(ext.Title(TCATableExt::kF2), "Subrango - sacarosa");
  EXPECT_EQ(ext.Help(TCATableExt::kF1), A("Contenido en peso de sacarosa,<p>incluido el azúcar "
                                          "invertido expresado en sacarosa"));
  // A range split into sub-ranges has Leaf -1 and its sub-ranges take the numbers; an unsplit
  // range is a leaf itself. Rows 0-30 split into leaves 0 and 1, and 30-100 is leaf 2. Three row
  // leaves by three column leaves make the 9 cells, stored row by row: cell 5 is row leaf 1 and
  // column leaf 2, since 1 * 3 + 2 = 5.
  ASSERT_EQ(ext.RowRanges().size(), 2u);
  EXPECT_EQ(ext.RowRanges()[0].Leaf, -1);
  EXPECT_EQ(ext.RowRanges()[0].SubRanges[1].Leaf, 1);
  EXPECT_EQ(ext.RowRanges()[1].Leaf, 2);
  EXPECT_EQ(ext.Cells().size(), 9u);
  EXPECT_EQ(ext.Cells()[5], "X12");
  // Links carry the record position in c, the group in o and the index in i, so o=4 and i=0 repeat
  // the arguments of Entry(4).
  const std::string pos = std::to_string(der().Fields().Position);
  const std::string link = "NtCA?c=" + pos + "&o=4&i=0&Cat=";
  HtmlLinkDriver view(note);
  EXPECT_TRUE(
      Has(view.Page(), A("<p><center>Elija una de las 2 tablas de Códigos Adicionales "
                         "aplicables a esta partida.<p><table border width=90% align=center "
                         "cellpadding=8><tr><th>Tabla<th align=left>Tipo de Tabla")));
  EXPECT_TRUE(Has(view.Page(), "<tr><td align=center><a href=\"" + link +
                                   "TableIdx&Table=0\"><b>CM001</b></a><td align=left>Montantes "
                                   "Compensatorios<tr><td align=center><a href=\"" +
                                   link +
                                   "TableIdx&Table=1\"><b>PR001</b></a><td align=left>Precios de "
                                   "Referencia</table>"));

  // Table page.
  ASSERT_TRUE(view.ClickText("CM001"));
  ASSERT_TRUE(view.Reloaded());
  EXPECT_EQ(view.BackLink(), "cat=main");
  EXPECT_TRUE(Has(view.Page(), A("<h3 align=center>Tabla CM001</h3><table border align=center "
                                 "CellPadding=3 Width=90%><tr><th valign=top>Código</th><th "
                                 "valign=top>Descripción de la mercancía</th><th> <tr><td "
                                 "align=center valign=top> <a href=\"") +
                                   link +
                                   "F1&Table=0&Item=0\"><b>Ver Tabla</b></a><td valign=top> "));
  EXPECT_TRUE(Has(view.Page(), "<a href=\"" + link + "Code&Code=A100\"><b>A100</b></a>"));
  EXPECT_TRUE(Has(view.Page(),
                  "<form Method=Post Action=\"cat=Nota&Table=0&Item=1\"><input "
                  "Type=Submit Value=\"Nota\"></form>"));
  EXPECT_TRUE(Has(view.Page(), "</table>"));
  const std::string table_page = view.Page();

  // Row-range form: the search form first, then the range form.
  ASSERT_TRUE(view.ClickText("Ver Tabla"));
  const std::string f1_link = link + "F1&Table=0&Item=0";
  EXPECT_EQ(view.BackLink(), link + "TableIdx&Table=0");
  EXPECT_TRUE(Has(view.Page(), A("<h3 align=center>Selección de Código Adicional</h3><p><center>"
                                 "Si conoce el Código Adicional, escríbalo y pulse el botón "
                                 "<b>Buscar</b>.<br><br><form Method=Post Action=\"NtCA\">")));
  EXPECT_TRUE(Has(view.Page(),
                  "<input type=HIDDEN Name=HREF Value=\"Cat:F2$Table:0$Item:0\">"
                  "<table cellpadding=4 border><tr><th width=25% valign=top> " +
                      A("Sacarosa / azúcar invertido <br>(% en peso)")));
  EXPECT_TRUE(Has(view.Page(),
                  "<td align=center><select Name=Rango><option Value=0 selected>"
                  "&#160;&gt;= 0 &lt; 30<option Value=1>&#160;&gt;= 30 &lt; 100"
                  "</select><p><input type=submit Value=\"Seleccionar\"></form>"
                  "<td>&nbsp; <td>&nbsp; <td>&nbsp; </table><p><div align=left>"
                  "Contenido en peso de sacarosa,<p>incluido"));
  // Form 0 is the code search and form 1 the range choice, so the walk submits form 1 from here
  // on.
  ASSERT_EQ(view.Model().Forms().size(), 2u);
  EXPECT_EQ(view.Model().Fields(1),
            (std::vector<std::string>{"c=" + pos, "o=4", "i=0", "HREF=Cat:F2$Table:0$Item:0",
                                      "Rango=0"}));

  // Row sub-range form.
  ASSERT_TRUE(view.Submit(1));
  // A post is kept as a plain request: the action, then HREF with ':' read as '=' and '$' as '&',
  // then the remaining fields in form order. That makes it usable as a back link and lets it be
  // replayed like a clicked link.
  const std::string f2_post = "NtCA&Cat=F2&Table=0&Item=0&c=" + pos + "&o=4&i=0&Rango=0";
  EXPECT_EQ(view.BackLink(), f1_link);
  EXPECT_TRUE(Has(view.Page(), "Value=\"Cat:C1$Table:0$Item:0$F1:0\">"));
  EXPECT_TRUE(Has(view.Page(), "<tr><td valign=top align=center><a href=\"" + f1_link +
                                   "&F1=0\"> &gt;= 0 &lt; 30 </a><td align=center><select "
                                   "Name=Rango><option Value=0 selected>&#160;&gt;= 0 &lt; 5"
                                   "<option Value=1>&#160;&gt;= 5 &lt; 30</select>"));
  EXPECT_TRUE(Has(view.Page(), "<td>&nbsp; <td>&nbsp; </table><p>"));
  const std::string f2_page = view.Page();

  // Column-range form.
  ASSERT_TRUE(view.Model().Select(1, "Rango", 1));
  ASSERT_TRUE(view.Submit(1));
  EXPECT_EQ(view.BackLink(), f2_post);
  EXPECT_TRUE(Has(view.Page(), "Value=\"Cat:C2$Table:0$Item:0$F1:0$F2:1\">"));
  EXPECT_TRUE(Has(view.Page(), "<td valign=top align=center><a href=\"" + link +
                                   "F2&Table=0&Item=0&F1=0&F2=1\"> &gt;= 5 &lt; 30 </a>"));
  EXPECT_TRUE(Has(view.Page(), "<td>&nbsp; </table><p>"));

  // Back replays the posted step.
  const std::string c1_page = view.Page();
  ASSERT_TRUE(view.Back());
  EXPECT_EQ(view.Page(), f2_page);
  EXPECT_EQ(view.BackLink(), f1_link);
  // The replayed page comes back with its first option selected, so the choice of 1 has to be made
  // again before submitting.
  ASSERT_TRUE(view.Model().Select(1, "Rango", 1));
  ASSERT_TRUE(view.Submit(1));
  EXPECT_EQ(view.Page(), c1_page);

  // Column sub-range form.
  ASSERT_TRUE(view.Model().Select(1, "Rango", 1));
  ASSERT_TRUE(view.Submit(1));
  EXPECT_TRUE(Has(view.Page(), "Value=\"Cat:FC$Table:0$Item:0$F1:0$F2:1$C1:1\">"));
  EXPECT_TRUE(Has(view.Page(), "<a href=\"" + link +
                                   "C1&Table=0&Item=0&F1=0&F2=1&C1=1\"> &gt;= 1,5 &lt; 5 </a>"));
  EXPECT_TRUE(Has(view.Page(),
                  "<option Value=0 selected>&#160;&gt;= 1,5 &lt; 3<option Value=1>"
                  "&#160;&gt;= 3 &lt; 5</select><p><input type=submit "
                  "Value=\"Seleccionar\"></form></table><p>"));

  // The "X" cell: a box, the page kept.
  const std::string c2_page = view.Page();
  // The answer is queued before the submit because the box opens inside it. Row leaf 1 and column
  // leaf 2 lead to cell 5, "X12"; such a cell opens a box in place of a page, so Submit returns
  // false and the form stays.
  ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  ASSERT_TRUE(view.Model().Select(1, "Rango", 1));
  EXPECT_FALSE(view.Submit(1));
  EXPECT_EQ(view.Page(), c2_page);
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"La suma de porcentajes supera el 100%"});

  // Final page with the element page below it.
  ASSERT_TRUE(view.Model().Select(1, "Rango", 0));
  ASSERT_TRUE(view.Submit(1));
  const std::string& fin = view.Page();
  EXPECT_FALSE(Has(fin, "<form"));
  EXPECT_TRUE(Has(fin, "<h3 align=center>Tabla 1704</h3><table cellpadding=4 border><tr>"));
  EXPECT_TRUE(Has(fin, "<a href=\"" + link +
                           "C2&Table=0&Item=0&F1=0&F2=1&C1=1&C2=0\"> &gt;= "
                           "1,5 &lt; 3 </a></table><p><p><br><br>"));
  EXPECT_TRUE(Has(fin, A("<h3 align=center>Código Adicional <b>A011</b></h3><p><center><p>Para "
                         "el derecho:<p><b>9 % + EA")));
  EXPECT_TRUE(Has(fin,
                  "<th> Origen </th><th align=center> EA </th><th align=center> DAA </th>"
                  "<th align=center> DAH </th></tr><tr> <td align=center> TER </td>"
                  "<td align=center> 25,50 Eur.QN </td><td align=center> 10,20 Eur.QN </td>"
                  "<td align=center> 4,10 Eur.QN </td></tr></table></center>"));
  EXPECT_FALSE(Has(fin, "<ol>"));
  {
    // Also writes the final page to the test data folder. The unnamed stream is destroyed at the
    // end of its statement, which closes the file before its path is printed.
    const std::string path = std::string(VELOR_TARIFF_DATA) + "/sample_codadd.htm";
    std::ofstream(path, std::ios::binary) << fin;
    std::printf("additional-code page: %s\n", path.c_str());
  }

  // Going back to a page already in the history cuts it there.
  view.Click(link + "TableIdx&Table=0");
  EXPECT_EQ(view.Page(), table_page);
  EXPECT_EQ(note.History(), (std::vector<std::string>{"cat=main", link + "TableIdx&Table=0"}));
  EXPECT_EQ(view.BackLink(), "cat=main");
}

// Opens deep links directly, without the forms before them, since a request carries its earlier
// choices itself. A request that also gives a value for its own step, such as F2=1 under Cat=F2,
// has that option selected in the form.
TEST_F(CodAdd, ChosenCellLinksKeepTheirChoicesAndARangeWithoutSubRanges) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  const std::string link = "NtCA?c=" + std::to_string(der().Fields().Position) + "&o=4&i=0&Cat=";
  HtmlLinkDriver view(note);
  // A chosen F2 cell reopens the sub-range form on its choice.
  view.Click(link + "F2&Table=0&Item=0&F1=0&F2=1");
  ASSERT_TRUE(view.Reloaded());
  EXPECT_TRUE(Has(view.Page(), "<option Value=1 selected>&#160;&gt;= 5 &lt; 30"));
  // A chosen F1 cell reopens the row-range form on its choice.
  view.Click(link + "F1&Table=0&Item=0&F1=1");
  EXPECT_TRUE(Has(view.Page(), "<option Value=1 selected>&#160;&gt;= 30 &lt; 100"));
  // The range 30-100 has no sub-ranges: straight to the column form.
  ASSERT_TRUE(view.Submit(1));
  // F2:0 fills the place of the step that was skipped. Range 1 is itself row leaf 2, so there is
  // no sub-range to choose.
  EXPECT_TRUE(Has(view.Page(), "Value=\"Cat:C2$Table:0$Item:0$F1:1$F2:0\">"));
  EXPECT_TRUE(Has(view.Page(),
                  "<td valign=top align=center>No hay subrango aplicable<td "
                  "align=center><select Name=Rango>"));
  // Column range 0-1,5 has no sub-ranges: straight to the final page.
  ASSERT_TRUE(view.Submit(1));
  // Row leaf 2 and column leaf 0 give cell 2 * 3 + 0 = 6.
  EXPECT_TRUE(Has(view.Page(), A("Código Adicional <b>A020</b>")));
  EXPECT_TRUE(Has(view.Page(), "<td align=center> 18,00 Eur.QN </td>"));
}

// Well-formed numbers that lie outside the lists give no page and no exception. The limits depend
// on the choices before them: Rango=2 fails for C1 because row range 0 has just the sub-ranges 0
// and 1. An unknown or absent cat is refused in the same way.
TEST_F(CodAdd, RequestsOutsideTheListsGiveNoPage) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  const char* cases[] = {
      "cat=TableIdx&Table=2",
      "cat=TableIdx&Table=-1",
      "cat=Nota&Table=0&Item=9",
      "cat=Nota&Table=0&Item=0",
      "cat=F1&Table=1&Item=0",
      "cat=F1&Table=0&Item=-1",
      "cat=F1&Table=0&Item=0&F1=2",
      "cat=F2&Table=0&Item=0&Rango=-1",
      "cat=C1&Table=0&Item=0&F1=0&Rango=2",
      "cat=C2&Table=0&Item=0&F1=0&F2=0&Rango=5",
      "cat=FC&Table=0&Item=0&F1=0&F2=0&C1=1&Rango=2",
      "cat=Code&Code=A100",
      "cat=nothing",
      "Table=0",
  };
  for (const char* request : cases) {
    // Starts as a non-empty text so that the check below proves GetHtml clears it when it gives no
    // page.
    std::string back = "x";
    EXPECT_EQ(note.GetHtml(request, back), nullptr) << request;
    EXPECT_EQ(back, "") << request;
  }
  // Refused requests are not added to the history, so the first page is still its one entry.
  EXPECT_EQ(note.History(), std::vector<std::string>{"cat=main"});
}

TEST_F(CodAdd, CatIgnoresCaseNumbersMustBeNumbers) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  std::string back;
  ASSERT_NE(note.GetHtml("CAT=tableidx&TABLE=1", back), nullptr);
  EXPECT_TRUE(Has(note.Html(), "Tabla PR001"));
  // Letters, an empty value and a fraction raise EConvertError, unlike a whole number that is
  // merely out of range.
  for (const char* bad : {"cat=TableIdx&Table=x1", "cat=TableIdx&Table=", "cat=F1&Item=1.5"}) {
    try {
      note.GetHtml(bad, back);
      ADD_FAILURE() << bad;
    } catch (const foundation::EConvertError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("El valor ", 0), 0u) << text;
      EXPECT_NE(text.find(A(" no es numérico")), std::string::npos) << text;
    }
  }
}

TEST_F(CodAdd, ItemNoteAndTypedCodes) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  HtmlLinkDriver view(note);
  view.ClickText("CM001");
  ASSERT_EQ(view.Model().Forms().size(), 1u);
  EXPECT_TRUE(view.Model().Fields(0, 0).empty());  // the unnamed submit is not sent
  ASSERT_TRUE(view.Submit(0, 0));
  EXPECT_EQ(
      view.Page(),
      A("<p>Montantes compensatorios<p>Artículos de confitería<p><table width=90% "
        "align=center border cellpadding=5><tr><th> CY <br>(ecus/hl) </th><th> DZ MA TN "
        "<br> (ecus/hl) </th><th> Otros Países <br> (ecu/hl) </th><tr><td align=center> "
        "12,5 </td><td align=center> 10,0 </td><td align=center> 8,0 </td></table><p>"
        "<h4>Notas</h4><ul><li> Aplicable solo a los envases de contenido neto inferior o "
        "igual a 1 kg. <p><li> Previa presentación del certificado de composición. <p></ul>"));
  EXPECT_EQ(note.History().back(), "cat=Nota&Table=0&Item=1");

  // The search form: MaxLength 4 in the viewer; the note itself cuts to 8,
  // takes the field whole and escapes it.
  view.Click("NtCA?c=0&o=4&i=0&Cat=F1&Table=0&Item=0");
  ASSERT_TRUE(view.Model().SetText(0, "CodAdd", "A100XYZ"));
  EXPECT_EQ(view.Model().Fields(0)[4], "CodAdd=A100");
  ASSERT_TRUE(view.Submit(0));
  EXPECT_TRUE(Has(view.Page(), A("<h3 align=center>Código Adicional <b>A100</b></h3>")));
  const std::string search = note.History().back();
  EXPECT_EQ(search.find("NtCA&cat=SearchCA&"), 0u) << search;

  std::string back;
  // Posts to the note directly to get past the viewer's length limit. The value is cut to its
  // first 8 characters, which end at the ampersand, and those are escaped for the page. The
  // history keeps the whole value, with the ampersand as %26 and the percent sign as %25, so that
  // a replay does not take x=1 for a second field.
  foundation::XStringList fields;
  fields.AddStr("HREF=cat=SearchCA");
  fields.AddStr("CodAdd=A100<b>&x=1%");
  ASSERT_NE(note.Post("NtCA", fields, back), nullptr);
  EXPECT_TRUE(Has(note.Html(), A("Código Adicional <b>A100&lt;b&gt;&amp;</b>")));
  EXPECT_EQ(note.History().back(), "NtCA&cat=SearchCA&CodAdd=A100<b>%26x=1%25");
  EXPECT_EQ(back, search);
  // Replayed from the history, the field comes back whole (then cut to 8).
  ASSERT_NE(note.GetHtml("cat=main", back), nullptr);
  ASSERT_NE(note.GetHtml("NtCA&cat=SearchCA&CodAdd=A100<b>%26x=1%25", back), nullptr);
  EXPECT_TRUE(Has(note.Html(), A("Código Adicional <b>A100&lt;b&gt;&amp;</b>")));
  EXPECT_EQ(back, "cat=main");

  fields.Clear();
  fields.AddStr("HREF=cat=SearchCA");
  fields.AddStr("CodAdd=ZZZZ");
  try {
    note.Post("NtCA", fields, back);
    ADD_FAILURE();
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              A("No hay Elemento Agrícola para TERCEROS para el código ZZZZ"));
  }
  EXPECT_EQ(note.Post("", foundation::XStringList(), back), nullptr);
  EXPECT_EQ(back, "");
}

TEST_F(CodAdd, ElementRowsPerCountryWithFootnotesInListOrder) {
  // The Mediterranean entry for MA and TN: EA(R), FILE-EA rows per country,
  // MA with two records; notes sorted, each row pointing at its place.
  const TVaskDer& entry = Entry(2, 1);
  ASSERT_EQ(entry.GetKind(), TVaskDer::kPreference);
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), entry));
  EXPECT_EQ(note.BaseEntry(), nullptr);
  std::string back;
  ASSERT_NE(note.GetHtml("cat=FC&Table=0&Item=0&F1=0&F2=1&C1=1&C2=0", back), nullptr);
  const std::string page = note.Html();
  // Rows follow the countries and their records, while the number in brackets is a place in the
  // sorted note list. MA therefore shows 2 before 1, and TN shares note 1 with the second MA row.
  EXPECT_TRUE(Has(page,
                  "<th align=center> EA(R) </th></tr>"
                  "<tr> <td align=center> MA (2) </td><td align=center> 12,75 Eur.QN </td></tr>"
                  "<tr> <td align=center> MA (1) </td><td align=center> 11,00 Eur.QN </td></tr>"
                  "<tr> <td align=center> TN (1) </td><td align=center> 13,00 Eur.QN </td></tr>"
                  "</table></center><p><br><br><ol><p><li>"));
  EXPECT_TRUE(Has(page, A("<ol><p><li>Importe reducido para las mercancías acompañadas del "
                          "certificado de origen EUR.1.<p><li>Importe aplicable dentro del "
                          "contingente anual.</ol>")));
}

TEST_F(CodAdd, ElementOnlyFromTheThirdCountryEntry) {
  // The Mediterranean base entry has no EA of its own: the third-country
  // base entry gives the columns, the page ends after its heading and the
  // forms have no search form.
  const TVaskDer& entry = Entry(2, 0);
  // 2 means that the element comes from the third-country entry; an entry with an element of its
  // own gives 1, and 0 means that none applies.
  EXPECT_EQ(HasElementoAgricola(der().Decoded(), entry), 2);
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), entry));
  // Compared by address: the note refers to the entry inside the record and not to a copy, so the
  // record has to stay alive while the note is in use.
  EXPECT_EQ(note.BaseEntry(), &Entry(4));
  std::string back;
  ASSERT_NE(note.GetHtml("cat=F1&Table=0&Item=0", back), nullptr);
  EXPECT_FALSE(Has(note.Html(), "CodAdd"));
  ASSERT_NE(note.GetHtml("cat=FC&Table=0&Item=0&F1=0&F2=1&C1=1&C2=0", back), nullptr);
  const std::string page = note.Html();
  const std::string tail = A("<h3 align=center>Código Adicional <b>A011</b></h3><p>");
  // The size is checked first because the subtraction below is unsigned and would wrap for a page
  // shorter than the tail.
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
}

// NeedsCodAddAgricola looks at one entry alone, while HasElementoAgricola also takes the record:
// Entry(2) needs no element by itself, yet has one through the third-country entry. The levy of
// the other record counts for neither function.
TEST_F(CodAdd, NeedsAndHasElementoAgricola) {
  TDBDer other;
  ReadDuty(other, "2202990000");  // "9,6 % + AD S/Z": a levy, not an element
  const struct {
    const char* what;
    const DutyDecoded& record;
    const TVaskDer& entry;
    bool needs;
    int has;
  } cases[] = {
      {"EA in the main list", der().Decoded(), Entry(4), true, 1},
      {"EA(R) of a preference", der().Decoded(), Entry(2, 1), true, 1},
      {"only the third-country entry", der().Decoded(), Entry(2), false, 2},
      {"group 0 never borrows", der().Decoded(), Entry(0), false, 0},
      {"another levy", other.Decoded(), other.OrigGroup(4).Base()->Der(), false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NeedsCodAddAgricola(c.entry), c.needs) << c.what;
    EXPECT_EQ(HasElementoAgricola(c.record, c.entry), c.has) << c.what;
  }
  TDBDer daa;
  ReadDuty(daa, "1704100000");  // DAA alone
  EXPECT_TRUE(NeedsCodAddAgricola(daa.OrigGroup(4).Base()->Der()));
}

// Uses cell 5 again, the one that opens a box during the walk. With ReportMode on it raises an
// exception instead, which is why no box answer is queued. A page that needs no box still opens in
// this mode.
TEST_F(CodAdd, XCellInReportModeRaises) {
  TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  AppVelorOptions().ReportMode = true;
  std::string back;
  EXPECT_THROW(note.GetHtml("cat=FC&Table=0&Item=0&F1=0&F2=1&C1=1&C2=1", back),
               foundation::Exception);
  ASSERT_NE(note.GetHtml("cat=F1&Table=0&Item=0", back), nullptr);
  EXPECT_TRUE(Has(note.Html(), "</form></center><hr><h3"));
  AppVelorOptions().ReportMode = false;
}

// ---- in-memory records

TEST_F(CodAdd, MissingRecordsAreReportedAndTheRestLoads) {
  auto source = std::make_unique<MapSource>();
  // The first item refers to note (3) and the second to range table 7777. Neither record is put in
  // the source, and neither is the title of CM002, which accounts for the first three boxes.
  source->Table("CM002", "@A1       |(3)||1|2#con nota\n@7777(Z)  #sin tabla");
  // ZZ999 is in the table list, but its own record is taken out. Its title is present and makes no
  // difference: the missing table record is reported, and the table stays in the list with no
  // items.
  source->tables.push_back(CodAddTableKey("ZZ999") + "x");
  source->records.erase(CodAddTableKey("ZZ999"));
  source->Put("CATITZZ999", "no usado");
  AnswerBoxes(4);
  TNotaCodAdd note(std::move(source));
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            A("No existen los datos de Códigos Adicionales CATITCM002  (CATIT)"),
                            A("No existen los datos de Códigos Adicionales CANTCM002(3)  (CANT)"),
                            A("No existe la tabla de Códigos Adicionales CAMCX7777"),
                            A("No existe la tabla de Códigos Adicionales CAXTZZ999")}));
  ASSERT_EQ(note.Tables().size(), 2u);
  EXPECT_EQ(note.Tables()[0]->Items.size(), 2u);
  EXPECT_TRUE(note.Tables()[1]->Items.empty());
  std::string back;
  EXPECT_EQ(note.GetHtml("cat=F1&Table=0&Item=1", back), nullptr);  // table unreadable
  EXPECT_EQ(note.GetHtml("cat=TableIdx&Table=1", back), nullptr);   // no items
}

TEST_F(CodAdd, MalformedDataFailsTheLoad) {
  // A sound 1 x 1 record, with one row leaf, one column leaf and one cell of three characters. The
  // cases about item text use it so that the item is the sole cause of the failure.
  const std::string ext_ok = TableExt(1, 1, "1", "2", "001");
  // The error field is the number expected in the message. Row and column counts must equal the
  // leaves in their lists, and each cell takes three characters, so 0010 fails for 1 x 1. At 65535
  // x 65535 the row check already fails with 3, before the number of cells matters. Values after
  // an item code need exactly four parts, so three and five both fail, while a code without values
  // is accepted.
  const struct {
    const char* what;
    std::string items;
    std::string ext;
    int error;
  } cases[] = {
      {"item code without (", "@77777    #t", ext_ok, 1},
      {"item code ending in (", "@7777(    #t", ext_ok, 1},
      {"record under 4 bytes", "@7777(A)  #t", std::string("\x01\x00", 2), 2},
      {"a marker missing", "@7777(A)  #t", ext_ok.substr(0, ext_ok.find("#CC:")), 2},
      {"row leaves", "@7777(A)  #t", TableExt(2, 1, "1", "2", "001002"), 3},
      {"column leaves", "@7777(A)  #t", TableExt(1, 2, "1", "2", "001002"), 4},
      {"cell length", "@7777(A)  #t", TableExt(1, 1, "1", "2", "0010"), 5},
      {"cells of 65535 x 65535", "@7777(A)  #t", TableExt(65535, 65535, "1", "2", "001"), 3},
      {"piece without #", "@A1       |||1|2\nno hash", ext_ok, 12},
      {"head over 128", std::string(129, 'h') + "#t", ext_ok, 13},
      {"three value parts", "@A1       |(1)|1|2#t", ext_ok, 14},
      {"five value parts", "@A1       |(1)|1|2|3|4#t", ext_ok, 14},
  };
  for (const auto& c : cases) {
    auto source = std::make_unique<MapSource>();
    source->Table("CM003", c.items);
    source->Put("CAMCX7777", c.ext);
    source->Put("CATITCM003", "T");
    source->Put("CANTCM003(1)", "N");
    TNotaCodAdd note(std::move(source));
    try {
      note.Load(der().Decoded(), Entry(4));
      ADD_FAILURE() << c.what;
    } catch (const foundation::Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                A("Error ") + std::to_string(c.error) + A(" en Nota de Código Adicional"))
          << c.what;
    }
    // A failed load must leave link answering off, since the tables may be half read.
    EXPECT_FALSE(note.AnswersLinks) << c.what;
  }
}

TEST_F(CodAdd, NotesTheDutyNotesLackAreNamed) {
  auto source = std::make_unique<MapSource>();
  source->Table("CM005", "@B300     #t");
  // One set of fields serves two keys, each written as code, bar, country. MA has its own row and
  // TN falls back on TT, the third-country row. Both carry note 7, so they share one list entry
  // and the number 1.
  TElemAgrFields f;
  f.Nota = 7;
  f.Amounts[0] = "1 Eur.QN";
  source->elements.emplace("B300|TT", f);
  source->elements.emplace("B300|MA", f);
  TNotaCodAdd note(std::move(source));
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(2, 1)));
  std::string back;
  ASSERT_NE(note.GetHtml("cat=SearchCA&CodAdd=B300", back), nullptr);
  EXPECT_TRUE(Has(note.Html(), "<td align=center> MA (1) </td>"));
  EXPECT_TRUE(Has(note.Html(), "<td align=center> TN (1) </td>"));  // the third-country values
  EXPECT_TRUE(Has(note.Html(), "<ol><p><li>Nota 7 no encontrada</ol>"));
}

TEST_F(CodAdd, OneTableOfOneBareItemOpensOnTheRowRangeForm) {
  auto source = std::make_unique<MapSource>();
  // The single item has a range table and no text after the #. With no table or item to choose
  // between, the note opens on the row-range form.
  source->Table("CM004", "@7777(A)  #");
  source->Put("CAMCX7777", TableExt(1, 1, "5-9", "1", "001"));
  TNotaCodAdd note(std::move(source));
  ASSERT_TRUE(note.Load(der().Decoded(), Entry(4)));
  EXPECT_TRUE(Has(note.Html(), "Value=\"Cat:F2$Table:0$Item:0\">"));
  EXPECT_TRUE(Has(note.Html(), "<option Value=0 selected>&#160;&gt;= 5 &lt; 9</select>"));

  auto none = std::make_unique<MapSource>();
  TNotaCodAdd empty(std::move(none));
  // A source without tables makes Load return false, while malformed data makes it raise an
  // exception.
  EXPECT_FALSE(empty.Load(der().Decoded(), Entry(4)));
  EXPECT_FALSE(empty.AnswersLinks);
}

}  // namespace
}  // namespace velor::tariff
