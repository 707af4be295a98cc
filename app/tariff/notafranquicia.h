// Pharmaceutical franchises: the note of a code whose duty record carries
// the franchise mark. FILE-H holds the product list under "FNQ_" and the
// salt list under "FNQSAL_", each followed by the code's first six digits;
// a record's text (after the list's prefix) is a field buffer whose row 0
// holds the code prefix it covers, the CAS number and the name, separated by
// "|". Under "NTFRQFRQ" and "NTFRQSAL" the notes above the two lists, under
// "SAL" the sales list (saleslist.h).
#pragma once

#include <string>

#include "tariff/dutydecode.h"
#include "tariff/nota.h"

namespace velor::tariff {

class TNotaFranquicia : public TNota {
 public:
  VELOR_CLASS(TNotaFranquicia)
  // The franchise note of the record under the busy cursor (restored on
  // every path). False without the franchise mark. A missing sales list
  // (flag 2) raises Exception "Lista de Sales no encontrada".
  bool Load(const DutyDecoded& record);
};

// The rows of list `prefix` ("FNQ_", "FNQSAL_") that cover the code key:
// "CAS|name" and a CR per row.
std::string FranchiseRows(const char* key, const char* prefix);

// The formatted sales list (FILE-H "SAL"); raises Exception "Lista de Sales
// no encontrada" without one.
std::string LoadSalesList();

}  // namespace velor::tariff
