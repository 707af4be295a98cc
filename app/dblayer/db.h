// The database session and its tables: the one road from the program to the
// engine. One TDBSession owns the engine environment and every open TDB; a
// TDB is one index file (with its data file) opened through dbFOpen.
//
//   dbInitSession(0);
//   TDB* db = dbFOpen(dataDir, "CODIGOS.IDF", &MakeCodesSpec);   // owned by the session
//   db->SelectKey(0);
//   db->SetKey("0101");
//   if (db->Find(kModePrefix)) ...
//
// Failures: every engine code other than 0 raises EDBError with the code and
// the index-file name, except not found (17778) and no more records (17779),
// which are plain false results of Find and FindPosition. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "brix32.h"
#include "dblayer/dberror.h"
#include "dblayer/dbspec.h"
#include "foundation/object.h"
#include "foundation/vtarg.h"
#include "foundation/xlist.h"

namespace velor::dblayer {

// Search modes of Find and the record reads.
enum : int {
  kModeEqual = 0,
  kModePrefix = 1,
  kModeGreaterOrEqual = 2,
  kModeGreater = 3,
  kModeFirst = 4,
  kModeLast = 5,
  kModeNext = 6,
  kModePrevious = 7,
  kModeNextEqual = 8,
  kModeNextPrefix = 9,
  kModeReread = 10,
};

// Access flags of TDB::Open (the engine's).
inline constexpr std::uint32_t kAccessExclusiveReadOnly = DB_ACCESS_EXCLUSIVE | DB_ACCESS_READONLY;
inline constexpr std::uint32_t kAccessExclusiveReadWrite =
    DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE;
inline constexpr std::uint32_t kAccessSharedReadWrite = DB_ACCESS_SHARED | DB_ACCESS_READWRITE;

inline constexpr int kSearchKeySize = 97;  // 96 key bytes and a zero

class TDB;

// The session: exactly one, owned by the application root (freed with it).
// Freeing it frees every TDB (each closing its file), then the engine
// environment.
class TDBSession : public foundation::TComponent {
 public:
  VELOR_CLASS(TDBSession)
  // Use dbInitSession; requires: no other session exists.
  TDBSession(foundation::TComponent* owner, std::int32_t cache_pages);
  ~TDBSession() override;

  DbEnvironment* Env() const { return env_; }
  // The open tables, in creation order. requires: 0 <= index < Count().
  TDB* Items(int index) const;
  int Count() const { return tables_.Count(); }
  // TDB::Close / TDB::TempClose on every table.
  void CloseAll();
  void TempCloseAll();
  // Whether `directory` (nil or empty: none) joined with `file_name` names an
  // existing file (dbExistFile; the last component is found ignoring case).
  bool FileExists(const char* directory, const char* file_name) const;
  std::string ErrorText(std::int32_t code) const { return dbErrorText(env_, code); }
  std::int32_t LastCode() const;

  // The user the rights messages name; "default".
  std::string UserName = "default";

 private:
  friend class TDB;
  DbEnvironment* env_ = nullptr;
  foundation::XOwnList tables_;  // TDBs remove themselves when freed
};

// Creates the session once (later calls do nothing), owned by the
// application root, with an engine environment of `cache_pages` cache pages
// when at least 8, else 128. Raises EDBError when the environment cannot be
// made.
void dbInitSession(std::int32_t cache_pages);
// The session, or nil before dbInitSession (and after it was freed).
TDBSession* Session();

// One table (an index file and its data file). It joins the session when
// created (creating the session first when there is none) and leaves it when
// freed; the session owns it.
class TDB : public foundation::TObject {
 public:
  VELOR_CLASS(TDB)
  TDB();
  ~TDB() override;  // closes the file
  TDB(const TDB&) = delete;
  TDB& operator=(const TDB&) = delete;

  // Closes first, then opens `path` with `access` (DB_ACCESS_* flags) and the
  // spec's file block (none without a spec). The code becomes the last code;
  // a non-zero code raises EDBError (EDBError::OfPath) with the code and
  // `path`, or the record file's path when the failure was in it. Returns whether
  // a handle came back (an open answered 17787, file locked elsewhere, gives
  // a handle that is not open yet: its next use raises).
  bool Open(const char* path, std::uint32_t access);
  // When open: dbCloseFile, no check.
  void Close();
  // When open: dbTempCloseFile (the OS files are closed, the handle kept; the
  // next engine call reopens it), no check.
  void TempClose();
  // The engine's file lock (effective only for tables opened shared); each
  // raises on failure. requires: nothing (a closed table does nothing).
  void Lock();
  void Unlock();
  // EDBError 5109 "Archivo no abierto" when not open.
  void CheckOpen() const;

