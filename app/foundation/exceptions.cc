/*
 * Builds the message text of the exceptions from formats and string-table entries, so that each
 * object carries its finished text when it is thrown.
 */
#include "foundation/exceptions.h"

#include "codepage/codepage.h"
#include "foundation/strtable.h"
#include "foundation/vtprintf.h"

namespace velor::foundation {

using codepage::Ansi;

Exception Exception::CreateFmt(const char* format, VtArgs args) {
  return Exception(VtFormat(format, args));
}

EAbort::EAbort() : Exception(std::string(Ansi("Operación cancelada").view())) {}

ENumberedError::ENumberedError(int number, VtArgs args)
    : Exception(LoadStrFmtStr(number, args)), number_(number) {}

// The base starts with an empty message because the reason must be loaded first. A null format
// shows as nothing between the quotes.
EVtPrintf::EVtPrintf(const char* format, int reasonId, const std::string& detail)
    : Exception(""), number_(reasonId) {
  std::string reason = LoadStrStr(reasonId);
  if (!detail.empty()) reason += ' ' + detail;
  SetMessage("vtprintf( '" + std::string(format ? format : "") + "' ):  " + reason);
}

std::string AssignErrorMessage(const char* sourceClass, const char* destClass) {
  return VtFormat(Ansi("No se puede asignar un %s a un %s").c_str(), {sourceClass, destClass});
}

}  // namespace velor::foundation
