// XStringList: the list of TString texts, with sorted insertion, duplicate
// and empty-text control, name=value lookup, splitting and joining. It owns
// its items. Comparisons are StrCmp, or StrICmp (ASCII letters only) with
// IgnoreCase, negated when Descending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/tstring.h"
#include "foundation/xlist.h"

namespace velor::foundation {

class XStringList : public XCustomList {
 public:
  VELOR_CLASS(XStringList)

  using ForEachProc = bool (*)(std::int32_t index, TString& item);
  using ForEachBound = std::function<bool(std::int32_t index, TString& item)>;

  XStringList();
  ~XStringList() override;

  // Comparisons ignore the case of ASCII letters; no operation changes it.
  bool IgnoreCase = false;

  bool Sorted() const { return sorted_; }
  bool Duplicates() const { return duplicates_; }
  bool AllowEmpty() const { return allow_empty_; }
  // Switching on sorts and, without duplicates, removes them, inside one
  // update bracket.
  void SetSorted(bool on);
  // Switching off on a sorted list removes the duplicates.
  void SetDuplicates(bool on);
  // Switching off removes the empty items.
  void SetAllowEmpty(bool on);

  // Takes the string. An empty text without AllowEmpty, or a present text
  // without Duplicates, frees it and gives -1; else its index (its sorted
  // position when Sorted).
  std::int32_t Add(std::unique_ptr<TString> str);
  std::int32_t AddText(const char* text);
  // The first min(n, length) characters; n < 0 adds nothing and gives -1.
  std::int32_t AddTextN(const char* text, std::int32_t n);
  std::int32_t AddStr(std::string_view s);
  std::int32_t AddFmt(const char* format, VtArgs args);
  // Adds a share of str's storage (the text is copied when either changes).
  std::int32_t AddShare(TString& str);
  // AddShare of every item of source, in order, inside one update bracket;
  // nothing when source is this list or empty.
  void AddStrings(const XStringList& source);
  // An XStringList source: Clear and AddStrings inside one update bracket
  // (nothing when it is this list); other classes: the inherited behaviour.
  void Assign(const TPersistent& source) override;

  // requires: 0 <= index < Count (else 5002).
  TString& GetItem(std::int32_t index) const;
  // The item's text, nil when empty.
  const char* GetStr(std::int32_t index) const { return GetItem(index).GetText(); }

  // Binary search of a sorted list. Stops at the first equal item it probes
  // (not necessarily the first of a run of equal items); when not found, pos
  // is the insertion position that keeps the order.
  bool Find(const char* text, std::int32_t& pos) const;
  // Sorted: Find; else a linear search from 0 (pos = Count when absent).
  bool Locate(const char* text, std::int32_t& pos) const;
  // The index of text, or -1.
  std::int32_t IndexOf(const char* text) const;
  using XCustomList::IndexOf;
  // The first item beginning with name (ignoring ASCII case) followed by
  // "="; n = length of name. -1 when none.
  std::int32_t IndexOfName(const char* name, std::int32_t& n) const;

  // The shared result string: the texts that GetText, Join and Values return
  // stay valid until the next of these calls on the same list.
  //
  // The text after "name=" of the first matching item; nil when no item
  // matches or the value is empty.
  const char* Values(const char* name);
  // Values for a name of up to 255 characters, as a string value.
  void ValueStr(std::string_view name, std::string& value);
  // Every item followed by CR LF; nil for an empty list.
  const char* GetText();
  // The items with separator between them.
  const char* Join(const char* separator);

  // Adds the pieces of text between separator characters (no empty pieces),
  // each through Add, inside one update bracket. Nil or empty text: nothing;
  // nil or empty separators: the whole text.
  void AppendSplit(const char* text, const char* separators);
  // Clear, then AppendSplit, inside one update bracket.
  void Split(const char* text, const char* separators);

  // QSort by TString::Compare (CompareText with IgnoreCase).
  void Sort();
  // Inside one update bracket, from the last item down to index 1, deletes
  // an item equal to its predecessor.
  void RemoveDuplicates();
  // Inside one update bracket, deletes every empty item.
  void RemoveEmpty();

  // callback(index, item) in order until it answers false: that index; -1
  // when all answered true or the callback is nil.
  virtual std::int32_t ForEach(ForEachProc callback);
  virtual std::int32_t ForEachData(const ForEachBound& callback);

  // %s and TString::Concat of a list give GetText.
  bool GetObjectText(const char*& text, std::uint32_t& length) const override;

 private:
  int CompareTexts(const char* a, const char* b) const;
  bool Equal(const char* a, const char* b) const;
  std::int32_t LinearFind(const char* text) const;

  std::unique_ptr<TString> result_;  // receives GetText, Join and Values
  bool sorted_ = false;
  bool duplicates_ = true;
  bool allow_empty_ = true;
};

}  // namespace velor::foundation
