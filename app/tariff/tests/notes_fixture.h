// The opened sample database for the note tests, peninsular mode, and the
// helpers they share: a code's duty record and text searches.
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

  // The duty record of a ten-digit code, read.
  static void ReadDuty(TDBDer& der, const char* digits) {
    const std::string key = CodeKeyOf(digits);
    ASSERT_TRUE(der.FindKey(key.c_str())) << digits;
  }
};

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A UTF-8 literal in the program's ANSI page.
inline std::string A(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

}  // namespace velor::tariff
