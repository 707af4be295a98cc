// Small record classes of the tests, the way the tariff layer derives its
// own: bound to a table in the constructor, an OnRead decode handler, the ID
// being the data offset of the last accepted read.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dblayer/record.h"
#include "dblayer/recordlist.h"
#include "fixture.h"

namespace velor::dblayer::testing {

// The tables the test records bind to (set by each test).
inline TDB* g_fix_table = nullptr;
inline TDB* g_var_table = nullptr;

class TFixRow : public TDBFixRecord {
 public:
  VELOR_CLASS(TFixRow)
  TFixRow() {
    SetDB(g_fix_table);
    SetBuffer(&row, sizeof row);
    OnRead = [this](TAbstractRecord&, bool& accept) {
      ++decoded;
      code.assign(row.code, strnlen(row.code, sizeof row.code));
      if (reject && code == reject) accept = false;
    };
    OnAfterRead = [this](TAbstractRecord&) {
      id_ = static_cast<RecordID>(DB()->CurrentPosition());
    };
  }
  RecordID GetRecordID() override { return id_; }
  void SetRecordID(RecordID id) override {
    if (!ReadPosition(static_cast<std::uint32_t>(id))) ErrorFmt("ID: %d", {id});
  }

  FixRow row{};
  std::string code;              // decoded
  int decoded = 0;               // OnRead calls
  const char* reject = nullptr;  // a code OnRead refuses

 private:
  RecordID id_ = -1;
};

class TVarRow : public TDBVarRecord {
 public:
  VELOR_CLASS(TVarRow)
  TVarRow() {
    SetDB(g_var_table);
    OnAfterRead = [this](TAbstractRecord&) {
      id_ = static_cast<RecordID>(DB()->CurrentPosition());
    };
  }
  RecordID GetRecordID() override { return id_; }
  void SetRecordID(RecordID id) override {
    if (!ReadPosition(static_cast<std::uint32_t>(id))) ErrorFmt("ID: %d", {id});
  }
  std::string Bytes() const {
    return std::string(reinterpret_cast<const char*>(Data()), Buffer().Length());
  }

 private:
  RecordID id_ = -1;
};

class TFixRowList : public TDBRecordList {
 public:
  VELOR_CLASS(TFixRowList)
  TFixRowList() : TDBRecordList(foundation::ClassRefOf<TFixRow, TAbstractRecord>()) {
    PluralCaption = "filas";
    SingularCaption = "fila";
  }
};

}  // namespace velor::dblayer::testing
