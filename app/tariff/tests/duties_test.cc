// The duty records (TDBDer) over the built sample and the duty-cases test
// source, and the duty entries over records decoded from bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/countries.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/tests/maplookups.h"
#include "tariff/tests/tariff_fixture.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "tariffsrc/model.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;
using ui::headless::Key;

// Reads duty records from built tables and decodes others from bytes in memory, then checks what
// they show, which messages appear and what a failed read leaves behind. Duties tests open a data
// directory, set the mode and read through TDBDer; Entries tests pass a text record and map-backed
// lookups straight to DutyDecoded. Several tests use one reader again and again and compare its
// state, written out as text by ReaderView, with that of a new reader. Canary mode and the
// ShowErrors defaults are shared by all readers, so they are set before the readers and reads they
// concern.
static_assert(!std::is_copy_constructible_v<TDBDer> && !std::is_copy_assignable_v<TDBDer>);
// An entry gives the address of its group, so entries in a copy would still point at the groups of
// the original.
static_assert(!std::is_copy_constructible_v<DutyDecoded>);

// Literals here are UTF-8 and the program's texts are code page 1252. Without the conversion a
// text with an accent would differ byte for byte.
std::string A(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

std::string Code(const TDBDer& d) {
  return d.Fields().DottedCode;
}

class Duties : public TariffDatabase {
 protected:
  // The mode is set before a test reads anything, because it decides which columns and lookups a
  // read uses.
  void Open(const char* variant, bool canary) {
    OpenDatabase(DataDir(variant).c_str());
    SetCanaryMode(canary);
  }
  // Runs `f`, which must show the boxes `texts` in this order, each answered.
  void ExpectBoxes(const std::vector<std::string>& texts, const std::function<void()>& f) {
    // Answers are queued before f runs, one for each expected box. Only boxes shown after this
    // point are compared, so earlier ones in the test do no harm, and an empty list demands that f
    // shows none.
    for (std::size_t i = 0; i < texts.size(); ++i) ui_.Queue(Answer::Press(Key::Enter));
    const std::size_t before = ui_.Dialogs().size();
    f();
    std::vector<std::string> shown;
    for (std::size_t i = before; i < ui_.Dialogs().size(); ++i)
      shown.push_back(ui_.Dialogs()[i].text);
    EXPECT_EQ(shown, texts);
  }
  static bool AllGroupsEmpty(TDBDer& d) {
    for (int g = 0; g < kOriginGroupCount; ++g)
      if (!d.OrigGroup(g).All().empty()) return false;
    return true;
  }
};

// ---- reads

TEST_F(Duties, EachModeReadsOnItsKey) {
  Open("sample", false);
  TDBDer d;
  d.ShowErrors = false;
  struct Case {
    int mode;
    int key;  // 0 CODE, 1 REF
  };
  for (const Case& c : std::vector<Case>{{0, 0},
                                         {1, 0},
                                         {2, 0},
                                         {3, 0},
                                         {4, 1},
                                         {5, 1},
                                         {6, 1},
                                         {7, 1},
                                         {8, 0},
                                         {9, 0},
                                         {10, 0}}) {
    // Gives each turn a current record, which the relative modes need to step from.
    ASSERT_TRUE(d.FindCode("2208"));
    // Selects the key the mode should not use, so the check passes only if ReadRecord selects the
    // right one itself. Whether the read finds a record does not matter here.
    d.DB()->SelectKey(c.mode == 4 || c.mode == 5 || c.mode == 6 || c.mode == 7 ? 0 : 1);
    d.ReadRecord(c.mode);
    EXPECT_EQ(d.DB()->SelectedKey(), c.key) << "mode " << c.mode;
  }
}

TEST_F(Duties, WalksInDocumentOrderFromTheirOwnRecords) {
  Open("sample", false);
  // Both readers work on the same table and move the same cursor, so each must remember for itself
  // where its record is.
  TDBDer a, b;
  ASSERT_TRUE(a.ReadRecord(dblayer::kModeFirst));
  EXPECT_EQ(Code(a), "0101.21.00.00");
  ASSERT_TRUE(b.FindCode("8528"));
  EXPECT_EQ(Code(b), "8528.72.10.00");
  const std::uint32_t at8528 = b.Fields().Position;
  // Each steps from the record it decoded, though b's read moved the cursor.
  ASSERT_TRUE(a.ReadRecord(dblayer::kModeNext));
  EXPECT_EQ(Code(a), "0101.29.00.00");
  ASSERT_TRUE(b.ReadRecord(dblayer::kModeNext));
  EXPECT_EQ(Code(b), "8528.72.20.00");
  ASSERT_TRUE(a.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Code(a), "0101.21.00.00");
  ASSERT_TRUE(b.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Code(b), "8528.72.10.00");
  // Nor does a read of the other that found nothing, or that ran off the end.
  b.ShowErrors = false;
  // A search that finds nothing moves the shared cursor too, and a must still step from
  // 0101.21.00.00.
  EXPECT_FALSE(b.FindCode("0105"));
  ASSERT_TRUE(a.ReadRecord(dblayer::kModeNext));
  EXPECT_EQ(Code(a), "0101.29.00.00");
  ASSERT_TRUE(b.ReadRecord(dblayer::kModeLast));
  // Running off the end leaves b on the last record, 9706.90.00.00, which is why its step back
  // further down gives 9706.10.00.00.
  EXPECT_FALSE(b.ReadRecord(dblayer::kModeNext));
  ASSERT_TRUE(a.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Code(a), "0101.21.00.00");
  ASSERT_TRUE(b.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Code(b), "9706.10.00.00");
  ASSERT_TRUE(a.ReadRecord(dblayer::kModeLast));
  EXPECT_EQ(Code(a), "9706.90.00.00");
  ASSERT_TRUE(a.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Code(a), "9706.10.00.00");
  EXPECT_TRUE(a.ReadPosition(at8528));
  EXPECT_THROW(a.ReadPosition(0), foundation::Exception);  // no record starts there
  // The failed read at position 0 left the record read just before it in place.
  EXPECT_EQ(Code(a), "8528.72.10.00");
  // Nothing read yet: modes 6 and 7 are silent misses.
  TDBDer fresh;
  // ShowErrors is on here, yet no box comes up and no exception is stored: without a record there
  // is nothing to step from, which is different from reaching an end.
  EXPECT_FALSE(fresh.ReadRecord(dblayer::kModeNext));
  EXPECT_FALSE(fresh.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(fresh.StoredException(), nullptr);
}

TEST_F(Duties, FindCodeTakesAPrefixUpToTheFirstBlank) {
  Open("sample", false);
  TDBDer d;
  // Only "2208" is searched for, so the result is the first code of the heading and not one under
  // 2208.70.
  ASSERT_TRUE(d.FindCode("2208 70"));
  EXPECT_EQ(Code(d), "2208.20.12.00");
  EXPECT_EQ(d.SearchText(), "2208");
  // A prefix may have an odd number of digits: 22087 goes straight to 2208.70.10.00.
  ASSERT_TRUE(d.FindCode("22087"));
  EXPECT_EQ(Code(d), "2208.70.10.00");
  EXPECT_FALSE(d.FindCode(nullptr));
  ASSERT_TRUE(d.FindKey(CodeKeyOf("0102299100").c_str()));
  EXPECT_EQ(Code(d), "0102.29.91.00");
}

TEST_F(Duties, MissesReportWithShowErrorsOnlyShownWhenOn) {
  Open("sample", false);
  const std::string last = A("Esta es la última partida del arancel.");
  const std::string first = "Esta es la primera partida del arancel.";
  const std::string chapter = A("Capítulo no introducido en la base de datos.");
  struct Case {
    std::string message;
    std::function<bool(TDBDer&)> read;
  };
  const std::vector<Case> cases = {
      {last,
       [](TDBDer& d) {
         // The first read must succeed for the second to run. A failure of the first would also
         // give false, but with another message.
         return d.ReadRecord(dblayer::kModeLast) && d.ReadRecord(dblayer::kModeNext);
       }},
      {first,
       [](TDBDer& d) {
         return d.ReadRecord(dblayer::kModeFirst) && d.ReadRecord(dblayer::kModePrevious);
       }},
      {"No existe la partida  \"0105\".", [](TDBDer& d) { return d.FindCode("0105"); }},
      // A chapter's text line: its key text has a blank third character.
      {chapter, [](TDBDer& d) { return d.FindKey(CodeKeyOf("01", '!').c_str()); }},
      // A code's extra line: its dotted code.
      {"No existe la partida  \"2208.70.10.00\".",
       [](TDBDer& d) { return d.FindKey(CodeKeyOf("2208701000", kExtraLineMarker).c_str()); }},
  };
  for (const Case& c : cases) {
    TDBDer shown;
    // Each miss is tried twice with new readers: with ShowErrors on it comes up as a box, with it
    // off the same text is kept in StoredException.
    ExpectBox(c.message, [&] { EXPECT_FALSE(c.read(shown)) << c.message; });
    TDBDer quiet;
    quiet.ShowErrors = false;
    EXPECT_FALSE(c.read(quiet));
    // Stops the test here, since the next line follows the pointer.
    ASSERT_NE(quiet.StoredException(), nullptr) << c.message;
    EXPECT_EQ(quiet.StoredException()->Message(), c.message);
  }
}

TEST_F(Duties, TheShowErrorsDefaultIsCopiedAtCreation) {
  Open("sample", false);
  EXPECT_TRUE(TDBDer::GetShowErrors());
  TDBDer::SetShowErrors(false);
  // Created while the default is off. Turning the default on again afterwards must not change this
  // reader.
  TDBDer before;
  TDBDer::SetShowErrors(true);
  TDBDer after;
  EXPECT_FALSE(before.ShowErrors);
  EXPECT_TRUE(after.ShowErrors);
  // Turned off once more, so that finding it on after the reset shows that ResetTariffState
  // restores it.
  TDBDer::SetShowErrors(false);
  ResetTariffState();
  EXPECT_TRUE(TDBDer::GetShowErrors());
}

TEST_F(Duties, OrigGroupRefusesIndexesOutsideTheSeven) {
  Open("sample", false);
  TDBDer d;
  // Repeated calls return the same group object, not a copy.
  EXPECT_EQ(&d.OrigGroup(6), &d.OrigGroup(6));
  for (int bad : {-1, 7})
    EXPECT_EQ(RaisedMessage([&] { d.OrigGroup(bad); }), "TDBDer.OrigGroup: Index out of bounds")
        << bad;
}

TEST_F(Duties, TheCanaryColumnEightEqualsColumnSeven) {
  Open("sample", true);
  TDBDer d;
  ASSERT_TRUE(d.FindKey(CodeKeyOf("2208701000").c_str()));
  // The comparisons sit inside loops that would pass if no entry existed. The count below asks for
  // more entries than there are groups.
  int entries = 0;
  for (int g = 0; g < kOriginGroupCount; ++g)
    for (const TVaskDerFull* e : d.OrigGroup(g).All()) {
      // In canary mode an entry has a second duty, Final(), for column 8 beside its own for column
      // 7.
      ASSERT_NE(e->Final(), nullptr);
      EXPECT_EQ(e->Der().Column(), 7);
      EXPECT_EQ(e->Final()->Column(), 8);
      EXPECT_TRUE(e->Der().IsEqual(*e->Final())) << g << " " << e->Der().GetText();
      EXPECT_EQ(e->Der().CompareDuty(*e->Final()), 0);
      ++entries;
    }
  EXPECT_GT(entries, kOriginGroupCount);
  SetCanaryMode(false);
  // Read again after the switch, because the column is given to the decode. Outside canary mode
  // that is column 6, and there is no final duty.
  ASSERT_TRUE(d.FindKey(CodeKeyOf("2208701000").c_str()));
  EXPECT_EQ(d.OrigGroup(0).Base()->Final(), nullptr);
  EXPECT_EQ(d.OrigGroup(0).Base()->Der().Column(), 6);
}

// ---- failures

TEST_F(Duties, BrokenRecordsRaiseAndLeaveNoEntries) {
  Open("duty-cases", false);
  TCustomDesc::SetShowErrors(false);  // the raw codes have no description line
  struct Case {
    const char* code;
    bool canary;
    std::string message;
    bool stored;  // raised through the record's Error
  };
  const std::vector<Case> cases = {
      {"0101300000", false, "Error 1 en derechos", false},
      {"0101300010", false, "Error 2 en derechos", false},   // an origin letter
      {"0101300020", false, "Error 21 en derechos", false},  // a line reference
      {"0101300030", true, "ReadACodeCan: 0101.30.00.30: Derechos de Canarias no encontrados",
       true},
      {"0101300040", true, "ReadACodeCan: Error 1 en Derechos de Canarias", true},
      {"0101300070", false, "Invalid Orig Q", true},  // an anti-dumping country's letter
      {"0101300080", false, "0101300080: Dumping error: [DUMP:Q]", false},  // its description
  };
  TDBDer d;
  for (const Case& c : cases) {
    SetCanaryMode(c.canary);
    // A good record is read first, so that the failing read has entries of its predecessor to
    // drop.
    ASSERT_TRUE(d.FindKey(CodeKeyOf("0101290000").c_str()));
    ASSERT_FALSE(AllGroupsEmpty(d));
    EXPECT_EQ(RaisedMessage([&] { d.FindKey(CodeKeyOf(c.code).c_str()); }), c.message) << c.code;
    EXPECT_TRUE(AllGroupsEmpty(d)) << c.code;
    // A stored exception belongs to the latest read: the last case expects none, although the case
    // before it stored one.
    EXPECT_EQ(d.StoredException() != nullptr, c.stored) << c.code;
    if (c.stored) EXPECT_EQ(d.StoredException()->Message(), c.message);
  }
}

TEST_F(Duties, AWalkGetsPastBrokenRecords) {
  Open("duty-cases", false);
  TCustomDesc::SetShowErrors(false);
  struct Step {
    const char* code;
    bool raises;
  };
  // Outside canary mode 0101.30.00.30 and 0101.30.00.40 can be read; their faults lie in the
  // canary duties. They raise in the tests that use canary mode.
  const std::vector<Step> expected = {
      {"0101.21.00.00", false}, {"0101.29.00.00", false}, {"0101.30.00.00", true},
      {"0101.30.00.10", true},  {"0101.30.00.20", true},  {"0101.30.00.30", false},
      {"0101.30.00.40", false}, {"0101.30.00.50", false}, {"0101.30.00.60", false},
      {"0101.30.00.70", true},  {"0101.30.00.80", true},
  };
  std::vector<std::string> walked;
  std::vector<bool> raised;
  TDBDer d;
  // The boxes on the way: an anti-dumping country FILE-P lacks, a record
  // without VAT (decoded all the same), the end.
  ExpectBoxes({A("País 'QQ' no encontrado"), "Esta partida no tiene asignado tipo de IVA o IGIC",
               A("Esta es la última partida del arancel.")},
              [&] {
                int mode = dblayer::kModeFirst;
                // The limit of 20 steps ends the test if a broken record ever kept the walk on the
                // same spot.
                for (int guard = 0; guard < 20; ++guard, mode = dblayer::kModeNext) {
                  bool read = false, raise = false;
                  try {
                    read = d.ReadRecord(mode);
                  } catch (const foundation::Exception&) {
                    raise = true;
                  }
                  // A plain miss ends the walk, while a raise does not. The miss at the end brings
                  // up the last of the three boxes.
                  if (!read && !raise) break;
                  // The code is known even when the read raised, so the next step can start from
                  // the broken record.
                  walked.push_back(Code(d));
                  raised.push_back(raise);
                }
              });
  ASSERT_EQ(walked.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(walked[i], expected[i].code) << i;
    EXPECT_EQ(raised[i], expected[i].raises) << expected[i].code;
  }
}

TEST_F(Duties, ARecordWithoutVatIsDecodedAfterItsMessage) {
  for (bool canary : {false, true}) {
    ResetTariffState();
    Open("duty-cases", canary);
    TCustomDesc::SetShowErrors(false);
    TDBDer d;
    // The read returns true in spite of its message: the VAT rate stays empty, but the duties are
    // decoded as usual.
    ExpectBox("Esta partida no tiene asignado tipo de IVA o IGIC",
              [&] { EXPECT_TRUE(d.FindKey(CodeKeyOf("0101300050").c_str())) << canary; });
    EXPECT_EQ(d.Fields().Iva, "");
    EXPECT_EQ(d.OrigGroup(4).Base()->Der().Main().Text(), "5 %") << canary;
    // Closed so that the next turn of the loop can open the tables again in the other mode.
    CloseDatabase();
  }
}

TEST_F(Duties, ClearLeavesNothingOfTheLastRead) {
  Open("sample", false);
  TDBDer d;
  ASSERT_TRUE(d.FindKey(CodeKeyOf("2208701000").c_str()));
  // Makes sure there is something to clear; the checks after Clear would mean little on an empty
  // record.
  ASSERT_FALSE(AllGroupsEmpty(d));
  ASSERT_NE(d.Fields().Iva, "");
  ASSERT_GT(d.NotasIVA().Count() + d.NotasIE().Count() + d.NotasRegComExp().Count(), 0);
  d.Clear();
  EXPECT_TRUE(AllGroupsEmpty(d));
  EXPECT_EQ(d.NotasIVA().Count() + d.NotasIE().Count() + d.NotasRegComExp().Count(), 0);
  // Compares the whole key array including its zero bytes, which a comparison as a C string would
  // stop at.
  EXPECT_EQ(std::string(d.Fields().CodeKey, sizeof d.Fields().CodeKey),
            std::string(sizeof d.Fields().CodeKey, '\0'));
  EXPECT_STREQ(d.Fields().DottedCode, "");
  // The joined string is empty only if each of the four fields is.
  EXPECT_EQ(d.Fields().Iva + d.Fields().Unit + d.Fields().Excise + d.Fields().DumpText, "");
  EXPECT_EQ(d.Fields().Position, 0u);
}

TEST_F(Duties, ManyGoodAndBrokenReadsLeaveNothingBehind) {
  Open("duty-cases", true);
  TCustomDesc::SetShowErrors(false);
  // Must come before the reader is created, as a reader copies this default when it is made.
  TDBDer::SetShowErrors(false);
  const char* codes[] = {"0101210000", "0101290000", "0101300000", "0101300010",
                         "0101300020", "0101300030", "0101300040", "0101300050",
                         "0101300060", "0101300070", "0101300080"};
  std::vector<int> outcome;  // per code: 1 read, 0 miss, -1 raised
  TDBDer d;
  for (int round = 0; round < 300; ++round)
    for (std::size_t i = 0; i < std::size(codes); ++i) {
      int got;
      try {
        got = d.FindKey(CodeKeyOf(codes[i]).c_str()) ? 1 : 0;
      } catch (const foundation::Exception&) {
        got = -1;
        EXPECT_TRUE(AllGroupsEmpty(d));
      }
      // The first round records the outcome of each code and the other 299 must repeat it, 3,300
      // reads in all by one reader.
      if (round == 0)
        outcome.push_back(got);
      else
        ASSERT_EQ(got, outcome[i]) << codes[i] << " round " << round;
    }
  EXPECT_EQ(outcome, (std::vector<int>{1, 1, -1, -1, -1, -1, -1, 1, 1, -1, -1}));
}

// One reader's records and anti-dumping lines, read in turns of long and
// short records with and without a list, are those a new reader and a plain
// read of the table find for each code alone: no read keeps bytes of the one
// before it.
TEST_F(Duties, ReadsInTurnShowWhatEachCodeAloneShows) {
  Open("sample", false);
  const char* codes[] = {"2208701000", "0101210000", "7304110000", "8528721000",
                         "8711600000", "2208701000", "9706900000"};
  struct Seen {
    std::string record, dump, ter_dump;
  };
  // Takes the length from the record, since its bytes may contain zeros.
  auto bytes_of = [](const dblayer::TDBVarRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.Data()), r.LastLength());
  };
  auto seen = [&](const TDBDer& d) {
    return Seen{bytes_of(d), d.Fields().DumpText, d.Decoded().Group(4).DumpCountries};
  };
  TDBDer reader;
  int with_list = 0;
  for (int round = 0; round < 2; ++round)
    for (const char* code : codes) {
      const std::string key = CodeKeyOf(code);
      ASSERT_TRUE(reader.FindKey(key.c_str())) << code;
      const Seen got = seen(reader);
      TDBDer fresh;
      ASSERT_TRUE(fresh.FindKey(key.c_str())) << code;
      const Seen alone = seen(fresh);
      dblayer::TDBVarRecord plain;
      // Reads the same key without any decoding. Its bytes are the measure for what the reader's
      // buffer should hold.
      plain.SetDB(DutyTable());
      plain.DB()->SelectKey(0);
      plain.DB()->SetKeyBytes(key.data(), CodeKeyLen());
      ASSERT_TRUE(plain.ReadRecord(dblayer::kModeEqual)) << code;
      EXPECT_EQ(got.record, bytes_of(plain)) << code;
      // The record must end in a zero even when a longer one filled the buffer before it;
      // otherwise a tail of the old record would follow.
      EXPECT_EQ(reader.Data()[reader.LastLength()], 0) << code;
      EXPECT_EQ(got.record, alone.record) << code;
      EXPECT_EQ(got.dump, alone.dump) << code;
      EXPECT_EQ(got.ter_dump, alone.ter_dump) << code;
      with_list += !got.dump.empty();
    }
  EXPECT_EQ(with_list, 2 * 4);  // the three codes with a list, one of them twice
}

