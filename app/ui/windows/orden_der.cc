/*
 * Turns a duty entry's order text into a list of order numbers and looks them up until a record
 * applies. Load comes first, as it sets the entry and the list that the other searches use. A
 * successful search leaves its hit in `record_`, and CurrentOrder copies from there.
 */
#include "ui/windows/orden_der.h"

#include <cctype>
#include <cstring>

#include "dblayer/db.h"
#include "tariff/countries.h"
#include "tariff/dutyentries.h"
#include "ui/windows/transfer_mode.h"

namespace velor::navi {

TOrdenDer::TOrdenDer() { record_.ShowErrors = false; }

bool TOrdenDer::Load(const tariff::TVaskDer* entry) {
  if (!entry || entry->Notas().Count() == 0) return false;
  entry_ = entry;
  orders_.Clear();
  if (!entry->OrderDisplay().empty()) orders_.AddOrden(entry->OrderDisplay().c_str(), false);
  if (orders_.Count() == 0) return false;
  const auto kind = entry->GetKind();
  if (kind == tariff::TVaskDer::kPreference || kind == tariff::TVaskDer::kMeasure) {
    // Countries are tried in the entry's order and the first match wins; a code that FindSigla
    // does not find is passed over.
    for (const std::string& code : entry->GetCountries()) {
      tariff::TDBPais country;
      country.ShowErrors = false;
      if (country.FindSigla(code.c_str()) && CountryMatches(&country)) return true;
    }
    return false;
  }
  for (int i = 0; i < orders_.Count(); ++i)
    if (record_.FindOrden(orders_.GetStr(i))) return true;
  return false;
}

void TOrdenDer::CurrentOrder(TOrderData& out) const {
  out.block = record_.Block();
  out.last_date = record_.OrderValue();
}

bool TOrdenDer::CountryMatches(tariff::TDBPais* country) {
  if (!country || !entry_ || !entry_->Group()) return false;
  const OriginTabs::Flags has = CountryGroups(*country);
  const int group = entry_->Group()->Index();
  // Groups 5 and 6 stand in for each other: a country with only has[5] set still fits an entry of
  // group 6.
  const bool spg = has[5] || has[6];
  const bool in_group = (group >= 0 && group < OriginTabs::kCount && has[group]) ||
                        ((group == 5 || group == 6) && spg);
  if (!in_group) return false;
  // Each call moves `record_`, so the order of the tests decides which record stays current: the
  // country's own before those of its groups.
  if (OrderForCountry(country->Sigla()) || (spg && OrderForCountry("*1")) ||
      (has[4] && OrderForCountry("*T")))
    return true;
  return has[3] && OrderForCountry("*L");
}

bool TOrdenDer::OrderForCountry(const std::string& text) {
  if (text.size() < 2) return false;
  const auto same = [](char a, char b) {
    // toupper is undefined for negative values, so characters above 127 go through unsigned char
    // first.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  for (int i = 0; i < orders_.Count(); ++i) {
    if (!record_.FindOrden(orders_.GetStr(i))) continue;
    // FindOrden has already read the first record, so it is compared before the next one is
    // fetched.
    do {
      const char* country = record_.Block().country;
      if (same(country[0], text[0]) && same(country[1], text[1])) return true;
    } while (record_.ReadRecord(dblayer::kModeNextEqual));
  }
  return false;
}

}  // namespace velor::navi
