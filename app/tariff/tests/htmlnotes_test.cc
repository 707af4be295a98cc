// The HTML notes on the built sample: TNota's link answers, the VAT, excise
// and trade-regime notes, anti-dumping notes, franchises and extended
// additional codes. Whole documents are compared in golden_test.cc; these
// are the targeted cases.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tariff/htmltext.h"
#include "tariff/notacodext.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/notataxes.h"
#include "tariff/options.h"
#include "tariff/saleslist.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

// AnswersLinks decides only what GetHtml and Post return: the address of the note's own body or
// nullptr. Html() gives the text either way, as the last check shows after both rounds.
TEST(TNotaLinks, BodyOnlyWhileTheNoteAnswersLinksAndTheBackLinkAlwaysCleared) {
  TNota note;
  note.Body().Append("<p>texto");
  foundation::XStringList fields;
  for (bool answers : {false, true}) {
    note.AnswersLinks = answers;
    std::string back = "previa";
    foundation::THtmlString* page = note.GetHtml("cualquiera", back);
    EXPECT_EQ(page, answers ? &note.Body() : nullptr);
    EXPECT_EQ(back, "");
    // Filled again because GetHtml has just emptied it; otherwise the check after Post would pass
    // without Post doing anything.
    back = "previa";
    page = note.Post("accion", fields, back);
    EXPECT_EQ(page, answers ? &note.Body() : nullptr);
    EXPECT_EQ(back, "");
  }
  EXPECT_STREQ(note.Html(), "<p>texto");
}

// Four characters are replaced: ampersand, both angle brackets and the double quote. The
// apostrophe and accented letters pass through unchanged.
TEST(HtmlEscapeText, SpecialCharactersBecomeEntitiesAndTheRestStays) {
  EXPECT_EQ(HtmlEscape("A&B <C> \"D\""), "A&amp;B &lt;C&gt; &quot;D&quot;");
  EXPECT_EQ(HtmlEscape(A("España 'ñ'")), A("España 'ñ'"));
  EXPECT_EQ(HtmlEscape(""), "");
}

// A duty record with only the fields a note reads.
struct Record {
  DutyDecoded d;
  // Builds a record without reading the database, so a test can pair a code with note numbers or
  // texts of its own choice. snprintf cuts a dotted code that is too long for the field and still
  // terminates it.
  explicit Record(const char* digits, const char* dotted = "") {
    PadCodeKey(digits, 10, d.Fields.CodeKey);
    std::snprintf(d.Fields.DottedCode, sizeof d.Fields.DottedCode, "%s", dotted);
  }
};

// The 30 and 31 in these names are not the numbers a record lists: the test below adds 40 and 41
// and expects these two texts.
const char* const kVat30 = "Tipo general del IVA aplicable a los tubos y perfiles de acero.";
const char* const kVat31 = "Inversión del sujeto pasivo en las entregas de productos siderúrgicos.";
const char* const kVat32 = "Tipo superreducido del IVA de los medicamentos de uso humano.";

// The rule depends on a number's place in the list, not on what has been written so far. Load
// returns true once at least one text was appended, even if another number was not found.
TEST_F(NotesDatabase, VatNotesInListOrderWithARuleBeforeAllButTheFirstNumber) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  TNotaIva vat;
  EXPECT_TRUE(vat.Load(der.Decoded()));
  EXPECT_EQ(std::string(vat.Html()), A(kVat30) + "<hr>" + A(kVat31) + "<hr>" + A(kVat32));

  // The first number missing: its message, and the rule before the second.
  Record missing_first("7304110000");
  // Traced: 5 has no text, so only its box appears; 40 is second and gets a rule although nothing
  // stands before it; 41 is third and gets another. The document therefore opens with a rule.
  for (int n : {5, 40, 41}) missing_first.d.NotasIVA.Add(n);
  ExpectBox(A("No se encontró la Nota 5 de \"IVA\""),
            [&] { EXPECT_TRUE(vat.Load(missing_first.d)); });
  EXPECT_EQ(std::string(vat.Html()), "<hr>" + A(kVat30) + "<hr>" + A(kVat31));

  // Nothing appended: false, so no empty window opens.
  Record none("7304110000");
  // The same note object still held the previous document, so the empty Html() below also shows
  // that a failed Load clears it.
  none.d.NotasIVA.Add(6);
  ExpectBox(A("No se encontró la Nota 6 de \"IVA\""), [&] { EXPECT_FALSE(vat.Load(none.d)); });
  EXPECT_STREQ(vat.Html(), "");
  // An empty list of numbers is false as well, just like a list whose numbers are all missing.
  EXPECT_FALSE(vat.Load(Record("7304110000").d));
}

