/*
 * Implements a changeable byte string over a reference-counted block that several strings can
 * share until one of them changes. A mutator calls BeginChange, which checks the size, detaches a
 * shared block, makes room and announces the change; it then edits the bytes, length and
 * terminator and calls Changed. Compound operations run inside an update bracket, so the hooks see
 * a single change. Formatted output arrives piece by piece through two sinks that use the same
 * append methods. A string can also refer to another TString, and then works on that owner's
 * block.
 */
#include "foundation/tstring.h"

#include <algorithm>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/gui_bridge.h"
#include "foundation/strtable.h"
#include "foundation/vtprintf.h"

namespace velor::foundation {

void TStringBlockRules::TooLarge() {
  throw ETStringError(5018);
}

// ---- TString ----

namespace {

// True when p points into the block of `s`: such a source must be copied
// before the block is enlarged or moved.
bool Inside(const TBaseString& s, const void* p) {
  // The addresses are compared as integers, since ordering pointers into unrelated blocks has no
  // defined result. The upper bound is inclusive because the terminator may stand at data +
  // capacity.
  auto a = reinterpret_cast<std::uintptr_t>(p);
  auto d = reinterpret_cast<std::uintptr_t>(s.data);
  return s.data && a >= d && a <= d + s.capacity;
}

// The object must be the TString that AppendFmt hands to vtprintf, since the cast cannot check it.
// Empty pieces are skipped, and the sink still returns true for them.
bool AppendTextSink(void* object, const char* text, std::uint32_t count) {
  if (count != 0 && text && text[0] != 0) static_cast<TString*>(object)->AppendBuf(text, count);
  return true;
}

bool AppendRepeatSink(void* object, char ch, std::uint32_t count) {
  if (ch != 0 && count != 0) static_cast<TString*>(object)->AppendChars(ch, count);
  return true;
}

}  // namespace

TString::TString() : storage_(new TBaseString) {}

TString::TString(const char* text) : TString() {
  if (text) storage_->SetContent(text, static_cast<std::uint32_t>(std::strlen(text)));
}

TString::TString(std::string_view s) : TString() {
  // The size is checked before it is narrowed to 32 bits. The delegated constructor has already
  // finished, so a throw here still runs the destructor, which gives the block back.
  if (s.size() >= TBaseString::kSizeLimit) throw ETStringError(5018);
  storage_->SetContent(s.data(), static_cast<std::uint32_t>(s.size()));
}

TString TString::CreateFmt(const char* format, VtArgs args) {
  TString s;
  s.AppendFmt(format, args);
  return s;
}

TString TString::CreateRes(int id) {
  TString s;
  s.LoadRes(id);
  return s;
}

TString TString::CreateResFmt(int id, VtArgs args) {
  TString s;
  s.SetResFmt(id, args);
  return s;
}

// Such a string has no block of its own: MakeUnique passes to the owner and the destructor
// releases nothing, so the owner must outlive it.
TString::TString(TString& owner, RefTag) : refOwner_(&owner) {}

// The block, the hooks and any open update bracket move along, so a pending EndUpdate belongs to
// the new object. The source gets a fresh empty block and stays usable, unless it only referred to
// an owner.
TString::TString(TString&& other) noexcept
    : TPersistent(),
      storage_(other.storage_),
      refOwner_(other.refOwner_),
      updateCount_(other.updateCount_) {
  OnChange = std::move(other.OnChange);
  OnChanging = std::move(other.OnChanging);
  other.storage_ = other.refOwner_ ? nullptr : new TBaseString;
  other.updateCount_ = 0;
}

TString::~TString() {
  if (refOwner_ || !storage_) return;
  DropShare(storage_);
}

// The new string's own block has no other holder and can be deleted before the shared one is
// attached. Raising the count makes the next BeginChange on either string copy the block first.
std::unique_ptr<TString> TString::Share() {
  auto s = std::make_unique<TString>();
  delete s->storage_;
  s->storage_ = &Store();
  ++s->storage_->refCount;
  return s;
}

// Copies the bytes into a separate block at once; the hooks are not copied.
std::unique_ptr<TString> TString::Clone() const {
  auto s = std::make_unique<TString>();
  s->storage_->SetContent(Data(), Length());
  return s;
}

void TString::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TString*>(&source)) {
    SetString(*s);
    return;
  }
  TPersistent::Assign(source);
}

