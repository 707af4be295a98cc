// Countries (FILE-P) and order records (FILE-M) of the built sample and of
// the test source duty_cases.json.
#include "tariff/countries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/dbfields.h"
#include "dblayer/engine_seam.h"
#include "tariff/countrylist.h"
#include "tariff/dutyrecord.h"
#include "tariff/ordertable.h"
#include "tariff/origins.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;
using ui::headless::Key;

// Expected texts are written in UTF-8 here but compared as Cp1252 bytes, so a literal with accents
// has to pass through this. Pure ASCII is the same in both, which is why "Estados Unidos" is
// compared directly.
std::string A(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

// Opens the sample data for each test. Tests that need another data set, or none open, use
// TariffDatabase directly.
class Countries : public TariffDatabase {
 protected:
  // The base set-up has to come first, as OpenDatabase relies on the fixture being ready.
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("sample").c_str());
  }
  // The names a search lists, in list order (each item loads its record).
  static std::vector<std::string> SearchNames(const char* text) {
    // The list lives only for this call, so the names are copied into strings and no reference to
    // a record leaves the function.
    TDBPaisList list;
    list.Search(text);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
      out.push_back(static_cast<TDBPais&>(list.Item(i).Record()).Name());
    return out;
  }
};

// The form of the text picks the search: up to three digits are a code prefix, two letters are
// tried as a country code, and anything else is the beginning of a name. Two letters that match no
// code fall back to names, so "ca" gives Canadá alone, while "co" gives both names that begin with
// it.
TEST_F(Countries, SearchListsByCodeTwoLetterCodeOrName) {
  struct Case {
    const char* text;
    std::vector<const char*> names;  // UTF-8
  };
  const std::vector<Case> cases = {
      {"7", {"China", "Corea del Sur", "Japón"}},                 // code prefix
      {"00", {"Francia", "Países Bajos", "Alemania", "Italia"}},  // in CODE order
      {"041", {"Islas Feroe"}},                                   // three digits
      {"ca", {"Canadá"}},                            // a two-letter code, not the names
      {"CA", {"Canadá"}},                            // either case
      {"co", {"Corea del Sur", "Costa de Marfil"}},  // no such code: names
      {"es", {"Estados Unidos"}},                    // likewise
      {"isl", {"Islandia", "Islas Feroe"}},          // three letters: names
      {"0010", {}},                                  // four digits: a name search
      {"tunez", {"Túnez"}},                          // typed without the accent
      {"JAPON", {"Japón"}},
      {"zz", {}},
  };
  // Whole vectors are compared, so a wrong order, a duplicate or an extra country fails as well as
  // a missing one.
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const char* n : c.names) expected.push_back(A(n));
    EXPECT_EQ(SearchNames(c.text), expected) << c.text;
  }
}

TEST_F(Countries, EmptySearchLoadsEveryCountryInNameOrderUnderTheBusyCursor) {
  // Name order ignores accents. Túnez stands before Turquía because n sorts before r; by Cp1252
  // bytes the ú would put it after.
  const std::vector<const char*> all = {
      "Alemania",     "Argelia",        "Argentina",     "Bangladés",     "Brasil",
      "Camboya",      "Canadá",         "China",         "Corea del Sur", "Costa de Marfil",
      "Egipto",       "Estados Unidos", "Etiopía",       "Francia",       "India",
      "Islandia",     "Islas Feroe",    "Israel",        "Italia",        "Jamaica",
      "Japón",        "Kenia",          "Liechtenstein", "Marruecos",     "Noruega",
      "Países Bajos", "Portugal",       "Senegal",       "Sudáfrica",     "Suiza",
      "Túnez",        "Turquía"};
  std::vector<std::string> expected;
  for (const char* n : all) expected.push_back(A(n));
  EXPECT_EQ(SearchNames(""), expected);
  TDBPaisList list;
  // The count is taken after SearchNames has already run a search, so only cursor changes made by
  // the next Search can raise it.
  const std::size_t cursors = ui_.CursorHistory().size();
  list.Search("co");
  EXPECT_GT(ui_.CursorHistory().size(), cursors);
  // The list keeps the text of its last search as it was typed.
  EXPECT_EQ(list.SearchParameter, "co");
  EXPECT_EQ(list.PluralCaption, A("Países"));
  EXPECT_EQ(list.SingularCaption, A("País"));
}