TEST_F(NotesDatabase, VatAndExciseNotesComeFromTheCanaryTablesInCanaryMode) {
  const struct {
    bool canary;
    const char* vat;
    const char* excise;
  } cases[] = {
      {false, kVat32,
       "Impuesto especial sobre el alcohol de uso farmacéutico: exención del artículo 42."},
      {true, "Tipo cero del IGIC de los medicamentos de uso humano.",
       "Impuesto especial sobre el alcohol de uso farmacéutico en Canarias."},
  };
  // The code stays the same in both rounds, so the mode alone accounts for the different texts.
  // The mode is set before the duty is read and the notes are loaded.
  for (const auto& c : cases) {
    SetCanaryMode(c.canary);
    TDBDer der;
    ReadDuty(der, "3004100000");
    TNotaIva vat;
    TNotaIE excise;
    EXPECT_TRUE(vat.Load(der.Decoded()));
    EXPECT_EQ(std::string(vat.Html()), A(c.vat));
    EXPECT_TRUE(excise.Load(der.Decoded()));
    EXPECT_EQ(std::string(excise.Html()), A(c.excise));
  }
}

TEST_F(NotesDatabase, TradeRegimeNotesOfAGroupAreTheChaptersDutyNotes) {
  TDBDer der;
  ReadDuty(der, "3004100000");
  TNotaRegCom regime;
  EXPECT_TRUE(regime.Load(der.Decoded(), 0));
  EXPECT_EQ(std::string(regime.Html()),
            A("Importación sujeta a autorización de la Agencia Española de Medicamentos."));
  // The same chapter has no text for this group. Load returns false and must also drop the text
  // left by the call for group 0.
  EXPECT_FALSE(regime.Load(der.Decoded(), kGroupTER));
  EXPECT_STREQ(regime.Html(), "");
}

// ---- anti-dumping

class DumpNotes : public NotesDatabase {
 protected:
  // The base fixture is set up first and torn down last, so the title source is in place only
  // while the database fixture is. The title is what the message box shows as its caption.
  void SetUp() override {
    NotesDatabase::SetUp();
    SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
  }
  // Title source and report mode are application-wide and would leak into later tests. Resetting
  // them here rather than in the test body also covers a test that stops at a failed ASSERT.
  void TearDown() override {
    SetApplicationTitleSource(nullptr);
    AppVelorOptions().ReportMode = false;
    NotesDatabase::TearDown();
  }
};

// Position 10 is the character right after the ten digits. The look-up must find the same two
// identifiers whatever stands there. The count staying at 2 in the second round shows that
// LoadKeys replaces the list instead of adding to it.
TEST_F(DumpNotes, KeysAreTheIdentifiersUnderTheCodesDigitsEvenForAMarkedKey) {
  TNotaDump note;
  std::string key = CodeKeyOf("7304110000");
  for (char marker : {' ', '\x80'}) {
    key[10] = marker;
    note.LoadKeys(key.c_str());
    ASSERT_EQ(note.Keys().Count(), 2);
    EXPECT_STREQ(note.Keys().GetStr(0), "A501");
    EXPECT_STREQ(note.Keys().GetStr(1), "A502");
  }
  note.LoadKeys(CodeKeyOf("7304190000").c_str());
  EXPECT_EQ(note.Keys().Count(), 0);
}

