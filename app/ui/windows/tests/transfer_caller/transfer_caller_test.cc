// A calling program's view of Transfer mode: navi32_scripted started in a
// program folder of its own with "/F:", "/L:" and "/P:", driven by a script
// as a user would, and the record it leaves in the "/F:" file compared byte
// for byte with one written by hand from the record layout and the sample's
// source; a difference is named by its field.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "navi32/tests/program_folder.h"
#include "tariff/tests/transfer_hand.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;
using namespace tariff::test;
using test::ChildRun;
using test::ProgramFolder;
using test::ReadWhole;

// What the caller leaves in the file before the run.
const std::string kMarker = "MARKER: the caller's file before the run\n";

const char* const kHeading0401 =
    "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.";
const char* const kLine0401100000 =
    "Con un contenido de materias grasas inferior o igual al 1 % en peso (TEXT 12)";
// Excise notes 50..53 of three rows each: the first three fill the nine rows.
const std::string kExcise0401 =
    "D1" "00110" "000015010" "hl" "E" "D2" "00120" "000015020" "kg" "E"
    "D3" "00130" "000015030" "hl" "E" "D1" "00210" "000015110" "hl" "E"
    "D2" "00220" "000015120" "kg" "E" "D3" "00230" "000015130" "hl" "E"
    "D1" "00310" "000015210" "hl" "E" "D2" "00320" "000015220" "kg" "E"
    "D3" "00330" "000015230" "hl" "E";
// 1,5 %: the "&S" line of the third-country group.
const std::string kBlockS = "00150" "000000000" "   " "000000000" "   ";

// 0401.10.00.00, the third-country "S" entry, for the United States.
Hand SEntry0401(const std::string& key, const std::string& country) {
  return {"0401100000", country, key, "      ", "NN ", "L    ",
          kBlockS + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
          kHeading0401, kLine0401100000, " ", "1000", "LT", "SVAIPUC", "0012", kExcise0401, ""};
}

class TransferCaller : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<ProgramFolder>(
        fs::path(::testing::TempDir()) /
            ("transfer_caller_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        NAVI32_SCRIPTED);
    std::ofstream(Out(), std::ios::binary) << kMarker;
  }
  fs::path Out() const { return folder_->Dir() / "out.txt.transfer"; }
  // NAVI.INI: the sample, no news at start, and the case's settings of
  // "DBVelor".
  void Settings(const std::string& lines = "") const {
    folder_->WriteIni("[DBVelor]\nPath=" + std::string(VELOR_TARIFF_DATA) +
                      "/sample/\nShowNews=0\nForceNews=0\n" + lines);
  }
  // The program with the switches, "/F:" the caller's file; its pictures
  // go to <build>/screens/.
  ChildRun Call(const std::string& script, const std::string& switches) const {
    return folder_->Run(script, switches + " /F:" + Out().string(),
                        "NAVI32_SCREENS=" VELOR_SCREENS_DIR);
  }
  void ExpectRecord(const std::string& want) const {
    const std::string got = ReadWhole(Out());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << Differences(want, got);
  }

  std::unique_ptr<ProgramFolder> folder_;
};

// The line the switches preselect, seen and written: tab TER, the row of
// the "S" entry (key number 10), the numeric country, code page 850.
TEST_F(TransferCaller, KeyAndCountryPreselectTheLineThatIsWritten) {
  Settings();
  const ChildRun r = Call(
      "wait btnTransfer\n"
      "expect-tabs Tabs 0000100\n"
      "expect-tab Tabs 4\n"
      "expect-row lbPaises 5\n"
      "expect btnCanarias enabled false\n"
      "grab FDerechos transfer_caller.png\n"
      "click btnTransfer\n",
      "-sp 0401100000 /L:110 /P:US");
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectRecord(Join(SEntry0401("110", "400")));
}

TEST_F(TransferCaller, AnsiTextsAndTheTwoLetterCountry) {
  Settings("TransferANSI=1\nTransferPaisSigla=1\n");
  const ChildRun r = Call("wait btnTransfer\nexpect-row lbPaises 5\nclick btnTransfer\n",
                          "-sp 0401100000 /L:110 /P:US");
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectRecord(Join(SEntry0401("110", "US "), codepage::Page::Cp1252));
}

TEST_F(TransferCaller, TheCanaryTariffWritesTheLongRecord) {
  Settings();
  const ChildRun r = Call("wait btnTransfer\nexpect-tab Tabs 4\nclick btnTransfer\n",
                          "-can 0401100000 /L:110 /P:US");
  ASSERT_EQ(r.code, 0) << r.out;
  Hand h = SEntry0401("110", "400");
  h.regime = "     ";
  h.blocks = kBlockS + kEmpty + kEmpty + kBlockS + kEmpty + kEmpty;
  h.vat = "0300";
  h.excise = kNoExcise;  // the Canary record has no excise notes
  h.canary = " 0000" " " "00500" "000000250" "kgE" "000000000" "   " " ";
  ExpectRecord(Join(h));
  EXPECT_EQ(ReadWhole(Out()).size(), 783u);
}

