/*
 * Keeps one search callback for the whole program, created on first use, so binding works at any
 * time.
 */
#include "ui/htmlview/chaptersearch.h"

namespace velor::navi {
namespace {

ChapterSearchHook& Hook() {
  static ChapterSearchHook hook;
  return hook;
}

}  // namespace

void SetChapterSearchHook(ChapterSearchHook hook) { Hook() = std::move(hook); }

void RunChapterSearch(const std::string& chapter) {
  if (Hook()) Hook()(chapter);
}

}  // namespace velor::navi
