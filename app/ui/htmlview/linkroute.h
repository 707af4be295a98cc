// Where a clicked link of a viewer's page goes: the desktop's opener (web
// and celex/norvik links, through ShellLinkTarget), the main window's
// chapter search, the note that made the page, or the viewer itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velor::navi {

struct LinkRoute {
  enum class Kind {
    Shell,    // a scheme link: handled; `target` opens when not empty
    Chapter,  // a chapter link: the window closes, `target` is searched
    Note,     // to the note's link operation, `target` cut to 255
    Viewer,   // not handled: an in-page jump or nothing
  };
  Kind kind = Kind::Viewer;
  std::string target;
};

// The chapter-link classifier: the chapter's number text when `link` is a
// chapter link of the tariff index, else nullopt. The link-and-form model
// installs it; without one no link is a chapter link.
using ChapterClassifier = std::function<std::optional<std::string>(std::string_view link)>;
void SetChapterClassifier(ChapterClassifier classifier);

// Routes `link` for a viewer whose page came from a note that answers links
// (`to_note`) or not.
LinkRoute RouteLink(std::string_view link, bool to_note);

// The chapter search the main window runs for a chapter link (it binds
// TMainForm.SearchFor); nothing happens while none is bound.
using ChapterSearchHook = std::function<void(const std::string& chapter)>;
void SetChapterSearchHook(ChapterSearchHook hook);
void RunChapterSearch(const std::string& chapter);

}  // namespace velor::navi