TEST_F(DumpNotes, LoadCountsTheMeasuresThatShowACountry) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  TNotaDump note;
  // Unfiltered: both measures, a rule between them, each under the code.
  ASSERT_TRUE(note.Load(der.Decoded(), nullptr));
  // Copied, because the next Load rewrites the note and the text is compared with the new document
  // below.
  std::string html = note.Html();
  EXPECT_EQ(Count(html, "<b>C&oacute;digo</b>: 7304.11.00.00<p>"), 2);
  EXPECT_EQ(Count(html, "<p><hr width=100%><p>"), 1);
  // An empty filter is none.
  ASSERT_TRUE(note.Load(der.Decoded(), ""));
  EXPECT_EQ(std::string(note.Html()), html);
  // The second measure names India only.
  ASSERT_TRUE(note.Load(der.Decoded(), "CN"));
  html = note.Html();
  // With one measure left there is one code line and no rule, so a skipped measure must not leave
  // its separator behind.
  EXPECT_EQ(Count(html, "C&oacute;digo"), 1);
  EXPECT_FALSE(Contains(html, "<p><hr width=100%><p>"));
  EXPECT_FALSE(Contains(html, "India"));
  // Report mode leaves out the code line.
  AppVelorOptions().ReportMode = true;
  // Only the code line goes; the rule between the two measures stays.
  ASSERT_TRUE(note.Load(der.Decoded(), nullptr));
  EXPECT_FALSE(Contains(note.Html(), "C&oacute;digo"));
  EXPECT_EQ(Count(note.Html(), "<p><hr width=100%><p>"), 1);
  // Countries no measure names: nothing to show.
  EXPECT_FALSE(note.Load(der.Decoded(), "US"));
  // A filter that leaves nothing is an ordinary result: false, an empty document and no box. The
  // box is kept for a code that has a text but no identifiers, as the next test shows.
  EXPECT_STREQ(note.Html(), "");
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(DumpNotes, WithoutTextNothingAndWithoutIdentifiersTheBoxInEveryMode) {
  TNotaDump note;
  // This code does have identifiers in the sample (A501 and A502), so it is the missing
  // anti-dumping text in the record that makes Load return false, without a box.
  EXPECT_FALSE(note.Load(Record("7304110000", "7304.11.00.00").d, nullptr));
  EXPECT_TRUE(ui_.Dialogs().empty());
  // The opposite case: a text is present but the code has no identifiers. The box names the dotted
  // code, which is why this record needs one.
  Record orphan("7304190000", "7304.19.00.00");
  orphan.d.Fields.DumpText = "CN";
  for (bool report : {false, true}) {
    AppVelorOptions().ReportMode = report;
    ExpectBox(A("No hay información de Derechos Anti-Dumping para 7304.19.00.00"),
              [&] { EXPECT_FALSE(note.Load(orphan.d, nullptr)); });
    EXPECT_EQ(ui_.Dialogs().back().caption, "dbVelor prueba");
  }
}

TEST_F(DumpNotes, LoadForEntryFiltersByTheEntrysCountries) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  const TVaskOrig& ter = der.OrigGroup(kGroupTER);
  const TVaskDer& base = ter.Base()->Der();
  const TVaskDer* china = nullptr;
  const TVaskDer* quota = nullptr;
  // Picks one entry of each kind by its kind alone; with several of a kind the last would win. The
  // ASSERT below guards the dereferences in the case table.
  for (TVaskDerFull* e : ter.All()) {
    if (e->Der().GetKind() == TVaskDer::kPreference) china = &e->Der();
    if (e->Der().GetKind() == TVaskDer::kMeasure) quota = &e->Der();
  }
  ASSERT_TRUE(china && quota);
  // The base entry keeps the country no preferential entry names.
  EXPECT_EQ(base.DumpCountries(), "IN");
  const struct {
    const TVaskDer* entry;
    bool shown;
    bool china, india;
  } cases[] = {
      {china, true, true, false},    // kind 1: its country text
      {quota, false, false, false},  // kind 2: US and CA after the prefix
      {&base, true, false, true},    // kind 0: its anti-dumping countries
  };
  // A new note for each entry, so a country found in the document can only come from this entry.
  // The quota entry names US and CA, which no measure covers, so its document is empty and both
  // searches fail.
  for (const auto& c : cases) {
    TNotaDump note;
    EXPECT_EQ(note.LoadForEntry(der.Decoded(), *c.entry), c.shown) << c.entry->GetText();
    EXPECT_EQ(Contains(note.Html(), "China"), c.china) << c.entry->GetText();
    EXPECT_EQ(Contains(note.Html(), "India"), c.india) << c.entry->GetText();
  }
}

