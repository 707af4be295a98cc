// Checks of raw note records the program's readers put limits on: an excise
// data record (FILE-E "IE...") becomes a row of the duty library's list,
// whose columns are separated by tabs and rows by ";"; an agricultural
// element (FILE-EA) is read into a buffer of 256 bytes.
#pragma once

#include <string>

#include "tariffsrc/model.h"

namespace velor::tariffsrc {

// The reason `head` + `body` of table `table` cannot be stored, or empty.
std::string CheckRawNoteRecord(Table table, const std::string& head, const std::string& body);

}  // namespace velor::tariffsrc
