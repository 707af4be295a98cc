/*
 * Keeps the one database session and the tables it owns, and passes their work to the engine.
 * dbFOpen builds a TDB, whose constructor makes the session if needed and joins its list, then
 * gives it a spec and opens it. Callers select a key, set a search key and call Find. Most engine
 * calls store their result in last_code_, which Check turns into an EDBError. Reindex empties an
 * index and refills it from a scan of the data file. Tables reach the session through g_session,
 * so it must outlive their removal from the list.
 */
#include "dblayer/db.h"

#include <algorithm>
#include <cstring>

#include "dblayer/dbtexts.h"
#include "dblayer/dbui.h"
#include "dblayer/engine_seam.h"
#include "foundation/strtable.h"
#include "foundation/vtprintf.h"
#include "path/path.h"

namespace velor::dblayer {
namespace {

// Set by the session's constructor and cleared by its destructor; this pointer does not own the
// session.
TDBSession* g_session = nullptr;

inline constexpr std::int32_t kDefaultCachePages = 128;

// Null becomes an empty string, so callers can append to the result without a check.
std::string Slashes(const char* text) {
  std::string s = text ? text : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Folds only A to Z, so accented letters that differ in case count as different names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// --- session -----------------------------------------------------------------

TDBSession::TDBSession(foundation::TComponent* owner, std::int32_t cache_pages)
    : TComponent(owner) {
  std::int32_t code = Engine().AllocEnv(&env_, cache_pages);
  // Raised before g_session is set, so a failed start leaves no session behind and a later
  // dbInitSession can try again. A null environment with code 0 is reported as out of memory.
  if (code != 0 || !env_) throw EDBError(code ? code : kCodeNoMemory, nullptr);
  g_session = this;
  // The engine's fatal texts reach the user in an error box, not only on
  // the standard error stream.
  Engine().SetMessageBoxHook(&detail::ShowEngineFatal);
}

TDBSession::~TDBSession() {
  // Every table closes its file and leaves the list as it goes; the
  // environment they lived in goes last.
  while (tables_.Count() > 0) delete static_cast<TDB*>(tables_.Last());
  // g_session must still be set up to this point: ~TDB finds the list through it, and the loop
  // above ends only because each table removes itself.
  Engine().FreeEnv(env_);
  env_ = nullptr;
  if (g_session == this) {
    g_session = nullptr;
    Engine().SetMessageBoxHook(nullptr);
  }
}

TDB* TDBSession::Items(int index) const {
  return static_cast<TDB*>(tables_.Get(index));
}

void TDBSession::CloseAll() {
  // Closed tables stay in the list, so the indexes do not shift during the loop.
  for (int i = 0; i < tables_.Count(); ++i) Items(i)->Close();
}

void TDBSession::TempCloseAll() {
  for (int i = 0; i < tables_.Count(); ++i) Items(i)->TempClose();
}

bool TDBSession::FileExists(const char* directory, const char* file_name) const {
  std::string path = Slashes(directory);
  // Adds a separator only where one is missing: "data\sub" with "A.IDF" gives "data/sub/A.IDF". An
  // empty directory leaves the file name as given, which lets dbFOpen pass a complete path.
  if (!path.empty() && path.back() != '/') path += '/';
  path += file_name ? file_name : "";
  return Engine().ExistFile(path.c_str()) != 0;
}

std::int32_t TDBSession::LastCode() const {
  return Engine().GetErrCode(env_);
}

void dbInitSession(std::int32_t cache_pages) {
  if (g_session) return;
  // The constructor stores itself in g_session and the root owns the object, so the pointer is not
  // kept here. A request of 0 or 7 pages gives 128, while 8 is taken as it is.
  new TDBSession(&foundation::ApplicationRoot(),
                 cache_pages >= 8 ? cache_pages : kDefaultCachePages);
}

TDBSession* Session() {
  return g_session;
}

// --- table -------------------------------------------------------------------

TDB::TDB() {
  dbInitSession(0);
  g_session->tables_.Add(this);
}

TDB::~TDB() {
  Close();
  // After the session has gone there is no list to leave.
  if (g_session) {
    std::int32_t i = g_session->tables_.IndexOf(this);
    if (i >= 0) g_session->tables_.Delete(i);
  }
}

bool TDB::Open(const char* path, std::uint32_t access) {
  // Leaves handle_ null and open_ false, so a failed open below cannot expose the previous file.
  Close();
  path_ = path ? path : "";
  const DbFileSpec* file_spec = TDBSpec::BuildFileSpec(spec_.get());
  handle_ = Engine().OpenFile(Env(), path_.c_str(), file_spec, access);
  // OpenFile returns a handle rather than a code, so the code is fetched from the environment
  // before another engine call can change it.
  last_code_ = g_session->LastCode();
  if (last_code_ != 0 && handle_) {
    // The engine hands back no handle with a failure; be sure of it.
    Engine().CloseFile(handle_);
    handle_ = nullptr;
  }
  if (last_code_ != 0) {
    // A failure in the record file names it (by the path the engine tried),
    // not the index file the table is opened by.
    const char* data = Engine().ErrDtfPath(Env());
    CheckFile(data ? data : path_.c_str());
  }
  access_ = access;
  open_ = handle_ != nullptr;
  return open_;
}

void TDB::Close() {
  // Makes a second close harmless, so Open and the destructor can call this without asking first.
  if (!open_) return;
  Engine().CloseFile(handle_);
  handle_ = nullptr;
  open_ = false;
}

void TDB::TempClose() {
  // handle_ and open_ keep their values, so the table still counts as open.
  if (open_) Engine().TempCloseFile(handle_);
}

void TDB::Lock() {
  if (!open_) return;
  last_code_ = Engine().LockFile(handle_);
  Check();
}

void TDB::Unlock() {
  if (!open_) return;
  last_code_ = Engine().UnlockFile(handle_);
  Check();
}

void TDB::CheckOpen() const {
  if (!open_) throw EDBError::FromRes(strings::kNotOpen);
}

DbEnvironment* TDB::Env() const {
  return g_session ? g_session->Env() : nullptr;
}

const char* TDB::IdfName() const {
  return open_ ? Engine().IdfName(handle_) : texts::kUnknownName.c_str();
}

const char* TDB::DtfName() const {
  return open_ ? Engine().DtfName(handle_) : texts::kUnknownName.c_str();
}

const char* TDB::PathName() const {
  return open_ ? Engine().PathName(handle_) : texts::kUnknownName.c_str();
}

std::uint32_t TDB::RecordCount() {
  CheckOpen();
  std::uint32_t count = 0;
  last_code_ = Engine().RecordCount(handle_, &count);
  Check();
  return count;
}

bool TDB::Find(int mode) {
  CheckOpen();
  // Null buffers with zero lengths ask only for the positioning, not for the record's bytes.
  last_code_ = Engine().ReadRecord(handle_, mode, nullptr, 0, nullptr, 0, 0);
  if (last_code_ == 0) return true;
  // Both outcomes are ordinary answers; last_code_ still tells them apart. Any other code makes
  // Check throw, so the last return is not reached.
  if (last_code_ == kCodeNotFound || last_code_ == kCodeNoMoreRecords) return false;
  Check();
  return false;
}

bool TDB::FindPosition(std::uint32_t position) {
  CheckOpen();
  last_code_ = Engine().ReadPositionedRecord(handle_, position, nullptr, 0, nullptr, 0, 0);
  if (last_code_ == 0) return true;
  if (last_code_ == kCodeNotFound || last_code_ == kCodeNoMoreRecords) return false;
  Check();
  return false;
}

void TDB::SelectKey(int key) {
  CheckOpen();
  // With two keys in the spec, 0 and 1 pass and 2 raises.
  if (spec_ && (key < 0 || key >= spec_->KeyCount())) throw EDBError::FromRes(strings::kNoSuchKey);
  last_code_ = Engine().SelectKey(handle_, key);
  Check();
  // Stored only after the engine accepts the key, because SetKey and SetKeyStr check the type of
  // the key recorded here.
  selected_key_ = key;
}

void TDB::SetKeyBytes(const void* bytes, int length) {
  CheckOpen();
  // The engine ends the process on nil bytes or a negative length: both
  // stand for an empty key here.
  if (!bytes || length < 0) {
    // Any non-null address will do, since the length is 0.
    bytes = search_key_;
    length = 0;
  }
  last_code_ = Engine().SetKeyOpaque(handle_, bytes, length);
  Check();
}

void TDB::SetKeyFmt(const char* format, foundation::VtArgs args) {
  CheckOpen();
  std::memset(search_key_, 0, sizeof search_key_);
  foundation::vtsnprintf(search_key_, sizeof search_key_, format, args);
  // Measured in the buffer, so a text cut to fit gives the length really stored; "0101" gives 4.
  int length = static_cast<int>(strnlen(search_key_, sizeof search_key_));
  last_code_ = Engine().SetKeyOpaque(handle_, search_key_, length);
  Check();
}

void TDB::SetKey(const char* text) {
  CheckOpen();
  // Checked before the buffer changes, so a key of the wrong type leaves the previous search key
  // in place.
  if (spec_) spec_->CheckKeyType(selected_key_, 0);
  std::memset(search_key_, 0, sizeof search_key_);
  // The bound stops the scan at the buffer's size, so a long text is cut rather than overrunning
  // search_key_.
  std::size_t length = text ? strnlen(text, sizeof search_key_) : 0;
  if (length) std::memcpy(search_key_, text, length);
  last_code_ = Engine().SetKeyOpaque(handle_, search_key_, static_cast<std::int32_t>(length));
  Check();
}

void TDB::SetKeyStr(const std::string& text) {
  CheckOpen();
  if (spec_) spec_->CheckKeyType(selected_key_, 0);
  std::memset(search_key_, 0, sizeof search_key_);
  // Uses the string's own size, so zero bytes inside the text are kept, whereas SetKey stops at
  // the first one.
  std::size_t length = std::min(text.size(), sizeof search_key_);
  if (length) std::memcpy(search_key_, text.data(), length);
  last_code_ = Engine().SetKeyOpaque(handle_, search_key_, static_cast<std::int32_t>(length));
  Check();
}

std::uint32_t TDB::CurrentPosition() {
  CheckOpen();
  std::uint32_t position = 0;
  last_code_ = Engine().CurrentRecordPosition(handle_, &position);
  Check();
  return position;
}

const char* TDB::FaultFileName(std::int32_t code) const {
  // For example, 17798 names the data file and 17794 the index file.
  return dbIsRecordFileCode(code) ? DtfName() : IdfName();
}

void TDB::Check() {
  if (last_code_ != 0) throw EDBError(last_code_, FaultFileName(last_code_));
}

void TDB::CheckFile(const char* name) {
  if (last_code_ != 0) throw EDBError::OfPath(last_code_, name ? name : "");
}

// --- rebuild -----------------------------------------------------------------

bool TDB::Reindex() {
  CheckOpen();
  // The names are copied because the engine's texts do not survive the temporary close further
  // down.
  std::string dir = PathName();
  std::string idf_path = dir + IdfName();
  std::string dtf_name = DtfName();
  std::string dtf_path = dir + dtf_name;
  DbEnvironment* env = Env();

  // A data file that another table of the session also indexes: the scan
  // would put that table's records into this index.
  for (int i = 0; i < g_session->Count(); ++i) {
    TDB* other = g_session->Items(i);
    if (other == this || !other->IsOpen()) continue;
    if (SameNameIgnoringCase(other->PathName(), dir) &&
        SameNameIgnoringCase(other->DtfName(), dtf_name)) {
      detail::ErrorBox(nullptr,
                       foundation::LoadStrFmtStr(strings::kCannotIndex,
                                                 {idf_path, dbErrorText(env, kCodeNotAllowed)}));
      return false;
    }
  }

  g_session->TempCloseAll();
  Lock();
  std::uint32_t count = RecordCount();

  // The table's own access flags: the scan shares the data-file slot the
  // table holds.
  DtfSlot* slot = nullptr;
  // Opened before the index is cleared, so a data file that cannot be opened leaves the existing
  // index entries untouched.
  std::int32_t code = Engine().DtfOpen(env, dtf_path.c_str(), &slot, access_);
  if (code != 0) {
    TempClose();
    detail::ErrorBox(nullptr, foundation::LoadStrFmtStr(strings::kCannotOpen,
                                                        {dtf_path, dbErrorText(env, code)}));
    return false;
  }
  code = Engine().ClearIdfFile(handle_);
  if (code != 0) {
    TempClose();
    Engine().DtfClose(slot);
    detail::ErrorBox(nullptr, foundation::LoadStrFmtStr(strings::kCannotIndex,
                                                        {idf_path, dbErrorText(env, code)}));
    return false;
  }

  // failed marks a run that was cut short; ignored counts records the engine would not index,
  // which does not make the run fail.
  bool failed = false;
  std::int32_t ignored = 0;
  try {
    std::string line = foundation::VtFormat(texts::kReindexLine.c_str(), {idf_path});
    detail::Progress progress(texts::kReindexCaption.c_str(), line, 1, static_cast<int>(count),
                              false);
    DtfPosition position{};
    std::int32_t deleted = 0;
    int steps = 0;
    // Five records, one deleted and one refused by InsIDF, advance the progress five steps, add
    // three entries, leave ignored at 1 and still return true.
    for (code = Engine().DtfStepFirst(slot, &position, &deleted); code != kCodeNoMoreRecords;
         code = Engine().DtfStepNext(slot, &position, &deleted)) {
      progress.SetPosition(++steps);
      if (code != 0) {
        detail::ErrorBox(nullptr, foundation::LoadStrFmtStr(strings::kCannotReadRecord,
                                                            {dtf_path, dbErrorText(env, code)}));
        failed = true;
        break;
      }
      if (deleted) continue;
      std::int32_t insert = Engine().InsIDF(handle_, nullptr, position);
      // A full disk ends the scan, leaving only the entries added so far; other refusals concern
      // one record and the scan goes on.
      if (insert == kCodeDiskFull) {
        detail::ErrorBox(nullptr, dbErrorText(env, insert));
        failed = true;
        break;
      }
      if (insert != 0) ++ignored;
    }
  } catch (...) {
    // The slot has no owner object, so it must be closed by hand before the exception travels on.
    TempClose();
    Engine().DtfClose(slot);
    throw;
  }
  TempClose();
  Engine().DtfClose(slot);
  if (!failed && ignored > 0)
    detail::InfoBox(texts::kReindexDoneCaption.c_str(),
                    foundation::LoadStrFmtStr(strings::kRecordsIgnored, {ignored}));
  return !failed;
}

// --- opening -----------------------------------------------------------------

std::string dbNormalizeDir(const char* directory) {
  std::string dir = Slashes(directory);
  // "C:\DATA" becomes "C:/DATA/", and an empty directory stays empty rather than turning into the
  // root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

TDB* dbFOpen(const char* directory, const char* file_name, const GetSpecProc& get_spec) {
  // Already in the session's list, but held here until release: if anything below throws, the
  // table is freed and takes itself off the list.
  auto db = std::make_unique<TDB>();
  // Must come before Open, which builds the engine's file block from the spec.
  if (get_spec) db->SetSpec(get_spec());

  std::string dir = Slashes(directory);
  // "data/" is tested as "data" and then gets its slash back; "/" skips the test, since removing
  // its slash would leave nothing.
  if (!dir.empty() && dir != "/") {
    if (dir.back() == '/') dir.pop_back();
    if (Engine().Access(dir.c_str(), 0) != 0)
      detail::FatalError(2, foundation::LoadStrFmtStr(strings::kNoDirectory, {velor::path::ForMessage(dir)}));
    dir += '/';
  }
  std::string path = dir + (file_name ? file_name : "");
  if (!Session()->FileExists(nullptr, path.c_str()))
    detail::FatalError(2, foundation::LoadStrFmtStr(strings::kNoFile, {velor::path::ForMessage(path)}));

  db->Open(path.c_str(), kAccessExclusiveReadOnly);
  return db.release();
}

}  // namespace velor::dblayer
