/*
 * Keeps the settings record in a function-local static, built with its defaults on the first call.
 */
#include "mainsettings.h"

namespace velor::navi {

TMainSettings& MainSettings() {
  static TMainSettings settings;
  return settings;
}

}  // namespace velor::navi
