/*
 * Reads a page in one forward pass into anchors, forms and controls, then lets a caller fill the
 * controls in and collect what a form would post. ReadTag cuts out one tag and moves the position
 * past it; Load acts on the tag's name and tracks the open anchor, form, select and option.
 * SetText and Select change the stored controls and Fields reads their current state, so changes
 * must come before it. A new Load discards the earlier results, typed values included. The link
 * functions at the end keep no state.
 */
#include "ui/htmllinks.h"

#include <cctype>
#include <charconv>

#include "ui/shelllink.h"

namespace velor::navi {

namespace {

constexpr std::size_t kNoteLinkLimit = 255;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// accented Windows-1252 bytes become where char is signed.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

struct Attribute {
  std::string name;  // lower case
  std::string value;
  bool has_value = false;
};

// Find compares exactly, so callers pass lower-case names; of a repeated attribute the first wins.
// Value gives an empty string for an absent attribute as well as for an empty one, so code that
// must tell them apart calls Find.
struct Tag {
  std::string name;  // lower case, "/" first for a closing tag
  std::vector<Attribute> attributes;
  const Attribute* Find(std::string_view n) const {
    for (const Attribute& a : attributes)
      if (a.name == n) return &a;
    return nullptr;
  }
  std::string Value(std::string_view n) const {
    const Attribute* a = Find(n);
    return a ? a->value : std::string();
  }
};

// Reads the tag that begins at html[at] == '<'; `at` moves past its '>'
// (or to the end of an unclosed tag).
Tag ReadTag(std::string_view html, std::size_t& at) {
  Tag tag;
  std::size_t i = at + 1;
  // A slash is taken into the name only as its first character: "</A>" gives "/a", while "<br/>"
  // gives "br".
  while (i < html.size() && !IsBlank(html[i]) && html[i] != '>' &&
         !(html[i] == '/' && !tag.name.empty()))
    tag.name += Lower(html[i++]);
  while (i < html.size() && html[i] != '>') {
    if (IsBlank(html[i]) || html[i] == '/') {
      ++i;
      continue;
    }
    Attribute a;
    while (i < html.size() && !IsBlank(html[i]) && html[i] != '>' && html[i] != '=')
      a.name += Lower(html[i++]);
    while (i < html.size() && IsBlank(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && IsBlank(html[i])) ++i;
      a.has_value = true;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        // A quoted value may hold blanks and ">", so it runs to the same quote mark; without a
        // closing one it takes the rest of the page.
        const std::size_t end = html.find(quote, i);
        const std::size_t stop = end == std::string_view::npos ? html.size() : end;
        a.value = std::string(html.substr(i, stop - i));
        i = stop == html.size() ? stop : stop + 1;
      } else {
        while (i < html.size() && !IsBlank(html[i]) && html[i] != '>') a.value += html[i++];
      }
    }
    if (a.name.empty()) {
      ++i;
      continue;
    }
    tag.attributes.push_back(std::move(a));
  }
  at = i < html.size() ? i + 1 : html.size();
  return tag;
}

// Reads the leading digits and ignores what follows them: "10px" gives 10. Empty, negative or
// overflowing text gives the fallback.
int Number(const std::string& text, int fallback) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && v >= 0 ? v : fallback;
}

}  // namespace