// ---- entries, over records decoded from bytes

// A record for the entries: T lines that differ from line 0 in one part
// each, "!" entries AA..AH naming lines 1..8, a "%" and an "&" entry.
const char kEntryLines[] =
    "|||||||$T00  5$T00  6$T00 (1) 5$T00 <094450> 5$T00  5/1/ 10K$T00  5/1/ 12K$T00  5/3/ 10K"
    "$T00 (2 1) 5$T00 (1 2) 5#C-#E-#M-#L-#T0!AA=1!AB=2!AC=3!AD=4!AE=5!AF=6!AG=7!AH=8%K1ABAA=2"
    "&S=3#1-#2-";

class Entries : public ::testing::Test {
 protected:
  // Key() uses CodeKeyLen(), so the code settings must be in place before the first Decode.
  void SetUp() override { InitCodeSettings(); }
  void Decode(const char* text, bool canary = false) {
    // The three zero bytes are added as a counted string, because a literal would end at the first
    // of them.
    record_ = Key() + std::string(3, '\0') + text;
    // No table is opened: whatever the decode has to look up comes from the maps in lookups_. The
    // column is 7 in canary mode and 6 otherwise, as in a real read.
    decoded_.Decode(record_.c_str(), record_.size(), 0, canary, canary ? 7 : 6, lookups_);
  }
  // The record's code key, without the zero after it.
  static std::string Key() { return CodeKeyOf("0101300099").substr(0, CodeKeyLen()); }
  // The reference is good only until the next Decode, which builds the entries anew. A missing
  // index throws from at().
  const TVaskDer& Entry(int group, std::size_t i) {
    return decoded_.Group(group).All().at(i)->Der();
  }

