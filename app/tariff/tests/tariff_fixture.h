// The fixture every test of the opened tariff database shares: the sample and
// its variants are built by the CTest fixture "tariff_data" into the build
// tree (VELOR_TARIFF_DATA/<variant>/, the macro set by the test's target).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dblayer/db.h"
#include "foundation/exceptions.h"
#include "foundation/msgdlg.h"
#include "foundation/xstringlist.h"
#include "tariff/database.h"
#include "ui/headless/headless.h"

namespace velor::tariff {

inline std::string DataDir(const char* variant) {
  return std::string(VELOR_TARIFF_DATA) + "/" + variant + "/";
}

// A code key of 12 bytes: the digits blank-padded to 10, the marker, a zero.
inline std::string CodeKeyOf(const std::string& digits, char marker = ' ') {
  std::string key = digits;
  key.resize(10, ' ');
  return key + marker + '\0';
}

// The message of the Exception `call` raises; "" when it raises none.
inline std::string RaisedMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const foundation::Exception& e) {
    return e.Message();
  }
  return "";
}

// Every test starts from the start-up state and leaves nothing open; a
// dialog the test did not script fails it.
class TariffDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTariffState();
    foundation::SetFatalErrorRaise(false);
    ui_.SetFailureHandler(
        [](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; });
  }
  void TearDown() override {
    CloseDatabase();
    ResetTariffState();
    foundation::SetFatalErrorRaise(false);
  }

  // The index files the session has open, in the order it opened them.
  static std::vector<std::string> OpenIndexFiles() {
    std::vector<std::string> out;
    dblayer::TDBSession* session = dblayer::Session();
    for (int i = 0; session && i < session->Count(); ++i)
      if (session->Items(i)->IsOpen()) out.push_back(session->Items(i)->IdfName());
    return out;
  }

  static std::vector<std::string> ListLines(SymbolList which) {
    std::vector<std::string> out;
    foundation::XStringList* list = GetSymbolList(which);
    for (int i = 0; list && i < list->Count(); ++i) {
      const char* s = list->GetStr(i);
      out.push_back(s ? s : "");
    }
    return out;
  }

  // Runs `action`, which must show exactly one box, with `text` (ANSI).
  template <typename Action>
  void ExpectBox(const std::string& text, Action action) {
    const std::size_t before = ui_.Dialogs().size();
    ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
    action();
    ASSERT_EQ(ui_.Dialogs().size(), before + 1) << text;
    EXPECT_EQ(ui_.Dialogs().back().text, text);
  }
  // Runs `action`, which must show no box.
  template <typename Action>
  void ExpectNoBox(Action action) {
    const std::size_t before = ui_.Dialogs().size();
    action();
    EXPECT_EQ(ui_.Dialogs().size(), before);
  }

  ui::headless::Headless ui_;
};

}  // namespace velor::tariff
