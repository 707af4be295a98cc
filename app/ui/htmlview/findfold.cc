/*
 * Builds the search pattern byte by byte, comparing how each Windows-1252 character folds with how
 * the searched one does.
 */
#include "ui/htmlview/findfold.h"

#include <cstdio>

#include "codepage/codepage.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

char FoldByte(char c) {
  char in[2] = {c, 0};
  char out[2];
  FoldAccents(out, in);
  return out[0];
}

// Writing characters as hexadecimal code points keeps pattern signs literal: "." becomes \x{2E}.
void AppendCodePoint(std::string& out, unsigned char byte) {
  char32_t u = codepage::ToUnicode(codepage::Page::Cp1252, byte);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(u));
  out += buffer;
}

}  // namespace

std::string FoldedFindPattern(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    const char folded = FoldByte(c);
    std::string cls;
    int members = 0;
    // Starts at 1 because a zero byte would end the string FoldByte passes on.
    for (int b = 1; b < 256; ++b) {
      if (FoldByte(static_cast<char>(b)) != folded) continue;
      AppendCodePoint(cls, static_cast<unsigned char>(b));
      ++members;
    }
    if (members > 1) {
      pattern += "[" + cls + "]";
    } else {
      AppendCodePoint(pattern, static_cast<unsigned char>(c));
    }
  }
  return pattern;
}

}  // namespace velor::navi
