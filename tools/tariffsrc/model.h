// The in-memory model of a tariff data directory, as read from a readable
// UTF-8 source (data/sample/README.md describes the source). It holds, per
// table, the records the builder inserts: every key and body already in the
// stored byte form (code page 850, fixed fields padded, markup and duty texts
// composed), so that writing a directory is a plain loop of inserts.
//
// A record is head + body. The head holds the key bytes (and, for fixed
// records, everything); the body is the part that a reader decodes as text.
// A body flagged `lzw` is stored compressed: the builder writes
// head + Encode(body) with the test encoder, and the reader expands it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tariff/tables.h"

namespace velor::tariffsrc {

// The tables of a data directory are the program's own (tariff/tables.h):
// TableName and TableFromName come with them.
using Table = tariff::TariffTable;
inline constexpr std::size_t kTableCount = tariff::kTariffTableCount;

// Bytes of the head of every record of a table: the key prefix a reader drops
// (5 for FILE-N, 12 for FILE-E...), or the whole fixed part (148 for FILE-P).
std::size_t HeadLength(Table table);

// The engine's largest record (data length of one record-file slot).
inline constexpr std::size_t kMaxRecordLength = 64504;

struct Record {
  std::string head;  // key bytes, padded to HeadLength() where the table fixes it
  std::string body;  // text or postings; compressed on write when lzw is set
  bool lzw = false;
  std::string place;  // where in the source the record comes from
  // Given as bytes in the source's "raw" section: stored as it stands, never
  // checked by the builder (tests put records the program must refuse here).
  bool raw = false;
  // head + body: the stored bytes of a record whose body is not compressed.
  std::string Plain() const { return head + body; }
};

struct TariffModel {
  std::array<std::vector<Record>, kTableCount> tables;
  std::string version;        // data version, "8.24" (control record 1 "W")
  std::string update_number;  // installed update number of the "---A:" record
  std::string update_date;    // and its date

  std::vector<Record>& operator[](Table t) { return tables[static_cast<std::size_t>(t)]; }
  const std::vector<Record>& operator[](Table t) const {
    return tables[static_cast<std::size_t>(t)];
  }
};

// A source the builder refuses: `place` names the file and the JSON path of
// the offending value ("sample.json: chapters[1].headings[0].lines[3].duty").
class SourceError : public std::runtime_error {
 public:
  SourceError(std::string place, const std::string& message)
      : std::runtime_error(place + ": " + message), place_(std::move(place)) {}
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

// Reads and checks a source. `name` is used in error places.
// Throws SourceError for every refusal (bad JSON included).
TariffModel LoadSourceText(std::string_view json, std::string_view name);
// The same from a file; a file that cannot be read is a SourceError too.
TariffModel LoadSourceFile(const std::string& path);

}  // namespace velor::tariffsrc
