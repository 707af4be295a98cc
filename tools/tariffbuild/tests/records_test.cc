// The builder's side that needs no writes: engine specs against the table
// list written out literally, record files, stored bytes and the self-check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/buffer.h"
#include "literal_tables.h"
#include "sample_model.h"
#include "tariff/codekey.h"
#include "tariffbuild/tariffbuild.h"

namespace velor::tariffbuild {
namespace {

using tariff::TariffTable;
using tariffsrc::Table;

// Compares the table definitions, specs and stored bytes with values written out by hand, and
// checks that the version options, the planted faults and the refusals act on the model as
// declared. Nothing here calls BuildDirectory, so a failure points at the preparation of records
// and not at the writing of them. Tests that alter the model work on a copy of the fixture's,
// because the whole suite shares that one.
TEST(BuilderSpecs, EveryTableAsTheProgramExpectsIt) {
  ASSERT_EQ(kTables.size(), static_cast<std::size_t>(tariff::kTariffTableCount));
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    const SpecRow& row = kTables[i];
    SCOPED_TRACE(row.index);
    EXPECT_EQ(tariff::TableAt(static_cast<int>(i)), row.table);  // open order
    EXPECT_STREQ(tariff::TableDefinition(row.table).indexFile, row.index);
    // Starts from a table other than the expected one, so a TableFromName that returns true
    // without setting its output is caught.
    TariffTable named =
        TariffTable::kFileNX == row.table ? TariffTable::kFileI : TariffTable::kFileNX;
    std::string stem(row.index);
    // Drops the four characters of ".IDF", so "CFILE-N.IDF" is looked up as "CFILE-N".
    ASSERT_TRUE(tariff::TableFromName(stem.substr(0, stem.size() - 4), named));
    EXPECT_EQ(named, row.table);
    EXPECT_EQ(DataFileName(row.table), row.data);
    DbFileSpec spec = FileSpec(row.table);
    ExpectSpecOfRow(spec, row);
    EXPECT_EQ(spec.record_length2, 0);
    ASSERT_NE(spec.sort_name, nullptr);
    EXPECT_STREQ(spec.sort_name, row.spanish ? "spanish" : "");
  }
}

TEST(BuilderSpecs, TableNamesAreExact) {
  // Covers an empty name, a name with its extension, lower case, an unknown table, a trailing
  // blank and a bare prefix. Each must fail and leave the output variable alone.
  for (const char* name : {"", "FILE-I.IDF", "file-i", "FILE-X", "FILE-I ", "FILE"}) {
    TariffTable t = TariffTable::kFileM;
    EXPECT_FALSE(tariff::TableFromName(name, t)) << '"' << name << '"';
    EXPECT_EQ(t, TariffTable::kFileM) << "untouched";
  }
}

class BuilderSample : public SampleModelTest {};

TEST_F(BuilderSample, StoredBytesAreHeadThenBodyCompressedWhereFlagged) {
  int compressed = 0;
  for (int t = 0; t < tariff::kTariffTableCount; ++t) {
    TariffTable table = tariff::TableAt(t);
    const auto& records = (*model_)[table];
    std::vector<std::string> stored = StoredRecords(*model_, table);
    ASSERT_EQ(stored.size(), records.size()) << tariff::TableName(table);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const tariffsrc::Record& r = records[i];
      // The head is stored as it is even when the body is compressed, since the engine's keys are
      // read from it.
      ASSERT_EQ(stored[i].compare(0, r.head.size(), r.head), 0) << r.place;
      if (!r.lzw) {
        EXPECT_EQ(stored[i], r.Plain()) << r.place;
        continue;
      }
      ++compressed;
      foundation::TBuffer b;
      std::string packed = stored[i].substr(r.head.size());
      b.SetData(packed.data(), static_cast<std::uint32_t>(packed.size()));
      // Stricter than SelfCheck, which accepts a false result for an empty body. Here every
      // compressed body of the sample must expand with success.
      ASSERT_TRUE(b.Expand()) << r.place;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), b.Length()), r.body)
          << r.place;
    }
  }
  // Without a minimum, a sample that had lost its compressed records would pass with that branch
  // never run.
  EXPECT_GT(compressed, 10);  // chapter notes and explanatory notes
  EXPECT_NO_THROW(SelfCheck(*model_));
}

