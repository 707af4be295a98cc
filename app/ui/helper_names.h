// The names of the helper programs that lie in navi32's folder beside it.
#pragma once

namespace velor::navi {

inline constexpr const char* kUpdaterName = "updater";     // the online updater
inline constexpr const char* kUpdaterCopyName = "updtmp";  // the copy of it that runs
inline constexpr const char* kNotifierName = "bellman";    // the news notifier

}  // namespace velor::navi
