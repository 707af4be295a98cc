// The database walk and check on the sample and on variants that each plant
// one fault.
#include <gtest/gtest.h>

#include "tariff/dbcheck.h"
#include "tariff/desc.h"
#include "tariff/dutytables.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

class Check : public NotesDatabase {
 protected:
  // Opens `variant` in the tariff asked for; every box is answered with its
  // default button.
  void Open(const char* variant, bool canary) {
    CloseDatabase();
    ResetTariffState();
    OpenDatabase(DataDir(variant).c_str());
    SetCanaryMode(canary);
  }
  void AnswerAll() {
    for (int i = 0; i < 64; ++i) ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& d : ui_.Dialogs()) out.push_back(d.caption + "|" + d.text);
    return out;
  }
};

TEST_F(Check, Explore) {
  for (bool canary : {false, true}) {
    for (bool ext : {false, true}) {
      Open("sample", canary);
      AnswerAll();
      std::string stop;
      CheckDatabase(ext, Key("01").c_str(), stop);
      for (auto& b : Boxes()) std::printf("[%s]\n", codepage::ToUtf8(codepage::Page::Cp1252, b).c_str());
      std::printf("stop [%s]\n---\n", stop.c_str());
    }
  }
}

}  // namespace
}  // namespace velor::tariff
