/*
 * Chooses the screen area that goes with an owner's rectangle, then lets the shared centring
 * routine place the new window against both.
 */
#include "ui/placement.h"

#include <algorithm>
#include <cstdint>

namespace velor::updater::gui {

using velor::ui::Rect;

namespace {

std::int64_t Overlap(const Rect& a, const Rect& b) {
  const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

Rect OwnerArea(const Rect& owner, const std::vector<Rect>& areas) {
  // The shift rounds down for negative sums too: edges -4 and 1 give -2, where dividing by 2 would
  // give -1.
  const std::int64_t cx = (std::int64_t{owner.left} + owner.right) >> 1;
  const std::int64_t cy = (std::int64_t{owner.top} + owner.bottom) >> 1;
  for (const Rect& a : areas)
    if (cx >= a.left && cx < a.right && cy >= a.top && cy < a.bottom) return a;
  // No area holds the centre: a tie keeps the earlier area, and no overlap at all keeps the first.
  // `areas` must not be empty, which XPlaceOwned checks.
  const Rect* best = &areas.front();
  for (const Rect& a : areas)
    if (Overlap(a, owner) > Overlap(*best, owner)) best = &a;
  return *best;
}

}  // namespace

velor::ui::Point XPlaceOwned(velor::ui::Size size, const Rect& owner,
                             const std::vector<Rect>& work_areas) {
  const Rect area = work_areas.empty() ? owner : OwnerArea(owner, work_areas);
  return velor::ui::CentredInside(size, owner, area, velor::ui::Halving::Floor);
}

}  // namespace velor::updater::gui
