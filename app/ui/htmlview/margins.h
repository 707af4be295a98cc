// The viewer's print margins and their settings: "HTMLLEFT", "HTMLTOP",
// "HTMLRIGHT" and "HTMLBOTTOM" of the current user's "DBVelor" section, in
// centimetres, stored as text with the locale's decimal separator.
#pragma once

#include <string>

namespace velor::navi {

struct HtmlPrintMargins {
  double left = 1;
  double top = 2.5;
  double right = 1;
  double bottom = 2;
};

// Margins above this many centimetres (or below 0) do not count as margins.
inline constexpr double kMaxMarginCm = 10;

// Each text replaced by its stored value when there is one, with every
// thousands separator of the stored text turned into the decimal separator.
void ReadHtmlPrintMargins(std::string& left, std::string& top, std::string& right,
                          std::string& bottom);
// Writes the four numbers formatted "%f" (two decimals).
void SaveHtmlPrintMargins(double left, double top, double right, double bottom);

// A margin text read with the process's decimal separator (blanks around it
// allowed) into `value`; false, `value` unchanged, when it is no number or
// lies outside 0..kMaxMarginCm.
bool ParseMargin(const std::string& text, double& value);

// Reads the stored margins into `margins` in the order left, right, top,
// bottom; the first text that is not a margin stops there with the warning
// box. The margins as they then stand are written back in every case.
void LoadHtmlPrintMargins(HtmlPrintMargins& margins);

}  // namespace velor::navi
