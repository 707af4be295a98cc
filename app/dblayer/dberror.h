// EDBError, the exception of every failed engine call, and the texts of the
// engine's result codes as navi32 words them.
//
// Codes: 0 success; 17777..17832 the engine's own codes, worded by the
// program's string table (not by the engine); 1..17776 Windows error numbers
// passed through from a file call, worded by the system text the engine
// gives (code page 850, converted to ANSI). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>

#include "brix32.h"
#include "foundation/exceptions.h"
#include "foundation/vtarg.h"

namespace velor::dblayer {

// Engine result codes the layer treats by name.
inline constexpr std::int32_t kCodeNoMemory = 17777;
inline constexpr std::int32_t kCodeNotFound = 17778;       // a plain false result
inline constexpr std::int32_t kCodeNoMoreRecords = 17779;  // a plain false result
inline constexpr std::int32_t kCodeDuplicate = 17780;
inline constexpr std::int32_t kCodeNoActiveRecord = 17781;
inline constexpr std::int32_t kCodeRecordDeleted = 17782;
inline constexpr std::int32_t kCodeDiskFull = 17784;
inline constexpr std::int32_t kCodeNotAllowed = 17785;
inline constexpr std::int32_t kCodeRecordTooLong = 17789;
inline constexpr std::int32_t kCodeIdfDamaged = 17794;
inline constexpr std::int32_t kCodeSpecDiffers = 17811;
inline constexpr std::int32_t kCodeGarbageCollection = 17816;
inline constexpr std::int32_t kCodeTreeTooDeep = 17817;
inline constexpr std::int32_t kCodeChainData = 17818;
inline constexpr std::int32_t kCodeRecordSizeTooSmall = 17832;
inline constexpr std::int32_t kFirstEngineCode = 17777;
inline constexpr std::int32_t kLastEngineCode = 17832;

// The text of `code` (Windows-1252):
//   0             the text of the environment's last code (dbGetErrCode);
//   17777..17833  the string-table entry of that number (17833: empty);
//   1..17776      the engine's system text for it, converted to ANSI, or
//                 5085 "No hay mensaje de error." when it has none;
//   below 0 or above 17833: 5085.
// `env` may be NULL (the engine's default environment).
std::string dbErrorText(DbEnvironment* env, std::int32_t code);

// True for the codes after which a write asks for an index rebuild (a
// damaged index: 17794, 17816, 17817, 17818). The layer's own helper.
bool dbNeedsReindex(std::int32_t code);

// The exception of a failed engine call. Made from a code it reads
//   "Error <code> en el archivo  '<file>'\n\n<code text>"     (5096)
// or, without a file name (nil or empty),
//   "Error <code>: <code text>"                               (5097),
// the code text being dbErrorText of the session's environment (the
// default one when no session exists). Made from a plain text it carries
// ErrorCode 0.
class EDBError : public foundation::Exception {
 public:
  VELOR_EXCEPTION(EDBError)

  EDBError(std::int32_t code, const char* file_name);
  // A plain text; ErrorCode 0.
  explicit EDBError(std::string message) : Exception(std::move(message)) {}
  // String-table entry `id`, formatted with `args` when given; ErrorCode 0.
  static EDBError FromRes(int id, foundation::VtArgs args = {});

  // The engine code the exception was made from; 0 for a plain text.
  std::int32_t ErrorCode() const { return code_; }

 private:
  std::int32_t code_ = 0;
};

}  // namespace velor::dblayer
