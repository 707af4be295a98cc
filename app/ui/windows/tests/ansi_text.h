// Window texts are kept in the program's single-byte code page; the tests
// write what they expect in UTF-8.
#pragma once

#include <string>

#include "codepage/codepage.h"

namespace velor::navi {

// A code-page 1252 text as UTF-8.
inline std::string U(const std::string& ansi) { return codepage::ToUtf8(codepage::Page::Cp1252, ansi); }

}  // namespace velor::navi
