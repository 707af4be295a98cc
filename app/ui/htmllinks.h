// The links and forms of a note page, without a window: what the HTML
// viewer hands back to the note that made the page. Links are the raw text
// of each anchor's href (bytes as written, entities not decoded); a form's
// fields are "name=value" lines in document order, as the viewer posts
// them. Forms are read from "<form" to "</form>" whatever table cells lie
// between, so a form opened before a table and closed inside a cell keeps
// all its controls.
//
// Clicks are classified in the viewer's order: the link schemes (prefix
// ignoring case), then the chapter link (a capital "C" and 1 to 9 digits,
// nothing else), then the note that made the page (the link cut to 255).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velor::navi {

struct HtmlAnchor {
  std::string Href;  // raw attribute text
  std::string Text;  // the anchor's text with its tags left out
};

struct HtmlControl {
  enum Kind { kHidden, kText, kSelect, kSubmit, kCheck, kOther };
  Kind kind = kOther;
  std::string Name;
  std::string Value;     // text: typed or initial; select: the chosen option's value
  int MaxLength = -1;    // text: -1 without a limit
  bool Checked = false;  // kCheck: checkbox or radio button
  std::vector<std::string> OptionValues;  // select
  std::vector<std::string> OptionTexts;
  int Selected = -1;       // select: index of the chosen option
  // Where the control stands in the page: from the "<" of its tag to past
  // its ">" (a select: past "</select>", or to the tag that ended it).
  std::size_t Begin = 0;
  std::size_t End = 0;
};

struct HtmlForm {
  std::string Method;
  std::string Action;  // raw attribute text
  std::vector<HtmlControl> Controls;
};

class HtmlLinkModel {
 public:
  HtmlLinkModel() = default;
  explicit HtmlLinkModel(std::string_view html) { Load(html); }
  void Load(std::string_view html);

  const std::vector<HtmlAnchor>& Anchors() const { return anchors_; }
  const std::vector<HtmlForm>& Forms() const { return forms_; }

  // Types into text control `name` of form `form`, cut to its MaxLength.
  // False when there is no such control.
  bool SetText(std::size_t form, std::string_view name, std::string_view text);
  // Chooses option `index` of select `name`. False when out of range.
  bool Select(std::size_t form, std::string_view name, int index);
  // The fields posted by form `form` submitted with control `submitter`
  // (-1: none, as by Enter): hidden and text controls, each select's chosen
  // option, checked boxes, and the submitter when it has a name.
  std::vector<std::string> Fields(std::size_t form, int submitter = -1) const;

 private:
  std::vector<HtmlAnchor> anchors_;
  std::vector<HtmlForm> forms_;
};

// The scheme index of `link` (prefix ignoring case), or -1: the shell-link
// filter's own table (LinkSchemeOf in ui/shelllink.h).
int LinkScheme(std::string_view link);
// Whether `link` is a chapter link; then `chapter` holds its number.
bool IsChapterLink(std::string_view link, int* chapter = nullptr);

struct LinkRoute {
  enum Kind { kShell, kChapter, kNote, kNone };
  Kind kind = kNone;
  int scheme = -1;
  std::string target;  // kShell: what the shell gets; kChapter: "%2.2d"; kNote: the link cut to 255
};

// How the viewer handles a click on `link`; `to_note` when a note that
// answers links made the page.
LinkRoute ClassifyLink(std::string_view link, bool to_note);

}  // namespace velor::navi