TEST_F(Countries, FindsDecodeTheRecordAndMissesGiveTheCountryMessage) {
  // One object serves all the finds, and each successful one replaces the record that the getters
  // decode.
  TDBPais p;
  ASSERT_TRUE(p.FindCode("400"));
  EXPECT_EQ(p.Name(), "Estados Unidos");
  EXPECT_EQ(p.Sigla(), "US");
  ASSERT_TRUE(p.FindSigla("ISL"));  // the text cut at the key's two bytes
  EXPECT_EQ(p.Sigla(), "IS");
  EXPECT_EQ(p.InfoText(), A("Espacio Económico Europeo"));
  EXPECT_EQ(p.ShortText(), "EEE");
  ASSERT_TRUE(p.FindName(A("Japón").c_str()));
  EXPECT_EQ(p.Code(), "732");
  // A null text is answered with false instead of being read as a string.
  EXPECT_FALSE(p.FindCode(nullptr));
  EXPECT_FALSE(p.FindName(nullptr));

  // Each entry pairs a text that the sample lacks with the find to try, so the three finds share
  // one check of the message and of both error modes.
  struct Miss {
    const char* text;
    std::function<bool(TDBPais&, const char*)> find;
  };
  const std::vector<Miss> misses = {
      {"ZZ", [](TDBPais& r, const char* t) { return r.FindSigla(t); }},
      {"999", [](TDBPais& r, const char* t) { return r.FindCode(t); }},
      {"Atlántida", [](TDBPais& r, const char* t) { return r.FindName(t); }},
  };
  for (const Miss& m : misses) {
    const std::string text = A(m.text);
    // Only the fixed part goes through A here, because the text is already Cp1252 and must not be
    // converted twice.
    const std::string message = A("País '") + text + "' no encontrado";
    ExpectBox(message, [&] { EXPECT_FALSE(m.find(p, text.c_str())) << m.text; });
    // With ShowErrors off the find still returns false, but the error is kept in StoredException
    // for the caller, with the same text the box would show.
    p.ShowErrors = false;
    EXPECT_FALSE(m.find(p, text.c_str()));
    ASSERT_NE(p.StoredException(), nullptr);
    EXPECT_EQ(p.StoredException()->Message(), message);
    // The object is reused for the next miss, whose ExpectBox needs the box switched on again.
    p.ShowErrors = true;
  }
}

TEST_F(Countries, OriginLettersAndTheirGroups) {
  TDBPais p;
  struct Case {
    const char* sigla;
    std::string letters;  // in use
    int group;            // of the main letter
  };
  // The group comes from the main letter, which the record names apart from its list. ZA lists A,
  // T and 1 and gives 4 for T, so taking GetOrig(0) as the main letter would be wrong.
  const std::vector<Case> cases = {
      {"FR", "C", 0},  {"FO", "ET", 1},  {"TR", "MT", 2},
      {"ET", "2A", 6}, {"ZA", "AT1", 4},  // main letter T, not the first
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(p.FindSigla(c.sigla));
    EXPECT_EQ(p.OrigCount(), static_cast<int>(c.letters.size())) << c.sigla;
    // Joining the letters by index also checks their order, which HasOrig alone would not show.
    std::string letters;
    for (int i = 0; i < p.OrigCount(); ++i) letters += p.GetOrig(i);
    EXPECT_EQ(letters, c.letters) << c.sigla;
    // Letters the country lacks are asked for too, so a HasOrig that answers true too often fails.
    for (char l : std::string("CEMAT12"))
      EXPECT_EQ(p.HasOrig(l), c.letters.find(l) != std::string::npos) << c.sigla << l;
    EXPECT_FALSE(p.HasOrig(0)) << c.sigla;  // an unused byte is no letter
    EXPECT_EQ(p.OrigIndex(), c.group) << c.sigla;
    // The index error is raised through the country message, so its text ends up between the
    // quotes where a country name normally stands.
    const std::string bounds = A("País 'TDBPais.GetOrig: Index out of bounds' no encontrado");
    // Valid indexes run from 0 to OrigCount() - 1, so the count itself is the first one that must
    // raise.
    EXPECT_EQ(RaisedMessage([&] { p.GetOrig(p.OrigCount()); }), bounds) << c.sigla;
    EXPECT_EQ(RaisedMessage([&] { p.GetOrig(-1); }), bounds) << c.sigla;
  }
  // This lookup reports an unknown letter with -1, whereas TDBPais::OrigIndex raises for one.
  EXPECT_EQ(CountryOriginGroup('L'), -1);  // a duty letter, not a country one
}