// Countries known to the in-memory look-up of the rendering tests.
bool Lookup(const std::string& sigla, std::string& name) {
  static const std::map<std::string, std::string> names = {
      {"CN", "China"}, {"IN", "India"}, {"XX", "A&B <\"C\">"}};
  auto it = names.find(sigla);
  if (it == names.end()) return false;
  name = it->second;
  return true;
}

// A false result becomes a marker text, so that it can be told from a rendering that succeeded
// with little or no output. Whatever Render had written by then is discarded.
std::string Render(const std::string& text, bool canary = false, const char* filter = "") {
  std::string out;
  return TNotaDump::Render(out, text.c_str(), canary, filter, Lookup) ? out : "<false>";
}

TEST(DumpRender, ItemsAsThePartsOfTheNote) {
  // An item is a backslash and a tag, then key and value pairs, then End. Here the tag is Dump,
  // the key Txt and the value Tubos, which comes out after "Producto:".
  const std::string head = "\\Dump\\Txt\\Tubos\\End";
  // An origin with its country and duty: CN is looked up and shown as China, and "10 %" follows
  // "Tipo:". The row remains open until an EndOrig item, which some cases add and others leave out
  // on purpose.
  const std::string china = "\\Orig\\Pais\\CN\\Der\\10 %\\End";
  EXPECT_EQ(Render(head + china + "\\EndOrig\\End"),
            A("<p><b>Producto:</b> Tubos<p><table width=100% border><tr><td><table width=100%>"
              "<tr><td align=center><i>Orígenes</i></td><td align=center><i>Cód. Adicional</i>"
              "</td><td align=left><i>Tipos / Exenciones / Excepciones</i></td>"
              "<tr><td colspan=3><hr width=100%></td><tr><td valign=top align=center> <b><Font "
              "Color='Blue'> China</Font></b></td><td valign=top align=center> </td><td "
              "valign=top align=left> <b>Tipo:</b> 10 %<br></table></table><br><br>"));
  // The false cases share one rule: some country must end up shown. Texts alone, an unknown
  // country or a filter that removes the only origin all fail. Filter codes are compared whole, so
  // "CNX" does not let CN through, while "CN, FR" keeps CN and drops IN with everything up to its
  // EndOrig.
  const struct {
    const char* what;
    std::string text;
    bool canary;
    const char* filter;
    const char* part;  // expected in the output; nullptr: the result is false
    bool present;
  } cases[] = {
      {"TextCan outside Canary mode", head + "\\TextCan\\Txt\\Canarias\\End" + china, false, "",
       "Canarias", false},
      {"TextCan in Canary mode", head + "\\TextCan\\Txt\\Canarias\\End" + china, true, "",
       "Canarias<p>", true},
      {"a text closes the table once the origin row ended",
       head + china + "\\EndOrig\\End\\Text\\Txt\\Nota\\End", false, "",
       "</table></table><br><br>Nota<p><br><br>", true},
      {"a text inside the origin row leaves the table open",
       head + china + "\\Text\\Txt\\Nota\\End\\EndOrig\\End", false, "",
       "Nota<p></table></table><br><br>", true},
      {"the filter skips an origin up to its EndOrig",
       head + "\\Orig\\Pais\\IN\\End\\Text\\Txt\\Oculto\\End\\EndOrig\\End" + china, false,
       "CN, FR", "Oculto", false},
      {"a filter code is a whole code", head + china, false, "CNX", nullptr, false},
      {"every origin filtered out", head + china, false, "IN", nullptr, false},
      {"texts without origin", head + "\\Text\\Txt\\Solo texto\\End", false, "", nullptr, false},
      {"an unknown country shows nothing", head + "\\Orig\\Pais\\ZZ\\End", false, "", nullptr,
       false},
      {"a country name is escaped", head + "\\Orig\\Pais\\XX\\End", false, "",
       "A&amp;B &lt;&quot;C&quot;&gt;", true},
      {"values are HTML", head + "\\Code\\Pais\\CN\\Txt\\<i>S.A.</i>\\End", false, "",
       "<i>S.A.</i><br>", true},
      {"a draw with its label", head + "\\Draw\\Suffix\\Cuadro\\Txt\\a  b\\End" + china, false, "",
       "<b>Cuadro></b><p><pre>a  b</pre><p>", true},
      {"an exception without its label", head + china + "\\Excepcion\\Txt\\Muestras\\End", false,
       "",
       "<tr><td> </td><td> </td><td> <b><Font Color='Red'>EXCEPCIONES:</Font></b> "
       "Muestras<br>",
       true},
      {"observations", head + china + "\\EndOrig\\End\\Obsv\\Txt\\Ver\\End", false, "",
       "</table></table><br><br><p><b>OBSERVACIONES:</b><br>Ver<br><br>", true},
      {"tags and keys ignore case", "\\DUMP\\txt\\Tubos\\end\\orig\\PAIS\\CN\\End", false, "",
       "China", true},
      {"the empty text", "", false, "", nullptr, false},
  };
  for (const auto& c : cases) {
    // Declared outside the lambda because RaisedMessage returns only the error text. An empty
    // message shows that nothing was raised, which keeps a false result apart from an error.
    std::string out;
    EXPECT_EQ(RaisedMessage([&] { out = Render(c.text, c.canary, c.filter); }), "") << c.what;
    if (c.part == nullptr) {
      EXPECT_EQ(out, "<false>") << c.what;
      continue;
    }
    EXPECT_NE(out, "<false>") << c.what;
    EXPECT_EQ(Contains(out, A(c.part)), c.present) << c.what << "\n" << out;
  }
}

