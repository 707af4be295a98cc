#include "tariffsrc/rawnotes.h"

namespace velor::tariffsrc {

namespace {

constexpr std::size_t kElemAgrBuffer = 256;

}  // namespace

std::string CheckRawNoteRecord(Table table, const std::string& head, const std::string& body) {
  const std::string record = head + body;
  if (table == Table::kFileE && record.compare(0, 2, "IE") == 0 &&
      record.find_first_of("\t;") != std::string::npos)
    return "an excise data column holds a tab or \";\", the separators of the list it becomes";
  if (table == Table::kFileEA && record.size() >= kElemAgrBuffer)
    return "FILE-EA record of " + std::to_string(record.size()) +
           " bytes; its reader keeps at most " + std::to_string(kElemAgrBuffer - 1);
  return {};
}

}  // namespace velor::tariffsrc
