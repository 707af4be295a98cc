/*
 * Reads order records from the order table and collects order numbers in a list. The constructor
 * binds table, buffer and read handler, so a read that runs the handler leaves the decoded texts
 * and date 7's value in the object.
 */
#include "tariff/ordertable.h"

#include <cstring>
#include <string>

#include "tariff/database.h"
#include "tariff/tables.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

TDBMpk::TDBMpk() {
  dblayer::TDB* db = OrderTable();
  if (!IsOpenTable(db)) throw foundation::Exception("TDBMpk: dbM no init!");
  SetDB(db);
  SetBuffer(record_, kOrderRecordBuffer);
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TDBMpk::~TDBMpk() = default;

void TDBMpk::Decode(bool& /*accept*/) {
  // Clamped to the buffer, so decoding stays inside record_ whatever length the last read reports.
  const std::size_t length = LastLength() < sizeof record_ ? LastLength() : sizeof record_;
  value_ = DecodeOrderRecord(record_, length, block_);
}

bool TDBMpk::FindOrden(const char* digits) {
  dblayer::TDB& db = OpenDB();
  db.SelectKey(0);
  const std::string key = std::string("D") + (digits ? digits : "");
  db.SetKeyStr(key.substr(0, static_cast<std::size_t>(TableKeyLength(TariffTable::kFileM, 0))));
  return ReadRecord(dblayer::kModeEqual);
}

bool TOrdenList::AddOrden(const char* order, bool check) {
  std::string digits;
  // The dots go before the lookup because the key holds bare digits: "09.4450" becomes "094450".
  for (std::size_t i = 0; order && i < 17 && order[i]; ++i)
    if (order[i] != '.') digits += order[i];
  if (check) {
    TDBMpk mpk;
    mpk.ShowErrors = false;
    if (!mpk.FindOrden(digits.c_str())) return false;
  }
  AddStr(digits);
  return true;
}

}  // namespace velor::tariff
