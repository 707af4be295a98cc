/*
 * Builds the fixed-length record keys for additional codes and takes table names and codes back
 * out of records. The key builders put a prefix before their text and leave cutting and padding to
 * CodAddKey. For table 12345 the record key starts "CAXT12345", CodAddTableName gives "XT12345",
 * CodAddTableCode "12345", and CodAddItemsKey leads back to the same key.
 */
#include "tariff/codaddkeys.h"

namespace velor::tariff {

namespace {

std::string_view UpToNul(std::string_view s) {
  const std::size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

}  // namespace

std::string CodAddKey(std::string_view text) {
  std::string key(text.substr(0, kCodAddKeyLength));
  key.resize(kCodAddKeyLength, '\0');
  return key;
}

std::string CodAddTableKey(std::string_view code) {
  return CodAddKey(std::string("CAXT").append(UpToNul(code).substr(0, kCodAddCodeLength)));
}

std::string CodAddTableName(std::string_view record) {
  // substr(2) throws on a record shorter than 2 bytes, hence the early return.
  if (record.size() <= 2) return {};
  return std::string(UpToNul(record.substr(2)).substr(0, kCodAddNameLength));
}

std::string CodAddTableCode(std::string_view name) {
  if (name.size() <= 2) return {};
  return std::string(name.substr(2, kCodAddCodeLength));
}

std::string CodAddItemsKey(std::string_view name) {
  return CodAddKey(std::string("CA").append(name));
}

std::string CodAddTitleKey(std::string_view code) {
  return CodAddKey(std::string("CATIT").append(code.substr(0, kCodAddCodeLength)));
}

// With a 5-character code, a one-digit note fills the 12 bytes exactly; note 12 loses its ")".
std::string CodAddNoteKey(std::string_view code, std::string_view note) {
  std::string text("CANT");
  text.append(code.substr(0, kCodAddCodeLength)).append("(").append(note).append(")");
  return CodAddKey(text);
}

std::string CodAddTableExtKey(std::string_view item_code) {
  const std::size_t open = item_code.find('(');
  // Without a "(", open is npos and substr takes the whole code.
  return CodAddKey(std::string("CAMCX").append(item_code.substr(0, open)));
}

bool IsReferencePriceTable(std::string_view code) {
  return code.substr(0, 2) == "PR";
}

std::string CodAddKeyText(std::string_view key) {
  return std::string(UpToNul(key));
}

}  // namespace velor::tariff
