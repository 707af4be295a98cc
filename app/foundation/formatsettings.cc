#include "foundation/formatsettings.h"

#include <clocale>
#include <cstring>

namespace velor::foundation {
namespace {

struct Separators {
  bool loaded = false;
  char decimal = '.';
  char thousand = 0;
};

Separators& State() {
  static Separators s;
  return s;
}

// A separator is kept only when the locale gives it as one ASCII byte; a
// multi-byte one (a UTF-8 narrow no-break space, say) falls back.
char SingleByte(const char* text, char fallback) {
  if (!text || std::strlen(text) != 1 || static_cast<unsigned char>(text[0]) >= 0x80)
    return fallback;
  return text[0];
}

Separators& Loaded() {
  Separators& s = State();
  if (!s.loaded) ResetSeparatorsFromLocale();
  return s;
}

}  // namespace

void ResetSeparatorsFromLocale() {
  Separators& s = State();
  const std::lconv* lc = std::localeconv();
  s.decimal = SingleByte(lc ? lc->decimal_point : nullptr, '.');
  s.thousand = SingleByte(lc ? lc->thousands_sep : nullptr, 0);
  s.loaded = true;
}

char DecimalSeparator() {
  return Loaded().decimal;
}

void SetDecimalSeparator(char separator) {
  Loaded().decimal = separator;
}

char ThousandSeparator() {
  return Loaded().thousand;
}

void SetThousandSeparator(char separator) {
  Loaded().thousand = separator;
}

}  // namespace velor::foundation
