// Browsing the description table of the built sample.
#include "tariff/desc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "dblayer/dberror.h"
#include "dblayer/engine_seam.h"
#include "tariff/codekey.h"
#include "tariff/desctable.h"
#include "tariff/tests/tariff_fixture.h"
#include "tariffsrc/model.h"
#include "fault/fault.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;

// The sample's FILE-I records (key and REF, text), in document order.
struct SourceLine {
  std::string key;  // 11 bytes
  std::string ref;  // 3 bytes
  // The record as DecodeBytes takes it, used to work out expected values without going through the
  // table.
  std::string bytes;
};

const std::vector<SourceLine>& SampleLines() {
  // The source is loaded on the first call and kept until the program ends, so the tests share one
  // copy and the returned reference stays valid.
  static const std::vector<SourceLine> lines = [] {
    tariffsrc::TariffModel m = tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
    std::vector<SourceLine> out;
    for (const tariffsrc::Record& r : m[tariffsrc::Table::kFileI])
      out.push_back({r.head.substr(0, 11), r.head.substr(11, 3), r.Plain()});
    // REF bytes compare as unsigned values, so 0xAA sorts after 0x02 whatever the sign of char.
    // That order is the document order the browsing tests expect.
    std::sort(out.begin(), out.end(),
              [](const SourceLine& a, const SourceLine& b) { return a.ref < b.ref; });
    return out;
  }();
  return lines;
}

// Leaves out the closing NUL but keeps blanks and the marker in the eleventh byte, which tells
// apart lines with the same code.
std::string Key11(const TCustomDesc& desc) {
  return std::string(desc.Key(), 11);
}

class DescTable : public TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    // A TDesc can't be created without an open table, so the database is opened before any test
    // body runs.
    OpenDatabase(DataDir("sample").c_str());
  }
};

TEST_F(DescTable, ModesFourToSevenWalkInDocumentOrder) {
  TDesc desc;
  EXPECT_EQ(desc.GetNumRecords(), static_cast<int>(SampleLines().size()));
  std::vector<std::string> expected;
  for (const SourceLine& l : SampleLines()) expected.push_back(l.key);

  std::vector<std::string> forward;
  // The read past the last line is what puts up the message, so the whole walk runs inside
  // ExpectBox.
  ExpectBox(std::string(codepage::Ansi("Esta es la última partida del arancel.")), [&] {
    ASSERT_TRUE(desc.ReadRecord(dblayer::kModeFirst));
    // The first line is already read when the loop starts, hence a do loop: it stores the current
    // key and then moves on. The failed read ends it without storing a key twice.
    do forward.push_back(Key11(desc));
    while (desc.ReadRecord(dblayer::kModeNext));
  });
  EXPECT_EQ(forward, expected);

  std::vector<std::string> backward;
  ExpectBox("Esta es la primera partida del arancel.", [&] {
    ASSERT_TRUE(desc.ReadRecord(dblayer::kModeLast));
    // Inserting at the front turns the backward walk round, so it compares with the same expected
    // list.
    do backward.insert(backward.begin(), Key11(desc));
    while (desc.ReadRecord(dblayer::kModePrevious));
  });
  EXPECT_EQ(backward, expected);
}

TEST_F(DescTable, OtherModesReadByCode) {
  TDesc desc;
  // Every line is found by its own key.
  for (const SourceLine& l : SampleLines()) {
    // The extra NUL makes the 12 bytes of a code key: 11 of key and its end.
    ASSERT_TRUE(desc.ReadCode((l.key + '\0').c_str())) << l.key;
    EXPECT_EQ(Key11(desc), l.key);
    // The same line decoded straight from the source bytes; equal texts show that the table stores
    // and returns the record whole.
    TCustomDesc decoded;
    decoded.DecodeBytes(l.bytes.data(), static_cast<std::uint16_t>(l.bytes.size()));
    EXPECT_STREQ(desc.Text(), decoded.Text()) << l.key;
  }
  // In code order an extra line (127) comes before its code's line (128),
  // in document order after it.
  dblayer::TDB* db = dbTextGetFile();
  // The reads by code below use the key selected and set here directly on the table. Previous
  // still goes by document order: from marker 127 it reaches marker 128, which is higher in code
  // order.
  db->SelectKey(kDescKeyCode);
  db->SetKey("09012100");
  ASSERT_TRUE(desc.ReadRecord(dblayer::kModeGreaterOrEqual));
  EXPECT_EQ(Key11(desc), std::string("0901210000\x7F"));
  ASSERT_TRUE(desc.ReadRecord(dblayer::kModePrevious));
  EXPECT_EQ(Key11(desc), std::string("0901210000\x80"));
  // Of the lines that begin with 8517, the one with marker "!" (33) comes first, because 33 is
  // lower than 127 and 128.
  db->SetKey("8517");
  ASSERT_TRUE(desc.ReadRecord(dblayer::kModePrefix));
  EXPECT_EQ(Key11(desc), "8517      !");
}

