// The main, results, texts and placeholder duties windows as Qt forms on the
// sample, made the way the program makes them, for the offscreen tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/qt/tests/qt_test_app.h"
#include "windows/qt/main_form.h"
#include "windows/qt/placeholders.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {

inline void Save(QWidget* w, const char* name) {
  std::string path = std::string(VELOR_SCREENS_DIR) + "/" + name;
  ASSERT_TRUE(w->grab().save(QString::fromStdString(path)));
  std::printf("screen %s\n", path.c_str());
}

class WindowsQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    tariff::ResetTariffState();
    ResetStartup();
    // One file per test: the tests of a program may run at once.
    ini_ = ::testing::TempDir() + "windows_qt_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    main_ = std::make_unique<TMainForm>();
    results_ = std::make_unique<TFBusquedas>();
    Windows().results = results_.get();
    texts_ = std::make_unique<TFPartidas>(*main_);
    Windows().texts = texts_.get();
    duties_ = std::make_unique<DutiesPlaceholder>(nullptr);
    Windows().duties = duties_.get();
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    Windows() = AppWindows{};
    duties_.reset();
    texts_.reset();
    results_.reset();
    main_.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    std::remove(ini_.c_str());
  }
  // Presses `key` on `target`; true when a modal window opened meanwhile
  // (it is closed with Esc).
  bool OpensModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
    bool opened = false;
    // One look, a moment later: from the modal's own loop when the key
    // opened one, else from the wait below.
    QTimer::singleShot(300, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = true;
        modal->close();
      }
    });
    QTest::keyClick(target, key, mods);
    QTest::qWait(400);
    return opened;
  }

  std::string ini_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFBusquedas> results_;
  std::unique_ptr<TFPartidas> texts_;
  std::unique_ptr<DutiesPlaceholder> duties_;
};

}  // namespace velor::navi::qt
