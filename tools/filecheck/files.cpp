// The file-level entries: reading files, finding each index's record file
// and grouping the index files that share one.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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
using detail::DataFile;
using detail::IndexResult;
using detail::Sink;

// Largest file worth reading: a record file's positions are 32-bit, and an
// index has at most 65535 pages of 4096 bytes.
constexpr uint64_t kMaxRead = 0xFFFFFFFFull + 64513;

bool ReadWhole(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::is_directory(status)) {
    error = "is a directory";
    return false;
  }
  if (!ec && !fs::is_regular_file(status)) {
    error = "is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot tell its size";
    return false;
  }
  uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), kMaxRead);
  out.resize(n);
  in.seekg(0);
  if (n > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n))) {
    error = "read failed";
    return false;
  }
  return true;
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
  std::vector<uint8_t> bytes;
  std::string data_name;
  int data_type = 4;
  bool has_data = false;
};

void CheckGroup(std::vector<Index*>& group, DataFile* data, const Options& options, Sink& sink,
                std::string* stats) {
  std::vector<IndexResult> results;
  for (Index* ix : group)
    results.push_back(detail::CheckIndexImage(ix->path, ix->bytes, data, options, sink, stats));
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
    if (!ReadWhole(ix.path, ix.bytes, error)) {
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
    std::vector<uint8_t> bytes;
    std::string error;
    std::string shown =
        fs::path(fs::path(group.front()->path).parent_path() / fs::path(dpath).filename()).string();
    if (!ReadWhole(dpath, bytes, error)) {
      sink.Add(Kind::kUnreadable, shown, -1, 0, "cannot read the record file: " + error);
      CheckGroup(group, nullptr, options, sink, stats);
      continue;
    }
    DataFile data;
    data.name = shown;
    data.type = group.front()->data_type;
    data.bytes = bytes;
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
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWhole(dtf_path, bytes, error)) {
    sink.Add(Kind::kUnreadable, dtf_path, -1, 0, "cannot read the record file: " + error);
    return report;
  }
  DataFile data;
  data.name = dtf_path;
  data.type = type == layout::kDtfPrefixed ? type : layout::kDtfTable;
  data.bytes = bytes;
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
    detail::CheckIndexImage("index", idf, nullptr, options, sink, stats);
    return report;
  }
  DataFile data;
  data.name = "data";
  data.type = type;
  data.bytes = dtf;
  detail::CheckData(data, sink, stats);
  results.push_back(detail::CheckIndexImage("index", idf, &data, options, sink, stats));
  detail::CheckShared(data, results, options, sink);
  return report;
}

}  // namespace filecheck
