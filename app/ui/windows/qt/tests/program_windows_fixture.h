// The program's windows as the window factory makes them at start-up, over
// fresh settings in a folder of the test's own and the sample tariff: the
// fixture of the tests that run the program's start as a user meets it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/mainsettings.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/xwutil.h"
#include "windows/program.h"
#include "windows/qt/busquedas_form.h"
#include "windows/qt/derechos_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi::qt {

// The windows a factory made gone, and the program state they leave behind
// (window references, news command, settings file, database) undone.
inline void FreeProgramWindows(std::unique_ptr<QtWindowFactory>& factory) {
  factory.reset();
  Windows() = AppWindows{};
  NewsCommand() = nullptr;
  std::remove(foundation::DefaultIniFileName().c_str());
  tariff::CloseDatabase();
  tariff::ResetTariffState();
}

class ProgramWindowsTest : public ui::qt::test::QtPlatformTest {
 protected:
  // The program's windows over fresh settings (`settings`, when given, are
  // the NAVI.INI they start from, `places` the window places stored beside
  // the program), as its start makes them.
  void Make(const std::string& settings = {}, const std::string& places = {}) {
    tariff::ResetTariffState();
    ResetStartup();
    SetApplicationTitle("dbVelor");
    MainSettings() = TMainSettings();
    std::remove(foundation::DefaultIniFileName().c_str());
    if (!places.empty()) testing::WriteFile(foundation::DefaultIniFileName(), places);
    foundation::SetIniFileName(dir_.path() + "NAVI.INI");
    std::remove((dir_.path() + "NAVI.INI").c_str());
    if (!settings.empty()) testing::WriteFile(dir_.path() + "NAVI.INI", settings);
    Startup().DataPath = std::string(VELOR_TARIFF_DATA) + "/sample/";
    OpenDataDatabase();
    factory_ = std::make_unique<QtWindowFactory>();
    factory_->CreateMainForm();
    NewsCommand() = [] {};  // no news at start
    factory_->CreateDataWindows();
  }
  void Free() { FreeProgramWindows(factory_); }
  // The start-up switches, then the main window shown as the message loop
  // shows it.
  void Start(std::vector<std::string> args) {
    foundation::TProgramArgs program_args(nullptr, args);
    WindowStartupActions actions(Main().Logic());
    actions.factory = factory_.get();
    RunStartupSwitches(program_args, actions);
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    QApplication::processEvents();
  }

  TMainForm& Main() { return *factory_->Main(); }
  TFPartidas& Texts() { return *factory_->Texts(); }
  TFDerechos& Duties() { return *factory_->Duties(); }
  TFBusquedas& Results() { return *dynamic_cast<TFBusquedas*>(Windows().results); }

  testing::TempDir dir_;
  std::unique_ptr<QtWindowFactory> factory_;
};

}  // namespace velor::navi::qt
