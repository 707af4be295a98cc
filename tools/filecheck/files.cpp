// The file-level entries: reading files, finding each index's record file
// and grouping the index files that share one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filecheck/checker_internal.h"
#include "filecheck/filecheck.h"
#include "filecheck/layout.h"
#include "path/path.h"

namespace filecheck {
namespace {

namespace fs = std::filesystem;
using detail::DataBytes;
using detail::DataFile;
using detail::IndexResult;
using detail::Sink;

// An open file, closed when it goes.
class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  uint64_t size() const { return size_; }

  // Opens `path` for reading when it is a regular file; else false with
  // `error` saying why.
  bool Open(const std::string& path, std::string& error) {
    // O_NONBLOCK: a FIFO in place of the file must not hold the open until a
    // writer comes; it is refused below as any file that is not regular.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      error = std::strerror(errno);
      return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      error = std::strerror(errno);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      error = "is a directory";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      error = "is not a regular file";
      return false;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Reads `n` bytes at `offset` of `fd` into `out` (resized to n).
bool ReadAt(int fd, uint64_t offset, size_t n, std::vector<uint8_t>& out, std::string& error) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      error = "the file was cut short while read";
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

// How much of an index file of `size` bytes the check reads, given its first
// bytes: the pages its header counts (at most 65535 pages, so never more than
// an index can hold, whatever the file's length), or only those first bytes
// when the header gives no page size. The length check compares the count
// with the file's own length.
uint64_t IndexBytesToRead(std::span<const uint8_t> first, uint64_t size) {
  if (first.size() < layout::kHeaderSize) return first.size();
  const uint16_t ps = layout::U16(first, layout::kPageSizeOff);
  const uint8_t lg = first[layout::kPageLog2Off];
  uint64_t page = 0;
  if (ps == 1024 || ps == 2048 || ps == 4096)
    page = ps;
  else if (lg >= 10 && lg <= 12)
    page = 1u << lg;
  if (page == 0) return first.size();
  const uint64_t pages = std::max<uint64_t>(layout::U16(first, layout::kPageCountOff), 1);
  return std::min(size, pages * page);
}

// Reads the part of an index file that its check looks at (IndexBytesToRead);
// `size` is the file's whole length.
bool ReadIndex(const std::string& path, std::vector<uint8_t>& out, uint64_t& size,
               std::string& error) {
  Fd fd;
  if (!fd.Open(path, error)) return false;
  size = fd.size();
  const size_t first = static_cast<size_t>(std::min<uint64_t>(size, 4096));
  if (!ReadAt(fd.get(), 0, first, out, error)) return false;
  const uint64_t want = IndexBytesToRead(out, size);
  if (want <= out.size()) {
    out.resize(static_cast<size_t>(want));
    return true;
  }
  return ReadAt(fd.get(), 0, static_cast<size_t>(want), out, error);
}

// The record file beside `idf`: the exact name, else the one entry of the
// folder that matches it ignoring ASCII case. Empty when there is none, or
// several match; `why` then says which.
std::string FindBeside(const std::string& idf, const std::string& name, std::string& why) {
  auto r = velor::path::ResolveCase(velor::path::Join(velor::path::DirName(idf), name));
  switch (r.match) {
    case velor::path::Match::kExact:
    case velor::path::Match::kCaseBlind:
      return r.path;
    case velor::path::Match::kAmbiguous:
      why = "several files match it ignoring case";
      return {};
    case velor::path::Match::kNotFound:
      break;
  }
  why = "not found beside the index";
  return {};
}

struct Index {
  std::string path;
  std::vector<uint8_t> bytes;  // what the check reads of it (ReadIndex)
  uint64_t size = 0;           // the file's length
  std::string data_name;
  int data_type = 4;
  bool has_data = false;
};

void CheckGroup(std::vector<Index*>& group, DataFile* data, const Options& options, Sink& sink,
                std::string* stats) {
  std::vector<IndexResult> results;
  for (Index* ix : group)
    results.push_back(
        detail::CheckIndexImage(ix->path, ix->bytes, ix->size, data, options, sink, stats));
  if (data) detail::CheckShared(*data, results, options, sink);
}

}  // namespace

Report CheckIndexes(const std::vector<std::string>& idf_paths, const Options& options) {
  Report report;
  Sink sink(report);
  std::string* stats = options.stats ? &report.stats : nullptr;
  std::vector<Index> indexes(idf_paths.size());
  // Record-file path -> the index files naming it, in the order given.
  std::map<std::string, std::vector<Index*>> groups;
  std::vector<Index*> alone;
  for (size_t i = 0; i < idf_paths.size(); ++i) {
    Index& ix = indexes[i];
    ix.path = idf_paths[i];
    std::string error;
    if (!ReadIndex(ix.path, ix.bytes, ix.size, error)) {
      sink.Add(Kind::kUnreadable, ix.path, -1, 0, "cannot read the index file: " + error);
      continue;
    }
    if (!detail::ReadDataName(ix.bytes, ix.data_name, ix.data_type) ||
        ix.data_type == layout::kDtfNone) {
      alone.push_back(&ix);
      continue;
    }
    std::string why;
    std::string dpath = FindBeside(ix.path, ix.data_name, why);
    if (dpath.empty()) {
      sink.Add(Kind::kUnreadable, ix.path, 0, layout::kDataNameOff,
               "record file \"" + ix.data_name + "\" " + why);
      alone.push_back(&ix);
      continue;
    }
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(dpath, ec);
    groups[ec ? dpath : canon.string()].push_back(&ix);
  }
  for (Index* ix : alone) {
    std::vector<Index*> one{ix};
    CheckGroup(one, nullptr, options, sink, stats);
  }
  for (auto& [dpath, group] : groups) {
    Fd fd;
    std::string error;
    std::string shown =
        fs::path(fs::path(group.front()->path).parent_path() / fs::path(dpath).filename()).string();
    if (!fd.Open(dpath, error)) {
      sink.Add(Kind::kUnreadable, shown, -1, 0, "cannot read the record file: " + error);
      CheckGroup(group, nullptr, options, sink, stats);
      continue;
    }
    DataFile data;
    data.name = shown;
    data.type = group.front()->data_type;
    data.bytes = DataBytes(fd.get(), fd.size());
    for (Index* ix : group)
      if (ix->data_type != data.type)
        sink.Add(Kind::kHeader, ix->path, 0, layout::kDataTypeOff,
                 "data-file type " + std::to_string(ix->data_type) + ", but " +
                     group.front()->path + " reads the same record file as type " +
                     std::to_string(data.type));
    detail::CheckData(data, sink, stats);
    CheckGroup(group, &data, options, sink, stats);
  }
  return report;
}

Report CheckIndex(const std::string& idf_path, const Options& options) {
  return CheckIndexes({idf_path}, options);
}

Report CheckDataFile(const std::string& dtf_path, int type, const Options& options) {
  Report report;
  Sink sink(report);
  Fd fd;
  std::string error;
  if (!fd.Open(dtf_path, error)) {
    sink.Add(Kind::kUnreadable, dtf_path, -1, 0, "cannot read the record file: " + error);
    return report;
  }
  DataFile data;
  data.name = dtf_path;
  data.type = type == layout::kDtfPrefixed ? type : layout::kDtfTable;
  data.bytes = DataBytes(fd.get(), fd.size());
  detail::CheckData(data, sink, options.stats ? &report.stats : nullptr);
  return report;
}

Report CheckImages(std::span<const uint8_t> idf, std::span<const uint8_t> dtf,
                   const Options& options) {
  Report report;
  Sink sink(report);
  std::string* stats = options.stats ? &report.stats : nullptr;
  std::string name;
  int type = 4;
  std::vector<IndexResult> results;
  if (!detail::ReadDataName(idf, name, type) || type == layout::kDtfNone) {
    detail::CheckIndexImage("index", idf, idf.size(), nullptr, options, sink, stats);
    return report;
  }
  DataFile data;
  data.name = "data";
  data.type = type;
  data.bytes = DataBytes(dtf);
  detail::CheckData(data, sink, stats);
  results.push_back(detail::CheckIndexImage("index", idf, idf.size(), &data, options, sink, stats));
  detail::CheckShared(data, results, options, sink);
  return report;
}

}  // namespace filecheck
