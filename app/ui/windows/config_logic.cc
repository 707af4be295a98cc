/*
 * Works out, without touching a window, which keys a margin edit takes, what numbers its texts
 * give and what applying the origin boxes changes. The functions share no state. ApplyOrigins only
 * returns a plan, which its caller carries out, so a refusal leaves nothing half applied.
 */
#include "windows/config_logic.h"

#include "foundation/routines.h"

namespace velor::navi {

bool MarginKeyAccepted(std::string_view text, int caret, char key, char separator) {
  const bool sign = key == '+' || key == '-';
  if (key == kBackspace || (key >= '0' && key <= '9')) return true;
  if (!sign && key != separator) return false;
  // A sign after the first place, or a text starting with the separator,
  // is already wrong: nothing more of these keys goes in.
  if (text.find_first_of("+-", 1) != std::string_view::npos) return false;
  if (!text.empty() && text.front() == separator) return false;
  if (sign && caret != 0) return false;
  if (key == separator && caret == 0) return false;
  // A separator or sign goes in once: "2.5" takes no second '.'.
  return text.find(key) == std::string_view::npos;
}

MarginValues ConvertMargins(const MarginTexts& t) {
  MarginValues v;
  v.left = foundation::StrToFloat(t.left);
  v.top = foundation::StrToFloat(t.top);
  v.right = foundation::StrToFloat(t.right);
  v.bottom = foundation::StrToFloat(t.bottom);
  return v;
}

OriginApply ApplyOrigins(const OriginBoxes& boxes, int current_tab, bool transfer_mode) {
  OriginApply out;
  if (transfer_mode) return out;
  std::array<bool, kOriginCount> visible{};
  int first = -1;
  for (int i = 0; i < kOriginCount; ++i) {
    // A box that is checked but disabled counts as hidden.
    visible[i] = boxes.checked[i] && boxes.enabled[i];
    if (visible[i] && first < 0) first = i;
  }
  if (first < 0) {
    out.refused = true;
    return out;
  }
  const bool current_ok = current_tab >= 0 && current_tab < kOriginCount && visible[current_tab];
  // With only boxes 2 and 4 on and tab 0 current, tab 2 is selected; a current tab that stays
  // visible is kept.
  if (!current_ok) out.select_tab = first;
  out.visible = visible;
  // Disabled boxes write nothing, so their stored switches survive the apply.
  for (int i = 0; i < kOriginCount; ++i)
    if (boxes.enabled[i]) out.writes.emplace_back(kOriginKeys[i], boxes.checked[i] ? 1 : 0);
  if (boxes.enabled[0]) out.cee_visible = boxes.checked[0];
  return out;
}

}  // namespace velor::navi
