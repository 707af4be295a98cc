// The event guard: an exception from a handler shows an error box captioned
// with the application title, and the handler's caller goes on.
#include "ui/xguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/exceptions.h"
#include "ui/headless/headless.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

TEST(EventGuard, ShowsTheMessageAndGoesOn) {
  ui::headless::Headless ui;
  SetApplicationTitle("navi32");
  int ran = 0;
  EXPECT_TRUE(Guarded([&] { ++ran; }));
  EXPECT_TRUE(ui.Dialogs().empty());

  ui.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  EXPECT_FALSE(Guarded([&] {
    ++ran;
    throw foundation::Exception("Fichero da\xF1" "ado");
  }));
  ui.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  EXPECT_FALSE(Guarded([] { throw std::out_of_range("vector"); }));
  EXPECT_EQ(ran, 2);
  ASSERT_EQ(ui.Dialogs().size(), 2u);
  EXPECT_EQ(ui.Dialogs()[0].caption, "navi32");
  EXPECT_EQ(ui.Dialogs()[0].text, "Fichero da\xF1" "ado");
  EXPECT_EQ(ui.Dialogs()[0].message.icon, ui::MessageIcon::Error);
  EXPECT_EQ(ui.Dialogs()[1].text, "vector");
}

}  // namespace
}  // namespace velor::navi
