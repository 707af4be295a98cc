/*
 * Opens two modal dialogs from the main window and checks each while it is up. Both follow one
 * pattern: a handler is armed first, the opening call then runs until the handler rejects the
 * dialog, and a flag set in the handler proves that it ran.
 */
#include "windows/qt/tests/fixed_dialogs_fit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "ui/qt/tests/qt_test_app.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/tests/control_faults.h"

namespace velor::navi::qt {

void ExpectLookUpAndConfigurationFit(
    TMainForm& main, const std::function<void(QWidget&, const std::string&)>& shown) {
  using ui::qt::test::WhenModal;
  bool looked = false;
  WhenModal([&](QWidget* w) {
    auto* lookup = dynamic_cast<TLookUpPais*>(w);
    ASSERT_NE(lookup, nullptr);
    looked = true;
    QTest::keyClicks(lookup->Filter(), "Arg");
    QApplication::processEvents();
    EXPECT_TRUE(ControlFaults(*lookup).empty()) << "look-up" << Joined(ControlFaults(*lookup));
    if (shown) shown(*lookup, "lookup");
    lookup->reject();
  });
  main.PaisesClick();
  EXPECT_TRUE(looked);

  bool configured = false;
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    configured = true;
    // Filled before the page loop, so that the page with the margins is checked with text in them,
    // whichever page it is.
    for (const char* margin : {"ebSup", "ebIzq", "ebInf", "ebDer"})
      form->findChild<QLineEdit*>(margin)->setText(QStringLiteral("2.00"));
    for (int page = 0; page < form->TabSet()->count(); ++page) {
      form->TabSet()->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_TRUE(ControlFaults(*form).empty())
          << "configuration page " << page << Joined(ControlFaults(*form));
      // Pages count from 0, so the first is reported as config0.
      if (shown) shown(*form, "config" + std::to_string(page));
    }
    form->reject();
  });
  main.findChild<QAction*>("opcApp")->trigger();
  EXPECT_TRUE(configured);
}

}  // namespace velor::navi::qt
