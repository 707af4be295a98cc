// The event guard: an exception escaping a handler becomes an error box
// captioned with the application title; the handler's caller goes on.
#include "ui/xguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/dialogs.h"
#include "ui/headless/headless.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using ui::headless::Answer;
using ui::headless::Headless;

TEST(Guarded, ShowsTheMessageOfAnEscapingException) {
  Headless ui;
  SetApplicationTitle("Velor");
  int ran = 0;
  EXPECT_TRUE(Guarded([&] { ++ran; }));
  EXPECT_TRUE(ui.Dialogs().empty());

  ui.Queue(Answer::Result(ui::IDOK));
  EXPECT_FALSE(Guarded([&] {
    ++ran;
    throw std::runtime_error("Imposible leer");
  }));
  EXPECT_EQ(ran, 2);
  ASSERT_EQ(ui.Dialogs().size(), 1u);
  EXPECT_EQ(ui.Dialogs()[0].caption, "Velor");
  EXPECT_EQ(ui.Dialogs()[0].text, "Imposible leer");
  EXPECT_EQ(ui.Dialogs()[0].message.icon, ui::MessageIcon::Error);
  SetApplicationTitle("navi32");
}

}  // namespace
}  // namespace velor::navi