// The number tells where reading stopped: 1 no leading backslash, 2 a tag with nothing after it, 3
// an unknown tag, 4 a key without a value, 5 an unknown key, 6 a value not properly closed. In the
// case that ends in "\End\" the first item is complete and the last backslash opens a second,
// empty tag, hence error 2 and not 6. The last two cases are well-formed items in the wrong order.
TEST(DumpRender, BrokenTextsRaiseTheirNumberedError) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Dump\\Txt\\x\\End", "DUMP. Error 1"},
      {"\\Dump", "DUMP. Error 2"},
      {"\\Dumping\\End", "DUMP. Error 3"},
      {"\\Dump\\Txt", "DUMP. Error 4"},
      {"\\Dump\\Color\\rojo\\End", "DUMP. Error 5"},
      {"\\Dump\\Txt\\x\\", "DUMP. Error 6"},
      {"\\Dump\\Txt\\x", "DUMP. Error 6"},
      {"\\Dump\\Txt\\x\\Endx", "DUMP. Error 6"},
      {"\\Dump\\Txt\\x\\End\\", "DUMP. Error 2"},
      {"\\Text\\Txt\\x\\End", "DUMP. Error 15"},
      {"\\Dump\\End\\Dump\\End", "DUMP. Tipo desconocido 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RaisedMessage([&] { Render(c.text); }), c.message) << c.text;
}

// ---- franchises