// An empty string gives nil even when its block is allocated. View gives an empty view in that
// case.
const char* TString::GetText() const {
  const TBaseString& s = Store();
  return (s.data && s.length) ? s.data : nullptr;
}

std::string TString::Str() const {
  return std::string(View());
}

std::string_view TString::View() const {
  const TBaseString& s = Store();
  return s.data ? std::string_view(s.data, s.length) : std::string_view();
}

// Returns true even for an empty string, with nil and 0, so that Concat adds nothing instead of
// the class name.
bool TString::GetObjectText(const char*& text, std::uint32_t& length) const {
  text = GetText();
  length = text ? Length() : 0;
  return true;
}

void TString::CheckPos(std::int32_t pos) const {
  // The cast turns a negative position into a huge one, -1 into 4294967295, so one comparison
  // covers both ends. Position Length is refused too, which leaves an empty string with no valid
  // position.
  if (static_cast<std::uint32_t>(pos) >= Length()) throw ETStringError(5016);
}

char TString::GetChar(std::int32_t pos) const {
  CheckPos(pos);
  return Store().data[pos];
}

int TString::Compare(const char* text) const {
  return StrCmp(GetText(), text);
}

int TString::CompareText(const char* text) const {
  return StrICmp(GetText(), text);
}

int TString::CompareTextN(const char* text, std::uint32_t n) const {
  return StrNICmp(GetText(), text, n);
}

bool TString::FindFrom(std::int32_t start, const char* text, std::int32_t& pos) const {
  // The start is checked before the text, so a bad start throws even when there is nothing to
  // search for. pos is written only on a hit.
  CheckPos(start);
  if (!text || !*text) return false;
  const TBaseString& s = Store();
  const void* hit = memmem(s.data + start, s.length - start, text, std::strlen(text));
  if (!hit) return false;
  pos = static_cast<std::int32_t>(static_cast<const char*>(hit) - s.data);
  return true;
}

// n receives the length of the text even when the answer is false. Nil matches with n 0.
bool TString::StartsWith(const char* text, std::int32_t& n) const {
  n = 0;
  if (!text) return true;
  std::size_t len = std::strlen(text);
  n = static_cast<std::int32_t>(len);
  return Length() >= len && StrNICmp(GetText(), text, len) == 0;
}

bool TString::EndsWith(const char* text, StrNCompareFn compare, std::int32_t& pos) const {
  pos = 0;
  if (!text) return true;
  std::size_t len = std::strlen(text);
  // The 64-bit subtraction lets pos go negative instead of wrapping: length 3 and a text of 5 give
  // -2, and the next check then answers false.
  pos = static_cast<std::int32_t>(static_cast<std::int64_t>(Length()) -
                                  static_cast<std::int64_t>(len));
  if (Length() < len) return false;
  const char* tail = Data() ? Data() + pos : "";
  return compare(tail, text, len) == 0;
}

void TString::ShowInfo(const char* caption) const {
  detail::ShowInfoBox(caption, View());
}

// ---- the mutator protocol ----

TBaseString& TString::BeginChange(std::uint64_t newLength) {
  // The order matters: the limit is checked before anything is touched, the block is made private
  // before its reference is taken, and OnChanging runs only once the room exists. A refused size
  // therefore reaches no hook. With newLength 0 nothing is allocated, so data may be null.
  if (newLength >= TBaseString::kSizeLimit) throw ETStringError(5018);
  MakeUnique();
  TBaseString& s = Store();
  if (newLength > 0 && (!s.data || s.capacity < newLength)) s.Reserve(newLength);
  Changing();
  return s;
}

void TString::MakeUnique() {
  if (refOwner_) {
    refOwner_->MakeUnique();
    return;
  }
  // A count below 2 means that no other string holds the block, so it can be edited in place.
  if (storage_->refCount < 2) return;
  storage_ = PrivateCopy(storage_);
}