  MapDutyLookups lookups_;
  DutyDecoded decoded_;
  std::string record_;
};

TEST_F(Entries, IsEqualLooksAtEveryPart) {
  Decode(kEntryLines);
  struct Case {
    std::size_t a, b;  // entries of TER: 0 base, 1..8 AA..AH, 9 "%", 10 "&"
    bool equal;
    const char* what;
  };
  // Entries 4 and 5 differ only in "10K" against "12K", and entries 4 and 6 only in "/1/" against
  // "/3/". Entries 7 and 8 carry the notes (2 1) and (1 2), and the order of notes does not count.
  const std::vector<Case> cases = {
      {0, 0, true, "itself"},
      {0, 1, false, "main components"},
      {0, 2, false, "notes"},
      {0, 3, false, "order"},
      {0, 4, false, "a bound"},
      {4, 5, false, "a bound's components"},
      {4, 6, false, "a bound's kind"},
      {7, 8, true, "notes written in another order"},
      {2, 9, true, "the same line in another list"},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry(4, c.a).IsEqual(Entry(4, c.b)), c.equal) << c.what;
  EXPECT_TRUE(Entry(4, 0).IsEqual(Entry(5, 0))) << "SPG borrows TER's line";
}

TEST_F(Entries, CompareDutyAndTheMissingLine) {
  Decode(kEntryLines);
  const TVaskDer& five = Entry(4, 0);
  const TVaskDer& six = Entry(4, 1);
  const TVaskDer& none = Entry(6, 0);  // SPG-Pmd has no main line
  // An entry without a line can still be asked for its text and main components; it gives the
  // group's name and an empty text.
  ASSERT_EQ(none.Duty(), nullptr);
  EXPECT_EQ(none.GetText(), "SPG-Pmd");
  EXPECT_EQ(none.GetKind(), TVaskDer::kBase);
  EXPECT_EQ(none.Main().Text(), "");
  struct Case {
    const TVaskDer& a;
    const TVaskDer& b;
    int result;
  };
  // Only the duty counts: "5" and "(1) 5" compare as 0 although IsEqual tells them apart. A
  // missing line ranks below one that exists, and two missing lines are equal.
  for (const Case& c : std::vector<Case>{{five, six, -1},
                                         {six, five, 1},
                                         {five, Entry(4, 2), 0},
                                         {none, five, -1},
                                         {five, none, 1},
                                         {none, none, 0}})
    EXPECT_EQ(c.a.CompareDuty(c.b), c.result) << c.a.GetText() << " / " << c.b.GetText();
}

