// The sample opened for the window logic's tests on the headless platform,
// with a settings file of the test's own: recording stand-ins of the texts,
// results and duties windows registered for the main window's logic, and a
// duty record with the entries of a code's origin group found by their text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dblayer/dbui.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "tariff/dutyrecord.h"
#include "tariff/search.h"
#include "tariff/tests/tariff_fixture.h"
#include "windows/app_windows.h"
#include "windows/main_window.h"
#include "windows/startup.h"

namespace velor::navi::test {

inline std::string KeyOf(const std::string& digits, char marker = ' ') {
  std::string key = digits;
  key.resize(10, ' ');
  return key + marker;
}

// The calls every stand-in makes, in one list.
using CallLog = std::vector<std::string>;

class FakeTexts : public TextsView {
 public:
  explicit FakeTexts(CallLog& log) : log_(log) {}
  void GotoCode(const char* key) override {
    log_.push_back("texts.goto " + tariff::CodeKeyText(key));
    std::memset(current, 0, sizeof current);
    std::memcpy(current, key, std::strlen(key) < 12 ? std::strlen(key) : 11);
  }
  void GetCurrentCode(tariff::TCodeKey& key) override { std::memcpy(key, current, sizeof key); }
  void Show() override {
    log_.push_back("texts.show");
    visible = true;
  }
  void Close() override {
    log_.push_back("texts.close");
    visible = false;
  }
  bool Visible() const override { return visible; }
  void EnableSearchButtons(bool p, bool n) override {
    log_.push_back(std::string("texts.buttons ") + (p ? "1" : "0") + (n ? "1" : "0"));
  }
  void ReloadSettings() override {}
  void ShowAdditionalInfo() override { log_.push_back("texts.info"); }
  void PrintChapter(const char* key, bool silent) override {
    log_.push_back("texts.printChapter " + tariff::CodeKeyText(key) + (silent ? " silent" : ""));
  }
  void PrintHeading(const char* key, bool silent) override {
    log_.push_back("texts.printHeading " + tariff::CodeKeyText(key) + (silent ? " silent" : ""));
  }
  tariff::TCodeKey current = {};
  bool visible = false;

 private:
  CallLog& log_;
};

class FakeResults : public ResultsView {
 public:
  explicit FakeResults(CallLog& log) : log_(log) {}
  tariff::TCustomSearch& Search() override { return *search; }
  void SetReturnCode(const char*) override {}
  void SetReturnOnClose(bool on) override {
    log_.push_back(std::string("results.returnOnClose ") + (on ? "1" : "0"));
  }
  void SetStatusText(std::string_view text) override { status = std::string(text); }
  void ShowResults() override { log_.push_back("results.fill"); }
  void RunChange() override {}
  void RefreshList() override {}
  void Deactivate() override {}
  void Show() override {
    log_.push_back("results.show");
    visible = true;
  }
  void Close() override {
    log_.push_back("results.close");
    visible = false;
  }
  bool Visible() const override { return visible; }
  std::unique_ptr<tariff::TDBSearch> search;  // made once the database is open
  std::string status;
  bool visible = false;

 private:
  CallLog& log_;
};

class FakeDuties : public DutiesView {
 public:
  explicit FakeDuties(CallLog& log) : log_(log) {}
  bool Visible() const override { return visible; }
  bool Active() const override { return false; }
  void Show() override {
    log_.push_back("duties.show");
    visible = true;
  }
  void ShowCode(const char* key) override {
    log_.push_back("duties.code " + tariff::CodeKeyText(key));
  }
  void Close() override {
    log_.push_back("duties.close");
    visible = false;
  }
  void PostClose() override { log_.push_back("duties.postClose"); }
  void SetCanaryMode(bool) override {}
  bool CanaryMode() const override { return true; }
  bool TariffButtonEnabled() const override { return tariff_button; }
  void ClickTariffButton() override { log_.push_back("duties.tariff"); }
  void Previous() override {}
  void Next() override {}
  void ShowNoteDocument(const std::string& title, const std::string& html) override {
    log_.push_back("duties.note " + title);
    note_html = html;
  }
  void ClickReport() override {}
  bool visible = false;
  bool tariff_button = false;
  std::string note_html;

 private:
  CallLog& log_;
};

class RecordingHost : public MainFormHost {
 public:
  void SetStayOnTop(bool on) override { on_top = on; }
  bool on_top = false;
};

// The sample (or `variant_`, set before SetUp) open, the stand-ins
// registered, a settings file of the test's own and a scripted prompt.
class SampleWindows : public tariff::TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    ResetStartup();
    MainSettings() = TMainSettings();
    ini_ = ::testing::TempDir() + "navi_windows_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase(tariff::DataDir(variant_).c_str());
    results_.search = std::make_unique<tariff::TDBSearch>();
    Windows() = AppWindows{&texts_, &results_, &duties_};
    main_ = std::make_unique<MainWindow>(prompt_, host_);
    der_ = std::make_unique<tariff::TDBDer>();
  }
  void TearDown() override {
    der_.reset();
    main_.reset();
    Windows() = AppWindows{};
    results_.search.reset();
    TariffDatabase::TearDown();
    ResetStartup();
    std::remove(ini_.c_str());
  }
  // Another tariff of the test data (a folder under VELOR_TARIFF_DATA).
  void OpenVariant(const std::string& name) {
    results_.search.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/" + name + "/").c_str());
    results_.search = std::make_unique<tariff::TDBSearch>();
  }
  void WriteIni(const std::string& contents) { std::ofstream(ini_, std::ios::trunc) << contents; }
  std::string ReadIniValue(const std::string& section, const std::string& key) {
    foundation::TXIniFile ini(ini_);
    return ini.ReadString(section, key, "<none>");
  }
  // Reads the code's duties; fails the test when the code is missing.
  tariff::TVaskOrig& Group(const char* digits, int group) {
    EXPECT_TRUE(der_->FindKey(tariff::CodeKeyOf(digits).c_str())) << digits;
    return der_->OrigGroup(group);
  }
  // The entry of the group whose shown text is `text`; nil when none.
  static const tariff::TVaskDer* Entry(const tariff::TVaskOrig& group, const std::string& text) {
    for (const tariff::TVaskDerFull* e : group.All())
      if (e->Der().GetText() == text) return &e->Der();
    return nullptr;
  }

  const char* variant_ = "sample";
  CallLog log_;
  FakeTexts texts_{log_};
  FakeResults results_{log_};
  FakeDuties duties_{log_};
  RecordingHost host_;
  ScriptedComboEditPrompt prompt_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<tariff::TDBDer> der_;  // the duty record of Group
  std::string ini_;
};

inline std::string Join(const CallLog& log) {
  std::string out;
  for (const std::string& s : log) out += (out.empty() ? "" : "|") + s;
  return out;
}

}  // namespace velor::navi::test