void TString::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TString::Changing() {
  if (updateCount_ == 0 && OnChanging) OnChanging(*this);
}

void TString::Change(bool before) {
  if (before)
    Changing();
  else
    Changed();
}

void TString::BeginUpdate() {
  // The hook must run before the counter rises, because Changing is silent while a bracket is
  // open. Nested brackets only count.
  if (updateCount_ == 0) Change(true);
  ++updateCount_;
}

void TString::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored. Otherwise the counter falls first, so
  // that the outermost call can reach OnChange.
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) Change(false);
}

namespace {
// Runs f inside one update bracket of s, closing it also on an exception.
template <class F>
void Bracketed(TString& s, F&& f) {
  s.BeginUpdate();
  try {
    f();
  } catch (...) {
    s.EndUpdate();
    throw;
  }
  s.EndUpdate();
}
}  // namespace

// ---- changing ----

TString& TString::Clear() {
  // The block keeps its capacity for the next text, and both hooks run even if the string was
  // already empty.
  TBaseString& s = BeginChange(0);
  s.length = 0;
  if (s.data) s.data[0] = 0;
  Changed();
  return *this;
}

void TString::SetBuf(const void* p, std::uint32_t n) {
  if (!p || n == 0) {
    Clear();
    return;
  }
  std::string copy;
  // A source inside this string's own block is copied out first, because BeginChange may replace
  // that block and leave p pointing at freed memory.
  if (Inside(Store(), p)) {
    copy.assign(static_cast<const char*>(p), n);
    p = copy.data();
  }
  TBaseString& s = BeginChange(n);
  s.SetContent(static_cast<const char*>(p), n);
  Changed();
}

TString& TString::SetText(const char* text) {
  // Nil leaves the content alone, while an empty text clears it through SetBuf.
  if (text) SetBuf(text, static_cast<std::uint32_t>(std::strlen(text)));
  return *this;
}

TString& TString::SetTextN(const char* text, std::uint32_t n) {
  if (text) SetBuf(text, static_cast<std::uint32_t>(strnlen(text, n)));
  return *this;
}

void TString::SetString(const TString& other) {
  if (&other == this) return;
  SetBuf(other.Data(), other.Length());
}

void TString::SetStr(std::string_view s) {
  // One bracket joins the clearing and the append, so the hooks do not see the empty state in
  // between.
  Bracketed(*this, [&] {
    Clear();
    AppendStr(s);
  });
}

void TString::AppendBuf(const void* p, std::uint32_t n) {
  if (!p || n == 0) return;
  std::string copy;
  if (Inside(Store(), p)) {
    copy.assign(static_cast<const char*>(p), n);
    p = copy.data();
  }
  // The sum is formed in 64 bits, since a 32-bit one could wrap to a small number and pass the
  // limit check.
  TBaseString& s = BeginChange(static_cast<std::uint64_t>(Length()) + n);
  std::memcpy(s.data + s.length, p, n);
  s.length += n;
  s.data[s.length] = 0;
  Changed();
}

TString& TString::Append(const char* text) {
  if (text) AppendBuf(text, static_cast<std::uint32_t>(std::strlen(text)));
  return *this;
}

TString& TString::AppendN(const char* text, std::uint32_t n) {
  if (text) AppendBuf(text, static_cast<std::uint32_t>(strnlen(text, n)));
  return *this;
}

void TString::AppendString(const TString& other) {
  if (&other == this) return;
  AppendBuf(other.Data(), other.Length());
}

void TString::AppendStr(std::string_view s) {
  if (s.size() >= TBaseString::kSizeLimit) throw ETStringError(5018);
  AppendBuf(s.data(), static_cast<std::uint32_t>(s.size()));
}

void TString::AppendChars(char ch, std::uint32_t n) {
  if (ch == 0 || n == 0) return;
  TBaseString& s = BeginChange(static_cast<std::uint64_t>(Length()) + n);
  std::memset(s.data + s.length, ch, n);
  s.length += n;
  s.data[s.length] = 0;
  Changed();
}

