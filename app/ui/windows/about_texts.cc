#include "windows/about_texts.h"

#include "codepage/codepage.h"
#include "ui/footertext.h"

namespace velor::navi {

std::string VersionText() {
  return codepage::Ansi("Versión 8.24").c_str();
}

std::string CopyrightText() {
  return FooterText();
}

}  // namespace velor::navi
