// Creation of an index file and its data file from a specification.
#include <cstring>
#include <new>

#include "codes.h"
#include "env.h"
#include "file.h"
#include "idf_format.h"
#include "idf_open.h"
#include "sort_seq.h"

namespace velor::engine {
namespace {

// The data-file name: the file part of `data_path` when one is given, else
// the index name with its extension replaced by ".dtf".
std::string DataFileName(const std::string& index_name, const char* data_path) {
  // Only the name part of `data_path` counts; its directory is dropped, because the data file goes
  // beside the index file. A null or empty path takes the derived name instead.
  if (data_path && data_path[0]) {
    std::string dir, name;
    SplitIndexPath(data_path, &dir, &name);
    return name;
  }
  // "stock.idx" gives "stock.dtf" and "stock" gives "stock.dtf" too. The suffix counts toward the
  // name limit: a 17-character index name without extension makes 21 characters, which SplitNames
  // refuses.
  std::size_t dot = index_name.rfind('.');
  return (dot == std::string::npos ? index_name : index_name.substr(0, dot)) + ".dtf";
}

// Both files share `directory`, taken from the index path; the two names are appended to it.
struct Names {
  std::string directory, index_name, data_name;
};

// 17785 for a missing path or a name over 20 characters (refused, not cut).
std::int32_t SplitNames(const char* index_path, const char* data_path, Names* out) {
  if (!index_path) return kDbNotAllowed;
  SplitIndexPath(index_path, &out->directory, &out->index_name);
  out->data_name = DataFileName(out->index_name, data_path);
  // The header keeps the data name in 21 bytes with its NUL, hence the limit of 20. An empty data
  // name is refused by IsBareFileName.
  if (out->index_name.empty() || out->index_name.size() > idf::kMaxNameLength ||
      out->data_name.size() > idf::kMaxNameLength || !idf::IsBareFileName(out->data_name.c_str()))
    return kDbNotAllowed;
  return 0;
}

// Must pass before BuildHeader narrows the type to 16 bits, where 65536 would turn into 0.
bool TypeValid(std::int32_t type) {
  return type == 0 || type == 2 || type == 4;
}

// One key of the file specification into its descriptor, under the creation rules.
std::int32_t DefineKey(const DbFileSpec& spec, const DbKeyDescriptor& key, idf::KeyDesc out) {
  if (key.part_count < 1 || key.part_count > std::int16_t{idf::kMaxParts}) return kDbBadKeySize;
  if (key.flags < 0 || key.flags > 7) return kDbBadKeyType;
  idf::KeyPartValue parts[idf::kMaxParts];
  std::uint32_t length = 0, largest_end = 0;
  for (int i = 0; i < key.part_count; ++i) {
    const DbKeyPart& p = key.parts[i];
    if (p.type > idf::kMaxPartType) return kDbBadKeyType;
    if (!idf::PartLengthFits(p.type, p.length)) return kDbBadKeySize;
    // PartLengthFits has refused length 0, so `end` is at least 1 and `end - 1` below cannot wrap.
    const std::uint32_t end = std::uint32_t{p.offset} + p.length;
    if (end - 1 > spec.record_length || end - 1 > spec.page_size) return kDbBadKeySize;
    length += p.length;
    largest_end = std::max(largest_end, end);
    parts[i] = {p.offset, p.length, p.type};
  }
  // The sum is kept in 32 bits and checked before Define stores it in one byte: eight text parts
  // of 96 would add up to 768. The second test lets a part end at 2048 but not at 2049.
  if (length > idf::kMaxKeyLength || largest_end >= idf::kMaxPartEnd + 1) return kDbBadKeySize;
  // A counter key is a single integer part (type 1 or 2) and cannot have duplicates.
  if (key.flags & idf::kFlagCounter) {
    if (key.part_count != 1 || (key.parts[0].type != 1 && key.parts[0].type != 2) ||
        (key.flags & idf::kFlagChained))
      return kDbBadKeyType;
  }
  out.Define(spec.page_size, static_cast<std::uint8_t>(key.flags), parts,
             static_cast<std::size_t>(key.part_count));
  return 0;
}

// The header of a new file in `page` (zero-filled, kPageBufferSize bytes).
std::int32_t BuildHeader(DbEnvironment* env, const DbFileSpec& spec, std::int32_t type,
                         const std::string& data_name, std::uint8_t* page) {
  idf::Header h(page);
  h.set_dtf_type(static_cast<std::uint16_t>(type));
  // The page size is checked before the keys, since Define divides it to get the capacities it
  // stores in each descriptor.
  if (!idf::PageSizeValid(spec.page_size)) return kDbBadPageSize;
  h.set_page_size(spec.page_size);
  // The header has room for 8 descriptors; a ninth would overwrite the key count and the collation
  // table behind them.
  if (spec.key_count < 1 || spec.key_count > idf::kMaxKeys) return kDbBadKeySize;
  bool collated = false;
  for (std::size_t k = 0; k < spec.key_count; ++k) {
    if (std::int32_t code = DefineKey(spec, spec.keys[k], h.key(k)); code != 0) return code;
    collated = collated || (spec.keys[k].flags & idf::kFlagCollated);
  }
  // One table serves every collated key of the file. It is copied into the header, and `sort_name`
  // is looked up only when some key has the collated flag.
  if (collated) {
    const SortSequence* seq = spec.sort_name ? FindSortSequence(env, spec.sort_name) : nullptr;
    if (!seq) return kDbNoSortSeq;
    std::memcpy(h.collation(), seq->table.data(), 256);
  }
  h.set_signature();
  h.set_page_count(idf::HeaderPages(spec.page_size));
  h.set_record_length(spec.record_length);
  h.set_key_count(static_cast<std::uint8_t>(spec.key_count));
  h.set_dtf_name(data_name.c_str());
  return 0;
}

// Resolves the path, creates the file and writes `n` bytes from its start; the first failing step
// gives the result. With `n` 0 the file is created empty.
std::int32_t WriteNewFile(const std::string& path, const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t err = 0;
  std::string resolved = ResolveFilePath(path, &err);
  if (err != 0) return static_cast<std::int32_t>(err);
  File file;
  if (std::uint32_t code = file.Create(resolved); code != 0) return static_cast<std::int32_t>(code);
  std::size_t done = 0;
  std::uint32_t code = file.WriteAt(0, bytes, n, &done);
  if (code != 0) return static_cast<std::int32_t>(code);
  // A write can succeed and still be short; that counts as a full disk.
  if (done < n) return kDbDiskFull;
  return static_cast<std::int32_t>(file.Close());
}

}  // namespace

// The header is built completely in a work page of the environment before the disk is touched, so
// a refused specification creates no file. That page is shared, so its contents last only until
// its next user.
std::int32_t dbCreateIdf(DbEnvironment* env, const char* index_path, const char* data_path,
                         std::int32_t dtf_type, const DbFileSpec* spec) {
  DbEnvironment* e = ResolveEnv(env);
  if (!e) return kDbNoMemory;
  if (!spec) return SetResult(e, kDbNotAllowed);
  Names names;
  if (std::int32_t code = SplitNames(index_path, data_path, &names); code != 0)
    return SetResult(e, code);
  if (!TypeValid(dtf_type)) return SetResult(e, kDbBadDtfType);
  EnsureSpanish(e);
  std::uint8_t* page = e->work_pages[2].data;
  std::memset(page, 0, kPageBufferSize);
  if (std::int32_t code = BuildHeader(e, *spec, dtf_type, names.data_name, page); code != 0)
    return SetResult(e, code);
  // HeaderPages is 1 for each allowed size, so a 2048-byte file starts as one page: the 845 header
  // bytes followed by zeros.
  const std::size_t size = std::size_t{spec->page_size} * idf::HeaderPages(spec->page_size);
  return SetResult(e, WriteNewFile(names.directory + names.index_name, page, size));
}

// Needs the same two paths as dbCreateIdf, so that SplitNames arrives at the data name already
// stored in the header.
std::int32_t dbCreateDtf(DbEnvironment* env, const char* index_path, const char* data_path,
                         std::int32_t dtf_type) {
  DbEnvironment* e = ResolveEnv(env);
  if (!e) return kDbNoMemory;
  if (!TypeValid(dtf_type)) return SetResult(e, kDbBadDtfType);
  Names names;
  if (std::int32_t code = SplitNames(index_path, data_path, &names); code != 0)
    return SetResult(e, code);
  // Type 4 has no data file, so there is nothing to create, but the names have been checked all
  // the same.
  if (dtf_type == 4) return SetResult(e, 0);
  const std::string path = names.directory + names.data_name;
  // An existing data file is kept as it is and counts as success, unlike the index file, for which
  // no such test is made.
  if (dbExistFile(path.c_str())) return SetResult(e, 0);
  static const std::uint8_t kTable[1024] = {};
  // Type 0 starts with a 1024-byte table of zeros, type 2 with an empty file.
  return SetResult(e, WriteNewFile(path, kTable, dtf_type == 0 ? sizeof kTable : 0));
}

// The index goes first because it checks the specification: when that is refused, no data file
// appears.
std::int32_t dbCreateFiles(DbEnvironment* env, const char* index_path, const char* data_path,
                           std::int32_t dtf_type, const DbFileSpec* spec) {
  std::int32_t code = dbCreateIdf(env, index_path, data_path, dtf_type, spec);
  if (code != 0) return code;
  return dbCreateDtf(env, index_path, data_path, dtf_type);
}

// The type is not handed to dbOpenFile; it stands in the header just written. A failed creation
// gives nullptr, without the code.
DbHandle* dbCreateOpen(DbEnvironment* env, const char* index_path, const char* data_path,
                       std::int32_t dtf_type, const DbFileSpec* spec, std::uint32_t flags) {
  if (dbCreateFiles(env, index_path, data_path, dtf_type, spec) != 0) return nullptr;
  return dbOpenFile(env, index_path, data_path, spec, flags);
}

}  // namespace velor::engine
