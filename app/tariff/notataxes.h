// The VAT (IGIC in Canary mode), excise and import trade-regime notes of a
// code: the texts of the record's note numbers in list order, "<hr>" before
// each found one but the first number of the list. Each Load rebuilds the
// body and returns whether a note was appended. Missing notes show their
// records' messages (with ShowErrors on, as created).
#pragma once

#include "tariff/dutydecode.h"
#include "tariff/nota.h"

namespace velor::tariff {

class TNotaIva : public TNota {
 public:
  VELOR_CLASS(TNotaIva)
  // "TDBDer.NotasIVA" through TDBNotaIGIC in Canary mode, else TDBNotaIva.
  bool Load(const DutyDecoded& record);
};

class TNotaIE : public TNota {
 public:
  VELOR_CLASS(TNotaIE)
  // "TDBDer.NotasIE" through TDBNotaIECan in Canary mode, else
  // TDBNotaIESpain.
  bool Load(const DutyDecoded& record);
};

class TNotaRegCom : public TNota {
 public:
  VELOR_CLASS(TNotaRegCom)
  // Origin group `group`'s trade-regime notes, read as duty notes of the
  // record's chapter. False without note numbers.
  bool Load(const DutyDecoded& record, int group);
};

}  // namespace velor::tariff
