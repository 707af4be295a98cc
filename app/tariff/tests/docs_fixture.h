// The opened sample for the document tests, with boxes answered in advance
// and read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {

// Whether a built page holds the fragment.
inline bool Has(const std::string& page, const std::string& fragment) {
  return page.find(fragment) != std::string::npos;
}

class DocsDatabase : public NotesDatabase {
 protected:
  static std::string Key(const char* digits) { return CodeKeyOf(digits); }
  // The duty record of a ten-digit code, read.
  static std::unique_ptr<TDBDer> Duty(const char* digits) {
    auto der = std::make_unique<TDBDer>();
    ReadDuty(*der, digits);
    return der;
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

}  // namespace velor::tariff
