// Checks of raw note records the program's readers put limits on: an excise
// data record (FILE-E "IE...") becomes a row of the duty library's list,
// whose columns are separated by tabs and rows by ";"; an agricultural
// element (FILE-EA) is read into a buffer of 256 bytes.
#pragma once

#include <string>
#include <vector>

#include "tariffsrc/model.h"

namespace velor::tariffsrc {

// The reason `head` + `body` of table `table` cannot be stored, or empty.
std::string CheckRawNoteRecord(Table table, const std::string& head, const std::string& body);

// The reason FILE-E's additional-code records cannot be stored, or empty;
// `place` := where the offending record comes from. A CAXT key holds
// "CAXT" and a table code of at most 5 characters; the note keys a table's
// items lead to ("CANT" + code + "(n)") are compared over 12 bytes by the
// reader, so two different ones that agree there are refused. ("CAMCX" and
// an item code before "(" never exceeds 12.)
std::string CheckCodAddRecords(const std::vector<Record>& file_e, std::string& place);

}  // namespace velor::tariffsrc