TEST_F(NotesDatabase, FranchiseRowsAreThoseWhoseCodeColumnPrefixesTheCode) {
  // The two codes first differ at the seventh digit. Amoxicilina matches both, so its column holds
  // at most six digits; Gentamicina matches only 3004209000, so its column reaches at least the
  // seventh. Each row ends in a carriage return, the last one too.
  EXPECT_EQ(FranchiseRows(CodeKeyOf("3004200000").c_str(), "FNQ_"), "26787-78-0|Amoxicilina\r");
  EXPECT_EQ(FranchiseRows(CodeKeyOf("3004209000").c_str(), "FNQ_"),
            "61840-19-2|Gentamicina\r26787-78-0|Amoxicilina\r");
  // The second argument chooses the table: the same code gives different rows for products and for
  // salts.
  EXPECT_EQ(FranchiseRows(CodeKeyOf("3004200000").c_str(), "FNQSAL_"), A("51-05-8|Procaína\r"));
  EXPECT_EQ(FranchiseRows(CodeKeyOf("3004900000").c_str(), "FNQ_"), "");
}

TEST_F(NotesDatabase, FranchiseFlagsChooseTheLists) {
  const struct {
    const char* code;
    bool products, salts;
    const char* row;
  } cases[] = {
      {"3004100000", true, false, "   61-33-6        Bencilpenicilina<br>"},
      {"3004390000", true, true, "   69-57-8        Penicilina G sódica<br>"},
  };
  for (const auto& c : cases) {
    TDBDer der;
    ReadDuty(der, c.code);
    TNotaFranquicia note;
    ASSERT_TRUE(note.Load(der.Decoded())) << c.code;
    const std::string html = note.Html();
    EXPECT_TRUE(Contains(html, A(c.row))) << c.code;
    EXPECT_EQ(Contains(html, "<b>Productos</b>"), c.products) << c.code;
    EXPECT_EQ(Contains(html, "<b>Sales</b>"), c.salts) << c.code;
    // The list of salts, recognised here by ACETATOS, belongs to the salts part and must be absent
    // when only the products flag is set.
    EXPECT_EQ(Contains(html, "ACETATOS"), c.salts) << c.code;
    // A salt row stands in both lists.
    const std::size_t first = html.find(A(c.row));
    // Searches again from just past the first hit: a second one is expected exactly when the salts
    // list is shown.
    EXPECT_EQ(html.find(A(c.row), first + 1) != std::string::npos, c.salts) << c.code;
  }
  TDBDer plain;
  ReadDuty(plain, "7304110000");
  TNotaFranquicia note;
  EXPECT_FALSE(note.Load(plain.Decoded()));
  EXPECT_STREQ(note.Html(), "");
  EXPECT_FALSE(ui_.CursorHistory().empty());
  // The cursor was changed while loading and must be back to the default, also after a Load that
  // returned false.
  EXPECT_EQ(ui::Platform().GetCursor(), ui::Cursor::Default);
}

TEST(SalesList, TableEntriesUpToTheFirstIncompleteOneOrAPlainList) {
  const std::string row_a =
      "<TR bgcolor=\"#EEEEEE\"><TD valign=\"top\" bgcolor=\"#EEEEEE\">A</TD><TD valign=\"top\" "
      "bgcolor=\"#EEEEEE\">&nbsp;</TD><TD valign=\"top\" bgcolor=\"#EEEEEE\">a</TD></TR>";
  // Entries end in "@" and a table entry has three fields separated by tabs. A has an empty middle
  // field, shown as a non-breaking space. B has only two fields and ends the table, so C is lost
  // although it is complete.
  const std::string table = FormatSalesList("A\t\ta@B\tb@C\tc\tcc@");
  EXPECT_EQ(table.rfind("<p><TABLE width=\"100%\" bgcolor=\"#EEEEEE\" border=0 cellpadding=4 "
                        "cellspacing=0><THEAD><TR bgcolor=#6699CC>",
                        0),
            0u);
  EXPECT_TRUE(Contains(table, row_a));
  EXPECT_FALSE(Contains(table, ">B<"));  // incomplete: ends the table
  EXPECT_FALSE(Contains(table, ">C<"));
  // The closing tags are 13 characters long. Finding them at the very end shows that the table is
  // closed even when an incomplete entry cut it short.
  EXPECT_EQ(table.substr(table.size() - 13), "</TR></TABLE>");

  const struct {
    const char* text;
    const char* html;
  } plain[] = {
      {"ACETATO@BROMURO@CLORURO@", "ACETATO, BROMURO, CLORURO."},
      {"ACETATO@BROMURO", "ACETATO, BROMURO"},
      {"@", "."},
      {"A\tB@C", "A\tB, C"},  // a single tab is no table
      {"", ""},
  };
  // In a plain list an "@" between entries becomes a comma and a blank, and one at the end becomes
  // a full stop. Without a final "@" there is no full stop, and a lone "@" gives just that.
  for (const auto& c : plain) EXPECT_EQ(FormatSalesList(c.text), c.html) << c.text;
}