  DbEnvironment* Env() const;
  // The engine's names of the open file ("?" when not open). The texts stay
  // valid until the table is closed or temporarily closed. PathName ends in
  // "/" (or is empty).
  const char* IdfName() const;
  const char* DtfName() const;
  const char* PathName() const;

  // Records in the file. requires: open (else 5109).
  virtual std::uint32_t RecordCount();
  // Positions by `mode` without reading the bytes: true when positioned,
  // false on 17778 / 17779. requires: open.
  bool Find(int mode);
  // Positions on the record at data offset `position`; as Find.
  bool FindPosition(std::uint32_t position);
  // With a spec, `key` must lie in 0..key count - 1 (else 5110); without
  // one the engine judges. requires: open.
  void SelectKey(int key);
  int SelectedKey() const { return selected_key_; }
  // The search key from raw bytes (the engine keeps at most 96).
  void SetKeyBytes(const void* bytes, int length);
  // The search key formatted (vtsnprintf, at most 96 characters).
  void SetKeyFmt(const char* format, foundation::VtArgs args);
  // The search key from a text (nil: empty): its first min(length, 97) bytes.
  // With a spec the selected key must be of one text part (else 5102 naming
  // the key).
  void SetKey(const char* text);
  void SetKeyStr(const std::string& text);
  // The data offset of the current record. requires: open.
  std::uint32_t CurrentPosition();

  // The name of the file a failure with `code` lies in: the record file's
  // for the codes only it gives (dbIsRecordFileCode), else the index file's.
  const char* FaultFileName(std::int32_t code) const;
  // Raises EDBError with the last code and FaultFileName of it when the last
  // code is not 0.
  void Check();
  // The same with the file `name` (EDBError::OfPath: a refused access names
  // what holds the file).
  void CheckFile(const char* name);

  // Rebuilds the index entries of every live record of the data file from a
  // scan of it. Refused (box 5111, false, nothing touched) on a table opened
  // read-only and when another TDB of the session uses the same data file:
  // the scan would index that table's records here too. A table sharing the
  // data file that is not open in this session cannot be seen: never rebuild
  // a table whose data file another table shares. Returns true when the run
  // did not fail. Leaves the table temporarily closed.
  bool Reindex();

  // The engine handle (NULL before the first open), for the few direct
  // engine reads of the tariff layer.
  DbHandle* Handle() const { return handle_; }
  bool IsOpen() const { return open_; }
  std::uint32_t Access() const { return access_; }
  std::int32_t LastCode() const { return last_code_; }
  void SetLastCode(std::int32_t code) { last_code_ = code; }
  // The table's spec (owned), or nil.
  TDBSpec* Spec() const { return spec_.get(); }
  void SetSpec(std::unique_ptr<TDBSpec> spec) { spec_ = std::move(spec); }

 private:
  DbHandle* handle_ = nullptr;
  int selected_key_ = 0;
  char search_key_[kSearchKeySize] = {};
  bool open_ = false;
  std::uint32_t access_ = 0;  // flags of the last open
  std::unique_ptr<TDBSpec> spec_;
  std::int32_t last_code_ = 0;
  std::string path_;  // as given to the last open
};

// Makes the key description (TDBSpec) of a table (dbFOpen's argument); the TDB owns the result.
using GetSpecProc = std::function<std::unique_ptr<TDBSpec>()>;

// Opens a table read-only and exclusive: the only way the program opens
// tables. The directory (nil or empty: the current one) must exist unless it
// is empty or "/"; the file must exist there (its name found ignoring case).
// Either missing ends the program through the fatal-error path (texts 5114
// "No existe el directorio '%s'", 5115 "No existe el archivo '%s'", exit code
// 2), or raises in the fatal-error raise mode. A failed open raises EDBError
// with the code and the path. The returned TDB belongs to the session.
TDB* dbFOpen(const char* directory, const char* file_name, const GetSpecProc& get_spec);

// `directory` (nil: empty) ending in "/" unless it is empty; '\' becomes '/'.
std::string dbNormalizeDir(const char* directory);

}  // namespace velor::dblayer
