/*
 * Turns progress messages into the state the window shows: status line, counter, bar, buttons and
 * animation. Apply changes that state one message at a time, and bar_max and bar_pos scale the
 * bar's values on reading. The flag range_set_ links the messages: a marker clears it, and the
 * next range message or transfer step with a known length sets the bar's range and raises it
 * again.
 */
#include "ui/progress_model.h"

#include <climits>
#include <cstdio>

#include "state.h"

namespace velor::updater::gui {

std::string CounterText(bool transfer, bool length_known, std::uint32_t received,
                        std::uint32_t length) {
  if (!transfer) return {};
  char text[96];
  if (length_known) {
    const bool kb = length > 1024;
    const std::uint32_t divisor = kb ? 1024 : 1;
    // The percentage comes from the undivided byte counts, while the Kb figures drop their
    // fraction: 1536 of 2048 reads "1 de 2 Kb 75%".
    const unsigned long percent =
        length == 0 ? 0 : static_cast<unsigned long>(static_cast<double>(received) * 100.0 / length);
    std::snprintf(text, sizeof text, "%.0f de %.0f %s %lu%%",
                  static_cast<double>(received / divisor), static_cast<double>(length / divisor),
                  kb ? "Kb" : "Bytes", percent);
  } else {
    const bool kb = received > 1024;
    std::snprintf(text, sizeof text, "%.0f %s", static_cast<double>(received / (kb ? 1024 : 1)),
                  kb ? "Kb" : "Bytes");
  }
  return text;
}

int XProgressModel::Scale() const {
  // The shift depends on the range alone and serves both values, so their proportion holds: range
  // 3000000000 gives shift 1 and a bar maximum of 1500000000.
  int shift = 0;
  while ((range_ >> shift) > static_cast<std::uint32_t>(INT_MAX)) ++shift;
  return shift;
}

int XProgressModel::bar_max() const { return static_cast<int>(range_ >> Scale()); }
int XProgressModel::bar_pos() const { return static_cast<int>(position_ >> Scale()); }

bool XProgressModel::Apply(const ProgressMessage& m) {
  switch (m.id) {
    case kMsgStepMarker:
      range_set_ = false;
      return true;
    case kMsgStatusText:
      status_ = m.text;
      return true;
    case kMsgStep:
      if (!(m.flags & XUPD_TRANSFER)) {
        range_ = position_ = 0;
        counter_.clear();
        return true;
      }
      if (m.flags & XUPD_LENGTH_KNOWN) {
        // Until the next marker, further steps with a known length move the position and the
        // counter but leave the range alone.
        if (!range_set_) {
          range_set_ = true;
          bar_shown_ = true;
          range_ = m.length;
          position_ = 0;
        }
        position_ = m.received;
      }
      counter_ = CounterText(true, m.flags & XUPD_LENGTH_KNOWN, m.received, m.length);
      return true;
    case kMsgRange:
      if (!range_set_) {
        counter_.clear();
        range_set_ = true;
        bar_shown_ = true;
        range_ = m.wparam;
      }
      position_ = m.lparam;
      return true;
    case kMsgCancelState:
      cancel_enabled_ = m.wparam == 0;
      close_greyed_ = m.wparam != 0;
      return true;
    case kMsgBackup:
      animation_ = kAnimBackup;
      return true;
    case kMsgExtract:
      animation_ = kAnimExtract;
      return true;
    case kMsgStart:
      animation_ = kAnimStart;
      return true;
    case kMsgEnd:
      animation_ = 0;
      ended_ = true;
      return true;
    default:
      return false;
  }
}

}  // namespace velor::updater::gui