// ---- extended additional codes

std::vector<std::string> Items(const TNotaCodExt& note) {
  std::vector<std::string> out;
  for (int i = 0; i < note.Codes().Count(); ++i) out.push_back(note.Codes().GetStr(i));
  return out;
}

TEST_F(NotesDatabase, ExtendedCodesByRangeDirectionCountryAndGroup) {
  using V = std::vector<std::string>;
  // An item is the additional code, a two-letter country or two blanks for every country, and the
  // direction: E, I, or X for both. Sorting goes by direction first, so 4102 with E precedes 4101
  // with I, and blanks sort before CN. A group of -1, a direction of 0 and null or empty countries
  // each mean no filter.
  const struct {
    const char* what;
    const char* code;
    int group;
    char direction;
    const char* countries;
    V items;
  } cases[] = {
      {"all, sorted by direction, country, code",
       "7304110000",
       -1,
       0,
       nullptr,
       {"4102  E", "4101  I", "4104CNI", "4107USI", "4103  X"}},
      {"imports take both directions",
       "7304110000",
       -1,
       'I',
       "",
       {"4101  I", "4104CNI", "4107USI", "4103  X"}},
      {"exports", "7304110000", -1, 'E', nullptr, {"4102  E", "4103  X"}},
      {"countries keep every-country items",
       "7304110000",
       -1,
       0,
       "CN, FR",
       {"4102  E", "4101  I", "4104CNI", "4103  X"}},
      {"a group keeps its countries' items",
       "7304110000",
       0,
       0,
       nullptr,
       {"4102  E", "4101  I", "4103  X"}},
      {"TER holds China and the United States",
       "7304110000",
       kGroupTER,
       'I',
       nullptr,
       {"4101  I", "4104CNI", "4107USI", "4103  X"}},
      {"a range ending below the code is skipped",
       "7304190000",
       -1,
       0,
       nullptr,
       {"4101  I", "4105  I"}},
      {"a code of another heading", "7306000000", -1, 0, nullptr, {}},
  };
  TNotaCodExt note;
  for (const auto& c : cases) {
    // One note serves all the cases, so LoadCodes has to empty the list first; the last case
    // expects nothing right after one that found two items.
    note.LoadCodes(CodeKeyOf(c.code).c_str(), c.group, c.direction, c.countries);
    EXPECT_EQ(Items(note), c.items) << c.what;
  }
}

TEST_F(NotesDatabase, ExtendedCodesDocumentOfAnEntry) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  const TVaskOrig& ter = der.OrigGroup(kGroupTER);
  const TVaskDer* china = nullptr;
  for (TVaskDerFull* e : ter.All())
    if (e->Der().GetKind() == TVaskDer::kPreference) china = &e->Der();
  ASSERT_NE(china, nullptr);
  TNotaCodExt note;
  // The entry's country acts as the filter: the item for US is gone, while those for China and for
  // every country stay, in all directions.
  ASSERT_TRUE(note.LoadForEntry(der.Decoded(), *china));
  EXPECT_EQ(Items(note), (std::vector<std::string>{"4102  E", "4101  I", "4104CNI", "4103  X"}));
  EXPECT_TRUE(Contains(note.Html(), A("sólo son aplicables para <b>China</b>.")));
  // A code without items returns false and clears the document of the previous load.
  EXPECT_FALSE(note.Load(CodeKeyOf("7306000000").c_str(), -1, 0, nullptr));
  EXPECT_STREQ(note.Html(), "");
}

}  // namespace
}  // namespace velor::tariff