void HtmlLinkModel::Load(std::string_view html) {
  anchors_.clear();
  forms_.clear();
  HtmlForm* form = nullptr;
  long anchor = -1;
  // The open select as indices: controls added while it is open move it.
  long select_form = -1, select_index = -1;
  const auto open_select = [&]() -> HtmlControl* {
    if (select_form < 0) return nullptr;
    return &forms_[static_cast<std::size_t>(select_form)]
                .Controls[static_cast<std::size_t>(select_index)];
  };
  bool in_option = false;
  bool option_has_value = false;
  std::string option_text;

  // The option's value was added when its tag opened and its text is added here, which keeps both
  // lists equally long once the option is closed. Without a value attribute the trimmed text
  // serves as the value too: "<option> Red" gives "Red" for both.
  const auto end_option = [&] {
    HtmlControl* select = open_select();
    if (!in_option || !select) return;
    select->OptionTexts.push_back(Trim(option_text));
    if (!option_has_value) select->OptionValues.back() = Trim(option_text);
    in_option = false;
  };
  // end_option runs first because it may still replace the last value, which is then copied into
  // Value. If no option was marked, the first is chosen; a select without options keeps Selected
  // at -1. With no select open nothing changes, so callers need no test.
  const auto end_select = [&](std::size_t at) {
    end_option();
    HtmlControl* select = open_select();
    if (select) select->End = at;
    if (select && select->Selected < 0 && !select->OptionValues.empty()) select->Selected = 0;
    if (select && select->Selected >= 0)
      select->Value = select->OptionValues[static_cast<std::size_t>(select->Selected)];
    select_form = select_index = -1;
    in_option = false;
  };

  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      const std::size_t next = html.find('<', i);
      const std::size_t stop = next == std::string_view::npos ? html.size() : next;
      const std::string_view text = html.substr(i, stop - i);
      if (anchor >= 0) anchors_[static_cast<std::size_t>(anchor)].Text.append(text);
      if (in_option) option_text.append(text);
      i = stop;
      continue;
    }
    // Comments are skipped whole, so tags inside them create no controls; an unclosed one hides
    // the rest of the page.
    if (html.substr(i, 4) == "<!--") {
      const std::size_t close = html.find("-->", i + 4);
      i = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const std::size_t start = i;
    const Tag tag = ReadTag(html, i);
    // Any tag but "</option>" ends the open option, so markup inside an option cuts its text
    // short. After "</option>" the option stays open until the next tag, and Trim removes a line
    // break gathered in between.
    if (in_option && tag.name != "/option") end_option();
    if (tag.name == "a") {
      anchor = -1;
      if (const Attribute* href = tag.Find("href")) {
        anchors_.push_back({href->value, {}});
        anchor = static_cast<long>(anchors_.size()) - 1;
      }
    } else if (tag.name == "/a") {
      if (anchor >= 0)
        anchors_[static_cast<std::size_t>(anchor)].Text =
            Trim(anchors_[static_cast<std::size_t>(anchor)].Text);
      anchor = -1;
    } else if (tag.name == "form") {
      end_select(start);
      forms_.push_back({tag.Value("method"), tag.Value("action"), {}});
      // Adding a form may move the others, so the pointer is taken afresh. It stays valid until
      // the next "<form", as nothing else adds to the list.
      form = &forms_.back();
    } else if (tag.name == "/form") {
      end_select(start);
      form = nullptr;
    } else if (!form) {
      // Anchors are handled before this test and count anywhere in the page; controls outside a
      // form are dropped.
      continue;
    } else if (tag.name == "input") {
      HtmlControl c;
      const std::string type = tag.Find("type") ? tag.Value("type") : "text";
      if (EqualNoCase(type, "hidden"))
        c.kind = HtmlControl::kHidden;
      else if (EqualNoCase(type, "text") || EqualNoCase(type, "password"))
        c.kind = HtmlControl::kText;
      else if (EqualNoCase(type, "submit"))
        c.kind = HtmlControl::kSubmit;
      else if (EqualNoCase(type, "checkbox") || EqualNoCase(type, "radio"))
        c.kind = HtmlControl::kCheck;
      c.Name = tag.Value("name");
      // A checkbox or radio button without a value attribute posts "on", as in browsers; an empty
      // value attribute stays empty.
      c.Value =
          tag.Find("value") ? tag.Value("value") : (c.kind == HtmlControl::kCheck ? "on" : "");
      c.Checked = tag.Find("checked") != nullptr;
      if (const Attribute* m = tag.Find("maxlength")) c.MaxLength = Number(m->value, -1);
      c.Begin = start;
      c.End = i;
      form->Controls.push_back(std::move(c));
    } else if (tag.name == "select") {
      end_select(start);
      HtmlControl c;
      c.kind = HtmlControl::kSelect;
      c.Begin = start;
      c.Name = tag.Value("name");
      form->Controls.push_back(std::move(c));
      select_form = static_cast<long>(forms_.size()) - 1;
      select_index = static_cast<long>(form->Controls.size()) - 1;
    } else if (tag.name == "/select") {
      end_select(i);
    } else if (tag.name == "option" && open_select()) {
      HtmlControl* select = open_select();
      select->OptionValues.push_back(tag.Value("value"));
      option_has_value = tag.Find("value") != nullptr;
      // If several options are marked, the last one wins.
      if (tag.Find("selected"))
        select->Selected = static_cast<int>(select->OptionValues.size()) - 1;
      in_option = true;
      option_text.clear();
    }
  }
  end_select(html.size());
  if (anchor >= 0)
    anchors_[static_cast<std::size_t>(anchor)].Text =
        Trim(anchors_[static_cast<std::size_t>(anchor)].Text);
}