TEST_F(Entries, GetClaveLiqOfEachGroupsLine) {
  Decode("|||||||$C00  0$T00  10$100  5$200  5#C0#E-#M-#L-#T1#12#23");
  struct Case {
    int group;
    const char* country;
    char key;
  };
  // The country matters as well as the group: group 5 gives '2' for IN and '4' for SM. Group 1 has
  // no line ("#E-") and gives a zero character, not the digit '0'. The group is passed with bit
  // 0x80 set.
  for (const Case& c : std::vector<Case>{{0, "FR", '0'},
                                         {4, "US", '1'},
                                         {5, "IN", '2'},
                                         {6, "", '2'},
                                         {5, "SM", '4'},
                                         {1, "NO", 0}})
    EXPECT_EQ(Entry(c.group, 0).GetClaveLiq(c.group | 0x80, c.country), c.key)
        << c.group << c.country;
}

TEST_F(Entries, CountriesNotesAndLookUpsByCountry) {
  Decode(kEntryLines);
  const TVaskOrig& ter = decoded_.Group(4);
  EXPECT_EQ(Entry(4, 1).GetCountries(), std::vector<std::string>{"AA"});
  // The record says "K1ABAA": the prefix stays in front, the countries are put in order, and
  // GetCountries below leaves the prefix out.
  EXPECT_EQ(Entry(4, 9).GetText(), "K1AA, AB");
  EXPECT_EQ(Entry(4, 9).GetCountries(), (std::vector<std::string>{"AA", "AB"}));
  EXPECT_TRUE(Entry(4, 0).GetCountries().empty());
  EXPECT_TRUE(Entry(4, 10).GetCountries().empty());
  foundation::XStringList list;
  Entry(4, 9).GetCountryList(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_STREQ(list.GetStr(1), "AB");

  struct Notes {
    std::size_t entry;
    bool derechos, reduccion;
  };
  for (const Notes& n : std::vector<Notes>{
           {0, false, false}, {2, true, false}, {9, false, true}, {10, false, false}}) {
    EXPECT_EQ(Entry(4, n.entry).HasNotasDerechos(), n.derechos) << n.entry;
    EXPECT_EQ(Entry(4, n.entry).HasNotasReduccion(), n.reduccion) << n.entry;
  }

  EXPECT_EQ(ter.FindEntryByCountry("AC"), ter.All()[3]);
  // The whole code must match: neither the "%" prefix, a single letter, two codes run together nor
  // an empty text finds an entry.
  for (const char* miss : {"K1", "A", "AAAB", "ZZ", ""})
    EXPECT_EQ(ter.FindEntryByCountry(miss), nullptr) << miss;
  EXPECT_EQ(FindEntryForPais(ter, nullptr), nullptr);
}

TEST_F(Entries, AntiDumpingCountriesGoWhereTheyApply) {
  Decode(kEntryLines);
  TVaskOrig& ter = decoded_.Group(4);
  // AB is added twice and appears once; the list keeps the order in which codes were first added.
  for (const char* code : {"AB", "ZZ", "AB", "K1"}) ter.AddDumpCountry(code);
  EXPECT_EQ(ter.DumpCountries, "AB, ZZ, K1");
  struct Case {
    std::size_t entry;
    const char* dump;
  };
  // K1 is given as a country here, and it does not reach the "%" entry, where K1 is only the
  // prefix.
  for (const Case& c : std::vector<Case>{{0, "ZZ, K1"},        // the base: no "!" entry names them
                                         {1, ""},              // AA
                                         {2, "AB"},            // AB names it
                                         {9, "AB"},            // "%" entry: codes after the prefix
                                         {10, "AB, ZZ, K1"}})  // "&": all
    EXPECT_EQ(Entry(4, c.entry).DumpCountries(), c.dump) << c.entry;
}

TEST_F(Entries, TheAntiDumpingStepUsesTheCountriesGroups) {
  // One country per line, taken from its first two characters, so "ZA12" counts as ZA.
  lookups_.dumps[Key()] = "FO\nQQ\nZA12";
  // Each letter or digit names a group: FO with "ET" goes to groups 1 and 4, ZA with "AT1" to
  // groups 3, 4 and 5. QQ is not in the map and goes nowhere, though it stays in DumpText.
  lookups_.countries = {{"FO", "ET"}, {"ZA", "AT1"}};
  Decode(kEntryLines);
  EXPECT_EQ(decoded_.Fields.DumpText, "FO\nQQ\nZA12");
  const std::vector<std::string> expected = {"", "FO", "", "ZA", "FO, ZA", "ZA", ""};
  for (int g = 0; g < kOriginGroupCount; ++g)
    EXPECT_EQ(decoded_.Group(g).DumpCountries, expected[g]) << g;
  // T is a valid group but X is not, so the decode raises, and no entries are left in any group.
  lookups_.countries["QQ"] = "TX";
  EXPECT_EQ(RaisedMessage([&] { Decode(kEntryLines); }), "Invalid Orig X");
  for (int g = 0; g < kOriginGroupCount; ++g) EXPECT_TRUE(decoded_.Group(g).All().empty()) << g;
}

TEST_F(Entries, AnEntryOfAnEarlierReadFailsItsCheck) {
  std::uint64_t generation = 1;
  Decode(kEntryLines);
  // The entry watches this local counter through the pointer and is current as long as the counter
  // has the value it had when the entry was made.
  const DutyReadContext context{decoded_.Code(), nullptr, false, 6, &generation};
  TVaskDer entry(&decoded_.Group(4), context, 6, nullptr, "S", TVaskDer::kCode);
  EXPECT_TRUE(entry.IsCurrent());
  EXPECT_EQ(entry.GetText(), "S");
  ++generation;  // what the next read does
  EXPECT_FALSE(entry.IsCurrent());
#ifndef NDEBUG
  // This style starts the test program anew for the dying child instead of only forking, which is
  // sound when other threads exist. The check itself is expected only in builds without NDEBUG.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(entry.GetText(), "used after its reader read again");
#endif
  const std::uint64_t before = decoded_.Generation();
  Decode(kEntryLines);
  // Each Decode raises the generation, so entries fetched earlier are out of date while one
  // fetched now is current.
  EXPECT_GT(decoded_.Generation(), before);
  EXPECT_TRUE(decoded_.Group(4).Base()->Der().IsCurrent());
}

// Everything a reader's entries and groups show, as text.
std::string EntryView(const TVaskDer& d) {
  std::string out = std::to_string(d.GetKind()) + " " + d.GetText() + " c" +
                    std::to_string(d.Column()) + " o" + std::to_string(d.OriginIndex()) +
                    (d.Duty() ? " line" : " noline") + " [" + d.Main().Text() + "]";
  for (int b = 0; b < 2; ++b) {
    const TVaskDer::Bound& bound = d.GetBound(b);
    out += " b" + std::to_string(bound.kind) + bound.name + "[" +
           (bound.components ? bound.components->Text() : "-") + "]";
  }
  for (int i = 0; i < d.Notas().Count(); ++i) out += " n" + std::to_string(d.Notas().Get(i));
  out += " order " + d.OrderDisplay() + (d.HasOrderBlock() ? " block " : " ") +
         d.OrderBlock().order + " " + std::to_string(d.OrderValue()) + " dump " +
         d.DumpCountries();
  return out;
}

std::string ReaderView(DutyDecoded& decoded) {
  std::string out;
  for (int g = 0; g < kOriginGroupCount; ++g) {
    TVaskOrig& group = decoded.Group(g);
    out += std::string("group ") + group.Name() + " " + group.Regime + " | " +
           group.DumpCountries + " | " + group.Aiem + " " + std::to_string(group.AiemNote);
    for (int i = 0; i < group.NotasRegCom.Count(); ++i)
      out += " n" + std::to_string(group.NotasRegCom.Get(i));
    out += "\n";
    // Entries of two readers have different addresses, so a view is written as positions in All().
    // "?" marks an entry the view holds but All() does not, such as one left from an earlier
    // decode.
    const auto place = [&](const TVaskDerFull* e) {
      for (std::size_t i = 0; i < group.All().size(); ++i)
        if (group.All()[i] == e) return std::to_string(i);
      return std::string("?");
    };
    for (const auto* view : {&group.Preferences(), &group.Measures(), &group.Codes()}) {
      out += " view";
      for (const TVaskDerFull* e : *view) out += " " + place(e);
      out += "\n";
    }
    for (const TVaskDerFull* e : group.All()) {
      // Normally adds nothing; the words appear only if an entry points at a group other than the
      // one that holds it.
      if (e->Der().Group() != &group) out += " another group";
      out += "  " + EntryView(e->Der()) + "\n";
      if (const TVaskDer* final = e->Final()) out += "  final " + EntryView(*final) + "\n";
    }
  }
  return out;
}

TEST_F(Entries, AReaderDecodingAgainShowsWhatANewReaderShows) {
  const std::string orders = std::string("09.4450").append(30, ' ');
  struct Record {
    const char* text;
    bool canary;
    const char* dump;  // "" none
  };
  const Record many{kEntryLines, false, "AB\nAA"};
  const Record few{"|||||||$C00  0$T00  10$100  5$200  5#C0#E-#M-#L-#T1#12#23", false, ""};
  const Record other{"|||||||$T00  7$T00  8$T00  9$T00  4$T00  3#C-#E-#M-#L-#T0!AB=1!AC=2!AD=3!AE=4#1-#2-",
                     false, ""};
  const Record canary{kEntryLines, true, "AC"};
  const Record other_canary{other.text, true, "AB"};
  lookups_.countries = {{"AA", "T"}, {"AB", "T1"}, {"AC", "CT"}};
  lookups_.canary[Key()] = Key() + "IE|c3|c4|c5|ap (3)|7|ai1|ai2 (4)|ai3";
  // The key matches the "<094450>" in kEntryLines, so the entries on that line find an order
  // block.
  lookups_.orders["094450"] = Key() + "09.4450 US record";
  // The order puts records with many entries before short ones and back, and mixes both modes, so
  // that anything kept from the previous decode would show up.
  for (const Record* r :
       {&many, &few, &many, &other, &canary, &other_canary, &few, &canary, &many}) {
    SCOPED_TRACE(std::string(r->text) + (r->canary ? " canary" : ""));
    // All the records share one key, so the previous one's anti-dumping list has to go before the
    // next is set.
    lookups_.dumps.clear();
    if (*r->dump) lookups_.dumps[Key()] = r->dump;
    Decode(r->text, r->canary);
    // Decodes the same bytes with the same lookups but has no past, which makes it the measure for
    // the reader used again.
    DutyDecoded fresh;
    fresh.Decode(record_.c_str(), record_.size(), 0, r->canary, r->canary ? 7 : 6, lookups_);
    EXPECT_EQ(ReaderView(decoded_), ReaderView(fresh));
  }
}

}  // namespace
}  // namespace velor::tariff

