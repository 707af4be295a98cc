/*
 * Chooses a line's preference group by comparing its final duty with that of group T, and turns
 * tariff-code texts, keys and dates into the forms stored or shown. AgrCheckCode makes a
 * blank-padded key from a code text, AgrFormatCode makes dotted digits from a key, and AgrShowCode
 * chains the two. The key predicates tell lines apart by the byte at index 10, some also by the
 * digit before it. Callers supply the output buffers, and no state is kept between calls.
 */
#include "agr_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "agr_internal.h"
#include "util/text.h"

namespace vask {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// Unsigned, so that markers of 128 and above also compare as greater than 126 where plain char is
// signed.
unsigned char Marker(const char* key) {
  return static_cast<unsigned char>(key[10]);
}

bool InList(const char* country, const char* list) {
  std::size_t n = std::strlen(country);
  // An entry is two letters and a comma, hence the step of 3; the last has no comma, and a step of
  // 2 lands on the NUL instead of beyond it.
  for (const char* p = list; n == 2 && *p; p += (p[2] ? 3 : 2))
    if (std::strncmp(p, country, 2) == 0) return true;
  return false;
}

void Dotted(const char* digits, char* dest) {
  std::size_t n = std::strlen(digits);
  // Indexes of the digits that get a dot before them; -1 matches no index and ends the list.
  // 0101210000 becomes 0101.21.00.00, while a length without a list stays undotted.
  static const int k4[] = {2, -1}, k6[] = {4, -1}, k8[] = {4, 6, -1}, k10[] = {4, 6, 8, -1};
  const int* dots = n == 4 ? k4 : n == 6 ? k6 : n == 8 ? k8 : n == 10 ? k10 : nullptr;
  std::size_t m = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (dots && *dots == static_cast<int>(i)) {
      dest[m++] = '.';
      ++dots;
    }
    dest[m++] = digits[i];
  }
  dest[m] = 0;
}

}  // namespace

const char* AgrGetPrefGroup(ACode* ac, ADuty* line, int kind, const char* country) {
  if (kind == 0) return "CO";
  if (kind == 4) return "TT";
  // Stands in for a missing duty on either side, so the comparison below has two sums to work on.
  ASum empty{};
  ASum* own = &empty;
  if (const ASum* b = VaskSumBlock(ac, line->duty.get())) own = const_cast<ASum*>(&b[kFinalStage]);
  ASum* ter = &empty;
  if (const ADuty* t = VaskLine(ac, ac->origin[4].main[0].get()))
    if (const ASum* b = VaskSumBlock(ac, t->duty.get())) ter = const_cast<ASum*>(&b[kFinalStage]);
  int c = CompareASum(own, ter);
  if (c == 0 || c == 1) return "TT";
  if (country != nullptr) {
    if (std::strcmp(country, "AD") == 0) return "AN";
    if (std::strcmp(country, "TR") == 0) return "TR";
    if (InList(country, "YU,BA,XJ,IL")) return "AP";
    if (InList(country, "DZ,MA,TN")) return "MG";
    if (InList(country, "EG,JO,LB,SY")) return "MC";
    if (std::strcmp(country, "CS") == 0) return "PH";
  }
  switch (kind) {
    case 1:
      return "EF";
    case 5:
      return "SP";
    case 6:
      return "PG";
    case 3:
      return "LO";
    default:
      return "AP";
  }
}

void AgrClearKey14(char* buffer) {
  std::memset(buffer, 0, 14);
}
void AgrClearKey13(char* buffer) {
  std::memset(buffer, 0, 13);
}

int AgrCompareKeys(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a ? 1 : -1);
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned char>(velor::util::AsciiUpper(*a));
    auto y = static_cast<unsigned char>(velor::util::AsciiUpper(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

bool AgrIsTextLine(const char* key) {
  return Marker(key) >= 33 && Marker(key) <= 126;
}
bool AgrIsExtraLine(const char* key) {
  return IsDigit(key[9]) && Marker(key) == 127;
}
bool AgrHasExtraLine(const char* key) {
  return IsDigit(key[9]) && Marker(key) > 126;
}
bool AgrIsFullCode(const char* key) {
  return IsDigit(key[9]) && (Marker(key) == ' ' || Marker(key) >= 128);
}
void AgrMarkExtraLine(char* key) {
  key[10] = 127;
}

char* AgrFormatCode(char* dest, const char* key) {
  dest[0] = 0;
  if (key == nullptr || key[0] == 0 || AgrIsTextLine(key)) return dest;
  char digits[12];
  std::size_t n = 0;
  for (int i = 0; i < 11 && key[i]; ++i) {
    char c = (i == 10 && Marker(key) > 126) ? ' ' : key[i];
    // Blanks go before the digits are counted, so the padding of a short key does not affect where
    // the dots fall.
    if (c != ' ') digits[n++] = c;
  }
  digits[n] = 0;
  Dotted(digits, dest);
  return dest;
}

bool AgrCheckCode(const char* text, char* key) {
  if (text == nullptr) return false;
  std::size_t len = std::strlen(text);
  // Ten digits and three dots make 13; the limit also keeps the copy within digits.
  if (len > 13) return false;
  char digits[14];
  std::size_t n = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (IsDigit(text[i]))
      digits[n++] = text[i];
    else if (text[i] != '.')
      return false;
  }
  // Tested before key is written, so a rejected text leaves the caller's key as it was.
  if (n < 2 || n > 10 || n % 2 != 0) return false;
  if (key) {
    std::memset(key, ' ', 11);
    std::memcpy(key, digits, n);
    key[11] = 0;
  }
  return true;
}

char* AgrShowCode(char* dest, const char* text) {
  char key[12];
  if (AgrCheckCode(text, key)) return AgrFormatCode(dest, key);
  if (text == nullptr || std::strlen(text) != 12) return nullptr;
  std::size_t m = 0;
  for (int i = 0; i < 12; ++i) {
    // Dots fall before indexes 4, 6, 8 and 10: 010121000010 becomes 0101.21.00.00.10, which is 16
    // characters, so dest needs 17 bytes here.
    if (i >= 4 && i % 2 == 0) dest[m++] = '.';
    dest[m++] = text[i];
  }
  dest[m] = 0;
  return dest;
}

char* AgrDateText(char* dest, const char* date) {
  if (date == nullptr || date[0] == 0) {
    dest[0] = 0;
    return dest;
  }
  // A shorter date leaves blanks in d, so the fixed offsets below stay inside it; six characters
  // give a blank day.
  std::size_t n = strnlen(date, 8);
  char d[9] = "        ";
  std::memcpy(d, date, n);
  std::snprintf(dest, 9, "%.2s-%.2s-%.2s", d + 6, d + 4, d + 2);
  return dest;
}

char* AgrTimeStamp(char* dest) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(dest, 15, "%Y%m%d%H%M%S", &local);
  return dest;
}

}  // namespace vask
