#include "dblayer/dberror.h"

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "dblayer/dbtexts.h"
#include "dblayer/engine_seam.h"
#include "foundation/strtable.h"
#include "path/path.h"

namespace velor::dblayer {

std::string dbErrorText(DbEnvironment* env, std::int32_t code) {
  if (code == 0) code = Engine().GetErrCode(env);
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

namespace {

std::string ErrorMessage(std::int32_t code, const char* file_name) {
  TDBSession* session = Session();
  std::string text = dbErrorText(session ? session->Env() : nullptr, code);
  if (file_name && *file_name)
    return foundation::LoadStrFmtStr(strings::kErrorInFile, {code, path::ForMessage(file_name), text});
  return foundation::LoadStrFmtStr(strings::kErrorNoFile, {code, text});
}

}  // namespace

EDBError::EDBError(std::int32_t code, const char* file_name)
    : Exception(ErrorMessage(code, file_name)), code_(code) {}

EDBError EDBError::FromRes(int id, foundation::VtArgs args) {
  if (args.size() == 0) return EDBError(foundation::LoadStrStr(id));
  return EDBError(foundation::LoadStrFmtStr(id, args));
}

}  // namespace velor::dblayer
