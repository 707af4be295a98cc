/*
 * Checks the text of the progress counter and how the progress model turns messages into bar
 * range, position, status, cancel state and animation. Messages go in one at a time through Apply,
 * and the outcome is read back through accessors. The model carries state from one message to the
 * next: a step marker opens it to a new range, and until then the range already set stays.
 */
#include "ui/progress_model.h"

#include <gtest/gtest.h>

#include "state.h"

namespace velor::updater::gui {
namespace {

// A known length picks the unit, bytes up to 1024 and Kb above; without one the received count
// picks it. Kb are divided by 1024 and cut, so 1023 of 2048 shows 0 of 2. For the largest body the
// percentage needs more than 32 bits on the way, as 0xFFFFFFFF * 100 does not fit in them.
TEST(ProgressCounterTest, TextForEachKindOfBody) {
  struct Case {
    const char* shows;
    bool transfer, known;
    std::uint32_t received, length;
    const char* text;
  } cases[] = {
      {"a length of 1024 counts in bytes", true, true, 512, 1024, "512 de 1024 Bytes 50%"},
      {"a length above 1024 counts in Kb", true, true, 1025, 1025, "1 de 1 Kb 100%"},
      {"Kb are whole, the percentage truncated", true, true, 1023, 2048, "0 de 2 Kb 49%"},
      {"one third", true, true, 1, 3, "1 de 3 Bytes 33%"},
      {"length 0 gives 0%", true, true, 0, 0, "0 de 0 Bytes 0%"},
      {"no length: 1500 bytes are 1 Kb", true, false, 1500, 0xFFFFFFFF, "1 Kb"},
      {"no length: 1024 bytes stay bytes", true, false, 1024, 0xFFFFFFFF, "1024 Bytes"},
      {"the largest body", true, true, 0xFFFFFFFF, 0xFFFFFFFF, "4194303 de 4194303 Kb 100%"},
      {"no transfer: empty", false, true, 10, 10, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, CounterText(c.transfer, c.known, c.received, c.length)) << c.shows;
}

ProgressMessage Step(std::uint32_t received, std::uint32_t length, bool known = true) {
  ProgressMessage m = Message(kMsgStep);
  m.flags = XUPD_TRANSFER | (known ? std::uint32_t{XUPD_LENGTH_KNOWN} : 0u);
  m.received = received;
  m.length = length;
  return m;
}

ProgressMessage Range(std::uint32_t range, std::uint32_t pos) {
  return Message(kMsgRange, range, pos);
}

TEST(ProgressModelTest, EachStepTakesItsOwnRangeAfterItsMarker) {
  XProgressModel m;
  EXPECT_FALSE(m.bar_shown());
  // A download: the first step sets the range, later ones only move.
  m.Apply(Step(100, 4096));
  m.Apply(Step(2000, 4096));
  EXPECT_TRUE(m.bar_shown());
  EXPECT_EQ(4096u, m.range());
  EXPECT_EQ(2000u, m.position());
  EXPECT_EQ("1 de 4 Kb 48%", m.counter());
  // A stale position of the old step before the marker does not become
  // the next step's range.
  m.Apply(Range(0, 3000));
  EXPECT_EQ(4096u, m.range());
  m.Apply(Message(kMsgStepMarker));
  m.Apply(Range(7, 0));
  // The range of 7 has used up the marker, so this message moves the position and leaves the range
  // alone.
  m.Apply(Range(0, 3));
  EXPECT_EQ(7u, m.range());
  EXPECT_EQ(3u, m.position());
  EXPECT_EQ("", m.counter()) << "the range empties the counter";
  // A body without a length counts but leaves the bar alone.
  m.Apply(Message(kMsgStepMarker));
  m.Apply(Step(1500, 0xFFFFFFFF, false));
  EXPECT_EQ("1 Kb", m.counter());
  EXPECT_EQ(7u, m.range());
  // No transfer: empty bar and counter.
  ProgressMessage none = Message(kMsgStep);
  m.Apply(none);
  EXPECT_EQ(0u, m.range());
  EXPECT_EQ(0u, m.position());
  EXPECT_EQ("", m.counter());
}

TEST(ProgressModelTest, StatusCancelAndAnimations) {
  XProgressModel m;
  ProgressMessage status = Message(kMsgStatusText);
  status.text = "Descargando";
  m.Apply(status);
  EXPECT_EQ("Descargando", m.status());
  EXPECT_TRUE(m.cancel_enabled());
  // The value 1 closes cancelling: cancel is disabled and close turns grey together, and 0 undoes
  // both.
  m.Apply(Message(kMsgCancelState, 1));
  EXPECT_FALSE(m.cancel_enabled());
  EXPECT_TRUE(m.close_greyed());
  m.Apply(Message(kMsgCancelState, 0));
  EXPECT_TRUE(m.cancel_enabled());
  EXPECT_FALSE(m.close_greyed());
  struct {
    std::uint32_t id;
    int animation;
  } plays[] = {{kMsgStart, 104}, {kMsgBackup, 106}, {kMsgExtract, 111}, {kMsgEnd, 0}};
  for (auto p : plays) {
    EXPECT_TRUE(m.Apply(Message(p.id)));
    EXPECT_EQ(p.animation, m.animation()) << std::hex << p.id;
  }
  EXPECT_TRUE(m.ended());
  // An id the model does not know is answered with false.
  EXPECT_FALSE(m.Apply(Message(0x8099)));
}

TEST(ProgressModelTest, RangeBeyondIntMaxIsScaledByAPowerOfTwo) {
  XProgressModel m;
  // One halving brings 0xFFFFFFFF down to 0x7FFFFFFF. The position has to take the same shift,
  // 0x80000000 to 0x40000000, or the bar would show the wrong share.
  m.Apply(Step(0x80000000u, 0xFFFFFFFFu));
  EXPECT_EQ(0x7FFFFFFF, m.bar_max());
  EXPECT_EQ(0x40000000, m.bar_pos());
  XProgressModel small;
  small.Apply(Range(1000, 10));
  EXPECT_EQ(1000, small.bar_max());
  EXPECT_EQ(10, small.bar_pos());
}

}  // namespace
}  // namespace velor::updater::gui
