// The HTML viewer's part against a note, played headless by the tests that
// walk a note's links and forms: the page, the back link and what clicks and
// posts led to.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/xstringlist.h"
#include "tariff/nota.h"
#include "ui/htmllinks.h"

namespace velor::navi {

class HtmlLinkDriver {
 public:
  // Shows the note's HTML body. The note must outlive the driver.
  explicit HtmlLinkDriver(tariff::TNota& note);

  const std::string& Page() const { return page_; }
  const HtmlLinkModel& Model() const { return model_; }
  HtmlLinkModel& Model() { return model_; }
  const std::string& BackLink() const { return back_link_; }
  bool BackVisible() const { return !back_link_.empty(); }
  // What the last click or post did; the shell target or chapter of it.
  const LinkRoute& LastRoute() const { return route_; }
  // Whether the last click or post gave a new page.
  bool Reloaded() const { return reloaded_; }

  // A click on `link`: shell and chapter links are only recorded; others go
  // to the note, whose answer (when it gives one) becomes the page.
  const LinkRoute& Click(std::string_view link);
  // A click on the anchor whose text is `text`; false without one.
  bool ClickText(std::string_view text);
  // Posts form `form` (submitter as in HtmlLinkModel::Fields).
  bool Submit(std::size_t form, int submitter = -1);
  // The back button: a click on the back link; false when it is hidden.
  bool Back();

 private:
  void Answer(const char* html_or_null, std::string back);

  tariff::TNota& note_;
  std::string page_;
  HtmlLinkModel model_;
  std::string back_link_;
  LinkRoute route_;
  bool reloaded_ = false;
};

inline HtmlLinkDriver::HtmlLinkDriver(tariff::TNota& note) : note_(note), page_(note.Html()) {
  model_.Load(page_);
}

inline void HtmlLinkDriver::Answer(const char* html_or_null, std::string back) {
  back_link_ = std::move(back);
  reloaded_ = html_or_null != nullptr;
  if (reloaded_) {
    page_ = html_or_null;
    model_.Load(page_);
  }
}

inline const LinkRoute& HtmlLinkDriver::Click(std::string_view link) {
  route_ = ClassifyLink(link, note_.AnswersLinks);
  reloaded_ = false;
  if (route_.kind == LinkRoute::kNote) {
    std::string back;
    foundation::THtmlString* html = note_.GetHtml(route_.target.c_str(), back);
    Answer(html ? note_.Html() : nullptr, std::move(back));
  }
  return route_;
}

inline bool HtmlLinkDriver::ClickText(std::string_view text) {
  const std::vector<HtmlAnchor>& anchors = model_.Anchors();
  const auto a = std::find_if(anchors.begin(), anchors.end(),
                              [&](const HtmlAnchor& anchor) { return anchor.Text == text; });
  if (a == anchors.end()) return false;
  const std::string href = a->Href;
  Click(href);
  return true;
}

inline bool HtmlLinkDriver::Submit(std::size_t form, int submitter) {
  reloaded_ = false;
  route_ = LinkRoute();
  if (!note_.AnswersLinks || form >= model_.Forms().size()) return false;
  route_.kind = LinkRoute::kNote;
  const std::string action = model_.Forms()[form].Action;
  foundation::XStringList fields;
  for (const std::string& f : model_.Fields(form, submitter)) fields.AddStr(f);
  std::string back;
  foundation::THtmlString* html = note_.Post(action.c_str(), fields, back);
  Answer(html ? note_.Html() : nullptr, std::move(back));
  return reloaded_;
}

inline bool HtmlLinkDriver::Back() {
  if (!BackVisible()) return false;
  const std::string link = back_link_;
  Click(link);
  return true;
}

}  // namespace velor::navi