TEST_F(Countries, IdsReadBackAndBadIdsReport) {
  TDBPais p;
  ASSERT_TRUE(p.FindSigla("KE"));
  // The ID stands for the record's position in the table, so another TDBPais can use it to load
  // the same country.
  const dblayer::RecordID id = p.GetRecordID();
  TDBPais q;
  ASSERT_TRUE(q.SearchID(id));
  EXPECT_EQ(q.Name(), "Kenia");
  // Moves q to another country first; otherwise SetRecordID could do nothing and the next check
  // would still pass.
  ASSERT_TRUE(q.FindSigla("FR"));
  q.SetRecordID(id);
  EXPECT_EQ(q.Sigla(), "KE");
  EXPECT_TRUE(q.FindID(id));

  // A miss (the engine's "not found") reports the ID.
  struct MissingRecord : dblayer::DbEngine {
    // The one position that is reported as absent.
    std::uint32_t at = 0;
    // Fails only at the chosen position and hands every other read to the real engine, so the rest
    // of the database keeps working while this one is installed.
    std::int32_t ReadPositionedRecord(DbHandle* handle, std::uint32_t position, void* buffer,
                                      std::uint16_t size, std::uint16_t* length,
                                      std::uint16_t offset, std::uint16_t count) override {
      if (position == at) return dblayer::kCodeNotFound;
      return DbEngine::ReadPositionedRecord(handle, position, buffer, size, length, offset, count);
    }
  } missing;
  missing.at = static_cast<std::uint32_t>(id);
  {
    // The replacement is declared outside this block and the guard inside it, so the engine is
    // detached before the object is destroyed, even if a check throws.
    dblayer::SetEngine(&missing);
    struct Restore {
      ~Restore() { dblayer::SetEngine(nullptr); }
    } restore;
    // An ID miss uses the usual country message with "ID: " and the number in place of the name.
    const std::string message = A("País 'ID: ") + std::to_string(id) + "' no encontrado";
    ExpectBox(message, [&] { EXPECT_FALSE(q.SearchID(id)); });
    // SearchID shows a box and returns false, while SetRecordID has no result to return and raises
    // the same text.
    EXPECT_EQ(RaisedMessage([&] { q.SetRecordID(id); }), message);
  }

  // An offset where no record starts is no miss but a damaged read: the
  // engine's code, raised by the database layer, before any message.
  for (const dblayer::RecordID bad : {0, id + 1, 0x7FFFFF00}) {
    // Even SearchID throws here, so its callers can't count on false for an ID that was never read
    // from a record.
    EXPECT_THROW(q.SearchID(bad), dblayer::EDBError) << bad;
    EXPECT_THROW(q.SetRecordID(bad), dblayer::EDBError) << bad;
  }
}

TEST_F(Countries, AssignCloneAndTheFieldLayer) {
  TDBPais p;
  ASSERT_TRUE(p.FindSigla("ZA"));
  // The caller owns the clone. It has the same record bytes and ID as its source, so its getters
  // work without another find.
  std::unique_ptr<TDBPais> clone = p.Clone();
  EXPECT_EQ(std::memcmp(clone->Record(), p.Record(), kCountryRecordSize), 0);
  EXPECT_EQ(clone->GetRecordID(), p.GetRecordID());
  EXPECT_EQ(clone->Name(), A("Sudáfrica"));
  TDBPais q;
  ASSERT_TRUE(q.FindSigla("FR"));
  // q held Francia before, so the checks below prove that both the record and its ID were
  // replaced.
  q.Assign(p);
  EXPECT_EQ(q.Sigla(), "ZA");
  EXPECT_EQ(q.GetRecordID(), p.GetRecordID());
  // Assign accepts only its own kind of record; an order record raises a conversion error.
  TDBMpk other;
  EXPECT_THROW(q.Assign(other), foundation::EConvertError);
  try {
    // Finds by field name are refused with an exception, not a false result, so reaching the next
    // line is itself a failure.
    q.SearchField("NAME", "Kenia");
    ADD_FAILURE() << "the field layer answered";
  } catch (const dblayer::EDBTError& e) {
    EXPECT_NE(e.Message().find("No se ha asignado"), std::string::npos) << e.Message();
  }
}

