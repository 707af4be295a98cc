// The quota order ("Convocatoria") that applies to a duty entry: the FILE-M
// record of one of the entry's order numbers recorded for one of its
// countries, for a group the country belongs to, or the first record of the
// order. A note document (TNota) that builds no text of its own.
#pragma once

#include <cstdint>
#include <string>

#include "tariff/nota.h"
#include "tariff/orders.h"
#include "tariff/ordertable.h"

namespace velor::tariff {
class TDBPais;
class TVaskDer;
}  // namespace velor::tariff

namespace velor::navi {

// The order's texts and the packed value of its last date.
struct TOrderData {
  tariff::TOrderBlock block;
  std::uint16_t last_date = 0;
};

class TOrdenDer : public tariff::TNota {
 public:
  VELOR_CLASS(TOrdenDer)
  // Raises as TDBMpk does when FILE-M is not open.
  TOrdenDer();

  // Finds the entry's order record; false without an entry, without note
  // numbers or when no record applies. Entries of kinds 1 and 2 take the
  // record of one of their countries, the others the first order found.
  // The entry must outlive the calls that follow.
  bool Load(const tariff::TVaskDer* entry);
  // The record found by the last successful search.
  void CurrentOrder(TOrderData& out) const;
  // Whether an order record of the loaded entry applies to `country`: the
  // country's own, or the one of a group it belongs to ("*1" for SPG and
  // SPG-Pmd, "*T" for TER, "*L" for ACP).
  bool CountryMatches(tariff::TDBPais* country);
  // Whether a record of the loaded entry's orders names the first two
  // characters of `text` (ignoring case); the record is then current.
  // A text under two characters matches nothing.
  bool OrderForCountry(const std::string& text);

 private:
  tariff::TOrdenList orders_;   // the loaded entry's order numbers, without dots
  tariff::TDBMpk record_;       // the order record last read
  const tariff::TVaskDer* entry_ = nullptr;  // not owned
};

}  // namespace velor::navi
