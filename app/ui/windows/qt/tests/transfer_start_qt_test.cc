// Transfer mode started through the window factory, offscreen, on a copy of
// the sample whose country table holds a country with a main origin letter
// of no group: what the user sees, and the session the switches started.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/mainsettings.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/program.h"
#include "windows/qt/derechos_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/qt/tests/program_windows_fixture.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::WhenModal;

class TransferStartQt : public ProgramWindowsTest {
 protected:
  void TearDown() override { Free(); }
  // A copy of the sample in the test's folder with the main origin letter
  // of the country `sigla` / `code` made `letter`; its folder.
  std::string CopyWithMainOrigin(const std::string& sigla, const std::string& code, char letter) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(dir_.path()) / "data";
    fs::copy(std::string(VELOR_TARIFF_DATA) + "/sample", copy);
    const fs::path file = copy / "FILE-P.DTF";
    std::string bytes;
    {
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A record holds the two-letter code at 6 and the 3-digit code at 9,
    // each followed by a zero; the main origin letter is its first byte.
    const std::size_t at = bytes.find(sigla + '\0' + code + '\0');
    EXPECT_NE(at, std::string::npos);
    EXPECT_GE(at, 6u);
    if (at == std::string::npos || at < 6) return copy.string() + "/";
    bytes[at - 6] = letter;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return copy.string() + "/";
  }
  // The windows as the program makes them, over the data in `folder`.
  void MakeOver(const std::string& folder) {
    tariff::ResetTariffState();
    ResetStartup();
    SetApplicationTitle("dbVelor");
    MainSettings() = TMainSettings();
    foundation::SetIniFileName(dir_.path() + "NAVI.INI");
    Startup().DataPath = folder;
    OpenDataDatabase();
    factory_ = std::make_unique<QtWindowFactory>();
    factory_->CreateMainForm();
    NewsCommand() = [] {};
    factory_->CreateDataWindows();
  }
};

// "/P:US" without a key takes the origin tab from the country's main origin
// letter, here "Z", which raises. The application shows the message in its
// error box; the Transfer session stays whole: its file, its country, its
// button bound, and closing still asks.
TEST_F(TransferStartQt, AMainOriginOfNoGroupGivesItsBoxAndTheSessionStaysWhole) {
  MakeOver(CopyWithMainOrigin("US", "400", 'Z'));
  const std::string out = dir_.path() + "transfer.txt";
  foundation::TProgramArgs args(nullptr, std::vector<std::string>{"/F:" + out, "/P:US"});
  WindowStartupActions actions(Main().Logic());
  actions.factory = factory_.get();
  QString box_title, box_text;
  int boxes = 0;
  WhenModal([&](QWidget* box) {
    ++boxes;
    box_title = box->windowTitle();
    for (QWidget* w : box->findChildren<QWidget*>()) box_text += w->accessibleDescription();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_FALSE(Guarded([&] { RunStartupSwitches(args, actions); }));
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(box_text.contains("Invalid Orig Z")) << box_text.toStdString();
  EXPECT_EQ(box_title, "dbVelor");
  EXPECT_EQ(Startup().TransferFileName, out);
  EXPECT_EQ(Startup().TransferCountry, "400");
  EXPECT_FALSE(Startup().TransferSettled) << "closing asks before the line is written";
  auto* button = Duties().findChild<QPushButton*>("btnTransfer");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(static_cast<bool>(Duties().OnTransfer));
  EXPECT_EQ(Duties().Logic().TransferCountry, "400");
}

}  // namespace
}  // namespace velor::navi::qt
