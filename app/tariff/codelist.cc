#include "tariff/codelist.h"

#include <cstring>

#include "foundation/exceptions.h"
#include "foundation/vtprintf.h"

namespace velor::tariff {

TSCodeListItem::TSCodeListItem(std::int32_t tag, const char* key) : Tag(tag) {
  std::memcpy(Key, key, sizeof Key);
}

TSCodeList::TSCodeList() {
  Name = "SCodeList";
}

void TSCodeList::Clear() {
  XFreeList::Clear();
  Current = 0;
}

void TSCodeList::Add(std::int32_t tag, const char* key) {
  XFreeList::Add(new TSCodeListItem(tag, key));
}

int TSCodeList::IndexOf(const char* key) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareCodeKeys(Item(i).Key, key) == 0) return i;
  return -1;
}

TSCodeListItem& TSCodeList::Search(const char* key) const {
  const int index = IndexOf(key);
  if (index < 0)
    throw foundation::Exception(
        foundation::VtFormat("TSCodeList.Search: No encontrado  \"%s\"", {CodeKeyToStr(key)}));
  return Item(index);
}

TSCodeListItem& TSCodeList::GetItem(int index, TCodeKey& key) const {
  TSCodeListItem& item = Item(index);
  std::memcpy(key, item.Key, sizeof key);
  return item;
}

TSCodeListItem& TSCodeList::Item(int index) const {
  return *static_cast<TSCodeListItem*>(Get(index));
}

}  // namespace velor::tariff