// No "/P:": the entry names two countries, the look-up picks one.
TEST_F(TransferCaller, WithoutACountryTheLookUpPicksOne) {
  Settings();
  const ChildRun r = Call(
      "wait btnTransfer\n"
      "select lbPaises 1\n"
      "expect-row lbPaises 1\n"
      "click btnTransfer\n"
      "wait LookUpPais\n"
      "type Texto Estados\n"
      "keys Texto Return\n",
      "-sp 0401100000");
  ASSERT_EQ(r.code, 0) << r.out;
  // "K1" with note 572: key 23; a measure has no duty notes.
  ExpectRecord(Join({"0401100000", "400", "123", "      ", "NN ", "L    ",
                     kEmpty + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty, kHeading0401,
                     kLine0401100000, " ", "1000", "LT", "SVAIPUC", "0012", kExcise0401, ""}));
}

// Closing asks: No keeps the session, Yes ends it; the file stays as the
// caller left it.
TEST_F(TransferCaller, ClosingWithoutARecordAsksAndLeavesTheFile) {
  Settings();
  const ChildRun r = Call(
      "wait btnTransfer\n"
      "close\n"
      "answer No\n"
      "wait btnTransfer\n"
      "close\n"
      "answer Sí\n",
      "-sp 0401100000 /L:110 /P:US");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadWhole(Out()), kMarker);
}

// "TransferCheckLiq": the caller's key differs from the one computed; the
// question cancelled leaves the file empty and the session open, then the
// caller's key is taken.
TEST_F(TransferCaller, TheKeyQuestionCancelledThenAnswered) {
  Settings("TransferCheckLiq=1\n");
  const ChildRun r = Call(
      "wait btnTransfer\n"
      "click btnTransfer\n"
      "answer Cancelar\n"
      "expect-size out.txt.transfer 0\n"
      "wait btnTransfer\n"
      "click btnTransfer\n"
      "answer Sí\n",
      "-sp 0401100000 /L:118 /P:US");
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectRecord(Join(SEntry0401("118", "400")));
}

// "/F:" naming a file of the tariff itself, directly or through a link,
// anything that is not a regular file, or a file the program runs from:
// pressing Transfer shows a box, the session stays open (a FIFO never
// blocks the program) and no file of the tariff, of the program or of the
// caller changes. The tariff is a copy of the sample of the run's own.
TEST_F(TransferCaller, AnOutputThatIsATariffFileOrNoFileIsRefused) {
  const fs::path data = folder_->Dir() / "datos";
  fs::copy(fs::path(VELOR_TARIFF_DATA) / "sample", data, fs::copy_options::recursive);
  folder_->WriteIni("[DBVelor]\nPath=" + data.string() + "/\nShowNews=0\nForceNews=0\n");
  fs::create_symlink(data / "FILE-D.DTF", folder_->Dir() / "duties-link");
  ASSERT_EQ(::mkfifo((folder_->Dir() / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder_->Dir() / "folder");
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder_->Dir())) {
      const std::string name = e.path().lexically_relative(folder_->Dir()).string();
      if (name.rfind("out.txt", 0) == 0 || name.rfind("err.txt", 0) == 0 || name == "run.script" ||
          name.find(".INI") != std::string::npos || name.rfind("screens", 0) == 0)
        continue;  // the run's own: its script, output, settings and pictures
      if (e.is_symlink())
        files[name] = "-> " + fs::read_symlink(e.path()).string();
      else if (e.is_regular_file())
        files[name] = ReadWhole(e.path());
      else
        files[name] = e.is_fifo() ? "fifo" : "folder";
    }
    return files;
  };
  const auto before = snapshot();
  // The program itself, one of its libraries by another case of its name,
  // and the updater beside it: each would break the program's next start.
  for (const fs::path& target : {data / "FILE-D.DTF", folder_->Dir() / "duties-link",
                                 folder_->Dir() / "fifo", folder_->Dir() / "folder",
                                 folder_->Dir() / "navi32_scripted",
                                 folder_->Dir() / "LIBBRIX32.SO", folder_->Dir() / "updater"}) {
    SCOPED_TRACE(target.string());
    const ChildRun r = folder_->Run(
        "wait btnTransfer\n"
        "click btnTransfer\n"
        "answer Aceptar\n"
        "wait btnTransfer\n"
        "close\n"
        "answer Sí\n",
        "-sp 0401100000 /L:110 /P:US /F:" + target.string());
    EXPECT_EQ(r.code, 0) << r.out;
    const auto after = snapshot();
    for (const auto& [name, bytes] : after)
      EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << name << " changed or new";
    EXPECT_EQ(after.size(), before.size());
  }
}

}  // namespace
}  // namespace velor::navi
