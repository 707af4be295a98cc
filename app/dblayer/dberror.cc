#include "dblayer/dberror.h"

#include <sys/stat.h>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "dblayer/dbtexts.h"
#include "dblayer/engine_seam.h"
#include "foundation/strtable.h"
#include "path/path.h"

namespace velor::dblayer {

std::string dbErrorText(DbEnvironment* env, std::int32_t code) {
  if (code == 0) code = Engine().GetErrCode(env);
  if (code == kCodeDiskFull) {
    // Only the engine knows whether its 17784 met a full disk or an index
    // file at its largest size; its text says which.
    if (const char* text = Engine().ErrMsg(env, code)) return codepage::OemToAnsi(text);
  }
  if (code >= kFirstEngineCode && code <= kLastEngineCode + 1) {
    const char* text = foundation::FindStr(code);
    return text ? text : "";
  }
  if (code >= 1 && code < kFirstEngineCode) {
    const char* text = Engine().FileErrMsg(code);
    if (text) return codepage::OemToAnsi(text);
  }
  return foundation::LoadStrStr(strings::kNoErrorText);
}

bool dbNeedsReindex(std::int32_t code) {
  return code == kCodeIdfDamaged || code == kCodeGarbageCollection || code == kCodeTreeTooDeep ||
         code == kCodeChainData;
}

bool dbIsRecordFileCode(std::int32_t code) {
  if (code >= 1 && code < kFirstEngineCode) return true;
  switch (code) {
    case kCodeRecordDeleted:
    case kCodeRecordChanged:
    case kCodeDtfDamaged:
    case kCodeDtfTableDamaged:
    case kCodeNoDtfFile:
    case kCodeDtfClosed:
    case kCodeTooManyDtf:
    case kCodeReadPastDtfEnd:
    case kCodeDtfEndMisaligned:
    case kCodeRecordHeaderDamaged:
      return true;
    default:
      return false;
  }
}

namespace {

std::string ErrorMessage(std::int32_t code, const char* file_name, const std::string& text) {
  if (file_name && *file_name)
    return foundation::LoadStrFmtStr(strings::kErrorInFile, {code, path::ForMessage(file_name), text});
  return foundation::LoadStrFmtStr(strings::kErrorNoFile, {code, text});
}

std::string CodeText(std::int32_t code) {
  TDBSession* session = Session();
  return dbErrorText(session ? session->Env() : nullptr, code);
}

// What a refusal (5) of `path` says in place of the system's "Acceso
// denegado.": the engine opens regular files only, so a name that is a
// folder's, or that of any other file that is not a regular one (a FIFO, a
// device, a socket, or a link to one), is refused with 5 as well. Null when
// the path is a regular file (or cannot be looked at): then the refusal is
// the system's.
const char* RefusalText(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
  return S_ISDIR(st.st_mode) ? texts::kIsAFolder.c_str() : texts::kNotARegularFile.c_str();
}

}  // namespace

EDBError::EDBError(std::int32_t code, const char* file_name)
    : Exception(ErrorMessage(code, file_name, CodeText(code))), code_(code) {}

EDBError EDBError::OfPath(std::int32_t code, const std::string& path) {
  EDBError error(code, path.c_str());
  if (code == kCodeAccessDenied)
    if (const char* text = RefusalText(path))
      error.SetMessage(ErrorMessage(code, path.c_str(), text));
  return error;
}

EDBError EDBError::FromRes(int id, foundation::VtArgs args) {
  if (args.size() == 0) return EDBError(foundation::LoadStrStr(id));
  return EDBError(foundation::LoadStrFmtStr(id, args));
}

}  // namespace velor::dblayer
