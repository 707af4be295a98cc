// The text at the foot of every printed sheet and of the program's windows:
// a setting of the deployment, fixed when the program is built.
#pragma once

#include <string>

namespace velor::navi {

// The footer text as Windows-1252 bytes.
const std::string& FooterText();

}  // namespace velor::navi
