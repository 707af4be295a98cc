/*
 * Turns result codes into Windows-1252 text for display. ResultText first compares the code with
 * the run's HTTP status, then leaves the rest to XGetErrorText, which picks the source of the text
 * by the code's range.
 */
#include "errtext.h"

#include <cstdio>

#include "codepage/codepage.h"
#include "state.h"
#include "winerror/winerror.h"

namespace velor::updater {

std::string XGetErrorText(const XUpdaterState* state, int code) {
  if (!state || code < 1) return {};
  auto number = static_cast<std::uint32_t>(code);
  std::string text;
  if (number == 12003)
    text = state->lastResponseText;
  else if (number >= 12001 && number <= 12159)
    text = codepage::FromUtf8(codepage::Page::Cp1252, winerror::InternetText(number));
  else
    text = codepage::FromUtf8(codepage::Page::Cp1252, winerror::SystemText(number));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  if (text.empty()) return {};
  if (text.back() != '.') text += '.';
  return text;
}

std::string ResultText(const XUpdaterState* state, int code) {
  // Send stores an unexpected status in httpStatus and returns the same number, so 404 in both
  // gives "Estado HTTP 404.".
  if (state && code > 0 && state->httpStatus != 0 &&
      static_cast<std::uint32_t>(code) == state->httpStatus) {
    char text[32];
    std::snprintf(text, sizeof text, "Estado HTTP %u.", state->httpStatus);
    return text;
  }
  return XGetErrorText(state, code);
}

}  // namespace velor::updater