bool HtmlLinkModel::SetText(std::size_t form, std::string_view name, std::string_view text) {
  if (form >= forms_.size()) return false;
  for (HtmlControl& c : forms_[form].Controls) {
    // Of several text controls with the same name, the first is changed and the others stay as
    // they are.
    if (c.kind != HtmlControl::kText || c.Name != name) continue;
    c.Value = std::string(c.MaxLength >= 0 ? text.substr(0, static_cast<std::size_t>(c.MaxLength))
                                           : text);
    return true;
  }
  return false;
}

bool HtmlLinkModel::Select(std::size_t form, std::string_view name, int index) {
  if (form >= forms_.size()) return false;
  for (HtmlControl& c : forms_[form].Controls) {
    if (c.kind != HtmlControl::kSelect || c.Name != name) continue;
    if (index < 0 || static_cast<std::size_t>(index) >= c.OptionValues.size()) return false;
    // Index and Value must change together: Fields tests Selected but posts Value.
    c.Selected = index;
    c.Value = c.OptionValues[static_cast<std::size_t>(index)];
    return true;
  }
  return false;
}

// `submitter` is a position among all of the form's controls, not a count of its buttons, and -1
// matches none. Controls without a name are left out, and an unknown form gives an empty list.
std::vector<std::string> HtmlLinkModel::Fields(std::size_t form, int submitter) const {
  std::vector<std::string> out;
  if (form >= forms_.size()) return out;
  const std::vector<HtmlControl>& controls = forms_[form].Controls;
  for (std::size_t k = 0; k < controls.size(); ++k) {
    const HtmlControl& c = controls[k];
    if (c.Name.empty()) continue;
    switch (c.kind) {
      case HtmlControl::kHidden:
      case HtmlControl::kText:
        out.push_back(c.Name + "=" + c.Value);
        break;
      case HtmlControl::kSelect:
        if (c.Selected >= 0) out.push_back(c.Name + "=" + c.Value);
        break;
      case HtmlControl::kCheck:
        if (c.Checked) out.push_back(c.Name + "=" + c.Value);
        break;
      case HtmlControl::kSubmit:
        if (static_cast<int>(k) == submitter) out.push_back(c.Name + "=" + c.Value);
        break;
      case HtmlControl::kOther:
        break;
    }
  }
  return out;
}

int LinkScheme(std::string_view link) { return LinkSchemeOf(link); }

bool IsChapterLink(std::string_view link, int* chapter) {
  // At most nine digits pass, so the number peaks at 999999999 and fits a 32-bit int. On failure
  // `chapter` is left untouched.
  if (link.size() < 2 || link.size() > 10 || link[0] != 'C') return false;
  int value = 0;
  for (char c : link.substr(1)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (chapter) *chapter = value;
  return true;
}

LinkRoute ClassifyLink(std::string_view link, bool to_note) {
  LinkRoute route;
  route.scheme = LinkScheme(link);
  int chapter = 0;
  // Schemes 0 and 1 hand over the whole link; from 2 on, the target is what follows "://".
  if (route.scheme == 0 || route.scheme == 1) {
    route.kind = LinkRoute::kShell;
    route.target = std::string(link);
  } else if (route.scheme >= 2) {
    route.kind = LinkRoute::kShell;
    route.target = std::string(link.substr(link.find("://") + 3));
  } else if (IsChapterLink(link, &chapter)) {
    route.kind = LinkRoute::kChapter;
    char text[16];
    // Pads to at least two digits: "C5" gives "05" and "C123" gives "123".
    std::snprintf(text, sizeof text, "%02d", chapter);
    route.target = text;
  } else if (to_note) {
    route.kind = LinkRoute::kNote;
    route.target = std::string(link.substr(0, kNoteLinkLimit));
  }
  return route;
}

}  // namespace velor::navi