namespace velor::tariff {
namespace {

// The key of every record of the open duty table, in a scrambled order.
std::vector<std::string> ScrambledDutyKeys() {
  std::vector<std::string> keys;
  dblayer::TDBVarRecord walk;
  walk.SetDB(DutyTable());
  walk.DB()->SelectKey(0);
  for (bool ok = walk.ReadRecord(dblayer::kModeFirst); ok; ok = walk.ReadRecord(dblayer::kModeNext))
    keys.emplace_back(reinterpret_cast<const char*>(walk.Data()),
                      static_cast<std::size_t>(CodeKeyLen()));
  // Swapping keeps each key exactly once, and the fixed factor gives the same order on every run.
  // With 30 keys, i = 1 swaps with 7919 % 30 = 29.
  for (std::size_t i = 0; i < keys.size(); ++i) std::swap(keys[i], keys[(i * 7919) % keys.size()]);
  return keys;
}

// Every code of the sample read twice by one reader, in a scrambled order
// and in both modes: each read shows what a new reader's read shows (a
// reader keeps the descriptions, countries and orders it found).
TEST_F(Duties, LaterReadsOfACodeShowWhatItsFirstReadShowed) {
  Open("sample", false);
  const std::vector<std::string> keys = ScrambledDutyKeys();
  ASSERT_GT(keys.size(), 20u);
  // The cast is needed because ReaderView takes a non-const object; it only reads from it.
  // DumpText is put in front because ReaderView does not print it.
  auto view = [](const TDBDer& d) {
    return d.Fields().DumpText + "\n" + ReaderView(const_cast<DutyDecoded&>(d.Decoded()));
  };
  for (bool canary : {false, true}) {
    SetCanaryMode(canary);
    TDBDer reader;
    int with_dump = 0, with_order = 0;
    // In the second round the reader has met each code before, so what it kept from the first is
    // put to use.
    for (int round = 0; round < 2; ++round)
      for (const std::string& key : keys) {
        ASSERT_TRUE(reader.FindKey(key.c_str())) << key;
        TDBDer fresh;
        ASSERT_TRUE(fresh.FindKey(key.c_str())) << key;
        const std::string seen = view(reader);
        ASSERT_EQ(seen, view(fresh)) << key << (canary ? " canary" : "");
        with_dump += !reader.Fields().DumpText.empty();
        with_order += seen.find(" block ") != std::string::npos;
      }
    // Remembered anti-dumping lists and orders were among what was compared.
    EXPECT_GT(with_dump, 2);
    // Without these two counts the test would pass on data that has no anti-dumping lists or
    // orders to remember.
    EXPECT_GT(with_order, 2);
  }
}

// Misses that show a message show it on every read, not only the first: a
// code without a description (also after a read that showed nothing while
// the descriptions' ShowErrors was off), a listed country FILE-P does not
// hold.
TEST_F(Duties, MissesOfTheAntiDumpingStepShowOnEveryRead) {
  Open("duty-cases", false);
  const std::pair<const char*, std::string> cases[] = {
      {"0101300040", "No existe la partida  \"0101.30.00.40\"."},
      {"0101300030", A("País 'QQ' no encontrado")},
  };
  TDBDer d;
  TCustomDesc::SetShowErrors(false);
  // The miss happens silently here. The same reader must still show its box once messages are on
  // again, so a silent miss must not be remembered as settled.
  ExpectBoxes({}, [&] { EXPECT_TRUE(d.FindKey(CodeKeyOf(cases[0].first).c_str())); });
  TCustomDesc::SetShowErrors(true);
  // Going back and forth between the two codes gives six reads by one reader, each with exactly
  // one box.
  for (int read = 0; read < 3; ++read)
    for (const auto& c : cases)
      ExpectBoxes({c.second},
                  [&] { EXPECT_TRUE(d.FindKey(CodeKeyOf(c.first).c_str())) << c.first; });
  // The country the list names besides QQ was taken each time.
  EXPECT_EQ(d.Decoded().Group(kGroupTER).DumpCountries, "US");
}

}  // namespace
}  // namespace velor::tariff

