// Structural checker for index (IDF) files and the record (DTF) files they
// name. It only reads: run it after a flush or close, as exclusive handles
// keep pages cached. It never trusts a count or link from the files, visits
// each page once and bounds every walk, so it reads hostile files safely.
//
// Typical use, after each batch of writes in a test:
//   filecheck::Report r = filecheck::CheckIndex("T.IDF", filecheck::TestOptions());
//   EXPECT_TRUE(r.ok()) << r.Text();
// (filecheck/testing.h wraps this as EXPECT_FILES_SOUND).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace filecheck {

// One flat list of fault kinds; their names (KindName) are stable.
enum class Kind {
  kUnreadable,         // "unreadable": a file cannot be opened or read
  kHeader,             // "header": an index header field
  kKey,                // "key": a key descriptor field
  kLength,             // "length": file length against page count x page size
  kPageLink,           // "page link": a link naming page 0 or a page past the end
  kClaimedTwice,       // "page claimed twice"
  kLeakedPage,         // "leaked page": a page nothing reaches
  kFreeList,           // "free list": the index's free-page list
  kItemCount,          // "item count": a page's item or child count out of limits (an empty leaf too)
  kOrder,              // "order": keys not strictly ascending, or outside their subtree
  kNaN,                // "nan": a float key part holding a NaN
  kSeparator,          // "separator": a separator unlike its subtree's first key (engine)
  kFill,               // "fill": a page below its half-fill (engine)
  kRoot,               // "root": a one-child root above height 2 (engine)
  kEntryCount,         // "entry count": a key's entry count against its leaf items
  kRecordCount,        // "record count": the header's record count against a key
  kChain,              // "chain": chain items and their links
  kSetPage,            // "set page": a set page's free count or bitmap
  kSetList,            // "set list": the list of set pages with free items
  kPosition,           // "position": a record position that names no live record
  kShortRecord,        // "short record": a record shorter than a key part's end
  kKeyBytes,           // "key bytes": leaf key unlike the key built from the record
  kIndexedTwice,       // "indexed twice": one record reached twice
  kKeysDiffer,         // "keys differ": keys of one file index different records
  kNotIndexed,         // "not indexed": a live record no index reaches ("all indexed")
  kSlotWalk,           // "slot walk": the record walk does not end at the file end
  kSlotHeader,         // "slot header": an invalid slot header
  kSlotList,           // "slot list": allocation table heads and free-slot links
  kLeakedDeletedSlot,  // "leaked deleted slot": a deleted slot on no list
};
inline constexpr int kKindCount = static_cast<int>(Kind::kLeakedDeletedSlot) + 1;

std::string_view KindName(Kind kind);

// Faults of one kind beyond this many are only counted.
inline constexpr int kMaxFaultsPerKind = 100;

struct Fault {
  Kind kind = Kind::kHeader;
  std::string file;     // path as given (or the image name)
  int64_t page = -1;    // index page number; -1 for record-file faults
  uint64_t offset = 0;  // absolute byte offset in the file
  std::string text;
  // "FILE page N offset X: kind: text" ("FILE offset X: ..." without a page).
  std::string Line() const;
};

struct Report {
  std::vector<Fault> faults;         // in the order found, at most kMaxFaultsPerKind per kind
  std::map<Kind, uint64_t> dropped;  // faults found beyond the cap, per kind
  std::string stats;                 // filled when Options::stats is set

  bool ok() const { return faults.empty(); }
  bool unreadable() const;        // some file could not be read
  size_t Count(Kind kind) const;  // listed plus dropped
  // Every fault line, then a line per kind with dropped faults.
  std::string Text() const;
};

struct Options {
  // Invariants the engine keeps that reads do not need: separators equal to
  // their subtree's first key, half-fill, a one-child root only at height 2.
  // Turn off for files written by others.
  bool engine_invariants = true;
  // Every live record of a record file must be reached by one of the index
  // files checked with it.
  bool all_indexed = false;
  // Fill Report::stats: per key height, pages per level and fill; free and
  // set pages; record slots per size class.
  bool stats = false;
};

// The options write-path tests use: all invariants, every record indexed.
inline Options TestOptions() {
  Options o;
  o.all_indexed = true;
  return o;
}

// Checks one index file and the record file its header names (looked up in
// the index file's folder, the last component matched ignoring ASCII case).
Report CheckIndex(const std::string& idf_path, const Options& options = {});

// Checks several index files. Those naming the same record file are checked
// together: the record file once, and no record indexed by two of them.
Report CheckIndexes(const std::vector<std::string>& idf_paths, const Options& options = {});

// Checks a record file alone; `type` is 0 (allocation table) or 2 (prefixed).
Report CheckDataFile(const std::string& dtf_path, int type = 0, const Options& options = {});

// In-memory entry: an index image and the record image its header names
// (ignored for data type 4). Faults name the files "index" and "data".
Report CheckImages(std::span<const uint8_t> idf, std::span<const uint8_t> dtf,
                   const Options& options = {});

}  // namespace filecheck
