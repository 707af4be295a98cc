// A chosen set of tariff lines held as code keys: the results of a word
// search (one chapter-and-heading key per run of hits) or the reconstruction
// of a code. TDescSet (tariff/descset.h) browses one as if it were the
// description table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/xlist.h"
#include "tariff/codekey.h"

namespace velor::tariff {

class TSCodeListItem : public foundation::TObject {
 public:
  VELOR_CLASS(TSCodeListItem)
  TSCodeListItem(std::int32_t tag, const char* key);

  std::int32_t Tag;  // e.g. the index of the line's first search hit
  TCodeKey Key;
};

// Owns its items; named "SCodeList".
class TSCodeList : public foundation::XFreeList {
 public:
  VELOR_CLASS(TSCodeList)
  TSCodeList();

  // Every item removed, current index 0. The items and their slots are
  // kept, spare, for the next Adds: a result list is rebuilt at about its
  // old length on every search.
  void Clear();
  // Appends an item (a spare one when there is one); `key` is a TCodeKey
  // (its 12 bytes are copied).
  void Add(std::int32_t tag, const char* key);
  // The index of the first item whose key equals `key` (as zero-terminated
  // texts, ASCII case ignored), or -1.
  int IndexOf(const char* key) const;
  // That item; none raises Exception "TSCodeList.Search: No encontrado
  // \"<digits>\"".
  TSCodeListItem& Search(const char* key) const;
  // The item at `index` and its key. requires: 0 <= index < Count() (else
  // the list's index error 5002).
  TSCodeListItem& GetItem(int index, TCodeKey& key) const;
  TSCodeListItem& Item(int index) const;

  int Current = 0;  // the item read last
  // Passed to every description read through the list.
  bool LowerCaseTitles = false;

 private:
  std::vector<std::unique_ptr<TSCodeListItem>> spare_;  // Clear's, for Add
};

}  // namespace velor::tariff
