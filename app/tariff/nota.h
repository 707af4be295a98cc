// TNota: the base of every HTML note the viewer shows. It owns the note's
// HTML body and answers the viewer's link clicks and form posts: the viewer
// hands each of them back to the note that made the page.
#pragma once

#include <string>

#include "foundation/htmlstring.h"
#include "foundation/object.h"
#include "foundation/xstringlist.h"

namespace velor::tariff {

class TNota : public foundation::TPersistent {
 public:
  VELOR_CLASS(TNota)
  TNota();
  ~TNota() override;
  TNota(const TNota&) = delete;
  TNota& operator=(const TNota&) = delete;

  // The page for a clicked link: `back_link` := empty; the body when the
  // note answers links, else nil. The pointer stays valid while the note
  // lives and is not loaded again.
  virtual foundation::THtmlString* GetHtml(const char* link, std::string& back_link);
  // The page for a posted form (`fields` in document order): the same as
  // GetHtml here.
  virtual foundation::THtmlString* Post(const char* action, const foundation::XStringList& fields,
                                        std::string& back_link);

  // The body's text.
  const char* Html() const {
    const char* text = body_.GetText();
    return text ? text : "";
  }
  foundation::THtmlString& Body() { return body_; }
  const foundation::THtmlString& Body() const { return body_; }

  // Whether the viewer hands this note its links and posts.
  bool AnswersLinks = false;

 protected:
  foundation::THtmlString body_;
};

}  // namespace velor::tariff
