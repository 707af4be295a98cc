// The one place where the database layer calls the engine. Every call goes
// through the installed DbEngine, whose default forwards to the exported
// brix32 functions. Tests install a subclass that overrides a few calls to
// produce what real files cannot (a write answering a rebuild code, a code
// the engine never returns) and forwards the rest.
#pragma once

#include <cstdint>

#include "brix32.h"

namespace velor::dblayer {

class DbEngine {
 public:
  virtual ~DbEngine() = default;

  virtual std::int32_t AllocEnv(DbEnvironment** out, std::int32_t cache_pages);
  virtual void FreeEnv(DbEnvironment* env);
  virtual void SetMessageBoxHook(DbMessageBoxHook hook);
  virtual std::int32_t GetErrCode(DbEnvironment* env);
  virtual const char* FileErrMsg(std::int32_t code);
  virtual const char* ErrMsg(DbEnvironment* env, std::int32_t code);
  virtual std::int32_t Access(const char* path, std::int32_t mode);
  virtual std::int32_t ExistFile(const char* path);

  virtual DbHandle* OpenFile(DbEnvironment* env, const char* path, const DbFileSpec* spec,
                             std::uint32_t flags);
  virtual const char* ErrDtfPath(DbEnvironment* env);
  virtual std::int32_t CloseFile(DbHandle* handle);
  virtual std::int32_t TempCloseFile(DbHandle* handle);
  virtual std::int32_t LockFile(DbHandle* handle);
  virtual std::int32_t UnlockFile(DbHandle* handle);
  virtual const char* IdfName(DbHandle* handle);
  virtual const char* DtfName(DbHandle* handle);
  virtual const char* PathName(DbHandle* handle);

  virtual std::int32_t RecordCount(DbHandle* handle, std::uint32_t* count);
  virtual std::int32_t SelectKey(DbHandle* handle, std::int32_t key);
  virtual std::int32_t SetKeyOpaque(DbHandle* handle, const void* bytes, std::int32_t length);
  virtual std::int32_t ReadRecord(DbHandle* handle, std::int32_t mode, void* buffer,
                                  std::uint16_t size, std::uint16_t* length, std::uint16_t offset,
                                  std::uint16_t count);
  virtual std::int32_t ReadPositionedRecord(DbHandle* handle, std::uint32_t position, void* buffer,
                                            std::uint16_t size, std::uint16_t* length,
                                            std::uint16_t offset, std::uint16_t count);
  virtual std::int32_t CurrentRecordPosition(DbHandle* handle, std::uint32_t* position);

  virtual std::int32_t Ins(DbHandle* handle, void* bytes, std::uint16_t length);
  virtual std::int32_t Update(DbHandle* handle, void* bytes, std::uint16_t length);
  virtual std::int32_t Del(DbHandle* handle);
  virtual std::int32_t ClearIdfFile(DbHandle* handle);
  virtual std::int32_t InsIDF(DbHandle* handle, const void* bytes, DtfPosition position);

  virtual std::int32_t DtfOpen(DbEnvironment* env, const char* path, DtfSlot** out,
                               std::uint32_t flags);
  virtual std::int32_t DtfClose(DtfSlot* slot);
  virtual std::int32_t DtfStepFirst(DtfSlot* slot, DtfPosition* position, std::int32_t* deleted);
  virtual std::int32_t DtfStepNext(DtfSlot* slot, DtfPosition* position, std::int32_t* deleted);
};

// The installed engine (the real one unless a test installed another).
DbEngine& Engine();
// Installs `engine` (not owned; nullptr puts back the real one) and returns
// the one installed before (nullptr for the real one).
DbEngine* SetEngine(DbEngine* engine);

}  // namespace velor::dblayer
