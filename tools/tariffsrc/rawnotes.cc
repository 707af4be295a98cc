/*
 * Refuses raw FILE-E and FILE-EA records that could be stored but not read back correctly. One
 * check judges a single record by its bytes; the other walks the FILE-E list and follows the items
 * of CAXT tables to the note keys they name. An empty string means accepted.
 */
#include "tariffsrc/rawnotes.h"

#include <map>

#include "foundation/exceptions.h"
#include "tariff/codaddkeys.h"
#include "tariff/codaddtables.h"

namespace velor::tariffsrc {

namespace {

constexpr std::size_t kElemAgrBuffer = 256;

}  // namespace

std::string CheckRawNoteRecord(Table table, const std::string& head, const std::string& body) {
  // A data column can start in the key and go on in the body, so the checks need both joined.
  const std::string record = head + body;
  if (table == Table::kFileE && record.compare(0, 2, "IE") == 0 &&
      record.find_first_of("\t;") != std::string::npos)
    return "an excise data column holds a tab or \";\", the separators of the list it becomes";
  if (table == Table::kFileEA && record.size() >= kElemAgrBuffer)
    return "FILE-EA record of " + std::to_string(record.size()) +
           " bytes; its reader keeps at most " + std::to_string(kElemAgrBuffer - 1);
  return {};
}

std::string CheckCodAddRecords(const std::vector<Record>& file_e, std::string& place) {
  for (const Record& r : file_e) {
    if (r.head.compare(0, 4, "CAXT") != 0) continue;
    place = r.place;
    const std::string code = tariff::CodAddTableCode(tariff::CodAddTableName(r.head));
    if (tariff::CodAddTableKey(code) != r.head)
      return "a CAXT key holds \"CAXT\" and a table code of at most 5 characters";
    // The items of a compressed body cannot be split as text, so just its key is checked.
    if (r.lzw) continue;
    // Starts afresh for each table; a note named twice is fine, since only different full keys
    // conflict.
    std::map<std::string, std::string> note_keys;
    std::size_t start = 0;
    for (;;) {
      const std::size_t lf = r.body.find('\n', start);
      const std::string piece =
          r.body.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
      try {
        const tariff::TCAItemPiece item = tariff::ParseCAItemPiece(piece);
        for (const std::string& n : tariff::CodAddNoteNumbers(item.Notes)) {
          const std::string full = "CANT" + code + "(" + n + ")";
          // For CM001, notes 12 and 123 both give CANTCM001(12 as their first 12 bytes.
          auto [it, fresh] = note_keys.emplace(tariff::CodAddNoteKey(code, n), full);
          if (!fresh && it->second != full)
            return full + " and " + it->second + " meet on the reader's 12 key bytes";
        }
      } catch (const foundation::Exception&) {
        // A broken item stays for the program to refuse.
      }
      if (lf == std::string::npos) break;
      start = lf + 1;
    }
  }
  place.clear();
  return {};
}

}  // namespace velor::tariffsrc
