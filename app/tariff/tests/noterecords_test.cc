// The note record classes on the built sample: the tables they need, the key
// prefixes, both body decoders, the keys of every kind of note with their
// failure messages, and the list loaders.
#include "tariff/noterecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lzw.h"
#include "tariff/elemagr.h"
#include "tariff/notacodext.h"
#include "tariff/notekinds.h"
#include "tariff/tests/notes_fixture.h"
#include "vask32.h"

namespace velor::tariff {
namespace {

using Note = std::function<std::unique_ptr<dblayer::TAbstractRecord>()>;

// The returned function constructs a fresh T when it is called, not when the table of cases is
// built, so an exception thrown by the constructor arises inside the caller's RaisedMessage.
template <typename T>
Note Make() {
  return [] { return std::unique_ptr<dblayer::TAbstractRecord>(new T()); };
}

// Runs on TariffDatabase rather than NotesDatabase, whose SetUp would open the sample and so the
// tables these constructors must find closed.
TEST_F(TariffDatabase, NoteRecordsRefuseTablesThatAreNotOpen) {
  const struct {
    Note make;
    // The message names the class whose check fires, which need not be the class being made:
    // TDBNotaIva and TDBNotaCap both report TDBNotaNSpain, and TDBNotaIGIC reports TDBNotaNCan.
    // Some messages carry no class name, so the comparison is on the whole text.
    const char* text;
  } cases[] = {
      {Make<TDBNotaNSpain>(), "TDBNotaNSpain: dbN no init!"},
      {Make<TDBNotaIva>(), "TDBNotaNSpain: dbN no init!"},
      {Make<TDBNotaCap>(), "TDBNotaNSpain: dbN no init!"},
      {Make<TDBNotaNCan>(), "TDBNotaNCan: dbNc no init!"},
      {Make<TDBNotaIGIC>(), "TDBNotaNCan: dbNc no init!"},
      {Make<TDBNotaE>(), "TDBNotaE: dbE no init!"},
      {Make<TDBNotaE_Lzw>(), "dbE no init!"},
      {Make<TDBNotaDump>(), "dbE no init!"},
      {Make<TDBNotaH>(), "TDBNotaH: dbH no init!"},
      {Make<TDBNotaNX_Lzw>(), "dbNx no init!"},
      {Make<TDBNotaNex>(), "dbNx no init!"},
      {Make<TElemAgr>(), "TDBNotaEA: dbEA no init!"},
  };
  for (const auto& c : cases) EXPECT_EQ(RaisedMessage([&] { c.make(); }), c.text);
}

// Reads `key` exactly into `record`.
template <typename R>
bool ReadExact(R& record, const std::string& key) {
  // The key goes in as bytes with a length, so zero bytes inside or at the end of it count.
  // Callers with zero-padded keys must therefore build the std::string with an explicit length, or
  // the literal would stop at its first zero.
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKeyBytes(key.data(), static_cast<int>(key.size()));
  return record.ReadRecord(dblayer::kModeEqual);
}

// The record found is keyed DP730411000001A501, 18 bytes. KeyPrefix counts the bytes left off the
// front of Text: 2 removes DP, 12 leaves 01A501 and 14 leaves A501.
TEST_F(NotesDatabase, KeyPrefixDropsThatManyBytesOfTheKey) {
  const struct {
    std::int32_t prefix;
    const char* text;
  } cases[] = {
      {0, "DP730411000001A501"}, {2, "730411000001A501"}, {4, "0411000001A501"},
      {6, "11000001A501"},       {12, "01A501"},          {14, "A501"},
  };
  TDBNotaE record;
  for (const auto& c : cases) {
    // KeyPrefix is set before the read because it shapes the text that the read produces. The
    // record is reused across the cases, so a new value must also take effect on a record that has
    // been read before.
    record.KeyPrefix = c.prefix;
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    db->SetKey("DP7304110000");
    ASSERT_TRUE(record.ReadRecord(dblayer::kModePrefix));
    EXPECT_EQ(std::string(record.Text(), record.TextLength()), c.text) << c.prefix;
    // TextLength does not count the closing zero, and that zero must be there even when the text
    // starts further into the record, since other callers use Text as a C string.
    EXPECT_EQ(record.Text()[record.TextLength()], 0);
  }
}

TEST_F(NotesDatabase, BodiesLoseTheirMarksAndCompressedOnesTheirLineEnds) {
  TDBNotaNSpain plain;
  // Notes of this kind are read by their bare five-byte key, while the TDBNotaE_Lzw keys below are
  // filled with zero bytes to twelve: LZWMARKS is eight letters and takes four zeros.
  ASSERT_TRUE(ReadExact(plain, "IZ044"));
  EXPECT_STREQ(plain.Text(), "Nota con marca de referencia interna.");
  ASSERT_TRUE(ReadExact(plain, "IZ045"));  // a mark among the last two bytes
  EXPECT_STREQ(plain.Text(), "Fin de la nota.");
  TDBNotaNCan canary;
  ASSERT_TRUE(ReadExact(canary, std::string("IZ044")));
  EXPECT_STREQ(canary.Text(), "Nota canaria con marca interna.");

  TDBNotaE_Lzw packed;
  ASSERT_TRUE(ReadExact(packed, std::string("LZWMARKS\0\0\0\0", 12)));
  // Comparing over TextLength shows a stray byte left after the text, even a zero, which a C
  // string comparison would miss.
  EXPECT_EQ(std::string(packed.Text(), packed.TextLength()), "Texto comprimido");
  EXPECT_EQ(packed.Text()[packed.TextLength()], 0);

  TDBNotaCap chapter;
  ASSERT_TRUE(chapter.FindCap(30));
  EXPECT_EQ(std::string(chapter.Text()),
            A("<p><b>Notas.</b></p><p>1. Este capítulo no comprende los alimentos dietéticos ni "
              "las bebidas tónicas.</p>"));
  TDBNotaNex explanatory;
  // The string from CodeKeyOf is a temporary that lives to the end of the full expression, so its
  // c_str() stays valid for the whole call but must not be kept beyond it.
  ASSERT_TRUE(explanatory.FindCode(CodeKeyOf("3004200000").c_str()));
  EXPECT_EQ(std::string(explanatory.Text()),
            A("<p>Esta partida comprende los medicamentos dosificados o acondicionados para la "
              "venta al por menor.</p>"));
}

// The decoder's exception must come out of ReadRecord unchanged, not turn into a false result. The
// same record object is then used again, which shows that a failed decode leaves no state that
// spoils the following read.
TEST_F(NotesDatabase, DamagedCompressedBodyRaisesThroughTheReadAndTheNextReadWorks) {
  TDBNotaE_Lzw record;
  EXPECT_THROW(ReadExact(record, std::string("LZWDAMAGED\0\0", 12)), foundation::ELzwError);
  ASSERT_TRUE(ReadExact(record, std::string("DPA502\0\0\0\0\0\0", 12)));
  // The backslash marks of the anti-dumping text are still in place here: reading unpacks the body
  // but does not render it.
  EXPECT_EQ(std::string(record.Text()),
            "\\Dump\\Txt\\Tubos sin soldadura (derecho provisional)\\End"
            "\\Orig\\Pais\\IN\\Der\\10 %\\End\\EndOrig\\End");
}

// One finder call on a fresh record: whether it found, the text, the box.
struct Find {
  const char* what;
  // The argument becomes the record's ShowErrors. The result pairs the finder's answer with the
  // note's text, which is empty on a miss.
  std::function<std::pair<bool, std::string>(bool show)> run;
  const char* text;     // the note's text when found (UTF-8)
  // Null marks a case that must find its note, and the loop chooses its checks by this field
  // alone. A hit therefore needs text set, and a miss needs message set.
  const char* message;  // the box when not found (UTF-8)
};

// R cannot be deduced from the call, so it is named at each use, and the generic lambda then
// receives an R&. A new record is built per run, so nothing found by one case can satisfy another.
template <typename R, typename F>
std::function<std::pair<bool, std::string>(bool)> Finder(F call) {
  return [call](bool show) {
    R record;
    record.ShowErrors = show;
    const bool found = call(record);
    // The text is copied into a std::string because the record, and the buffer Text points to, are
    // gone once the lambda returns. Text is not read after a miss.
    return std::make_pair(found, found ? std::string(record.Text()) : std::string());
  };
}

// Canary mode is on throughout, yet the IVA and peninsular excise cases still expect their own
// notes: the class used decides which note is read, not the mode.
TEST_F(NotesDatabase, EachKindFindsItsNoteByItsKeyAndNamesItselfWhenMissing) {
  SetCanaryMode(true);
  // Many labels give the key being looked up. Chapter 73 with note 1 is 73001, while note 1012 is
  // DC012, the number less 1000. Three digits are the room for a number: chapter 4 with note 1000
  // would need 041000, and note 2500 would need DC1500, six bytes each, so both must miss. Export
  // notes 1980 and 2500 expect a different message from export note 1500.
  const Find cases[] = {
      {"IZ001", Finder<TNotaDesc>([](auto& r) { return r.FindNota(1); }),
       "Los animales reproductores de raza pura deberán acompañarse del certificado "
       "genealógico expedido por la autoridad competente.",
       nullptr},
      {"IZ040", Finder<TDBNotaIva>([](auto& r) { return r.FindNota(40); }),
       "Tipo general del IVA aplicable a los tubos y perfiles de acero.", nullptr},
      {"IGIC", Finder<TDBNotaIGIC>([](auto& r) { return r.FindNota(42); }),
       "Tipo cero del IGIC de los medicamentos de uso humano.", nullptr},
      {"IE", Finder<TDBNotaIESpain>([](auto& r) { return r.FindNota(43); }),
       "Impuesto especial sobre el alcohol de uso farmacéutico: exención del artículo 42.",
       nullptr},
      {"IE Canarias", Finder<TDBNotaIECan>([](auto& r) { return r.FindNota(43); }),
       "Impuesto especial sobre el alcohol de uso farmacéutico en Canarias.", nullptr},
      {"30001", Finder<TDBNotaApic>([](auto& r) { return r.FindNotaCap(30, 1); }),
       "APIC: tipo aplicable a los medicamentos importados.", nullptr},
      {"30002", Finder<TDBNotaTarifaEsp>([](auto& r) { return r.FindNotaCap(30, 2); }),
       "Tarifa especial de los productos farmacéuticos en Canarias.", nullptr},
      {"73001", Finder<TDBNotaDerSpain>([](auto& r) { return r.FindDerNota(73, 1); }),
       "Derecho aplicable a los tubos destinados a la industria petrolera.", nullptr},
      {"DC012", Finder<TDBNotaDerSpain>([](auto& r) { return r.FindDerNota(73, 1012); }),
       "Derecho reducido en el marco del régimen especial de estímulo del desarrollo sostenible "
       "y la gobernanza (SPG+).",
       nullptr},
      {"30002 export", Finder<TDBNotaRegComExp>([](auto& r) { return r.FindNotaCap(30, 2); }),
       "Exportación de medicamentos sujeta a certificado sanitario.", nullptr},
      {"DC950", Finder<TDBNotaRegComExp>([](auto& r) { return r.FindNotaCap(30, 1950); }),
       "Exportación sujeta a licencia de productos de doble uso.", nullptr},
      {"INF30",
       Finder<TDBNotaInfo>([](auto& r) { return r.FindInfoOfKey(CodeKeyOf("3004").c_str()); }),
       "Capítulo revisado en la actualización 0425.", nullptr},
      {"NT30",
       Finder<TDBNotaCap>([](auto& r) { return r.FindCapOfKey(CodeKeyOf("3004").c_str()); }),
       "<p><b>Notas.</b></p><p>1. Este capítulo no comprende los alimentos dietéticos ni las "
       "bebidas tónicas.</p>",
       nullptr},
      // misses
      {"IZ999", Finder<TDBNotaIva>([](auto& r) { return r.FindNota(999); }), nullptr,
       "No se encontró la Nota 999 de \"IVA\""},
      {"IZ1000 is six bytes", Finder<TDBNotaIva>([](auto& r) { return r.FindNota(1000); }), nullptr,
       "No se encontró la Nota 1000 de \"IVA\""},
      {"IGIC", Finder<TDBNotaIGIC>([](auto& r) { return r.FindNota(5); }), nullptr,
       "No se encontró la Nota 5 de \"IGIC\""},
      {"IE Canarias", Finder<TDBNotaIECan>([](auto& r) { return r.FindNota(5); }), nullptr,
       "No se encontró la Nota 5 de \"Impuestos Especiales de Canarias\""},
      {"APIC", Finder<TDBNotaApic>([](auto& r) { return r.FindNotaCap(30, 9); }), nullptr,
       "No se encontró la Nota 9 de APIC del capítulo 30"},
      {"041000 is six bytes",
       Finder<TDBNotaDerSpain>([](auto& r) { return r.FindDerNota(4, 1000); }), nullptr,
       "No se encontró la Nota 1000 de Derechos del capítulo 4"},
      {"DC013", Finder<TDBNotaDerSpain>([](auto& r) { return r.FindDerNota(73, 1013); }), nullptr,
       "No se encontró la Nota 1013 de Derechos del capítulo 73"},
      {"export 1500", Finder<TDBNotaRegComExp>([](auto& r) { return r.FindNotaCap(30, 1500); }),
       nullptr,
       "No se encontró la Nota 1500 de Régimen de Comercio de Exportación del capítulo 30"},
      {"DC980", Finder<TDBNotaRegComExp>([](auto& r) { return r.FindNotaCap(30, 1980); }), nullptr,
       "No hay datos de Régimen de Comercio para la Nota 1980"},
      {"DC1500 is six bytes",
       Finder<TDBNotaRegComExp>([](auto& r) { return r.FindNotaCap(30, 2500); }), nullptr,
       "No hay datos de Régimen de Comercio para la Nota 2500"},
      {"INF05", Finder<TDBNotaInfo>([](auto& r) { return r.FindInfo(5); }), nullptr,
       "No se encontró la Nota de Estado de Actualización del capítulo 5"},
      {"NT05", Finder<TDBNotaCap>([](auto& r) { return r.FindCap(5); }), nullptr,
       "No se encontró la \"Nota de Capítulo\" del capítulo 5"},
      {"X0501",
       Finder<TDBNotaNex>([](auto& r) { return r.FindCode(CodeKeyOf("0501100000").c_str()); }),
       nullptr, "No se encontró la Nota Explicativa para el código  \"0501100000\""},
  };
  for (const Find& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.message != nullptr) {
      // A miss is run twice, first with ShowErrors off, where it must stay silent, then with it
      // on, where the box must show exactly this message. Both runs must return false.
      ExpectNoBox([&] { EXPECT_FALSE(c.run(false).first); });
      ExpectBox(A(c.message), [&] { EXPECT_FALSE(c.run(true).first); });
    } else {
      const auto [found, text] = c.run(true);
      EXPECT_TRUE(found);
      // The note's text is in the ANSI page, so the UTF-8 literal is converted before the
      // comparison. Accented letters would differ otherwise.
      EXPECT_EQ(text, A(c.text));
    }
  }
}

TEST_F(NotesDatabase, AppendNotaEReadsExactlyTheRawKey) {
  std::string out = "x";
  EXPECT_TRUE(AppendNotaE(out, std::string("@CE4101  I\0\0", 12)));
  EXPECT_EQ(out, "xTubos para la industria petrolera.");
  EXPECT_FALSE(AppendNotaE(out, std::string("@CE4101  \0\0\0", 12)));
  EXPECT_EQ(out, "xTubos para la industria petrolera.");
}

TEST_F(NotesDatabase, ExciseDataComesInTheDutyLibrarysColumnOrder) {
  const struct {
    int kind;
    // Rows end with a semicolon and their eight cells are parted by tabs. Counting from 0, cell 4
    // of the first row is ALC, which is what AgrGetIEData is asked for below.
    const char* list;
  } cases[] = {
      {0,
       "F1\tAlcohol etílico\t958,94\tEur/hl\tALC\tAA\tX\t1;"
       "F2\tMetanol\t0\tEur/hl\tMET\tBB\tY\t2;"},
      {1, "F1\tAlcohol etílico (Canarias)\t711,37\tEur/hl\tALC\tAA\tX\t1;"},
  };
  for (const auto& c : cases) {
    std::string list;
    ASSERT_TRUE(LoadIEData(list, 43, c.kind));
    EXPECT_EQ(list, A(c.list));
    EXPECT_EQ(AgrGetIENotaCount(list.c_str()), c.kind == 0 ? 2 : 1);
    // A cell cannot be longer than the list it comes from, so a buffer of the list's length plus
    // one for the closing zero is large enough.
    std::vector<char> cell(list.size() + 1);
    ASSERT_NE(AgrGetIEData(list.c_str(), 0, 4, cell.data()), nullptr);
    EXPECT_STREQ(cell.data(), "ALC");
  }
  std::string none;
  EXPECT_FALSE(LoadIEData(none, 44, 0));
  EXPECT_TRUE(none.empty());
}

TEST_F(NotesDatabase, AgriculturalElementsByCodeAndSubCode) {
  TElemAgr record;
  // The third argument has no effect on the lookup: a string here and null in the later calls both
  // find their record.
  ASSERT_TRUE(record.Find("7801", "A1", "ignored"));
  EXPECT_EQ(record.Fields().Code, "7801");
  EXPECT_EQ(record.Fields().Nota, 0);
  EXPECT_EQ(record.Fields().Amounts[0], "125,30 Eur.QN");
  EXPECT_EQ(record.Fields().Amounts[1], "98,10 Eur.QN");
  EXPECT_EQ(record.Fields().Amounts[2], "0 Eur.QN");
  ASSERT_TRUE(record.Find("7802", "B2", nullptr));
  EXPECT_EQ(record.Fields().Nota, 3);
  EXPECT_EQ(record.Fields().Amounts[0], "1 250,5 Eur.QN");
  EXPECT_EQ(record.Fields().Amounts[1], "2 Eur.QN");
  ASSERT_TRUE(record.Find("7803", "B", nullptr));  // the sub-code left-justified
  EXPECT_EQ(record.Fields().SubCode, "B");
  EXPECT_EQ(record.Fields().Amounts[2], "7 Eur.QN");
  // Code and sub-code must both match. 7803 exists with sub-code B, so asking for A1 under it
  // fails, and an empty code or sub-code finds nothing.
  EXPECT_FALSE(record.Find("7803", "A1", nullptr));
  EXPECT_FALSE(record.Find("", "A1", nullptr));
  EXPECT_FALSE(record.Find("7801", "", nullptr));
}

// A record is four bytes of code, two of sub-code, an optional note number in parentheses, then
// amounts parted by bars. In the second case the sub-code, a blank and B, is trimmed to B, the
// note is 12, and the blanks around and inside the amount shrink to give 5 6. In the first case 12
// has no parentheses, so it is an amount and the note stays 0. A record that ends after the
// sub-code is valid and gives a zero amount.
TEST(ElemAgrDecode, AmountsStartAfterTheSubCodeOrTheClosedNoteNumber) {
  const struct {
    const char* record;
    bool ok;
    const char* sub;
    int nota;
    const char* first;
  } cases[] = {
      {"7801A112|3|4", true, "A1", 0, "12 Eur.QN"},
      {"7801 B(12)  5   6 |7", true, "B", 12, "5 6 Eur.QN"},
      {"7801A1(12", false, "", 0, ""},  // an unclosed note number
      {"7801A", false, "", 0, ""},      // shorter than the key
      {"7801A1", true, "A1", 0, "0 Eur.QN"},
  };
  for (const auto& c : cases) {
    TElemAgrFields f;
    const std::string r = c.record;
    EXPECT_EQ(DecodeElemAgr(reinterpret_cast<const unsigned char*>(r.data()), r.size(), f), c.ok)
        << c.record;
    // The fields are not compared after a failed decode, so the values given in those rows of the
    // table are placeholders.
    if (!c.ok) continue;
    EXPECT_EQ(f.SubCode, c.sub) << c.record;
    EXPECT_EQ(f.Nota, c.nota) << c.record;
    EXPECT_EQ(f.Amounts[0], c.first) << c.record;
  }
}

// The first entry of `kind` in any group of the record.
const TVaskDer* EntryOfKind(TDBDer& der, TVaskDer::Kind kind, int* group = nullptr) {
  // Groups are searched in rising order, so the entry returned is from the lowest group that has
  // one, and group receives that number. On a miss the result is null and group is left untouched.
  // The pointer leads into an entry reached through der, so callers keep der alive while they use
  // it.
  for (int g = 0; g < kOriginGroupCount; ++g)
    for (TVaskDerFull* e : der.OrigGroup(g).All())
      if (e->Der().GetKind() == kind) {
        if (group) *group = g;
        return &e->Der();
      }
  return nullptr;
}

TEST_F(NotesDatabase, CountryTextOfEachEntryKind) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  const TVaskDer* base = &der.OrigGroup(kGroupTER).Base()->Der();
  const TVaskDer* preference = EntryOfKind(der, TVaskDer::kPreference);
  const TVaskDer* measure = EntryOfKind(der, TVaskDer::kMeasure);
  ASSERT_TRUE(preference && measure);
  EXPECT_EQ(CountryTextOf(*base), "");
  EXPECT_EQ(CountryTextOf(*preference), "CN");
  // A measure's text opens with its two-byte code, here K1, and the country text is whatever
  // follows it. A preference gives its country as such, and base and code entries give an empty
  // string.
  EXPECT_EQ(CountryTextOf(*measure), measure->GetText().substr(2));
  EXPECT_EQ(measure->GetText().substr(0, 2), "K1");

