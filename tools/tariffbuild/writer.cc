// Writing a data directory through the engine: one table at a time, each
// created, filled, counted and closed in an environment of its own (so its
// cached pages reach the disk before the next begins), then the whole
// directory checked by the independent file checker and renamed into place.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "env.h"
#include "filecheck/filecheck.h"
#include "idf_format.h"
#include "idf_open.h"
#include "record_write.h"
#include "tariffbuild/tariffbuild.h"

namespace velor::tariffbuild {

namespace fs = std::filesystem;

namespace {

// Turns a table model into a directory of index and record files that appears under its final name
// only when complete. BuildDirectory prepares a copy of the model, has WriteTable create each
// table that is not omitted in a temporary directory, runs the file checker over the indexes and
// then renames the directory. Errors travel as BuildError, and the destructors of Environment and
// TempDir clean up on the way out. The open table handle has no such owner, so WriteTable closes
// it by hand before it throws.
std::string CodeText(std::int32_t code) {
  return code == 17780 ? "17780, a duplicate on a unique key" : std::to_string(code);
}

// The record count of a closed index file's header.
std::uint32_t HeaderRecordCount(const std::string& index_path) {
  // Only the header has to be there, so a file shorter than a page is accepted. A file that cannot
  // be opened reads 0 bytes and is refused by the same test.
  std::vector<std::uint8_t> page(engine::kPageBufferSize, 0);
  std::ifstream in(index_path, std::ios::binary);
  in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
  if (in.gcount() < static_cast<std::streamsize>(engine::kIdfHeaderSize))
    throw BuildError(index_path, "cannot read the index header back");
  return engine::idf::Header(page.data()).record_count();
}

// Cache pages of each table's environment: enough that inserts into the
// generator's full-size tables rarely go to the file.
constexpr std::int32_t kCachePages = 1024;

// Owns one engine environment. Copying is deleted because two owners would free it twice.
class Environment {
 public:
  Environment() {
    if (engine::dbAllocEnv(&env_, kCachePages, 0) != 0 || !env_)
      throw BuildError("", "the engine has no memory for an environment");
  }
  ~Environment() { engine::dbFreeEnv(env_); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  engine::DbEnvironment* get() const { return env_; }

 private:
  engine::DbEnvironment* env_ = nullptr;
};

void WriteTable(const tariffsrc::TariffModel& model, TariffTable table, const fs::path& dir,
                const Options& options) {
  const tariff::TableDef def = tariff::TableDefinition(table);
  const std::vector<std::string> records = StoredRecords(model, table);
  const auto& source = model[table];
  DbFileSpec spec = FileSpec(table);
  if (options.keyFlags && options.keyFlags->table == table) {
    // Checked before the index is used on spec.keys. For FILE-P, which has four keys, 0 to 3 are
    // accepted.
    if (options.keyFlags->key < 0 || options.keyFlags->key >= def.keyCount)
      throw BuildError(def.indexFile, "no key " + std::to_string(options.keyFlags->key));
    spec.keys[options.keyFlags->key].flags = static_cast<std::int16_t>(options.keyFlags->flags);
  }
  const std::string index_path = (dir / def.indexFile).string();
  const std::string data_path = (dir / DataFileName(table)).string();
  // Declared before the handle is opened, so it is freed only on leaving the function, after
  // either path below has closed the table.
  Environment env;
  engine::DbHandle* h = engine::dbCreateOpen(env.get(), index_path.c_str(), data_path.c_str(), 0,
                                             &spec, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  if (!h)
    throw BuildError(def.indexFile, "the engine refused to create the table (" +
                                        std::to_string(engine::dbGetErrCode(env.get())) + ")");
  for (std::size_t i = 0; i < records.size(); ++i) {
    // dbIns takes a pointer to writable bytes, so it gets a copy. The cast of the length to 16
    // bits relies on StoredRecords having refused records over the engine's limit.
    std::string bytes = records[i];
    std::int32_t code = engine::dbIns(h, reinterpret_cast<std::uint8_t*>(bytes.data()),
                                      static_cast<std::uint16_t>(bytes.size()));
    if (code != 0) {
      engine::dbCloseFile(h);
      // Index i names the same record in both lists, because StoredRecords returns one entry per
      // model record in the same order.
      throw BuildError(
          source[i].place,
          std::string(def.indexFile) + ": the engine refused the record (" + CodeText(code) + ")");
    }
  }
  if (std::int32_t closed = engine::dbCloseFile(h); closed != 0)
    throw BuildError(def.indexFile, "closing the table failed (" + std::to_string(closed) + ")");
  // Read from the file after the close, so the count is what reached the disk and not what the
  // engine held in memory.
  const std::uint32_t count = HeaderRecordCount(index_path);
  if (count != records.size())
    throw BuildError(def.indexFile, "the table holds " + std::to_string(count) + " records, not " +
                                        std::to_string(records.size()));
}

// Removes the temporary directory unless the build got to its rename.
class TempDir {
 public:
  explicit TempDir(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    fs::remove_all(path_, ec);
    // create_directories also returns false for a directory that already exists, so leftovers that
    // could not be removed stop the build here.
    if (!fs::create_directories(path_, ec))
      throw BuildError(path_.string(), "cannot create the directory: " + ec.message());
  }
  ~TempDir() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  // After the rename the path no longer belongs to this object. Clearing it turns the destructor
  // into a no-op.
  void Release() { path_.clear(); }

 private:
  fs::path path_;
};

}  // namespace

void BuildDirectory(const tariffsrc::TariffModel& source, const std::string& out,
                    const Options& options) {
  // A copy, because the version options and the faults change records and the caller's model must
  // stay as it was.
  tariffsrc::TariffModel model = source;
  ApplyVersionOptions(model, options);
  SelfCheck(model);
  ApplyFaults(model, options.faults);

  fs::path target = fs::path(out).lexically_normal();
  // A trailing slash leaves an empty file name: "data/sample/" becomes "data/sample", so the
  // temporary directory is made beside the target and not inside it. As a sibling it can be
  // renamed into place.
  if (target.filename().empty()) target = target.parent_path();
  TempDir tmp(target.parent_path() /
              (target.filename().string() + ".tmp" + std::to_string(::getpid())));

  std::vector<std::string> written;
  for (int t = 0; t < tariff::kTariffTableCount; ++t) {
    const TariffTable table = tariff::TableAt(t);
    if (options.omitTables.count(table)) continue;
    WriteTable(model, table, tmp.path(), options);
    written.push_back((tmp.path() / tariff::TableDefinition(table).indexFile).string());
  }
  // Runs before any record file is left out, because the indexes still name those files.
  filecheck::Report report = filecheck::CheckIndexes(written, filecheck::TestOptions());
  if (!report.ok()) throw BuildError(out, "the file checker found faults:\n" + report.Text());

  for (const std::string& name : options.omitDataFiles) {
    std::error_code ec;
    if (!fs::remove(tmp.path() / name, ec))
      throw BuildError(name, "no such record file to leave out");
  }
  std::error_code ec;
  // A directory cannot be renamed onto one that has entries, so the old target goes first, and
  // only once every check has passed.
  fs::remove_all(target, ec);
  fs::rename(tmp.path(), target, ec);
  if (ec) throw BuildError(out, "cannot move the built directory into place: " + ec.message());
  tmp.Release();
}

}  // namespace velor::tariffbuild
