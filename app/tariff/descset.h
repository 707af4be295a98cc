// TDescSet: a description that browses a code list (tariff/codelist.h) as if
// it were the description table, so the page views show either alike; and
// the hierarchical reconstruction of a code into such a list.
#pragma once

#include "tariff/codelist.h"
#include "tariff/desc.h"

namespace velor::tariff {

class TDescSet : public TCustomDesc {
 public:
  VELOR_CLASS(TDescSet)
  TDescSet() = default;
  explicit TDescSet(TSCodeList& list) { SetSource(&list); }

  // Must be a TSCodeList (not owned): nil raises Exception "TDescSet:
  // Source nil!", another class "TDescSet: Source not a TSCodeList!".
  void SetSource(foundation::TObject* source) override;
  TSCodeList* Source() const { return list_; }

  // 4 the first item, 5 the last, 6 the next ("Se ha llegado a la última
  // partida." at the last), 7 the previous ("Se ha llegado a la primera
  // partida." at the first); then ReadPosition. Modes 4 and 5 of an empty
  // list give false, no message. Any other mode raises "ReadRecord:
  // Operación no soportada".
  bool ReadRecord(int mode) override;
  // Reads item `index`, which becomes the current one; false, nothing read,
  // for an index outside the list.
  bool ReadPosition(std::uint32_t index) override;
  // Stands on item `index` without reading the table, for a line whose
  // read failed: the decoded line is the item's key and code with `text`
  // (ANSI, no markup) in place of the description. False, nothing changed,
  // for an index outside the list.
  bool StandWithText(std::uint32_t index, const std::string& text);
  // The item of `key` in the list: "No se encontró el código  \"%s\"." when
  // it is not there, whatever the table holds.
  bool ReadCode(const char* key) override;

  int Count() override;
  int Index() override;
  int Find(const char* key) override;
  void GetKey(int index, TCodeKey& key) override;
  std::int32_t GetNumRecords() override;
  dblayer::RecordID GetRecordID() override { return line_.id; }
  bool FindID(dblayer::RecordID id) override;
  bool SearchID(dblayer::RecordID id) override;
  void SetRecordID(dblayer::RecordID id) override;

 private:
  // Reads the line of the current item's key from the table.
  bool ReadCurrent();
  // The bound list. requires: a source was set (else the nil-source raise).
  TSCodeList& List() const;

  TSCodeList* list_ = nullptr;
};

// Fills `list` with the lines from the top level down to the code of `key`:
// the code's line (its heading's when its text is empty), then, reading
// back in document order, each earlier line of a lower level than the last
// one taken. False when the line is not found.
bool LoadReconstruccion(const char* key, TSCodeList& list);

}  // namespace velor::tariff