  TDBDer other;
  ReadDuty(other, "0203290000");
  const TVaskDer* code = EntryOfKind(other, TVaskDer::kCode);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(CountryTextOf(*code), "");
}

TEST_F(NotesDatabase, ExtendedCodesOfAnEntryThroughItsCodes) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  const TVaskDer& base = der.OrigGroup(kGroupTER).Base()->Der();
  const TVaskDer& cee = der.OrigGroup(0).Base()->Der();
  const TVaskDer* china = EntryOfKind(der, TVaskDer::kPreference);
  EXPECT_TRUE(HasCodigosAdicionalesExt(der.Decoded(), base, 0));
  EXPECT_TRUE(HasCodigosAdicionalesExt(der.Decoded(), base, 'E'));
  EXPECT_TRUE(HasCodigosAdicionalesExt(der.Decoded(), *china, 'I'));
  EXPECT_TRUE(HasCodigosAdicionalesExt(der.Decoded(), cee, 'I'));
  // The second duty is read into its own record because base, cee and china still refer to entries
  // of the first. This code has no extended codes, so the answer is false even when no letter is
  // asked for.
  TDBDer plain;
  ReadDuty(plain, "3004100000");
  EXPECT_FALSE(HasCodigosAdicionalesExt(plain.Decoded(), plain.OrigGroup(0).Base()->Der(), 0));
}

}  // namespace
}  // namespace velor::tariff