TEST_F(BuilderSample, CodeKeysAreTheProgramsKeys) {
  // Chapter 01's line, the code 0101.21.00.00 and its FILE-D record.
  tariff::TCodeKey chapter, code;
  tariff::MakeCodeKey(1, 0, chapter);
  tariff::PadCodeKey("0101210000", 10, code);
  unsigned char ref[3];
  ASSERT_TRUE(tariff::EncodeRef(1, 0, 0, ref));
  const auto& lines = (*model_)[Table::kFileI];
  ASSERT_FALSE(lines.empty());
  // The head is 14 bytes, the 11 of the code key and the 3 of the encoded reference, matching the
  // two keys of FILE-I at offsets 0 and 11. The chapter's line must be the first record of the
  // table.
  EXPECT_EQ(lines.front().head,
            std::string(chapter, 11) + std::string(reinterpret_cast<char*>(ref), 3));
  bool found = false;
  for (const tariffsrc::Record& r : (*model_)[Table::kFileD])
    if (r.head.compare(0, 11, std::string(code, 11)) == 0) {
      found = true;
      int c, h, l;
      // The reference starts at byte 11, right behind the code key. For a code under 0101 its
      // first two numbers are both 1; the third is not checked.
      tariff::DecodeRef(reinterpret_cast<const unsigned char*>(r.head.data() + 11), c, h, l);
      EXPECT_EQ(c, 1);
      EXPECT_EQ(h, 1);
    }
  EXPECT_TRUE(found);
}

TEST_F(BuilderSample, VersionOptionsReplaceOrDropTheVersionRecord) {
  auto version_records = [](const tariffsrc::TariffModel& m) {
    std::vector<std::string> out;
    // A result of 0 from rfind with start 0 is a prefix test, so the version text behind the
    // prefix can be anything.
    for (const tariffsrc::Record& r : m[Table::kFileV])
      if (r.Plain().rfind("---C:@1@W@", 0) == 0) out.push_back(r.Plain());
    return out;
  };
  // The text is NUL-padded to FILE-V's record length of 30: the prefix has 10 characters and
  // "8.24" has 4, which leaves 16. For "9.0" below it is 17.
  ASSERT_EQ(version_records(*model_),
            std::vector<std::string>{std::string("---C:@1@W@8.24") + std::string(16, '\0')});
  struct Case {
    const char* name;
    Options options;
    std::vector<std::string> expected;
  };
  Options newer, dropped, none;
  newer.version = "9.0";
  dropped.dropVersion = true;
  const std::vector<Case> cases = {
      {"override", newer, {std::string("---C:@1@W@9.0") + std::string(17, '\0')}},
      {"drop", dropped, {}},
      {"untouched", none, {std::string("---C:@1@W@8.24") + std::string(16, '\0')}},
  };
  for (const Case& c : cases) {
    tariffsrc::TariffModel m = *model_;
    std::size_t before = m[Table::kFileV].size();
    ApplyVersionOptions(m, c.options);
    EXPECT_EQ(version_records(m), c.expected) << c.name;
    // The sample has one version record, so an override keeps the count (before - 1 + 1) and a
    // drop lowers it by one (before - 1 + 0).
    EXPECT_EQ(m[Table::kFileV].size(), before - 1 + c.expected.size()) << c.name;
    // A replaced record must also sit where its head belongs, since stored records are taken to be
    // in key order. Equal heads are allowed.
    for (std::size_t i = 1; i < m[Table::kFileV].size(); ++i)
      EXPECT_LE(m[Table::kFileV][i - 1].head, m[Table::kFileV][i].head) << c.name;
  }
}

