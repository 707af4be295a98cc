// XListInt: growable array of signed 32-bit integers (record positions,
// identifiers, marks), optionally kept sorted and free of duplicates, with a
// short name that its error messages show. No events; it owns nothing but
// its array. Values are ordered by their signed value.
//
// Main thread only: sorting keeps its direction in module-wide state (and
// QSort its own), so nothing may sort from inside a sort.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/exceptions.h"
#include "foundation/object.h"

namespace velor::foundation {

// Raised by XListInt: "Error en XList\r\r<text>", or with a name
// "Error en la lista  \"<name>\" \r\r<text>", the text being string-table
// entry 5008, 5009 or 5010.
class EListIntError : public Exception {
 public:
  VELOR_EXCEPTION(EListIntError)
  EListIntError(int number, std::string message) : Exception(std::move(message)), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

class XListInt : public TPersistent {
 public:
  VELOR_CLASS(XListInt)

  static constexpr std::int32_t kMaxCount = 0x1FFFFFFF;  // slots at most
  static constexpr int kNameLength = 32;

  XListInt() = default;
  XListInt(const XListInt&) = delete;
  XListInt& operator=(const XListInt&) = delete;
  ~XListInt() override;

  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  // The values in use (nil while there is no array); valid until the list
  // next changes.
  const std::int32_t* Items() const { return items_; }

  // The name errors show; nil or empty leaves it unchanged, else its first
  // 32 characters are kept.
  void SetName(const char* text);
  const char* Name() const { return name_; }

  bool Sorted() const { return sorted_; }
  // Switching on sorts and, without duplicates, removes them.
  void SetSorted(bool on);
  bool Duplicates() const { return duplicates_; }
  // Switching off on a sorted list removes the duplicates.
  void SetDuplicates(bool on);
  // Negates the order of sorting and searching (does not re-sort).
  bool Descending = false;

  // Count 0, then Capacity 0.
  void Clear();
  // Below Count: ignored; above kMaxCount: 5010; else exactly n slots.
  void SetCapacity(std::int32_t n);
  // Negative: ignored; above kMaxCount: 5010; raises Capacity to n when
  // needed; new slots hold 0.
  void SetCount(std::int32_t n);
  // Capacity + 4 while below 5, + 8 while below 9, else + 16.
  virtual void Grow();

  // requires: 0 <= index < Count (else 5008).
  std::int32_t Get(std::int32_t index) const;
  void Delete(std::int32_t index);
  // Appends regardless of Sorted and Duplicates; returns the index.
  std::int32_t Append(std::int32_t value);
  // requires: 0 <= index <= Count (else 5009).
  void Insert(std::int32_t index, std::int32_t value);
  // Sorted: at the position Find gives; a present value without Duplicates
  // gives -1. Unsorted: appended unless present without Duplicates (-1).
  std::int32_t Add(std::int32_t value);
  // Add of the first n values (n limited to the array's length).
  void AddArray(std::int32_t n, std::span<const std::int32_t> values);
  // Add of every value of source in order; nothing when source is this list.
  void AddList(const XListInt& source);
  // An XListInt source: Clear and AddList (this list's Sorted and
  // Duplicates apply); other classes: TPersistent's behaviour.
  void Assign(const TPersistent& source) override;

  // Binary search of a sorted list. Stops at the first equal value it
  // probes (not necessarily the first of a run of equal values); when not
  // found, pos is the insertion position that keeps the order.
  bool Find(std::int32_t value, std::int32_t& pos) const;
  // Sorted: Find; else a linear search (pos = Count when absent).
  bool Locate(std::int32_t value, std::int32_t& pos) const;
  // The index of value, or -1.
  std::int32_t IndexOf(std::int32_t value) const;
  // Sorts all values with QSort, ascending or, with Descending, descending.
  void Sort();
  // From the last value down to index 1, deletes a value equal to its
  // predecessor.
  void RemoveDuplicates();

 protected:
  [[noreturn]] void Error(int number) const;

 private:
  void Reallocate(std::int32_t n);

  std::int32_t* items_ = nullptr;  // capacity_ slots in use, allocated_ allocated
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t allocated_ = 0;  // slots of the heap block (at least capacity_)
  char name_[kNameLength + 1] = {};
  bool sorted_ = false;
  bool duplicates_ = true;
};

}  // namespace velor::foundation
