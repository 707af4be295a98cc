// Which kind of additional code the duties window consults for an entry:
// the dialog's items and results, and the choice made without asking when
// only one kind applies.
#pragma once

#include <string>
#include <vector>

namespace velor::navi {

// The kinds, as the dialog gives them back.
enum CodAddKind : int {
  kCodAddNone = 0,
  kCodAddCodes = 1,     // additional codes (agricultural element)
  kCodAddExtended = 2,  // extended additional codes
  kCodAddFranchises = 3,
};

struct CodAddAvailability {
  bool codes = false;       // the entry needs an additional code for its agricultural element
  bool extended = false;    // extended additional codes apply
  bool franchises = false;  // the record carries the franchise mark
};

struct CodAddItem {
  std::string caption;  // ANSI, with its "&" mnemonic
  int result;           // the CodAddKind the item gives
};

// The dialog's items in order; none when nothing is available (the dialog
// is then not shown and the answer is kCodAddNone).
std::vector<CodAddItem> CodAddItems(const CodAddAvailability& a);
// The result of OK with item `selected`; kCodAddNone for an index outside
// the items.
int CodAddResult(const std::vector<CodAddItem>& items, int selected);
// With at most one kind available, that kind (kCodAddNone for none); -1
// when the user has to choose.
int CodAddSingleChoice(const CodAddAvailability& a);

}  // namespace velor::navi
