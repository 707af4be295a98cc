/*
 * Turns control records into texts and version numbers and decides whether the program covers the
 * installed data. Each record is first cut to a bounded string, and the parsers then work by
 * finding "@" in it. A version text goes through SplitVersion, its numbers through
 * ProgramCoversData, and DataVersionWarning words the refusal. Nothing here keeps state between
 * calls.
 */
#include "tariff/control.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "codepage/codepage.h"

namespace velor::tariff {

namespace {

// The record's text: up to its first zero byte or its length.
std::string RecordText(const char* record, std::size_t length) {
  if (record == nullptr) return {};
  return std::string(record, strnlen(record, length));
}

bool ParseInt32(const std::string& text, int& out) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (std::size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  long long value = 0;
  for (std::size_t j = i; j < text.size(); ++j) {
    value = value * 10 + (text[j] - '0');
    // Stopping here keeps value from overflowing on long digit strings. The limit is one above the
    // int maximum so that "-2147483648" can still become the int minimum; without the minus the
    // range test below refuses it.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (text[0] == '-') value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

// The closing "@" ends the name, so the prefix "---C:@1@W@" does not match a longer name that
// begins with W.
std::string ControlKey(int group, const char* name) {
  return "---C:@" + std::to_string(group) + "@" + (name ? name : "") + "@";
}

bool ParseInstalledUpdate(const char* record, std::size_t length, std::string& number,
                          std::string& date) {
  const std::string text = RecordText(record, length);
  std::size_t first = text.find('@');
  if (first == std::string::npos) return false;
  std::size_t second = text.find('@', first + 1);
  if (second == std::string::npos) return false;
  number = text.substr(first + 1, std::min(second - first - 1, kControlTextMax));
  date = text.substr(second + 1, kControlTextMax);
  return true;
}

void ParseControlValue(const char* record, std::size_t length, std::string& value) {
  const std::string text = RecordText(record, length);
  std::size_t last = text.rfind('@');
  value = last == std::string::npos ? std::string() : text.substr(last + 1, kControlTextMax);
}

bool SplitVersion(const std::string& text, int& major, int& minor) {
  std::size_t dot = text.find('.');
  std::string a = text.substr(0, dot);
  std::string b = dot == std::string::npos ? std::string("0") : text.substr(dot + 1);
  // "8.24" gives 8 and 24; "8.2.1" leaves "2.1" as the minor, which is refused. major may already
  // be set by then, so both are cleared.
  if (ParseInt32(a, major) && ParseInt32(b, minor)) return true;
  major = minor = 0;
  return false;
}

// Minors compare as whole numbers, so 8.24 covers 8.3.
bool ProgramCoversData(int pmajor, int pminor, int dmajor, int dminor) {
  return pmajor > dmajor || (pmajor == dmajor && pminor >= dminor);
}

std::string DataVersionWarning(int pmajor, int pminor, int dmajor, int dminor) {
  static constexpr auto kFormat = codepage::Ansi(
      "Los datos arancelarios instalados no son compatibles con la aplicación actual, con lo "
      "que puede que vea datos erróneos.\rPara solucionarlo, descárgese la última versión de la "
      "aplicación.\r\rApplicación: %d.%d\rDatos: %d.%d");
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, kFormat.c_str(), pmajor, pminor, dmajor, dminor);
  return buffer;
}

}  // namespace velor::tariff
