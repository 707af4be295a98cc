/*
 * Picks a clicked link's destination by trying the scheme test first, then the installed
 * classifier, then the to_note flag; the classifier and the search hook live in function-local
 * statics that the setters replace.
 */
#include "ui/htmlview/linkroute.h"

#include "ui/shelllink.h"

namespace velor::navi {
namespace {

ChapterClassifier& Classifier() {
  static ChapterClassifier classifier;
  return classifier;
}

ChapterSearchHook& SearchHook() {
  static ChapterSearchHook hook;
  return hook;
}

constexpr std::size_t kMaxNoteLink = 255;

}  // namespace

void SetChapterClassifier(ChapterClassifier classifier) { Classifier() = std::move(classifier); }

LinkRoute RouteLink(std::string_view link, bool to_note) {
  // A link with a scheme stops here, even when ShellLinkTarget gives nothing and the target stays
  // empty.
  if (LinkSchemeOf(link) != kNoScheme) {
    return {LinkRoute::Kind::Shell, ShellLinkTarget(link).value_or("")};
  }
  if (Classifier()) {
    if (std::optional<std::string> chapter = Classifier()(link)) {
      return {LinkRoute::Kind::Chapter, *chapter};
    }
  }
  if (to_note) {
    return {LinkRoute::Kind::Note, std::string(link.substr(0, kMaxNoteLink))};
  }
  return {LinkRoute::Kind::Viewer, std::string(link)};
}

void SetChapterSearchHook(ChapterSearchHook hook) { SearchHook() = std::move(hook); }

void RunChapterSearch(const std::string& chapter) {
  if (SearchHook()) SearchHook()(chapter);
}

}  // namespace velor::navi