// Nothing is opened at first, so every constructor must raise with the name of its own table. The
// check comes at creation, which means an object that exists had its table open at that moment.
TEST_F(TariffDatabase, TheRecordClassesRefuseTablesNotOpen) {
  struct Case {
    const char* text;
    std::function<void()> create;
  };
  const std::vector<Case> cases = {
      {"TDBPais: dbP no init!", [] { TDBPais r; }},
      {"TDBMpk: dbM no init!", [] { TDBMpk r; }},
      {"TDBDer: FdbD no init!", [] { TDBDer r; }},
      {"TDBDerCan: dbDc no init!", [] { TDBDerCan r; }},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedMessage(c.create), c.text);
  // With the database open but without the Canary module.
  ui_.SetFailureHandler(nullptr);
  // Queued before OpenDatabase, so that the answer is already waiting when the open shows its
  // dialog.
  ui_.Queue(Answer::Press(Key::Enter));
  OpenDatabase(DataDir("no-cfile-d").c_str());
  EXPECT_EQ(RaisedMessage([] { TDBDerCan r; }), "TDBDerCan: dbDc no init!");
}

TEST_F(TariffDatabase, AnUnknownMainOriginLetterRaises) {
  OpenDatabase(DataDir("duty-cases").c_str());
  TDBPais p;
  // This test record has main letter Z, which belongs to no group, so OrigIndex raises instead of
  // returning a number.
  ASSERT_TRUE(p.FindSigla("XZ"));
  EXPECT_EQ(RaisedMessage([&] { p.OrigIndex(); }), "Invalid Orig Z");
  // The count at bytes 4-5 is 7: only the three letters are read.
  EXPECT_EQ(p.OrigCount(), 3);
  // The empty string in front makes each + append a character; without it the three char values
  // would be added as integers.
  EXPECT_EQ(std::string() + p.GetOrig(0) + p.GetOrig(1) + p.GetOrig(2), "TQ1");
  EXPECT_EQ(RaisedMessage([&] { p.GetOrig(3); }),
            A("País 'TDBPais.GetOrig: Index out of bounds' no encontrado"));
}

// Entries are split at commas, trimmed of spaces and compared whole, with case. "R," and "RD" are
// refused although a plain substring search would find them in "FR, DE" and "FRDE". An empty code
// matches nothing, and empty entries, as in "FR,, DE,", are skipped.
TEST(CountryList, HoldsWholeCodesOnly) {
  struct Case {
    const char* list;
    const char* code;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"FR, DE", "DE", true},  {"FR,DE", "FR", true},    {"FR, DE", "R,", false},
      {"FR, DE", "RD", false}, {"FRDE", "RD", false},    {"FRDE", "FR", false},
      {"FR, DE", "", false},   {"", "FR", false},        {" FR ", "FR", true},
      {"FR, DE", "fr", false}, {"FR,, DE,", "DE", true}, {"FR, DE", "F", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountryListContains(c.list, c.code), c.holds) << '"' << c.list << "\" " << c.code;
}

// ---- orders

// A FILE-M record with the fields at their offsets.
std::string OrderRecord(const std::string& digits, const std::string& country,
                        std::vector<std::pair<std::size_t, std::string>> fields) {
  // Starts as 67 zero bytes, so any field not given reads as empty.
  std::string r(67, '\0');
  r[3] = 'D';
  // The digits must be exactly six characters and the country two; any other length would shift
  // the fields behind them.
  r.replace(4, 6, digits);
  r.replace(10, 2, country);
  // Each text overwrites as many bytes as it has, so the length stays 67 as long as offset plus
  // size does not pass the end.
  for (auto& [at, bytes] : fields) r.replace(at, bytes.size(), bytes);
  return r;
}

