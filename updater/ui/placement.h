// Where an owned top-level window of the updater goes: centred over its
// owner's frame (an odd difference halved toward minus infinity), then kept
// inside the available area of the owner's screen (the work area holding
// the owner's centre, else the one it overlaps most, else the first).
#pragma once

#include <vector>

#include "ui/geometry.h"

namespace velor::updater::gui {

velor::ui::Point XPlaceOwned(velor::ui::Size size, const velor::ui::Rect& owner,
                             const std::vector<velor::ui::Rect>& work_areas);

}  // namespace velor::updater::gui
