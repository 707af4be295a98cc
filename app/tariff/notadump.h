// Anti-dumping notes: the "DP" texts of a code (dumptext.h holds their
// grammar) rendered as one document.
//
// FILE-E holds, under "DP" and the code's digits, one record per measure
// whose text starts with the measure's 4-character identifier; the text of
// each measure is the compressed record "DP" and the identifier.
#pragma once

#include <string>

#include "foundation/xstringlist.h"
#include "tariff/dumptext.h"
#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/nota.h"

namespace velor::tariff {

class TNotaDump : public TNota {
 public:
  VELOR_CLASS(TNotaDump)

  // The identifiers of the code key's measures, in key order.
  void LoadKeys(const char* key);
  // The record's measures, each rendered with `filter` (empty: none) and
  // Canary mode, those that show a country one after the other. False
  // without an anti-dumping text in the record; without identifiers, after
  // the box "No hay información de Derechos Anti-Dumping para %s" captioned
  // with the application's title (in report mode too). Grammar errors of a
  // text raise (dumptext.h).
  bool Load(const DutyDecoded& record, const char* filter);
  // Load with the entry's countries: kind 1 its country text, kind 2 the
  // text after its two-character prefix, kinds 0 and 3 its anti-dumping
  // countries.
  bool LoadForEntry(const DutyDecoded& record, const TVaskDer& entry);
  // One text into `out` (RenderDumpText); countries named through `lookup`,
  // by default TDBPais.FindSigla (its message shows for an unknown code).
  static bool Render(std::string& out, const char* text, bool canary, const char* filter,
                     const CountryNameLookup& lookup = CountryNameLookup());

  const foundation::XStringList& Keys() const { return keys_; }

 private:
  foundation::XStringList keys_;
};

}  // namespace velor::tariff
