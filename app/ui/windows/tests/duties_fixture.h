// The sample opened for the window logic's tests, and the entries of a
// code's origin group found by their shown text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tariff/dutyrecord.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::navi {

class SampleWindows : public tariff::TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    tariff::OpenDatabase(tariff::DataDir(variant_).c_str());
    duties_ = std::make_unique<tariff::TDBDer>();
  }
  void TearDown() override {
    duties_.reset();
    TariffDatabase::TearDown();
  }
  // Reads the code's duties; fails the test when the code is missing.
  tariff::TVaskOrig& Group(const char* digits, int group) {
    EXPECT_TRUE(duties_->FindKey(tariff::CodeKeyOf(digits).c_str())) << digits;
    return duties_->OrigGroup(group);
  }
  // The entry of the group whose shown text is `text`; nil when none.
  static const tariff::TVaskDer* Entry(const tariff::TVaskOrig& group, const std::string& text) {
    for (const tariff::TVaskDerFull* e : group.All())
      if (e->Der().GetText() == text) return &e->Der();
    return nullptr;
  }

  const char* variant_ = "sample";
  std::unique_ptr<tariff::TDBDer> duties_;
};

}  // namespace velor::navi
