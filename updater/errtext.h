// Texts of result codes, as the report and the log show them.
#pragma once

#include <string>

namespace velor::updater {

struct XUpdaterState;

// The text of `code` ending in "."; empty for codes below 1, without a
// state, or for a code without a text. 12001 to 12159 come from the WinINet
// table (12003: the server's last response text, `lastResponseText`), other
// codes from the system table. Trailing CR and LF are removed and a "." is
// added unless the text ends in one. Windows-1252 bytes.
std::string XGetErrorText(const XUpdaterState* state, int code);

// What the report and XLogErrorCode show for a result: "Estado HTTP %u."
// when the result came from an HTTP status (state->httpStatus), else
// XGetErrorText.
std::string ResultText(const XUpdaterState* state, int code);

}  // namespace velor::updater
