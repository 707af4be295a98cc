// Fixtures of the database layer's tests: real tables made by the engine
// (create, then dbIns) in a fresh folder of the build tree per test, the
// headless GUI layer, and a session freed after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brix32.h"
#include "dblayer/db.h"
#include "dblayer/dbspec.h"
#include "scratch_files.h"
#include "ui/headless/headless.h"

namespace velor::dblayer::testing {

// A fresh folder under the build tree, removed with its contents at the end.
class TempDir : public engine::testing::TempDir {
 public:
  TempDir() : engine::testing::TempDir(DBLAYER_TEST_ROOT, "t_") {}
};

using engine::testing::ReadBytes;

// --- the fixed-record table ---------------------------------------------------
// A 64-byte record with four keys: CODE (unique), NAME (duplicates, compared
// through "spanish"), GROUP (duplicates) and GROUP+CODE (two parts).
#pragma pack(push, 1)
struct FixRow {
  char code[12];
  char name[30];
  char group[4];
  char rest[18];
};
#pragma pack(pop)
static_assert(sizeof(FixRow) == 64);

inline std::unique_ptr<TDBSpec> FixSpec() {
  auto spec = std::make_unique<TDBSpec>();
  spec->SetRecordLength(sizeof(FixRow));
  spec->SetSortSequence("spanish");
  spec->AddKey("CODE", 0, offsetof(FixRow, code), sizeof(FixRow::code));
  spec->AddKey("NAME", kKeyDuplicates | kKeyCollated, offsetof(FixRow, name), sizeof(FixRow::name));
  spec->AddKey("GROUP", kKeyDuplicates, offsetof(FixRow, group), sizeof(FixRow::group));
  spec->AddKey("GROUPCODE", 0, offsetof(FixRow, group), sizeof(FixRow::group));
  spec->AddSegment(offsetof(FixRow, code), sizeof(FixRow::code));
  return spec;
}

// Copies `text` into a field, zero-padded, cut to the field.
template <std::size_t N>
void PutField(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(N, std::strlen(text)));
}

inline std::string FixRecord(const char* code, const char* name, const char* group,
                             const char* rest = "") {
  FixRow row{};
  PutField(row.code, code);
  PutField(row.name, name);
  PutField(row.group, group);
  PutField(row.rest, rest);
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// --- the variable-record table ------------------------------------------------
// An 8-byte key at the start, then a body of any length.
inline std::unique_ptr<TDBSpec> VarSpec() {
  auto spec = std::make_unique<TDBSpec>();
  spec->SetRecordLength(8);
  spec->AddKey("KEY", 0, 0, 8);
  return spec;
}

inline std::string VarRecord(const char* key, const std::string& body) {
  std::string r(8, '\0');
  std::memcpy(r.data(), key, std::min<std::size_t>(8, std::strlen(key)));
  return r + body;
}

// Creates the index and data file `idf_path` from `spec` and inserts the
// records in order, in an environment of its own. Returns each record's
// data-file offset.
inline std::vector<std::uint32_t> CreateTable(const std::string& idf_path, TDBSpec& spec,
                                              const std::vector<std::string>& records) {
  std::vector<std::uint32_t> positions;

  DbEnvironment* env = nullptr;
  EXPECT_EQ(0, dbAllocEnv(&env, 32, 0));
  EXPECT_EQ(0, dbCreateFiles(env, idf_path.c_str(), nullptr, 0, spec.BuildFileSpec()));
  DbHandle* h = dbOpenFile(env, idf_path.c_str(), nullptr, spec.BuildFileSpec(),
                           DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  EXPECT_NE(nullptr, h) << "open code " << dbGetErrCode(env);
  if (h) {
    for (const std::string& r : records) {
      std::string bytes = r;
      EXPECT_EQ(0, dbIns(h, bytes.data(), static_cast<std::uint16_t>(bytes.size())));
      std::uint32_t position = 0;
      EXPECT_EQ(0, dbCurrentRecordPosition(h, &position));
      positions.push_back(position);
    }
    EXPECT_EQ(0, dbCloseFile(h));
  }
  dbFreeEnv(env);
  return positions;
}

// Deletes the records at `positions` (key 0 followed to them).
inline void DeleteRecords(const std::string& idf_path, TDBSpec& spec,
                          const std::vector<std::uint32_t>& positions) {
  DbEnvironment* env = nullptr;
  EXPECT_EQ(0, dbAllocEnv(&env, 32, 0));
  DbHandle* h = dbOpenFile(env, idf_path.c_str(), nullptr, spec.BuildFileSpec(),
                           DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  EXPECT_NE(nullptr, h);
  if (h) {
    for (std::uint32_t p : positions) {
      EXPECT_EQ(0, dbReadPositionedRecord(h, p, nullptr, 0, nullptr, 0, 0));
      EXPECT_EQ(0, dbDel(h));
    }
    EXPECT_EQ(0, dbCloseFile(h));
  }
  dbFreeEnv(env);
}

// The error code of the EDBError that `f` raises, -1 when it raises none.
inline std::int32_t CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDBError& e) {
    return e.ErrorCode();
  }
  return -1;
}

// Every test: a headless GUI layer and no session left behind.
class DbTest : public ::testing::Test {
 protected:
  void TearDown() override { delete Session(); }

  ui::headless::Headless ui_;
  TempDir dir_;
};

}  // namespace velor::dblayer::testing
