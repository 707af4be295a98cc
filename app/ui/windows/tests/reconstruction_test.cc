// ReconstClick and the reconstruction's printing on the sample.
#include "windows/reconstruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "ui/dbpage/testing/row_fixture.h"
#include "ui/dbpage/tests/sample_fixture.h"
#include "ui/footertext.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::Answer;

// The length is given explicitly so that the string holds the whole padded key of 11 characters,
// the same form in which FakeHost stores the codes it is shown.
std::string Key(const char* digits) {
  tariff::TCodeKey key;
  tariff::PadCodeKey(digits, static_cast<int>(std::strlen(digits)), key);
  return std::string(key, 11);
}

struct FakeHost : ReconstructionHost {
  std::string code;
  std::vector<bool> buttons;                 // every press and release
  std::vector<std::vector<std::string>> shown;  // the codes of each window shown
  std::function<void(TDBPageReconstruccion&)> on_show;
  void SetReconstButtonsDown(bool down) override { buttons.push_back(down); }
  std::string CurrentTextsCode() override { return code; }
  // The codes are copied out and stored before on_show runs, so they are on record even when the
  // callback throws or prints. The source is used only during the call.
  void ShowReconstruction(TDBPageReconstruccion& source) override {
    std::vector<std::string> codes;
    tariff::TSCodeList& list = source.List();
    for (int i = 0; i < list.Count(); ++i) {
      tariff::TCodeKey key;
      list.GetItem(i, key);
      codes.emplace_back(key, 11);
    }
    shown.push_back(codes);
    if (on_show) on_show(source);
  }
};

using Reconstruction = testing::SampleTariff;

TEST_F(Reconstruction, ChapterAloneAndADeeperCodeWithItsAncestors) {
  struct Case {
    const char* code;
    std::vector<const char*> lines;
  } cases[] = {
      {"84", {"84"}},
      // The heading is the top of the texts table's levels.
      {"8471300000", {"8471", "8471300000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeHost host;
    host.code = Key(c.code);
    ReconstClick(host);
    // Exactly one press followed by one release; a second pair or a missing release would change
    // the list.
    EXPECT_EQ(host.buttons, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.shown.size(), 1u);
    std::vector<std::string> expected;
    for (const char* l : c.lines) expected.push_back(Key(l));
    EXPECT_EQ(host.shown[0], expected);
  }
}

TEST_F(Reconstruction, FailureWarnsAndEveryPathReleasesTheButtons) {
  FakeHost missing;
  missing.code = Key("0512");
  // The texts table reports the missing line, then the window its own failure.
  ui_.Queue(Answer::Result(ui::IDOK));
  // Two boxes open one after the other, and each takes one queued answer. The count of dialogs
  // below confirms that both appeared.
  ui_.Queue(Answer::Result(ui::IDOK));
  ReconstClick(missing);
  EXPECT_TRUE(missing.shown.empty());
  EXPECT_EQ(missing.buttons, (std::vector<bool>{true, false}));
  ASSERT_EQ(ui_.Dialogs().size(), 2u);
  EXPECT_EQ(ui_.Dialogs().back().text, std::string(Ansi("Imposible mostrar reconstrucción.")));
  EXPECT_EQ(ui_.Dialogs().back().caption, std::string(Ansi("Atención")));

  FakeHost throwing;
  throwing.code = Key("8471300000");
  // The exception leaves ShowReconstruction after the buttons were pressed. ReconstClick must let
  // it through to the caller and still release them.
  throwing.on_show = [](TDBPageReconstruccion&) { throw std::runtime_error("window failed"); };
  EXPECT_THROW(ReconstClick(throwing), std::runtime_error);
  EXPECT_EQ(throwing.buttons, (std::vector<bool>{true, false}));
}

// The printing tests run through ReconstClick: the host's on_show callback builds a page on the
// source it is handed and prints from there, so the whole job happens while the buttons are down.
class ReconstructionPrint : public testing::SampleTariff {
 protected:
  void SetUp() override {
    testing::SampleTariff::SetUp();
    ui_.TestPrinter().Configure("Impresora", 300, {2480, 1600});
    host_.code = Key("8471300000");
    host_.on_show = [this](TDBPageReconstruccion& source) {
      // The width is measured on the screen canvas and stored in the source before the page is
      // given that source.
      source.CodeColumnWidth = MeasureCodeColumn(source.CodeFonts(), ui_.ScreenCanvas(), source.DashWidth);
      TObjectPage page;
      page.SetClientSize({500, 300});
      page.SetSource(&source);
      WireReconstructionPrint(page);
      // The page is active only around the printing and is switched off again before it goes out
      // of scope at the end of the callback.
      page.SetActive(true);
      PrintReconstruction(page, true);
      page.SetActive(false);
    };
  }
  FakeHost host_;
};

TEST_F(ReconstructionPrint, TitleHeaderFooterAndProgress) {
  std::vector<std::string> progress;
  // Each pump copies the four lines of every open progress window, because the texts change as the
  // job runs. The test later looks for one line anywhere in that record.
  ui_.SetPumpHook([&] {
    for (auto* p : ui_.ProgressWindows())
      for (int line = 0; line < 4; ++line) progress.push_back(p->Line(line).text);
  });
  ReconstClick(host_);
  // The hook refers to the local list of lines, so it is removed before the test ends.
  ui_.SetPumpHook(nullptr);
  ASSERT_EQ(ui_.Documents().size(), 1u);
  const auto& doc = ui_.Documents()[0];
  EXPECT_EQ(doc.title, std::string(Ansi("Imprimiendo Reconstrucción")));
  EXPECT_TRUE(doc.ended);
  ASSERT_FALSE(doc.pages.empty());
  // The dump is compared as UTF-8 text, so the title and the footer are converted from code page
  // 1252 before the search. Only the first sheet is looked at.
  const std::string sheet = testing::DumpOps(doc.pages[0]);
  EXPECT_NE(sheet.find(codepage::ToUtf8(codepage::Page::Cp1252, Ansi("Reconstrucción de partidas"))),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find(codepage::ToUtf8(codepage::Page::Cp1252, FooterText())), std::string::npos);
  EXPECT_NE(std::find(progress.begin(), progress.end(), "Imprimiendo partida 8471.30.00.00"), progress.end());
}

TEST_F(ReconstructionPrint, AConfirmedCancelStopsIt) {
  bool cancelled = false;
  // The hook runs again on later pumps, so the flag limits it to one close request and one answer.
  ui_.SetPumpHook([&] {
    if (!cancelled && !ui_.ProgressWindows().empty()) {
      cancelled = true;
      // The Yes is queued before the close request, so the confirmation already finds its answer
      // when it opens.
      ui_.Queue(Answer::Result(ui::IDYES));
      ui_.ProgressWindows()[0]->RequestClose();
    }
  });
  ReconstClick(host_);
  ui_.SetPumpHook(nullptr);
  ASSERT_EQ(ui_.Documents().size(), 1u);
  // A cancelled job still leaves its document in the list, marked as aborted and not as ended.
  EXPECT_TRUE(ui_.Documents()[0].aborted);
  EXPECT_FALSE(ui_.Documents()[0].ended);
  EXPECT_EQ(host_.buttons, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace velor::navi