// Stores the low byte first, as the records do: 0x2A6F becomes 6F 2A.
std::string Word(std::uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

TEST(OrderRecords, DecodeEveryFieldForm) {
  struct Case {
    const char* what;
    std::string record;
    std::size_t length;
    std::vector<std::pair<std::string, std::string>> expect;  // field, text
  };
  // Day in bits 0 to 4, month in bits 5 to 8, year from bit 9. 0x2A6F is 10863: 10863 & 31 = 15,
  // (10863 >> 5) & 15 = 3 and 10863 >> 9 = 21.
  const std::uint16_t date = 0x2A6F;  // 15-03-21
  // Fills every field, including the edge forms: a zero date, a text with no known kind letter, a
  // number shorter than its places, and year 127, the highest that seven bits hold, which prints
  // with three digits.
  const std::string full = OrderRecord("094450", "US",
                                       {{12, "C"},
                                        {13, Word(date)},
                                        {15, "L123"},
                                        {19, Word(date)},
                                        {21, "R1234567"},
                                        {29, "C045"},
                                        {33, Word(0)},
                                        {35, "D2021015"},
                                        {43, "X123"},
                                        {49, "A2026001"},
                                        {57, "L7"},
                                        {61, Word(31 | 12 << 5 | 127 << 9)},
                                        {65, Word(1 | 1 << 5 | 26 << 9)}});
  const std::vector<Case> cases = {
      {"full",
       full,
       full.size(),
       {{"order", "09.4450"},
        {"country", "US"},
        {"date1", "15-03-21"},
        {"act1", "L-123"},
        {"date2", "15-03-21"},
        {"journal2", "R/CE 1234567"},
        {"act2", "C-045"},
        {"date3", ""},  // 0: no date
        {"journal3", "D/CE 2021015"},
        {"act3", "X12"},           // no kind: the text cut to 3
        {"journal4", " A202600"},  // no kind: 7 characters from the first
        {"act4", "L-  7"},
        {"date5", "31-12-127"},
        {"date6", ""},
        {"date7", "01-01-26"}}},
      {"group marker, short texts",
       OrderRecord("090781", "*T", {{21, "R12"}, {35, std::string(1, '\0') + "R1"}}),
       67,
       {{"order", "09.0781"},
        {"country", "*T"},
        {"journal2", "R/CE      12"},  // the text right-aligned in its 7 places
        {"journal3", ""},              // a first byte 0: none
        {"act1", "   "}}},             // no kind and no text: the 3 places stay
      {"short record",
       full,
       20,
       {{"order", "09.4450"},
        {"date1", "15-03-21"},
        {"act1", "L-123"},
        {"date2", "15-03-00"},  // its second byte is past the end: zero
        {"journal2", ""},
        {"date7", ""}}},
      {"no record", "", 0, {{"order", "  .    "}, {"country", ""}}},
  };
  for (const Case& c : cases) {
    TOrderBlock b;
    // The length is passed apart from the bytes. The short case uses the full record with length
    // 20, so a decoder that read on would find 21 as the year of date2 instead of 00.
    const std::uint16_t value =
        DecodeOrderRecord(reinterpret_cast<const unsigned char*>(c.record.data()), c.length, b);
    for (const auto& [field, text] : c.expect) {
      // The entries of ref are numbered from 0, so date2, journal2 and act2 are ref[0]. The last
      // arm takes every name not listed before it, so a new field needs an arm of its own above
      // it.
      const char* got = field == "order"      ? b.order
                        : field == "country"  ? b.country
                        : field == "date1"    ? b.date1
                        : field == "act1"     ? b.act1
                        : field == "date2"    ? b.ref[0].date
                        : field == "journal2" ? b.ref[0].journal
                        : field == "act2"     ? b.ref[0].act
                        : field == "date3"    ? b.ref[1].date
                        : field == "journal3" ? b.ref[1].journal
                        : field == "act3"     ? b.ref[1].act
                        : field == "journal4" ? b.ref[2].journal
                        : field == "act4"     ? b.ref[2].act
                        : field == "date5"    ? b.date5
                        : field == "date6"    ? b.date6
                                              : b.date7;
      EXPECT_EQ(std::string(got), text) << c.what << " " << field;
    }
    // The length is tested too, because the short case has the same bytes.
    if (c.length == full.size() && c.record == full) {
      EXPECT_EQ(b.character, 'C');
      // The decoder returns the raw word at offset 65, the one that date7 shows as 01-01-26, so
      // callers can compare it as a number.
      EXPECT_EQ(value, 1 | 1 << 5 | 26 << 9);
    }
  }
}

// Pins the memory layout of TOrderBlock, so that moving or resizing a member fails here even if
// the decoding by name still works.
TEST(OrderRecords, TheBlockSitsAtItsRawOffsets) {
  const std::string r = OrderRecord("094450", "US",
                                    {{12, "C"},
                                     {13, Word(0x2A6F)},
                                     {15, "L123"},
                                     {47, Word(0x2A6F)},
                                     {49, "R7654321"},
                                     {57, "C210"},
                                     {63, Word(0x2A6F)}});
  TOrderBlock b;
  DecodeOrderRecord(reinterpret_cast<const unsigned char*>(r.data()), r.size(), b);
  // Reading through a char pointer finds the texts by offset alone, and the string comparison also
  // needs each one to end with a zero inside its slot.
  const char* raw = reinterpret_cast<const char*>(&b);
  struct Field {
    std::size_t offset;
    const char* text;
  };
  for (const Field& f : std::vector<Field>{{0, "09.4450"},
                                           {17, "US"},
                                           {21, "15-03-21"},
                                           {33, "L-123"},
                                           {142, "15-03-21"},
                                           {154, "R/CE 7654321"},
                                           {171, "C-210"},
                                           {200, "15-03-21"},
                                           {212, ""}})
    EXPECT_STREQ(raw + f.offset, f.text) << f.offset;
  // A single character without a closing zero, in the byte between the country's three bytes (17
  // to 19) and date1 at 21.
  EXPECT_EQ(raw[20], 'C');
}

class Orders : public TariffDatabase {
 protected:
  // The list test needs the open sample as well, since a checked AddOrden looks the order up.
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("sample").c_str());
  }
};

