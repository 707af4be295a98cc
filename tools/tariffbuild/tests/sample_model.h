// A test fixture holding the committed sample's table model, read once per
// test suite (VELOR_SAMPLE_SOURCE is set by the test's CMake target).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tariff/codekey.h"
#include "tariffsrc/model.h"

namespace velor::tariffbuild {

class SampleModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tariff::InitCodeSettings();
    model_ =
        std::make_unique<tariffsrc::TariffModel>(tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE));
  }
  static void TearDownTestSuite() { model_.reset(); }

  static inline std::unique_ptr<tariffsrc::TariffModel> model_;
};

}  // namespace velor::tariffbuild
