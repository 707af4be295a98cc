// What every Qt test program sets up the same way: one QApplication for the
// whole program (the offscreen platform comes from the test environment), a
// fixture with the Qt layer installed, and answering a modal dialog from the
// event loop it runs. Linking the object
// library that carries this also tells the leak checker of the sanitizer
// build to ignore fontconfig's caches.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

#include "ui/qt/qt_platform.h"

namespace velor::ui::qt::test {

// The program's QApplication, created on the first call and kept to the end
// (or to EndApp).
QApplication& App();
// Ends the program's QApplication as a host's end does (its loop returns,
// then it is destroyed), for a program whose last test is done. The web
// engine shuts down with it, in order: a program that left it to the exit
// would have the engine's threads still running while the libraries'
// objects are destroyed.
void EndApp();

// Runs `keys` on the modal dialog once it is up and active (polled from the
// event loop the dialog itself runs); with `over`, on the next modal dialog
// other than `over` (one that a modal window opens on top of itself).
void WhenModal(std::function<void(QWidget*)> keys, QWidget* over = nullptr);
// Disarms every WhenModal watch that has not fired: a watch that a test
// leaves armed (one re-armed after each box, say) must not answer, with the
// test's own variables gone, a box of a later test.
void DisarmModalWatches();

// Presses `key` with `mods` on `target` and closes the modal window it
// opens; true when one opened within `ms` (kWaitMs where one is to open,
// kQuietMs where none may). A key whose handler runs the modal window's
// own loop returns from the press once the window is closed.
bool KeyOpensModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, int ms);

// A test with the QApplication up and the Qt layer installed for its length.
class QtPlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { App(); }
  // Every fixture's end, whatever its own TearDown does.
  ~QtPlatformTest() override { DisarmModalWatches(); }
  QtPlatform platform;
};

}  // namespace velor::ui::qt::test
