// A NAVI.INI in a fresh temporary folder, with "." as the decimal
// separator, for the lifetime of the object: the configuration tests' own
// settings file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"

namespace velor::navi::testing {

class TempSettings {
 public:
  TempSettings() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velor-settings-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    dir_ = tmpl;
    foundation::SetIniFileName((dir_ / "NAVI.INI").string());
    foundation::SetDecimalSeparator('.');
  }
  ~TempSettings() {
    foundation::SetIniFileName("");
    foundation::ResetSeparatorsFromLocale();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace velor::navi::testing
