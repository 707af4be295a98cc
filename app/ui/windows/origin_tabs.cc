/*
 * Keeps which origin pages are visible and which one is current. Both ways of loading a whole set
 * of switches fall back to showing every page when none is on.
 */
#include "ui/windows/origin_tabs.h"

#include "tariff/origins.h"

namespace velor::navi {

// A page's index is also its group number, so the two counts must agree.
static_assert(OriginTabs::kCount == tariff::kOriginGroupCount);

OriginTabs::OriginTabs() { visible_.fill(true); }

bool OriginTabs::AnyHidden() const {
  for (bool on : visible_)
    if (!on) return true;
  return false;
}

bool OriginTabs::Select(int page) {
  if (!Visible(page)) return false;
  current_ = page;
  return true;
}

int OriginTabs::FirstVisible() const {
  for (int i = 0; i < kCount; ++i)
    if (visible_[i]) return i;
  return -1;
}

int OriginTabs::Step(int direction) const {
  if (FirstVisible() < 0) return -1;
  int page = current_;
  for (int n = 0; n < kCount; ++n) {
    // Going back adds kCount - 1 so that the remainder cannot be negative: from page 0, (0 + 6) %
    // 7 is 6.
    page = (page + (direction < 0 ? kCount - 1 : 1)) % kCount;
    if (visible_[page]) return page;
  }
  return current_;
}

void OriginTabs::Load(const Flags& switches) {
  visible_ = switches;
  if (FirstVisible() < 0) visible_.fill(true);
}

int OriginTabs::FirstShowPage() const {
  return Visible(tariff::kGroupTER) ? tariff::kGroupTER : FirstVisible();
}

void OriginTabs::ShowCountryGroups(bool cee_visible, const Flags& has_group) {
  visible_ = has_group;
  // Replaces the country's own flag for group 0.
  visible_[0] = cee_visible;
  if (FirstVisible() < 0) visible_.fill(true);
  if (!Visible(current_)) current_ = FirstVisible();
}

}  // namespace velor::navi
