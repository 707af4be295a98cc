// The Transfer tests' database and file: the sample with its notes, a file
// of the test process's own for the export to write, and the look-ups the
// cases share (a country by its letters, an entry of a group, the file read
// back).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/formatsettings.h"
#include "tariff/countries.h"
#include "tariff/dutyrecord.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff::test {

class TransferFileTest : public NotesDatabase {
 protected:
  void SetUp() override {
    NotesDatabase::SetUp();
    // One file per test process: CTest runs the tests side by side.
    path_ = (std::filesystem::path(::testing::TempDir()) /
             ("transfer." + std::to_string(::getpid()) + ".txt"))
                .string();
    foundation::SetDecimalSeparator(',');
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    foundation::SetDecimalSeparator(',');
    NotesDatabase::TearDown();
  }
  static std::unique_ptr<TDBPais> Country(const char* sigla) {
    auto p = std::make_unique<TDBPais>();
    EXPECT_TRUE(p->FindSigla(sigla)) << sigla;
    return p;
  }
  std::string File() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The entry `index` of group `group` of the code.
  static const TVaskDerFull& Entry(TDBDer& der, int group, int index) {
    return *der.OrigGroup(group).All().at(static_cast<std::size_t>(index));
  }

  std::string path_;
};

}  // namespace velor::tariff::test