void TString::LoadRes(int id) {
  char buffer[kStrLoadLimit];
  // If nothing is loaded, the current content stays.
  if (LoadStr(id, buffer, kStrLoadLimit) > 0) SetText(buffer);
}

void TString::SetResFmt(int id, VtArgs args) {
  char format[kStrLoadLimit];
  // An unknown id leaves the string as it is, instead of clearing it through SetFmt.
  if (!FindStr(id)) return;
  LoadStr(id, format, kStrLoadLimit);
  SetFmt(format, args);
}

void TString::AppendFmt(const char* format, VtArgs args) {
  if (!format) return;
  MakeUnique();
  // The bracket turns the many sink calls of one format into a single pair of notifications.
  Bracketed(*this, [&] { vtprintf(this, format, args, AppendTextSink, AppendRepeatSink); });
}

// The bracket in AppendFmt nests inside this one and stays silent. A nil format leaves the string
// empty, since Clear has already run.
void TString::SetFmt(const char* format, VtArgs args) {
  Bracketed(*this, [&] {
    Clear();
    AppendFmt(format, args);
  });
}

// Adds each argument in order by its kind; numbers and pointers are first formatted into a local
// buffer. The bracket gives one notification however many arguments there are.
TString& TString::Concat(VtArgs args) {
  Bracketed(*this, [&] {
    char number[256];
    for (const VtArg& a : args) {
      switch (a.kind()) {
        case VtArg::Kind::Integer:
          vtsprintf(number, "%ld", {a.integer()});
          Append(number);
          break;
        case VtArg::Kind::Boolean:
          AppendStr(LoadStrStr(a.boolean() ? 5080 : 5081));
          break;
        case VtArg::Kind::Char:
          AppendChars(a.character(), 1);
          break;
        case VtArg::Kind::Extended:
          vtsprintf(number, "%g", {a.extended()});
          Append(number);
          break;
        case VtArg::Kind::ShortStr:
          AppendStr(a.shortString().view());
          break;
        case VtArg::Kind::Text:
          Append(a.text());
          break;
        case VtArg::Kind::StrValue:
          AppendStr(a.strValue());
          break;
        case VtArg::Kind::Pointer:
          vtsprintf(number, "%p", {a.pointer()});
          Append(number);
          break;
        // A null object adds nothing. An object that answers GetObjectText supplies its text,
        // possibly empty, and one that returns false is shown by its class name.
        case VtArg::Kind::Object: {
          const TObject* obj = a.object();
          if (!obj) break;
          const char* text = nullptr;
          std::uint32_t length = 0;
          if (obj->GetObjectText(text, length))
            AppendBuf(text, length);
          else
            Append(obj->ClassName());
          break;
        }
      }
    }
  });
  return *this;
}

void TString::SetChar(std::int32_t pos, char ch) {
  auto upos = static_cast<std::uint32_t>(pos);
  // A non-zero character replaces an existing one, so the position must lie inside the text. A
  // zero cuts the text there: "abcd" with position 2 becomes "ab".
  if (ch != 0) {
    CheckPos(pos);
    TBaseString& s = BeginChange(Length());
    s.data[upos] = ch;
    Changed();
    return;
  }
  // For a zero the limit is the capacity, not the length; a position between the two changes
  // nothing. A negative one is huge as unsigned and throws.
  if (upos > Capacity()) throw ETStringError(5017);
  if (!Data() || upos >= Length()) return;
  TBaseString& s = BeginChange(Length());
  s.data[upos] = 0;
  s.length = upos;
  Changed();
}

void TString::InsertBytes(std::uint32_t pos, const char* p, std::uint32_t n) {
  std::string copy;
  if (Inside(Store(), p)) {
    copy.assign(p, n);
    p = copy.data();
  }
  TBaseString& s = BeginChange(static_cast<std::uint64_t>(Length()) + n);
  // The tail moves together with its terminator, hence the + 1. Inserting "XY" at 1 in "abcd"
  // moves 4 bytes from index 1 to 3, and the copy then gives "aXYbcd". pos must not exceed the
  // length.
  std::memmove(s.data + pos + n, s.data + pos, s.length - pos + 1);
  std::memcpy(s.data + pos, p, n);
  s.length += n;
  Changed();
}

