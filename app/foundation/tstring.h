// TString: the program's text class. A mutable, zero-terminated, single-byte
// (Windows-1252) string without a length limit whose storage is shared
// between copies until one of them changes (copy on write), which announces
// every change through OnChanging / OnChange and appends vtprintf output.
//
// Positions are 0-based; a position that is not below the length raises
// ETStringError 5016 (compared without sign, so negatives fail too). Every
// check runs before anything changes. Every change runs, in order:
// MakeUnique, the reservation for the new length, Changing, the change,
// terminator and length, Changed. Composite operations (SetStr, SetFmt,
// AppendFmt, Concat, ReplaceAll, the inserts) run inside one
// BeginUpdate/EndUpdate bracket, closed also when an exception leaves them,
// so a listener sees one OnChanging and one OnChange for the whole.
//
// Main thread only: two strings sharing a storage must stay on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/object.h"
#include "foundation/routines.h"
#include "foundation/shared_block.h"
#include "foundation/vtarg.h"

namespace velor::foundation {

// The storage rules of TString: one terminator after the capacity; an
// enlarged block grows by at least a half and is zero-filled; 5018 for a size
// at the limit, 5020 when a storage dies shared.
struct TStringBlockRules {
  static constexpr std::size_t kTerminator = 1;
  static constexpr std::size_t kGrowthDivisor = 2;
  static constexpr bool kZeroEnlargement = true;
  static constexpr int kKeptMessage = 5020;
  [[noreturn]] static void TooLarge();  // raises ETStringError 5018
};

// The shared storage of one or more TString objects (see shared_block.h).
class TBaseString : public SharedBlock<char, TStringBlockRules> {};

class TString : public TPersistent {
 public:
  VELOR_CLASS(TString)

  using Event = std::function<void(TString&)>;

  TString();
  explicit TString(const char* text);    // copy of a text (nil: empty)
  explicit TString(std::string_view s);  // copy of a string value
  static TString CreateFmt(const char* format, VtArgs args);
  static TString CreateRes(int id);
  static TString CreateResFmt(int id, VtArgs args);

  // A string that writes straight into `owner`'s storage (the owner sees
  // every change at once) without counting itself as an owner. requires:
  // it does not outlive `owner`. It follows the owner when the owner's
  // storage changes (a copy on write of the owner), and before a change it
  // makes the owner's storage private, never its own.
  enum class RefTag { kRef };
  TString(TString& owner, RefTag);

  // Takes over `other`'s storage; `other` is left empty with a new storage.
  // requires: no CreateRef string refers to `other`.
  TString(TString&& other) noexcept;
  TString(const TString&) = delete;
  TString& operator=(const TString&) = delete;
  TString& operator=(TString&&) = delete;
  ~TString() override;

  // A new string on the same storage (reference count + 1) / with its own
  // copy of the text.
  std::unique_ptr<TString> Share();
  std::unique_ptr<TString> Clone() const;

  // A TString source copies its text (SetString); any other class raises
  // the cannot-assign EConvertError.
  void Assign(const TPersistent& source) override;

  // Reading: no events, no copy.
  const char* Data() const { return Store().data; }  // nil before the first reservation
  std::uint32_t Length() const { return Store().length; }
  std::uint32_t Capacity() const { return Store().capacity; }
  // The text, or nil when there is no block or the text is empty.
  const char* GetText() const;
  // The text as a string value (never nil).
  std::string Str() const;
  std::string_view View() const;
  char GetChar(std::int32_t pos) const;
  int Compare(const char* text) const;
  int Compare(const TString& other) const { return Compare(other.GetText()); }
  int CompareText(const char* text) const;
  int CompareText(const TString& other) const { return CompareText(other.GetText()); }
  int CompareTextN(const char* text, std::uint32_t n) const;
  // requires: start below the length (5016). True and the position of the
  // first occurrence of text at or after start.
  bool FindFrom(std::int32_t start, const char* text, std::int32_t& pos) const;
  bool Find(const char* text, std::int32_t& pos) const { return FindFrom(0, text, pos); }
  // n = length of text; true when the first n characters equal text
  // ignoring case. Nil text: true, n = 0.
  bool StartsWith(const char* text, std::int32_t& n) const;
  // pos = length - length of text; true when the string is long enough and
  // compare(tail, text, n) is 0. Nil text: true, pos = 0.
  bool EndsWith(const char* text, StrNCompareFn compare, std::int32_t& pos) const;
  // Shows the text in an information box with `caption`.
  void ShowInfo(const char* caption) const;
  // Reference count of the storage (for the tests and the lists).
  std::int32_t RefCount() const { return Store().refCount; }
  bool IsRef() const { return refOwner_ != nullptr; }