namespace velor::tariff {
namespace {

// A generated tariff of about 1,500 lines whose descriptions carry
// anti-dumping lists, years and prefixes here and there, built once for this
// process into the build tree.
class DutiesOfManyCodes : public Duties {
 protected:
  // The directory is built on the first call and the path is kept in a static, so later calls in
  // this process reuse it.
  static std::string Dir() {
    static const std::string dir = [] {
      // The fixed seed makes the generated source the same on every run.
      nlohmann::json src = nlohmann::json::parse(tariffgen::GenerateSource({.seed = 3, .lines = 1500}));
      const nlohmann::json& countries = src["countries"];
      int n = 0;
      for (auto& chapter : src["chapters"])
        for (auto& heading : chapter["headings"])
          for (auto& line : heading["lines"]) {
            if (!line.contains("duty")) continue;
            ++n;
            // Only lines with a duty are counted. The first to get a list is n = 29, with the
            // countries at 29 and 1, each modulo the number of countries. The steps 29, 31 and 37
            // are primes, so the additions seldom fall on one line; a list and years first meet at
            // n = 899.
            if (n % 29 == 0)
              line["dump"] = {countries[n % countries.size()]["sigla"],
                              countries[(n / 29) % countries.size()]["sigla"]};
            if (n % 31 == 0) line["years"] = {2005, 2010};
            if (n % 37 == 0) line["prefix"] = "ex";
          }
      // The process number keeps test processes that run side by side out of each other's files.
      const std::string out =
          std::string(VELOR_TARIFF_DATA) + "/generated-dumps." + std::to_string(getpid());
      tariffbuild::BuildDirectory(tariffsrc::LoadSourceText(src.dump(), "generated"), out);
      return out + "/";
    }();
    return dir;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // Must name the same directory as Dir(). The error code keeps a failed removal from throwing.
    std::filesystem::remove_all(std::string(VELOR_TARIFF_DATA) + "/generated-dumps." +
                                    std::to_string(getpid()),
                                ignored);
  }
};

// A reader that goes on from code to code ends up knowing which description
// lines have no anti-dumping list without reading them by key; every read,
// before and after, shows what a new reader's read of the code shows.
TEST_F(DutiesOfManyCodes, AReaderOfManyCodesShowsWhatANewReaderShows) {
  OpenDatabase(Dir().c_str());
  SetCanaryMode(false);
  const std::vector<std::string> keys = ScrambledDutyKeys();
  ASSERT_GT(keys.size(), 600u);
  auto view = [](const TDBDer& d) {
    return d.Fields().DumpText + "\n" + ReaderView(const_cast<DutyDecoded&>(d.Decoded()));
  };
  TDBDer reader;
  int with_dump = 0;
  for (int round = 0; round < 2; ++round)
    for (const std::string& key : keys) {
      ASSERT_TRUE(reader.FindKey(key.c_str())) << key;
      TDBDer fresh;
      ASSERT_TRUE(fresh.FindKey(key.c_str())) << key;
      // Stops at the first difference, since thousands of reads may follow it.
      ASSERT_EQ(view(reader), view(fresh)) << key;
      with_dump += !reader.Fields().DumpText.empty();
    }
  EXPECT_GT(with_dump, 20);

  // Which lines a reader past its first few hundred codes still reads by
  // key: those with a list (or another markup the decode must see), not the
  // plain ones. A read by key leaves the description table on the line read.
  TDBDer second;
  TDesc desc;
  int plain = 0, listed = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    // The first 300 keys only let the reader gather what it needs to know; nothing is measured on
    // them.
    if (i < 300) {
      ASSERT_TRUE(second.FindKey(key.c_str())) << key;
      continue;
    }
    ASSERT_TRUE(desc.ReadCode(key.c_str())) << key;
    // The position and the list are taken now, because the next read through desc overwrites them.
    const dblayer::RecordID line = desc.GetRecordID();
    const bool has_list = desc.DumpText()[0] != 0;
    // Moves the table's cursor away to the first line. If it stands on this code's line after
    // FindKey, the reader must have read that line by key.
    ASSERT_TRUE(desc.ReadRecord(dblayer::kModeFirst));
    ASSERT_TRUE(second.FindKey(key.c_str()));
    const bool read_by_key =
        dbTextGetFile()->CurrentPosition() == static_cast<std::uint32_t>(line);
    if (has_list) {
      // A line with a list has to be read however much the reader has learned, because the decode
      // needs the list itself.
      EXPECT_TRUE(read_by_key) << key;
      ++listed;
    } else if (desc.Line().symbolCount == 0) {
      plain += !read_by_key;
    }
  }
  EXPECT_GT(listed, 10);
  EXPECT_GT(plain, 200);
}

}  // namespace
}  // namespace velor::tariff
