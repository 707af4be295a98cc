// Test fixtures: an index and data file pair written in one pass, without
// the engine's insert. Records go to the data file through the data-file
// layer; every key's tree is then written whole through the format codec:
// sorted leaves, the internal levels above them, and the chains of a
// chained key (in the order the records are given, which is the order an
// insert would have chained them).
//
// Pages are filled to the asked-for count (never below the half-fill the
// engine keeps, never above the capacity), so small files reach heights 3
// and 4: at 1024-byte pages a 96-byte key has capacity 9 and half-fill 5.
// Test code only; the engine never ships it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brix32.h"
#include "env.h"

namespace velor::engine::testing {

using Record = std::vector<std::uint8_t>;

struct LoadOptions {
  // Items per leaf / children per internal page. 0 gives the half-fill (the
  // least the engine keeps, so the tallest tree for the records); larger
  // values are kept within the capacity. The last pages of a level share
  // what is left evenly.
  int leaf_fill = 0;
  int internal_fill = 0;
  // When not empty: the exact item count of each leaf, for every key (they
  // must add up to the key's entries). For shapes such as a chain that ends
  // a leaf.
  std::vector<int> leaf_counts;
  std::int32_t dtf_type = 0;  // 0 or 2
};

struct Loaded {
  std::string index_path;
  std::string data_path;
  std::vector<DtfPosition> positions;  // of records[i]
  std::vector<int> heights;            // per key
};

// Creates `index_path` and its data file from `spec` and loads `records`.
// Throws std::runtime_error on any refusal; a key without duplicates given
// two equal values is a fixture error and throws too. (No test framework
// here: the fuzz target and the benchmark build their files with it.)
Loaded BulkLoad(DbEnvironment* env, const std::string& index_path, const DbFileSpec& spec,
                const std::vector<Record>& records, const LoadOptions& options = {});

}  // namespace velor::engine::testing