  // Changing.
  TString& Clear();
  void SetBuf(const void* p, std::uint32_t n);
  TString& SetText(const char* text);  // nil leaves the string unchanged
  TString& SetTextN(const char* text, std::uint32_t n);
  void SetString(const TString& other);  // nothing when other is this string
  void SetStr(std::string_view s);
  void AppendBuf(const void* p, std::uint32_t n);
  TString& Append(const char* text);
  TString& AppendN(const char* text, std::uint32_t n);
  void AppendString(const TString& other);  // nothing when other is this string
  void AppendStr(std::string_view s);
  void AppendChars(char ch, std::uint32_t n);
  // String-table entry `id` (through the 1024-byte buffer) as the content;
  // a missing or empty entry leaves the string unchanged.
  void LoadRes(int id);
  void SetResFmt(int id, VtArgs args);
  void AppendFmt(const char* format, VtArgs args);
  void SetFmt(const char* format, VtArgs args);
  // Appends the text of every argument: integers as "%ld", booleans as
  // "Verdadero"/"Falso", floats as "%g", pointers as "%p", texts as they
  // are, objects by their text or else their class name.
  TString& Concat(VtArgs args);
  // ch != 0: replaces the character at pos (5016). ch == 0: pos must not
  // exceed the capacity (5017); cuts the text at pos when pos is below the
  // length, else changes nothing. On a string with no block: nothing.
  void SetChar(std::int32_t pos, char ch);
  void Insert(std::int32_t pos, const char* text);
  void InsertN(std::int32_t pos, const char* text, std::uint32_t n);
  void Delete(std::int32_t pos, std::uint32_t n);
  void RemoveSuffix(const char* text);
  int ReplaceAll(const char* find, const char* repl);
  // Converts the text in place from the OEM (850) to the ANSI (1252) page.
  void OemToAnsi();

  // Storage and notification.
  // The grow step becomes min(step, 64); a step below 1 changes nothing.
  void SetGrowStep(std::int32_t step);
  std::int32_t GrowStep() const { return Store().growStep; }
  void SetCapacity(std::uint32_t n);
  void BeginUpdate();
  void EndUpdate();
  std::int32_t UpdateCount() const { return updateCount_; }
  void MakeUnique();

  Event OnChange;    // after a change, while UpdateCount is 0
  Event OnChanging;  // before a change, while UpdateCount is 0

  bool GetObjectText(const char*& text, std::uint32_t& length) const override;

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void Change(bool before);

 private:
  TBaseString& Store() { return refOwner_ ? refOwner_->Store() : *storage_; }
  const TBaseString& Store() const { return refOwner_ ? refOwner_->Store() : *storage_; }
  // Checks that the length can grow by n (5018), makes the storage private
  // and reserves room for the new length, then fires Changing.
  TBaseString& BeginChange(std::uint64_t grow);
  void CheckPos(std::int32_t pos) const;
  void InsertBytes(std::uint32_t pos, const char* p, std::uint32_t n);

  TBaseString* storage_ = nullptr;  // owned share; nil for a CreateRef string
  TString* refOwner_ = nullptr;     // the string a CreateRef string writes into
  std::int32_t updateCount_ = 0;
};

}  // namespace velor::foundation
