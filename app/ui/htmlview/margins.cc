#include "ui/htmlview/margins.h"

#include <cmath>
#include <string_view>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "foundation/routines.h"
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
  // Digits with one optional decimal separator and an optional sign.
  bool digits = false, point = false;
  for (std::size_t i = b; i < e; ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digits = true;
    } else if (ch == decimal && !point) {
      point = true;
    } else if (!((ch == '+' || ch == '-') && i == b)) {
      return false;
    }
  }
  if (!digits) return false;
  // Read as the configuration window reads a margin: by the program's own
  // separator, whatever locale the C library is in (strtod under es_ES
  // would stop at a "." and lose the decimals).
  double v = 0;
  try {
    v = foundation::StrToFloat(std::string_view(text).substr(b, e - b));
  } catch (const foundation::EConvertError&) {
    return false;
  }
  if (!std::isfinite(v) || v < 0 || v > kMaxMarginCm) return false;
  value = v;
  return true;
}

void LoadHtmlPrintMargins(HtmlPrintMargins& margins) {
  std::string left = MarginText(margins.left), top = MarginText(margins.top),
              right = MarginText(margins.right), bottom = MarginText(margins.bottom);
  ReadHtmlPrintMargins(left, top, right, bottom);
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
  SaveHtmlPrintMargins(margins.left, margins.top, margins.right, margins.bottom);
}

}  // namespace velor::navi
