// Where the windows show their note documents: the shared note viewer
// ("FHtmlView", made at start-up) and the short-lived viewers some commands
// of the main window open. The program registers the Qt viewers; tests
// register a recorder. Every show is modal and returns once closed.
#pragma once

#include <string>

namespace velor::navi {

class NoteViewers {
 public:
  virtual ~NoteViewers() = default;
  // The shared viewer with links on and no search text.
  virtual void ShowText(const std::string& title, const std::string& html) = 0;
  // A new viewer owned by the main window; `links`: links not answered by a
  // note still go to the shell and chapter links to the search;
  // `selectable` false switches the text selection off.
  virtual void ShowDocument(const std::string& title, const std::string& html, bool links,
                            bool selectable) = 0;
  // The print margins read again into the shared viewer.
  virtual void ReloadPrintMargins() {}
};

// The registered viewers; nil while none (nothing is shown then).
NoteViewers* GetNoteViewers();
void SetNoteViewers(NoteViewers* viewers);

// A note document through the duties window's note display (the shared
// viewer while there is no duties window): the show-text callback of the
// note builders the main and texts windows call.
void ShowNoteThroughDuties(const std::string& title, const std::string& html);

}  // namespace velor::navi
