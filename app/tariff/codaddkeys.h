// Keys of the additional-code records of FILE-E. Every key is 12 bytes,
// NUL-padded; a key whose text would be longer is cut to 12, so texts that
// agree on their first 12 bytes name the same record (stored data relies on
// it, and the data builder refuses records that would meet that way).
//
//   "CAXT" + table code        one record per table; the record from byte 2,
//                              cut at NUL and to 16, is the table's name
//                              ("XT" + code), and "CA" + name is this same
//                              record; its body holds the table's items
//   "CATIT" + table code       the table's title
//   "CANT" + code "(" n ")"    note n of the table's items
//   "CAMCX" + item code        an item's two-dimensional table (the part of
//                              the item code before "(")
//
// A table code is 5 characters; one beginning "PR" is a reference-price
// table, any other a compensatory-amount table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velor::tariff {

inline constexpr std::size_t kCodAddKeyLength = 12;
inline constexpr std::size_t kCodAddNameLength = 16;
inline constexpr std::size_t kCodAddCodeLength = 5;

// `text` cut or NUL-padded to 12 bytes.
std::string CodAddKey(std::string_view text);
// "CAXT" + `code` (at most 5 characters).
std::string CodAddTableKey(std::string_view code);
// The table name of a CAXT record's bytes (key included).
std::string CodAddTableName(std::string_view record);
// Characters 3 to 7 of a table name.
std::string CodAddTableCode(std::string_view name);
// "CA" + `name`: the key of the table's items.
std::string CodAddItemsKey(std::string_view name);
std::string CodAddTitleKey(std::string_view code);
std::string CodAddNoteKey(std::string_view code, std::string_view note);
// "CAMCX" + the part of `item_code` before "(".
std::string CodAddTableExtKey(std::string_view item_code);
bool IsReferencePriceTable(std::string_view code);
// The key as the messages show it: up to its first NUL.
std::string CodAddKeyText(std::string_view key);

}  // namespace velor::tariff
