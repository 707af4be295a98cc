// The configuration dialog's logic free of the window system: the margin
// edits' key filter and the apply of the origin boxes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velor::navi {

inline constexpr char kBackspace = '\b';

// Whether a margin edit takes `key` typed with the caret at `caret` into
// `text`; `separator` is the locale's decimal separator.
bool MarginKeyAccepted(std::string_view text, int caret, char key, char separator);

inline constexpr int kOriginCount = 7;
// The keys of the origin tabs 0..6 in the section built from "ORIGENES".
inline constexpr std::array<const char*, kOriginCount> kOriginKeys = {
    "CEE", "EFTA", "MEDIT", "LOME", "TER", "SPG", "SPGPMD"};

struct OriginBoxes {
  std::array<bool, kOriginCount> checked{};
  std::array<bool, kOriginCount> enabled{};
};

struct OriginApply {
  bool refused = false;  // no box checked and enabled: nothing applies
  // Everything below is empty in Transfer mode or on a refusal.
  std::optional<int> select_tab;  // the tab to select before the visibility pass
  std::optional<std::array<bool, kOriginCount>> visible;
  std::vector<std::pair<std::string, int>> writes;  // key of "ORIGENES", value
  std::optional<bool> cee_visible;
};

// The four margin edits' texts, in centimetres.
struct MarginTexts {
  std::string top, left, bottom, right;
};
struct MarginValues {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// The margins as numbers under the locale's decimal separator, converted
// left, top, right, bottom; a text that is no number raises the
// foundation's EConvertError.
MarginValues ConvertMargins(const MarginTexts& texts);

// What applying the origin boxes does to the duties window showing
// `current_tab`; outside Transfer mode only.
OriginApply ApplyOrigins(const OriginBoxes& boxes, int current_tab, bool transfer_mode);

}  // namespace velor::navi
