// The kinds of numbered notes (FILE-N; CFILE-N for the Canary tariff) and
// the keys by which each is found. Keys are 5 bytes:
//
//   FindNota (n)               "IZ%03d"       VAT, IGIC, excise, texts
//   FindNotaCap (chapter, n)   "%02d%03d"     duties, APIC, trade regimes
//   FindDerNota above 1000     "DC%03d" of n - 1000
//   FindInfo (chapter)         "INF%02d"      update state
//   FindCap (chapter)          "NT%02d"       chapter note (compressed)
//
// A number whose key would be longer (n of 1000 and more, a chapter of 100
// and more) is not found, with the finder's usual message: the table's key
// holds 5 bytes and would give another note. Misses show their message only
// with ShowErrors.
#pragma once

#include "tariff/noterecords.h"
#include "tariff/notetables.h"

namespace velor::tariff {

// FindNota classes: a miss shows "No se encontró la Nota %d de \"%s\"" with
// the kind ("Texto", "IVA", ...).
class TNotaDesc : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TNotaDesc)
  bool FindNota(int number) override;
};
class TDBNotaIva : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaIva)
  bool FindNota(int number) override;
};
class TDBNotaIGIC : public TDBNotaNCan {
 public:
  VELOR_CLASS(TDBNotaIGIC)
  bool FindNota(int number) override;
};
class TDBNotaIESpain : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaIESpain)
  bool FindNota(int number) override;
};
class TDBNotaIECan : public TDBNotaNCan {
 public:
  VELOR_CLASS(TDBNotaIECan)
  bool FindNota(int number) override;
};

// FindNotaCap classes: a miss shows "No se encontró la Nota %d de %s del
// capítulo %d".
class TDBNotaApic : public TDBNotaNCan {
 public:
  VELOR_CLASS(TDBNotaApic)
  bool FindNotaCap(int chapter, int number) override;
};
class TDBNotaTarifaEsp : public TDBNotaNCan {
 public:
  VELOR_CLASS(TDBNotaTarifaEsp)
  bool FindNotaCap(int chapter, int number) override;
};
class TDBNotaDerSpain : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaDerSpain)
  bool FindNotaCap(int chapter, int number) override;
  // Up to 1000 FindNotaCap; above, "DC" and n - 1000. A miss shows "No se
  // encontró la Nota %d de Derechos del capítulo %d".
  bool FindDerNota(int chapter, int number);
};
// Export trade-regime notes: up to 1900 by chapter (kind "Régimen de
// Comercio de Exportación"); above, the duty note "DC" n - 1000 read
// silently and its text copied, a miss showing "No hay datos de Régimen de
// Comercio para la Nota %d".
class TDBNotaRegComExp : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaRegComExp)
  bool FindNotaCap(int chapter, int number) override;
};

class TDBNotaInfo : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaInfo)
  // A miss shows "No se encontró la Nota de Estado de Actualización del
  // capítulo %d".
  bool FindInfo(int chapter);
  bool FindInfoOfKey(const char* key);
};

// Chapter notes: compressed bodies.
class TDBNotaCap : public TDBNotaNSpain {
 public:
  VELOR_CLASS(TDBNotaCap)
  void Decode(bool& accept) override;
  // A miss shows "No se encontró la \"Nota de Capítulo\" del capítulo %d".
  bool FindCap(int chapter);
  bool FindCapOfKey(const char* key);
};

}  // namespace velor::tariff