TEST_F(Orders, AnOrderIsReadRecordByRecord) {
  TDBMpk m;
  ASSERT_TRUE(m.FindOrden("094450"));
  // FindOrden has already loaded the first record, so its country is taken before the loop reads
  // the next ones. The loop ends when no further record has the same order.
  std::vector<std::string> countries = {m.Block().country};
  EXPECT_STREQ(m.Block().order, "09.4450");
  while (m.ReadRecord(dblayer::kModeNextEqual)) countries.push_back(m.Block().country);
  // Sorted because the test does not depend on the order in which records with equal keys arrive.
  std::sort(countries.begin(), countries.end());
  EXPECT_EQ(countries, (std::vector<std::string>{"CA", "US"}));

  // The sample's order whose journal is neither R nor D, and its group marker.
  ASSERT_TRUE(m.FindOrden("097701"));
  std::vector<std::string> journals;
  // The body runs once before any read, for the record that FindOrden loaded.
  do
    journals.push_back(std::string(m.Block().country) + " " + m.Block().ref[0].journal + "|" +
                       m.Block().ref[1].journal + "|" + m.Block().act1);
  while (m.ReadRecord(dblayer::kModeNextEqual));
  std::sort(journals.begin(), journals.end());
  // ZA is followed by two spaces: one is the separator added above, the other begins a journal
  // text that has no kind.
  EXPECT_EQ(journals, (std::vector<std::string>{"*L |D/CE 2021015|L-100", "ZA  A202600||X12"}));
  // The value can still be read after the loop has ended on a failed read. It is the packed date
  // 31-12-26, or 31 + 384 + 13312 = 13727.
  EXPECT_EQ(m.OrderValue(), 31 | 12 << 5 | 26 << 9);
  EXPECT_FALSE(m.FindOrden("999999"));
}

// The second argument asks for a lookup in the database. An unknown order is then refused and not
// added, while without the lookup the same text is accepted, so the list ends with two entries.
TEST_F(Orders, AddOrdenKeepsTheDigitsAndChecksOnlyWhenAsked) {
  TOrdenList list;
  EXPECT_TRUE(list.AddOrden("09.4450", true));
  EXPECT_FALSE(list.AddOrden("09.9999", true));
  EXPECT_TRUE(list.AddOrden("09.9999", false));
  ASSERT_EQ(list.Count(), 2);
  // The dot is dropped on adding, which leaves the six digits that FindOrden takes.
  EXPECT_STREQ(list.GetStr(0), "094450");
  EXPECT_STREQ(list.GetStr(1), "099999");
  // The refusal is reported by the return value alone, so a caller that wants to tell the user has
  // to do so itself.
  EXPECT_TRUE(ui_.Dialogs().empty());
}

}  // namespace
}  // namespace velor::tariff
