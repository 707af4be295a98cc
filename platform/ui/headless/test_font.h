// The headless implementation's one font: every face name gives the same
// metrics, so tests can compute what a window measures. With
//   px = |size| x dpi / 72, rounded half up, at least 1, at most 32767
// the metrics are
//   tmAscent = px, tmDescent = (px + 2) / 4, tmHeight = ascent + descent,
//   tmExternalLeading = (px + 4) / 8,
//   advance: narrow bytes (blank ! ' ( ) , - . / : ; I [ ] ` f i j l r t |)
//   (px + 2) / 4; wide bytes (% @ M W m w) (3 px + 2) / 4; every other byte
//   (px + 1) / 2; each at least 1, bold adds 1 to every advance;
//   tmAveCharWidth = the ordinary advance, tmMaxCharWidth = the wide one.
// So "MS Sans Serif" 8 at 96 dpi: px 11, tmHeight 14, leading 1, advances
// 3 / 6 / 8; Arial 10 at 96 dpi: px 13, tmHeight 16, leading 2, 3 / 7 / 10.
#pragma once

#include "ui/font.h"

namespace velor::ui::headless {

FontMetrics TestFontMetrics(const Font& font, int dpi);

}  // namespace velor::ui::headless
