/*
 * Gives the caller's header its two sections and makes it passive, with resizing off and each
 * change vetoed through BeforeChange.
 */
#include "windows/page_header.h"

#include "codepage/codepage.h"

namespace velor::navi {

void SetUpDescriptionHeader(TNewHeader& header) {
  header.SetSections(
      {{codepage::Ansi("Código").c_str(), 60}, {codepage::Ansi("Descripción").c_str(), 80}});
  header.SetAllowResize(false);
  header.BeforeChange = [](int, bool& allow) { allow = false; };
}

}  // namespace velor::navi