TEST_F(BuilderSample, RefusalsNameTheSourcePlace) {
  struct Case {
    const char* name;
    std::function<void(tariffsrc::TariffModel&)> damage;
    std::function<void(const tariffsrc::TariffModel&)> run;
    std::string place;
  };
  auto self_check = [](const tariffsrc::TariffModel& m) { SelfCheck(m); };
  auto stored_n = [](const tariffsrc::TariffModel& m) { StoredRecords(m, TariffTable::kFileN); };
  const std::vector<Case> cases = {
      {"main duty text the parser refuses",
       [](tariffsrc::TariffModel& m) {
         m[Table::kFileD][0].body = "a|b";
         m[Table::kFileD][0].place = "here";
       },
       self_check, "here"},
      {"Canary duty text the parser refuses",
       [](tariffsrc::TariffModel& m) {
         // The self-check reaches a CFILE-D record only through a FILE-D record with the same code
         // key, so this case relies on the sample having a partner for its first Canary record.
         m[Table::kCFileD][0].body = "x";
         m[Table::kCFileD][0].place = "there";
       },
       self_check, "there"},
      {"compressed body over the engine's limit",
       [](tariffsrc::TariffModel& m) {
         // Bytes without repeats grow under LZW.
         std::string body;
         // A fixed seed with wrapping 32-bit arithmetic gives the same bytes on every run, and the
         // top byte is taken because the low bits of such a generator repeat quickly.
         std::uint32_t x = 1;
         for (int i = 0; i < 64000; ++i) {
           x = x * 1103515245u + 12345u;
           body += static_cast<char>(x >> 24);
         }
         // The length 5 is given so that the NUL padding stays part of the head. The record is
         // flagged for compression, and StoredRecords is run alone, so the refusal comes from
         // there and not from the self-check.
         m[Table::kFileN].push_back({std::string("NT98\0", 5), body, true, "big note"});
       },
       stored_n, "big note"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that the damage of one cannot set off the refusal expected of
    // the next.
    tariffsrc::TariffModel m = *model_;
    c.damage(m);
    try {
      c.run(m);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const BuildError& e) {
      EXPECT_EQ(e.place(), c.place) << c.name << ": " << e.what();
    }
  }
}

TEST_F(BuilderSample, AddedRecordsArePaddedAndReplaceNone) {
  const auto add = [](const char* key, const char* body) {
    RecordFault f;
    f.kind = RecordFault::kAdd;
    f.table = TariffTable::kFileN;
    f.key = key;
    f.body = body;
    return std::vector<RecordFault>{f};
  };
  tariffsrc::TariffModel m = *model_;
  const std::size_t before = m[Table::kFileN].size();
  ApplyFaults(m, add("NT99", "<p>x</p>"));
  ASSERT_EQ(m[Table::kFileN].size(), before + 1);
  // Four key bytes, one NUL of padding up to the 5-byte head and eight bytes of body make 13.
  // Being last also shows that the record went in by key order.
  EXPECT_EQ(m[Table::kFileN].back().Plain(), std::string("NT99\0<p>x</p>", 13));
  // A key the table has already (its chapter 9 note), and one over the head.
  for (const char* key : {"NT09", "NT0999"}) {
    // "NT09" pads to a head that is already there, and "NT0999" has 6 bytes for a head of 5. The
    // error gives the key without padding, and the model must keep its record count after a
    // refusal.
    tariffsrc::TariffModel again = *model_;
    try {
      ApplyFaults(again, add(key, ""));
      ADD_FAILURE() << key << ": not refused";
    } catch (const BuildError& e) {
      EXPECT_EQ(e.place(), std::string("FILE-N:") + key);
    }
    EXPECT_EQ(again[Table::kFileN].size(), before) << key;
  }
}

}  // namespace
}  // namespace velor::tariffbuild
