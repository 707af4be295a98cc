#include "ui/footertext.h"

#include "codepage/codepage.h"

namespace velor::navi {

const std::string& FooterText() {
  // The build setting is UTF-8, like every source text.
  static const std::string text = codepage::FromUtf8(codepage::Page::Cp1252, VELOR_FOOTER_TEXT);
  return text;
}

}  // namespace velor::navi
