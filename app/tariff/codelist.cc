/*
 * Keeps a list of tagged code keys and recycles its items between fills. Clear moves owned items
 * to a spare store, and Add takes from there before it allocates. Lookups are linear and go
 * through CompareCodeKeys, so the marker byte counts as well as the digits.
 */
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
  // Items the list does not own must not enter the spare store, which would later delete them.
  if (!OwnsObjects) {
    XFreeList::Clear();
    Current = 0;
    return;
  }
  Changing();
  // Reserved up front so that no push_back in the loop has to allocate.
  spare_.reserve(spare_.size() + static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    // Out of its slot first: the slot never refers to an item given away.
    std::unique_ptr<TSCodeListItem> item(static_cast<TSCodeListItem*>(items_[i]));
    items_[i] = nullptr;
    if (item) spare_.push_back(std::move(item));
  }
  SetCount(0);  // every slot nil: frees nothing, the capacity stays
  Current = 0;
  Changed();
}

void TSCodeList::Add(std::int32_t tag, const char* key) {
  if (spare_.empty()) {
    XFreeList::Add(new TSCodeListItem(tag, key));
    return;
  }
  std::unique_ptr<TSCodeListItem> item = std::move(spare_.back());
  spare_.pop_back();
  item->Tag = tag;
  std::memcpy(item->Key, key, sizeof item->Key);
  XFreeList::Add(item.get());
  // Ownership is given up only after the list has accepted the item; an exception before that
  // frees it.
  item.release();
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
