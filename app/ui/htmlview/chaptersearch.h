// The chapter search a chapter link of a document starts: the main window
// binds it to its search for a typed text; tests bind a recorder.
#pragma once

#include <functional>
#include <string>

namespace velor::navi {

using ChapterSearchHook = std::function<void(const std::string& chapter)>;
// Binds the search (an empty hook unbinds it).
void SetChapterSearchHook(ChapterSearchHook hook);
// Searches for `chapter` ("05"); nothing while no search is bound.
void RunChapterSearch(const std::string& chapter);

}  // namespace velor::navi
