// The order-number records of FILE-M (layout in orders.h) and lists of order
// numbers.
#pragma once

#include <cstdint>

#include "dblayer/record.h"
#include "foundation/xstringlist.h"
#include "tariff/orders.h"

namespace velor::tariff {

// Reads FILE-M records and decodes each into its TOrderBlock.
class TDBMpk : public dblayer::TDBFixRecord {
 public:
  VELOR_CLASS(TDBMpk)
  // Raises Exception "TDBMpk: dbM no init!" when FILE-M is not open.
  TDBMpk();
  ~TDBMpk() override;

  // The first record of the order `digits` (six digits, no dot): key
  // "D" + digits, exact read. The further records of the order follow with
  // ReadRecord(kModeNextEqual).
  bool FindOrden(const char* digits);

  // The texts of the last read (all empty before one).
  const TOrderBlock& Block() const { return block_; }
  // Date 7's packed value of the last read.
  std::uint16_t OrderValue() const { return value_; }

  void Decode(bool& accept);

 private:
  unsigned char record_[kOrderRecordBuffer] = {};
  TOrderBlock block_ = {};
  std::uint16_t value_ = 0;
};

// A list of order numbers, without their dots.
class TOrdenList : public foundation::XStringList {
 public:
  VELOR_CLASS(TOrdenList)
  // Adds `order` (up to 17 characters, "09.4450") without its dots; with
  // `check`, only when FILE-M holds that order. Returns whether it was added.
  bool AddOrden(const char* order, bool check);
};

}  // namespace velor::tariff
