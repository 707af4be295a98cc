// The page's vertical scroll bar as the page sees it: shown or hidden, its
// range and its position. The host mirrors it on a real bar and reports the
// user's moves back to the page (TObjectPage::ScrollBarMoved); positions the
// page sets itself never come back as moves.
#pragma once

namespace velor::navi {

struct TObjectPageScroll {
  bool Visible = false;  // created hidden
  int Min = 0;
  int Max = 100;
  int Position = 0;
  int LargeChange = 1;  // one page: the number of rows shown
  friend bool operator==(const TObjectPageScroll&, const TObjectPageScroll&) = default;
};

}  // namespace velor::navi
