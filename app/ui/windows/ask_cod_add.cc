/*
 * Settles which kind of additional code to consult. CodAddSingleChoice decides alone unless it
 * gives -1; then the user picks from the CodAddItems list, and the index goes to CodAddResult with
 * that same list, because positions shift with the flags.
 */
#include "ui/windows/ask_cod_add.h"

#include "codepage/codepage.h"

namespace velor::navi {

std::vector<CodAddItem> CodAddItems(const CodAddAvailability& a) {
  static constexpr auto kSingle = codepage::Ansi("Código A&dicional");
  static constexpr auto kFirst = codepage::Ansi("Código Adicional &1");
  static constexpr auto kSecond = codepage::Ansi("Código Adicional &2");
  std::vector<CodAddItem> items;
  // The captions are numbered 1 and 2 only when both kinds are present; either one alone gets the
  // plain caption.
  if (a.codes) items.push_back({a.extended ? kFirst.c_str() : kSingle.c_str(), kCodAddCodes});
  if (a.extended) items.push_back({a.codes ? kSecond.c_str() : kSingle.c_str(), kCodAddExtended});
  if (a.franchises) items.push_back({"&Franquicias", kCodAddFranchises});
  return items;
}

int CodAddResult(const std::vector<CodAddItem>& items, int selected) {
  if (selected < 0 || selected >= static_cast<int>(items.size())) return kCodAddNone;
  return items[selected].result;
}

int CodAddSingleChoice(const CodAddAvailability& a) {
  const int available = int(a.codes) + int(a.extended) + int(a.franchises);
  if (available > 1) return -1;
  if (a.codes) return kCodAddCodes;
  if (a.extended) return kCodAddExtended;
  return a.franchises ? kCodAddFranchises : kCodAddNone;
}

}  // namespace velor::navi
