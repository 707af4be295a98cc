// Code lists, description sets and the reconstruction of a code, on the
// built sample.
#include "tariff/descset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/xlist.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;

// Takes the 11 key bytes without the NUL, so markers and padding count in the comparison.
std::vector<std::string> Keys(const TSCodeList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(std::string(list.Item(i).Key, 11));
  return out;
}

class DescSet : public TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("sample").c_str());
  }
};

TEST(SCodeList, IndexOfSearchAndGetItem) {
  // The first and third entries share a key. IndexOf must give the first of them, while GetItem
  // still reaches the third by its index.
  TSCodeList list;
  EXPECT_EQ(list.Name, "SCodeList");
  list.Add(7, CodeKeyOf("0101").c_str());
  list.Add(9, CodeKeyOf("ab").c_str());
  list.Add(11, CodeKeyOf("0101").c_str());
  EXPECT_EQ(list.IndexOf(CodeKeyOf("0101").c_str()), 0);
  // Letters match whatever their case, but the marker byte counts: 0101 with marker 128 is not the
  // entry with the blank one.
  EXPECT_EQ(list.IndexOf(CodeKeyOf("AB").c_str()), 1);
  EXPECT_EQ(list.IndexOf(CodeKeyOf("0101", '\x80').c_str()), -1);
  EXPECT_EQ(list.Search(CodeKeyOf("aB").c_str()).Tag, 9);
  try {
    // Search raises on a miss, where IndexOf gives -1.
    list.Search(CodeKeyOf("0102210000").c_str());
    ADD_FAILURE() << "found";
  } catch (const foundation::Exception& e) {
    EXPECT_STREQ(e.what(), "TSCodeList.Search: No encontrado  \"0102210000\"");
  }
  TCodeKey key;
  EXPECT_EQ(list.GetItem(2, key).Tag, 11);
  EXPECT_EQ(std::string(key, 12), CodeKeyOf("0101"));
  EXPECT_THROW(list.GetItem(3, key), foundation::EXListError);
  // Points past what is left after Clear, so the last check shows that Clear also puts Current
  // back to 0.
  list.Current = 2;
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Current, 0);
}

TEST_F(DescSet, ModesBrowseTheListAndTheirMessages) {
  TSCodeList list;
  for (const char* code : {"0101", "0101210000", "8517"}) list.Add(0, CodeKeyOf(code).c_str());
  TDescSet set(list);
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set.GetNumRecords(), 3);
  EXPECT_EQ(set.Find(CodeKeyOf("8517").c_str()), 2);
  TCodeKey key;
  set.GetKey(1, key);
  EXPECT_EQ(std::string(key, 12), CodeKeyOf("0101210000"));

  const struct {
    int mode;
    bool read;
    // A failed read leaves the index where it was: Next from 2 returns false and stays on 2, and
    // the following Previous goes to 1.
    int index;        // current index afterwards
    std::string box;  // "" for none
  } steps[] = {
      {dblayer::kModeFirst, true, 0, ""},
      {dblayer::kModeNext, true, 1, ""},
      {dblayer::kModeNext, true, 2, ""},
      {dblayer::kModeNext, false, 2,
       std::string(codepage::Ansi("Se ha llegado a la última partida."))},
      {dblayer::kModePrevious, true, 1, ""},
      {dblayer::kModeLast, true, 2, ""},
      {dblayer::kModeFirst, true, 0, ""},
      {dblayer::kModePrevious, false, 0, "Se ha llegado a la primera partida."},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "mode " << s.mode << " to " << s.index);
    bool read = false;
    if (s.box.empty())
      read = set.ReadRecord(s.mode);
    else
      ExpectBox(s.box, [&] { read = set.ReadRecord(s.mode); });
    EXPECT_EQ(read, s.read);
    EXPECT_EQ(set.Index(), s.index);
    EXPECT_EQ(set.GetRecordID(), s.index);
    // The key comes from the list entry, marker included, and not from the table line that
    // supplied the text.
    EXPECT_EQ(std::string(set.Key(), 12), std::string(list.Item(s.index).Key, 12));
  }
  // The heading stored under marker 128 reads under the list's blank key.
  ASSERT_TRUE(set.ReadRecord(dblayer::kModeLast));
  EXPECT_EQ(std::string(set.Key(), 12), CodeKeyOf("8517"));
  EXPECT_EQ(std::string(set.DisplayText()).substr(0, 10),
            std::string(codepage::Ansi("Teléfonos,")));

  try {
    // A mode the set can't serve raises; a code that is not in the list returns false with a
    // message.
    set.ReadRecord(dblayer::kModePrefix);
    ADD_FAILURE() << "mode 1 read";
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.what(), std::string(codepage::Ansi("ReadRecord: Operación no soportada")));
  }
  // A code the table has but the list has not.
  ExpectBox(std::string(codepage::Ansi("No se encontró el código  \"0101290000\".")),
            [&] { EXPECT_FALSE(set.ReadCode(CodeKeyOf("0101290000").c_str())); });
  // Reading by code also moves the index, so later browsing goes on from that entry.
  ASSERT_TRUE(set.ReadCode(CodeKeyOf("0101210000").c_str()));
  EXPECT_EQ(set.Index(), 1);
  EXPECT_EQ(set.Level(), 2);
  EXPECT_STREQ(set.DisplayText(), "Reproductores de raza pura");
  EXPECT_EQ(set.Notas().Count(), 1);
  // Outside the list: nothing read.
  EXPECT_FALSE(set.ReadPosition(3));
  // The refused position must not disturb the current one.
  EXPECT_EQ(set.Index(), 1);
}