TEST_F(DescTable, MessagesOnlyWithShowErrorsAndNeverRaised) {
  const std::string chapterMissing =
      std::string(codepage::Ansi("Capítulo no introducido en la base de datos."));
  const struct {
    const char* what;
    // A function, so that the same read can run on two descriptions, one that shows messages and
    // one that does not.
    std::function<bool(TDesc&)> read;
    // Expected both in the box and in the stored exception.
    std::string text;
  } cases[] = {
      {"past the last line",
       [](TDesc& d) {
         return d.ReadRecord(dblayer::kModeLast) && d.ReadRecord(dblayer::kModeNext);
       },
       std::string(codepage::Ansi("Esta es la última partida del arancel."))},
      {"before the first line",
       [](TDesc& d) {
         return d.ReadRecord(dblayer::kModeFirst) && d.ReadRecord(dblayer::kModePrevious);
       },
       "Esta es la primera partida del arancel."},
      {"a missing code", [](TDesc& d) { return d.ReadCode(CodeKeyOf("0101990000").c_str()); },
       "No existe la partida  \"0101.99.00.00\"."},
      {"a missing heading", [](TDesc& d) { return d.ReadCode(CodeKeyOf("0104").c_str()); },
       "No existe la partida  \"01.04\"."},
      {"a missing chapter's text line",
       [](TDesc& d) { return d.ReadCode(CodeKeyOf("03", '!').c_str()); }, chapterMissing},
      {"a typed code", [](TDesc& d) { return d.FindCode("9999 x"); },
       "No existe la partida  \"9999\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed on every pass, since shown copies the default when it is created.
    TDesc::SetShowErrors(true);
    TDesc shown;
    ExpectBox(c.text, [&] { EXPECT_FALSE(c.read(shown)); });
    // The read returns false instead of raising, and the error remains available here.
    ASSERT_NE(shown.StoredException(), nullptr);
    EXPECT_EQ(shown.StoredException()->what(), c.text);

    // Created after the default went off: the same result, no box.
    TDesc::SetShowErrors(false);
    TDesc quiet;
    // Turned on again before the read, which must stay silent all the same because quiet copied
    // false when it was created.
    TDesc::SetShowErrors(true);
    // Counted beforehand because the boxes of the earlier reads are still in the list.
    const std::size_t boxes = ui_.Dialogs().size();
    EXPECT_FALSE(c.read(quiet));
    EXPECT_EQ(ui_.Dialogs().size(), boxes);
    ASSERT_NE(quiet.StoredException(), nullptr);
    EXPECT_EQ(quiet.StoredException()->what(), c.text);
  }
}

TEST_F(DescTable, ABlankMarkerKeyFindsTheLineWithItsExtraLine) {
  TDesc desc;
  // Each key is asked for with a blank marker. Where the table has the line under marker 128, the
  // read must find it there; 0901220000 has a blank marker in the table and is found as it is.
  const struct {
    std::string asked;
    std::string found;  // 11 bytes
  } cases[] = {
      {CodeKeyOf("8517"), std::string("8517      \x80")},
      {CodeKeyOf("0901210000"), std::string("0901210000\x80")},
      {CodeKeyOf("0901220000"), "0901220000 "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(desc.ReadCode(c.asked.c_str())) << c.asked;
    EXPECT_EQ(Key11(desc), c.found);
    // A blank in the fifth byte means a heading, which has level 0; the ten-digit codes in these
    // cases have level 2.
    EXPECT_EQ(desc.Level(), c.found[4] == ' ' ? 0 : 2);
  }
  // The retry looks no further than the code's own digits.
  ExpectBox("No existe la partida  \"0901.21\".",
            [&] { EXPECT_FALSE(desc.ReadCode(CodeKeyOf("090121").c_str())); });
}

TEST_F(DescTable, FindCodeFollowsATextLineToItsExtraLineOrPutsTheCursorBack) {
  TDesc desc;
  // "8517      !" comes first; the heading has an extra line.
  ASSERT_TRUE(desc.FindCode("8517"));
  // The search must not stop at the text line: it goes on from marker "!" to the extra line with
  // marker 127.
  EXPECT_EQ(Key11(desc), std::string("8517      \x7F"));
  // A text line whose code has no line at all: it stays the decoded line,
  // and browsing goes on from it in document order.
  ASSERT_TRUE(desc.FindCode("9707"));
  EXPECT_EQ(Key11(desc), "9707      !");
  EXPECT_STREQ(desc.DisplayText(), "...");
  ASSERT_TRUE(desc.ReadRecord(dblayer::kModeNext));
  // Document order is not code order: the line after the 9707 text line belongs to 9706.
  EXPECT_EQ(Key11(desc), CodeKeyOf("9706").substr(0, 11));
  // A code line found by its beginning.
  ASSERT_TRUE(desc.FindCode("010221"));
  EXPECT_EQ(Key11(desc), "0102210000 ");
  EXPECT_EQ(desc.DisplayText(), std::string("Reproductores de raza pura"));
}

TEST_F(DescTable, FindByRefReadsThreeOpaqueBytes) {
  TDesc desc;
  // The bytes pack chapter, heading and line. In the extra line below, 85 doubled is 0xAA and 17
  // times four is 0x44, with the line number in the last byte.
  const unsigned char chapter[3] = {0x02, 0x00, 0x00};  // 01, heading 0, line 0
  ASSERT_TRUE(desc.FindByRef(chapter));
  EXPECT_EQ(Key11(desc), "01         ");
  const unsigned char extra[3] = {0xAA, 0x44, 0x01};  // 8517, line 1: its extra line
  ASSERT_TRUE(desc.FindByRef(extra));
  EXPECT_EQ(Key11(desc), std::string("8517      \x7F"));
  const unsigned char missing[3] = {0x02, 0x00, 0x07};
  try {
    desc.FindByRef(missing);
    ADD_FAILURE() << "no raise";
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.what(), std::string(codepage::Ansi("No encontré el código 0100-07.")));
  }
}

TEST_F(DescTable, ReadsFromAPositionAndTheirRaises) {
  TDesc desc;
  ASSERT_TRUE(desc.ReadCode(CodeKeyOf("0101290000").c_str()));
  const dblayer::RecordID id = desc.GetRecordID();
  EXPECT_EQ(desc.Line().id, id);
  ASSERT_TRUE(desc.ReadNextFrom(id));
  EXPECT_EQ(Key11(desc), "0101300000 ");
  // Starts from id again and not from 0101300000, the line just read; from there the prior line
  // would be 0101290000.
  ASSERT_TRUE(desc.ReadPriorFrom(id));
  EXPECT_EQ(Key11(desc), "0101210000 ");
  desc.SetRecordID(id);
  EXPECT_EQ(Key11(desc), "0101290000 ");
  ASSERT_TRUE(desc.FindID(id));
  // Goes on from the line FindID reached, so FindID must also have placed the cursor for browsing.
  ASSERT_TRUE(desc.ReadRecord(dblayer::kModeNext));
  EXPECT_EQ(Key11(desc), "0101300000 ");

  // A miss of the positioned read raises the class's own text.
  struct MissingPositions : dblayer::DbEngine {
    // Answers "not found" to any positioned read, which a valid id from the table would not
    // produce.
    std::int32_t ReadPositionedRecord(DbHandle*, std::uint32_t, void*, std::uint16_t,
                                      std::uint16_t*, std::uint16_t, std::uint16_t) override {
      return dblayer::kCodeNotFound;
    }
  } missing;
  dblayer::SetEngine(&missing);
  try {
    desc.ReadPosition(static_cast<std::uint32_t>(id));
    // The handler for EDBError stands first so that a miss reported as an engine failure is told
    // apart from the class's own exception.
    ADD_FAILURE() << "no raise";
  } catch (const dblayer::EDBError&) {
    ADD_FAILURE() << "raised as an engine failure";
  } catch (const foundation::Exception& e) {
    EXPECT_STREQ(e.what(), "TDescDB.ReadPosition");
  }
  // The replacement engine is a local object and the setting outlives it, so it is taken out
  // before the next read.
  dblayer::SetEngine(nullptr);

  // A failing disk read raises EDBError with the system's code.
  {
    velor::fault::Scope scope;
    velor::fault::FailNth(velor::fault::Op::kRead, 1, EIO, 0);
    try {
      // Unlike the end of the table, which gives false and a message, a disk error must come out
      // as an exception.
      desc.ReadRecord(dblayer::kModeLast);
      ADD_FAILURE() << "no raise";
    } catch (const dblayer::EDBError& e) {
      EXPECT_EQ(e.ErrorCode(), 30);
    }
  }
}

TEST_F(DescTable, DisplayLengthAndMaximumLevelFilters) {
  // What each setting shows, from the source: code length and level.
  struct Shown {
    // A length of 10 shows codes of any length and a negative level shows every level; the
    // expected list below is built by these same rules.
    int displayLength, maxLevel;
  };
  for (Shown s : {Shown{4, -1}, Shown{2, -1}, Shown{10, 1}, Shown{10, 0}, Shown{6, 2}}) {
    SCOPED_TRACE(testing::Message() << s.displayLength << " " << s.maxLevel);
    // Both settings have to be in place before the first read, as they decide which lines the walk
    // stops at.
    SetDisplayCodeLength(s.displayLength);
    SetMaxLevel(s.maxLevel);
    std::vector<std::string> expected;
    for (const SourceLine& l : SampleLines()) {
      TCustomDesc d;
      d.DecodeBytes(l.bytes.data(), static_cast<std::uint16_t>(l.bytes.size()));
      // The length must be equal, not just within the limit: 4 shows headings but neither chapters
      // nor longer codes.
      const bool length = s.displayLength >= 10 || CodeKeyLength(d.Key()) == s.displayLength;
      if (length && (s.maxLevel < 0 || d.Level() <= s.maxLevel)) expected.push_back(l.key);
    }
    // The walks below run off both ends of the table, which would otherwise put up a message each
    // time.
    TDesc::SetShowErrors(false);
    TDesc desc;
    std::vector<std::string> forward, backward;
    for (bool ok = desc.ReadRecord(dblayer::kModeFirst); ok;
         ok = desc.ReadRecord(dblayer::kModeNext))
      forward.push_back(Key11(desc));
    for (bool ok = desc.ReadRecord(dblayer::kModeLast); ok;
         ok = desc.ReadRecord(dblayer::kModePrevious))
      backward.insert(backward.begin(), Key11(desc));
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    // A read by code moves forward to the next line shown.
    ASSERT_TRUE(desc.ReadCode(CodeKeyOf("0101210000").c_str()));
    // 0101210000 is hidden under each of the five settings, by its length of 10 or its level of 2.
    // The line expected is therefore the first shown one with a greater key.
    EXPECT_EQ(Key11(desc), *std::find_if(expected.begin(), expected.end(),
                                         [](const std::string& k) { return k > "0101210000 "; }));
  }
}

TEST_F(DescTable, SourceMustBeATable) {
  TDesc desc;
  // A foundation object that is no table, for the check of the source's type.
  foundation::XStringList notATable;
  const struct {
    foundation::TObject* source;
    const char* text;
  } cases[] = {{nullptr, "TDescDB: Source null!"}, {&notATable, "TDescDB: Source no TDB!"}};
  for (const auto& c : cases) {
    try {
      desc.SetSource(c.source);
      ADD_FAILURE() << c.text;
    } catch (const foundation::Exception& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // Closing and resetting leave no table bound, so the constructor below must raise the same text
  // as a null source.
  CloseDatabase();
  ResetTariffState();
  try {
    TDesc unbound;
    ADD_FAILURE() << "created without a table";
  } catch (const foundation::Exception& e) {
    EXPECT_STREQ(e.what(), "TDescDB: Source null!");
  }
}

}  // namespace
}  // namespace velor::tariff
