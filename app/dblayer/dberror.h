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
inline constexpr std::int32_t kCodeAccessDenied = 5;  // Windows: also a folder opened as a file
inline constexpr std::int32_t kCodeNoMemory = 17777;
inline constexpr std::int32_t kCodeNotFound = 17778;       // a plain false result
inline constexpr std::int32_t kCodeNoMoreRecords = 17779;  // a plain false result
inline constexpr std::int32_t kCodeDuplicate = 17780;
inline constexpr std::int32_t kCodeNoActiveRecord = 17781;
inline constexpr std::int32_t kCodeRecordDeleted = 17782;
inline constexpr std::int32_t kCodeRecordChanged = 17783;
inline constexpr std::int32_t kCodeDiskFull = 17784;
inline constexpr std::int32_t kCodeNotAllowed = 17785;
inline constexpr std::int32_t kCodeRecordTooLong = 17789;
inline constexpr std::int32_t kCodeIdfDamaged = 17794;
inline constexpr std::int32_t kCodeDtfDamaged = 17798;
inline constexpr std::int32_t kCodeDtfTableDamaged = 17799;
inline constexpr std::int32_t kCodeNoDtfFile = 17800;
inline constexpr std::int32_t kCodeDtfClosed = 17801;
inline constexpr std::int32_t kCodeTooManyDtf = 17802;
inline constexpr std::int32_t kCodeReadPastDtfEnd = 17803;
inline constexpr std::int32_t kCodeDtfEndMisaligned = 17804;
inline constexpr std::int32_t kCodeRecordHeaderDamaged = 17806;
inline constexpr std::int32_t kCodeSpecDiffers = 17811;
inline constexpr std::int32_t kCodeGarbageCollection = 17816;
inline constexpr std::int32_t kCodeTreeTooDeep = 17817;
inline constexpr std::int32_t kCodeChainData = 17818;
inline constexpr std::int32_t kCodeRecordSizeTooSmall = 17832;
inline constexpr std::int32_t kFirstEngineCode = 17777;
inline constexpr std::int32_t kLastEngineCode = 17832;

// The text of `code` (Windows-1252):
//   0             the text of the environment's last code (dbGetErrCode);
//   17784         the engine's text of it for the environment (dbGetErrMsg,
//                 converted to ANSI): "Disco lleno" as in the string table,
//                 or, when the environment's latest 17784 came from an index
//                 file at its largest size, "Archivo IDF lleno: ha alcanzado
//                 su tamaño máximo (65535 páginas)";
//   17777..17833  the string-table entry of that number (17833: empty);
//   1..17776      the engine's system text for it, converted to ANSI, or
//                 5085 "No hay mensaje de error." when it has none;
//   below 0 or above 17833: 5085.
// `env` may be NULL (the engine's default environment).
std::string dbErrorText(DbEnvironment* env, std::int32_t code);

// True for the codes after which a write asks for an index rebuild (a
// damaged index: 17794, 17816, 17817, 17818). The layer's own helper.
bool dbNeedsReindex(std::int32_t code);

// True for the codes that a failed call of an open table can only have met
// in its record file: a record read deleted or changed (17782, 17783), the
// record file's own codes 17798..17806 but for 17805 (a record position
// out of line, which the index gave, and the code of a damaged index
// chain), and the Windows numbers 1..17776 (the index's page reads and
// writes never return one: their failures end the process). The layer
// names that file, not the index, in its EDBError.
bool dbIsRecordFileCode(std::int32_t code);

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
  // As EDBError(code, path) for a failure met on the file at `path` (a path
  // to test, not a bare name), but a refusal (5) of a path that names a
  // folder, or any other file that is not a regular one (a FIFO, a device),
  // says so in place of the system's "Acceso denegado.":
  //   "Error 5 en el archivo  '<path>'\n\nEl nombre es el de una carpeta, no el de un archivo."
  //   "Error 5 en el archivo  '<path>'\n\nEl nombre no es el de un archivo normal."
  static EDBError OfPath(std::int32_t code, const std::string& path);

  // The engine code the exception was made from; 0 for a plain text.
  std::int32_t ErrorCode() const { return code_; }

 private:
  std::int32_t code_ = 0;
};

}  // namespace velor::dblayer