TEST_F(DescSet, LowerCaseTitlesComeThroughTheList) {
  TSCodeList list;
  list.Add(0, CodeKeyOf("22").c_str());
  list.Add(0, CodeKeyOf("2203").c_str());
  list.Add(0, CodeKeyOf("2203000100").c_str());
  TDescSet set(list);
  // Just the chapter's text is in capitals. The heading is mixed case already and the code line is
  // left alone, so those two read the same with the option on or off.
  const char* plain[] = {"BEBIDAS, L\xCDQUIDOS ALCOH\xD3LICOS Y VINAGRE", "Cerveza de malta.",
                         "Presentada en botellas"};
  const char* lower[] = {"Bebidas, l\xEDquidos alcoh\xF3licos y vinagre", "Cerveza de malta.",
                         "Presentada en botellas"};
  for (bool on : {false, true}) {
    // Set on the list after the set was built, and switched between reads, so each read has to
    // take the option from the list as it stands then.
    list.LowerCaseTitles = on;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(set.ReadPosition(i));
      EXPECT_STREQ(set.DisplayText(), on ? lower[i] : plain[i]);
    }
  }
}

TEST_F(DescSet, SourcesAndTheEmptyList) {
  // A set may be created without a source; SetSource is where a null or a wrong object raises.
  TDescSet set;
  foundation::XFreeList other;
  const struct {
    foundation::TObject* source;
    const char* text;
  } cases[] = {{nullptr, "TDescSet: Source nil!"}, {&other, "TDescSet: Source not a TSCodeList!"}};
  for (const auto& c : cases) {
    try {
      set.SetSource(c.source);
      ADD_FAILURE() << c.text;
    } catch (const foundation::Exception& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  TSCodeList empty;
  set.SetSource(&empty);
  // An empty list is no error for the user: first, last and position 0 return false and no message
  // appears, unlike at the ends of a list with entries.
  EXPECT_FALSE(set.ReadRecord(dblayer::kModeFirst));
  EXPECT_FALSE(set.ReadRecord(dblayer::kModeLast));
  EXPECT_FALSE(set.ReadPosition(0));
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(DescSet, ReconstructionRunsFromTheTopDownToTheCode) {
  const struct {
    const char* what;
    std::string code;
    // From the heading, or the chapter when that was asked for, down to the code itself. Text
    // lines carry the marker "!" in the eleventh byte, so they stand apart from the codes they
    // belong to.
    std::vector<std::string> keys;  // 11 bytes each
  } cases[] = {
      {"a chapter alone", "01", {"01         "}},
      {"a heading alone", "0101", {"0101       "}},
      {"a level-4 code: heading, text line, code, text line, code",
       "85395220",
       {"8539       ", "8539      !", "853952     ", "853952    !", "85395220   "}},
      {"equal-level siblings and their children left out",
       "8539529000",
       {"8539       ", "8539      !", "853952     ", "8539529000 "}},
      {"a code after a sibling with an extra line",
       "0901220000",
       {"0901       ", "0901120000!", "0901220000 "}},
      {"a line with an empty text gives its heading", "85395100", {"8539       "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSCodeList list;
    // An entry unrelated to any case; if loading added to the list instead of replacing it, the
    // key comparison would fail.
    list.Add(0, CodeKeyOf("99").c_str());  // cleared first
    ASSERT_TRUE(LoadReconstruccion(CodeKeyOf(c.code).c_str(), list));
    EXPECT_EQ(Keys(list), c.keys);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Item(i).Tag, 0);
  }
  TSCodeList list;
  list.Add(0, CodeKeyOf("99").c_str());
  ExpectBox("No existe la partida  \"0101.99.00.00\".",
            [&] { EXPECT_FALSE(LoadReconstruccion(CodeKeyOf("0101990000").c_str(), list)); });
  // The list is emptied even when the code is not found, so a caller can't go on with the entries
  // it held before.
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace velor::tariff
