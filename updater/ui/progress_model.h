// What dialog 101 (the progress window) shows, as a pure model: the
// worker's messages applied in posting order, each with the values it
// carried when it was posted.
//
// Messages (ids as the window's private messages):
//   kMsgStepMarker  a new step began (the worker cleared XUPD_RANGE_SET):
//                   the next step or range message sets the bar's range
//   0x8001 status   `text` into the status line
//   0x8002 step     counter and bar from the carried `flags`, `received`
//                   and `length`
//   0x8003 range    `wparam` range, `lparam` position: the first one after
//                   a marker empties the counter, shows the bar and sets the
//                   range; the position is always set
//   0x8004          `wparam` 1: Cancel disabled, Close greyed; 0: both on
//   0x8005, 0x8006  backup / extraction animation (106 / 111)
//   0x8064          the start animation (104)
//   0x8065          stop the animation, end the window with OK
#pragma once

#include <cstdint>
#include <string>

namespace velor::updater::gui {

inline constexpr std::uint32_t kMsgStepMarker = 0x8000;
inline constexpr std::uint32_t kMsgStatusText = 0x8001;
inline constexpr std::uint32_t kMsgStep = 0x8002;
inline constexpr std::uint32_t kMsgRange = 0x8003;
inline constexpr std::uint32_t kMsgCancelState = 0x8004;
inline constexpr std::uint32_t kMsgBackup = 0x8005;
inline constexpr std::uint32_t kMsgExtract = 0x8006;
inline constexpr std::uint32_t kMsgStart = 0x8064;
inline constexpr std::uint32_t kMsgEnd = 0x8065;

// Animation ids (the program's own drawings); 0 none.
inline constexpr int kAnimStart = 104;
inline constexpr int kAnimBackup = 106;
inline constexpr int kAnimExtract = 111;

// Control ids of dialog 101.
inline constexpr int kIdAnimation = 1001;
inline constexpr int kIdStatus = 1002;
inline constexpr int kIdCounter = 1003;
inline constexpr int kIdBar = 1000;
inline constexpr int kIdCancel = 2;

struct ProgressMessage {
  std::uint32_t id = 0;
  std::uint32_t wparam = 0, lparam = 0;
  // Carried by a step message: XUPD_TRANSFER and XUPD_LENGTH_KNOWN of the
  // run flags, `received` and `contentLength`, as they were at the post.
  std::uint32_t flags = 0;
  std::uint32_t received = 0, length = 0;
  std::string text;  // status message: the cut text (raw bytes)
};

// A message without carried values.
inline ProgressMessage Message(std::uint32_t id, std::uint32_t wparam = 0,
                               std::uint32_t lparam = 0) {
  ProgressMessage m;
  m.id = id;
  m.wparam = wparam;
  m.lparam = lparam;
  return m;
}

// The counter text of a step: "%.0f de %.0f %s %lu%%" with a known length
// ("Kb" and 1024 when the length is above 1024, else "Bytes"; the
// percentage truncated, 0 for length 0), "%.0f %s" without one ("Kb" when
// `received` is above 1024); empty without a transfer.
std::string CounterText(bool transfer, bool length_known, std::uint32_t received,
                        std::uint32_t length);

class XProgressModel {
 public:
  // Applies one message; false for an id the window does not know.
  bool Apply(const ProgressMessage& m);

  const std::string& status() const { return status_; }    // raw bytes
  const std::string& counter() const { return counter_; }  // ASCII
  bool bar_shown() const { return bar_shown_; }
  // The bar's range and position as the widget takes them: values above
  // INT_MAX are scaled down by one power of two for both.
  int bar_max() const;
  int bar_pos() const;
  std::uint32_t range() const { return range_; }
  std::uint32_t position() const { return position_; }
  bool cancel_enabled() const { return cancel_enabled_; }
  bool close_greyed() const { return close_greyed_; }
  int animation() const { return animation_; }
  bool ended() const { return ended_; }
  bool range_set() const { return range_set_; }
  // Stops the animation (the user's cancel).
  void StopAnimation() { animation_ = 0; }

 private:
  int Scale() const;

  std::string status_;
  std::string counter_;
  bool bar_shown_ = false;
  std::uint32_t range_ = 0, position_ = 0;
  bool range_set_ = false;  // this step's range is set (since the last marker)
  bool cancel_enabled_ = true;
  bool close_greyed_ = false;
  int animation_ = 0;
  bool ended_ = false;
};

}  // namespace velor::updater::gui
