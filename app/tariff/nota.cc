/*
 * Answers a link click or a form post with the note's current body, or with null while
 * AnswersLinks is off; the back link is emptied either way.
 */
#include "tariff/nota.h"

namespace velor::tariff {

TNota::TNota() = default;
TNota::~TNota() = default;

foundation::THtmlString* TNota::GetHtml(const char* /*link*/, std::string& back_link) {
  back_link.clear();
  return AnswersLinks ? &body_ : nullptr;
}

foundation::THtmlString* TNota::Post(const char* /*action*/,
                                     const foundation::XStringList& /*fields*/,
                                     std::string& back_link) {
  back_link.clear();
  return AnswersLinks ? &body_ : nullptr;
}

}  // namespace velor::tariff