void TString::Insert(std::int32_t pos, const char* text) {
  if (!text) return;
  InsertN(pos, text, static_cast<std::uint32_t>(std::strlen(text)));
}

void TString::InsertN(std::int32_t pos, const char* text, std::uint32_t n) {
  // With nothing to insert the position is not checked. Otherwise it must be below the length, so
  // this method cannot add at the end.
  if (!text || n == 0) return;
  CheckPos(pos);
  auto m = static_cast<std::uint32_t>(strnlen(text, n));
  if (m == 0) return;
  Bracketed(*this, [&] { InsertBytes(static_cast<std::uint32_t>(pos), text, m); });
}

void TString::Delete(std::int32_t pos, std::uint32_t n) {
  if (n == 0) return;
  CheckPos(pos);
  auto upos = static_cast<std::uint32_t>(pos);
  // A count past the end is cut to the tail: deleting 10 at position 3 of "abcde" gives m = 2, and
  // the move below then carries only the terminator.
  std::uint32_t m = std::min(n, Length() - upos);
  TBaseString& s = BeginChange(Length());
  std::memmove(s.data + upos, s.data + upos + m, s.length - upos - m + 1);
  s.length -= m;
  Changed();
}

void TString::RemoveSuffix(const char* text) {
  if (!text || !*text) return;
  std::size_t n = std::strlen(text);
  // The suffix must match byte for byte, case included. It has at least one byte, so the position
  // given to Delete is always valid.
  if (Length() < n || std::memcmp(Data() + Length() - n, text, n) != 0) return;
  Delete(static_cast<std::int32_t>(Length() - n), static_cast<std::uint32_t>(n));
}

int TString::ReplaceAll(const char* findText, const char* replText) {
  if (!findText || !*findText) return 0;
  // Own copies: either text may lie inside this string.
  const std::string find(findText), repl(replText ? replText : "");
  int count = 0;
  MakeUnique();
  Bracketed(*this, [&] {
    std::uint32_t pos = 0;
    while (pos < Length()) {
      const TBaseString& cur = Store();
      const void* hit = memmem(cur.data + pos, cur.length - pos, find.data(), find.size());
      if (!hit) break;
      // The hit is kept as an index because BeginChange may move the block, after which cur and
      // hit must no longer be used.
      auto at = static_cast<std::uint32_t>(static_cast<const char*>(hit) - cur.data);
      std::uint64_t newLength = static_cast<std::uint64_t>(cur.length) - find.size() + repl.size();
      TBaseString& s = BeginChange(newLength);
      std::memmove(s.data + at + repl.size(), s.data + at + find.size(),
                   s.length - at - find.size() + 1);
      std::memcpy(s.data + at, repl.data(), repl.size());
      s.length = static_cast<std::uint32_t>(newLength);
      Changed();
      // The search goes on behind the inserted text, so a replacement that contains the search
      // text cannot loop: "aaa" with "a" to "aa" ends as six letters and a count of 3.
      pos = at + static_cast<std::uint32_t>(repl.size());
      ++count;
    }
  });
  return count;
}

void TString::OemToAnsi() {
  if (!Data() || Length() == 0) return;
  TBaseString& s = BeginChange(Length());
  // Each byte becomes exactly one byte, so the length stays. The unsigned cast keeps bytes above
  // 127 from turning negative.
  for (std::uint32_t i = 0; i < s.length; ++i)
    s.data[i] = static_cast<char>(codepage::ConvertByte(
        codepage::Page::Cp850, codepage::Page::Cp1252, static_cast<unsigned char>(s.data[i])));
  Changed();
}

void TString::SetGrowStep(std::int32_t step) {
  // A step below 1 is ignored and one above the default is cut to it, so the step can be made
  // finer but not coarser than the default.
  if (step < 1) return;
  Store().growStep = std::min(step, TBaseString::kDefaultGrowStep);
}

// Only the room is concerned, so neither hook runs.
void TString::SetCapacity(std::uint32_t n) {
  Store().Reserve(n);
}

}  // namespace velor::foundation
