/*
 * Moves the four print margins between the user's ini section and numbers in centimetres. A load
 * formats the current numbers as fallback texts, lets stored texts replace them, parses them one
 * after another and saves the outcome. ParseMargin writes its target on success alone, which is
 * what lets a load stop halfway and still hold four usable numbers.
 */
#include "ui/htmlview/margins.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "foundation/vtprintf.h"
#include "foundation/xinifile.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

constexpr const char* kKeys[4] = {"HTMLLEFT", "HTMLTOP", "HTMLRIGHT", "HTMLBOTTOM"};

std::string MarginText(double v) {
  char buffer[64];
  foundation::vtsprintf(buffer, "%f", {v});
  return buffer;
}

}  // namespace

void ReadHtmlPrintMargins(std::string& left, std::string& top, std::string& right,
                          std::string& bottom) {
  foundation::TXIniFile ini(foundation::CurrentIniFileName());
  const std::string section = foundation::UserSectionName("DBVelor");
  const char thousand = foundation::ThousandSeparator();
  const char decimal = foundation::DecimalSeparator();
  std::string* texts[4] = {&left, &top, &right, &bottom};
  for (int k = 0; k < 4; ++k) {
    std::string v = ini.ReadString(section, kKeys[k], *texts[k]);
    // With ',' as decimal and '.' as thousands separator, a stored "2.50" becomes "2,50" and still
    // parses. A separator of 0 means there is none to replace.
    if (thousand != 0) {
      for (char& c : v)
        if (c == thousand) c = decimal;
    }
    *texts[k] = v;
  }
}

void SaveHtmlPrintMargins(double left, double top, double right, double bottom) {
  foundation::TXIniFile ini(foundation::CurrentIniFileName());
  const std::string section = foundation::UserSectionName("DBVelor");
  const double values[4] = {left, top, right, bottom};
  for (int k = 0; k < 4; ++k) ini.WriteString(section, kKeys[k], MarginText(values[k]));
}

bool ParseMargin(const std::string& text, double& value) {
  const char decimal = foundation::DecimalSeparator();
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return false;
  // Digits with one optional decimal separator and an optional sign; the
  // number is read in the C locale after the separator became ".".
  std::string c;
  bool digits = false, point = false;
  for (std::size_t i = b; i < e; ++i) {
    char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digits = true;
      c += ch;
    } else if (ch == decimal && !point) {
      // A second separator fails this branch's condition and ends in the final return false, so
      // "1,2,5" is no margin.
      point = true;
      c += '.';
    } else if ((ch == '+' || ch == '-') && i == b) {
      c += ch;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // from_chars reads the C locale's form whatever the process locale is.
  double v = 0;
  // from_chars accepts a leading '-' but not a '+', so the '+' is stepped over. The digit check
  // above guarantees that c is not empty.
  const char* start = c.c_str() + (c[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(start, c.c_str() + c.size(), v);
  if (error != std::errc() || end != c.c_str() + c.size()) return false;
  if (!std::isfinite(v) || v < 0 || v > kMaxMarginCm) return false;
  value = v;
  return true;
}

void LoadHtmlPrintMargins(HtmlPrintMargins& margins) {
  // A key missing from the ini gives back this text, so that margin keeps its present value as
  // formatted.
  std::string left = MarginText(margins.left), top = MarginText(margins.top),
              right = MarginText(margins.right), bottom = MarginText(margins.bottom);
  ReadHtmlPrintMargins(left, top, right, bottom);
  // The parse order differs from kKeys and decides what survives a bad text: if the right margin
  // does not parse, the left one has been taken, while top and bottom keep their earlier numbers.
  const std::string* texts[4] = {&left, &right, &top, &bottom};
  double* targets[4] = {&margins.left, &margins.right, &margins.top, &margins.bottom};
  for (int k = 0; k < 4; ++k) {
    if (!ParseMargin(*texts[k], *targets[k])) {
      CenteredMessageBox(codepage::Ansi("Error: Formato de márgenes de impresión incorrectos.\r"
                                        "Normalmente es debido al cambio del caracter de la coma "
                                        "decimal de Windows."),
                         codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
      break;
    }
  }
  // After an early stop this also overwrites the bad text, and those not yet parsed, with the
  // numbers held.
  SaveHtmlPrintMargins(margins.left, margins.top, margins.right, margins.bottom);
}

}  // namespace velor::navi
