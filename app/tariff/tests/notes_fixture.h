// The opened sample database for the note tests, peninsular mode, and the
// helpers they share: a code's duty record, boxes answered and read back.
#pragma once

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::tariff {

class NotesDatabase : public TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("sample").c_str());
    SetCanaryMode(false);
  }

  static std::string Key(const char* digits) {
    TCodeKey key;
    PadCodeKey(digits, 10, key);
    return std::string(key, static_cast<std::size_t>(CodeKeyLen()));
  }

  // The duty record of a ten-digit code, read.
  static void ReadDuty(TDBDer& der, const char* digits) {
    const std::string key = Key(digits);
    ASSERT_TRUE(der.FindKey(key.c_str())) << digits;
  }

  // Answers the next `n` boxes with Enter.
  void AnswerBoxes(int n) {
    for (int i = 0; i < n; ++i) ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& d : ui_.Dialogs()) out.push_back(d.text);
    return out;
  }
};

// A UTF-8 literal in the program's ANSI page.
inline std::string A(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

}  // namespace velor::tariff
