// The XCustomList family: growable arrays of object references with optional
// ownership of the objects, a name that error messages show, nested update
// brackets with before/after change events, and sorting through QSort.
//   XFreeList   owns its objects (the base of most collections)
//   XOwnList    holds objects that remove themselves from it when freed
//   XStringList (xstringlist.h) the list of TString texts
//
// Every changing operation fires OnChanging before and OnChange after it,
// each only while UpdateCount is 0; SetCapacity and SetCount fire nothing.
// Main thread only: a sort keeps its comparison and direction in
// module-wide state (and QSort its own), so a comparison must not sort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/object.h"

namespace velor::foundation {

// Raised by the object lists: string-table entry 5000 "Error en XList\n\n%s"
// or, for a named list, 5001 "Error en la lista  '%s' \n\n%s", filled with
// the text of 5002..5005.
class EXListError : public Exception {
 public:
  VELOR_EXCEPTION(EXListError)
  EXListError(int number, std::string message) : Exception(std::move(message)), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

class XCustomList : public TPersistent {
 public:
  VELOR_CLASS(XCustomList)

  static constexpr std::int32_t kMaxCount = 0x1FFFFFFF;  // slots at most
  using Event = std::function<void(XCustomList&)>;
  // Three-way comparison of two items for the sorts.
  using Compare = int (*)(const TObject* a, const TObject* b);

  XCustomList() = default;
  XCustomList(const XCustomList&) = delete;
  XCustomList& operator=(const XCustomList&) = delete;
  // Clears the events (nothing fires while it runs), then Clear.
  ~XCustomList() override;

  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t UpdateCount() const { return update_count_; }

  // When set, clearing, deleting and shrinking free the objects.
  bool OwnsObjects = false;
  // The list's name for error messages; empty by default.
  std::string Name;
  // Negates every comparison of the sorts and of XStringList::Find.
  bool Descending = false;
  Event OnChange;    // after a change, while UpdateCount is 0
  Event OnChanging;  // before a change, while UpdateCount is 0

  // UpdateCount 0 -> fires OnChanging; then UpdateCount + 1.
  void BeginUpdate();
  // UpdateCount - 1; reaching 0 fires OnChange.
  void EndUpdate();

  // Appends (growing by Grow when full); returns the new index.
  std::int32_t Add(TObject* obj);
  // requires: 0 <= index <= Count (else 5003). Shifts the tail up.
  void Insert(std::int32_t index, TObject* obj);
  // requires: 0 <= index < Count (else 5002). Frees the object when
  // OwnsObjects (after its slot is gone).
  void Delete(std::int32_t index);
  // Delete of the first slot holding obj; returns its index. Absent: 5005.
  std::int32_t Remove(TObject* obj);
  // requires: 0 <= index < Count (else 5002).
  TObject* Get(std::int32_t index) const;
  // Get(Count - 1): 5002 on an empty list.
  TObject* Last() const { return Get(count_ - 1); }
  // The first index holding that very object, -1 when absent.
  std::int32_t IndexOf(const TObject* obj) const;
  // Frees every object first when OwnsObjects, then Count 0, Capacity 0.
  void Clear();
  // Below Count: ignored; above kMaxCount: 5004; else exactly n slots.
  void SetCapacity(std::int32_t n);
  // Negative: ignored; above kMaxCount: 5004; raises Capacity to n when
  // needed (new slots nil); shrinking frees the dropped objects when
  // OwnsObjects.
  void SetCount(std::int32_t n);
  // Capacity + 32 while at most 32, + 64 while at most 64, + 128 while at
  // most 128, else + 256.
  virtual void Grow();
  // Reverses the order (fewer than 2 items: nothing).
  void Reverse();
  // Sorts the first min(n, Count) items with QSort by compare, negated when
  // Descending.
  void SortCount(Compare compare, std::int32_t n);
  void Sort(Compare compare) { SortCount(compare, count_); }

 protected:
  void Changing();
  void Changed();
  // Raises EXListError for string-table entry `number`.
  [[noreturn]] void Error(int number) const;

  TObject** items_ = nullptr;  // capacity_ slots, the first count_ in use

 private:
  void Reallocate(std::int32_t n);

  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t allocated_ = 0;  // slots of the heap block (at least capacity_)
  std::int32_t update_count_ = 0;

  friend class XCustomOwnList;
};

// A list that owns its objects.
class XCustomFreeList : public XCustomList {
 public:
  VELOR_CLASS(XCustomFreeList)
  XCustomFreeList() { OwnsObjects = true; }
};

class XFreeList : public XCustomFreeList {
 public:
  VELOR_CLASS(XFreeList)
};

// A list of objects that remove themselves from it (Remove) in their own
// destructors. Its destructor frees the items one by one, last first; an
// item that fails to remove itself loses its slot all the same.
class XCustomOwnList : public XCustomList {
 public:
  VELOR_CLASS(XCustomOwnList)
  ~XCustomOwnList() override;
};

class XOwnList : public XCustomOwnList {
 public:
  VELOR_CLASS(XOwnList)
};

}  // namespace velor::foundation
