/*
 * Stores texts as TString objects in the array of XCustomList and frees them with the list. The
 * ways of adding a text all end in Add, which applies the empty-text and duplicate rules and picks
 * the position. Operations of several steps open an update bracket, so that listeners see one
 * change instead of many. GetText, Join and Values build their answer in the one string result_,
 * each overwriting the previous answer. Binary search relies on Sort and CompareTexts agreeing, so
 * sort again after changing IgnoreCase or Descending.
 */
#include "foundation/xstringlist.h"

#include <cstring>

#include "foundation/routines.h"
#include "foundation/sorted_search.h"

namespace velor::foundation {

namespace {

// The casts are unchecked: the list must hold nothing but TString objects.
int CompareItems(const TObject* a, const TObject* b) {
  return static_cast<const TString*>(a)->Compare(*static_cast<const TString*>(b));
}

int CompareItemsText(const TObject* a, const TObject* b) {
  return static_cast<const TString*>(a)->CompareText(*static_cast<const TString*>(b));
}

// Bracket that closes also when an exception leaves it.
class UpdateBracket {
 public:
  explicit UpdateBracket(XCustomList& list) : list_(list) { list_.BeginUpdate(); }
  ~UpdateBracket() { list_.EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;

 private:
  XCustomList& list_;
};

}  // namespace

// The result string exists from the start because the methods that fill it use it without a nil
// test.
XStringList::XStringList() : result_(std::make_unique<TString>()) {
  OwnsObjects = true;
}

XStringList::~XStringList() {
  // The events go before Clear, which would otherwise call handlers with a list that is being
  // destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

int XStringList::CompareTexts(const char* a, const char* b) const {
  int r = IgnoreCase ? StrICmp(a, b) : StrCmp(a, b);
  if (!Descending) return r;
  // Swapping by sign works for any r, whereas negating the lowest int would overflow.
  return r < 0 ? 1 : (r > 0 ? -1 : 0);
}

// Descending plays no part here, since reversing the order does not change which texts are equal.
bool XStringList::Equal(const char* a, const char* b) const {
  return (IgnoreCase ? StrICmp(a, b) : StrCmp(a, b)) == 0;
}

std::int32_t XStringList::LinearFind(const char* text) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (Equal(text, GetItem(i).GetText())) return i;
  return -1;
}

TString& XStringList::GetItem(std::int32_t index) const {
  return *static_cast<TString*>(Get(index));
}

std::int32_t XStringList::Add(std::unique_ptr<TString> str) {
  if (!str) return -1;
  if (!allow_empty_ && str->Length() == 0) return -1;
  std::int32_t pos;
  if (sorted_) {
    if (Find(str->GetText(), pos) && !duplicates_) return -1;
    XCustomList::Insert(pos, str.get());
    // Ownership is given up only after Insert returns, so a text whose insertion is refused by an
    // exception is still freed by str.
    str.release();
    return pos;
  }
  if (!duplicates_ && LinearFind(str->GetText()) >= 0) return -1;
  pos = XCustomList::Add(str.get());
  str.release();
  return pos;
}

std::int32_t XStringList::AddText(const char* text) {
  return Add(std::make_unique<TString>(text));
}

std::int32_t XStringList::AddTextN(const char* text, std::int32_t n) {
  // Must precede the cast, which would turn -1 into a length of 4294967295.
  if (n < 0) return -1;
  auto str = std::make_unique<TString>();
  str->SetTextN(text, static_cast<std::uint32_t>(n));
  return Add(std::move(str));
}

std::int32_t XStringList::AddStr(std::string_view s) {
  return Add(std::make_unique<TString>(s));
}

std::int32_t XStringList::AddFmt(const char* format, VtArgs args) {
  auto str = std::make_unique<TString>();
  str->AppendFmt(format, args);
  return Add(std::move(str));
}

std::int32_t XStringList::AddShare(TString& str) {
  return Add(str.Share());
}

void XStringList::AddStrings(const XStringList& source) {
  if (&source == this || source.Count() == 0) return;
  UpdateBracket bracket(*this);
  for (std::int32_t i = 0; i < source.Count(); ++i) AddShare(source.GetItem(i));
}

void XStringList::Assign(const TPersistent& source) {
  if (auto* list = dynamic_cast<const XStringList*>(&source)) {
    if (list == this) return;
    UpdateBracket bracket(*this);
    // Clear and AddStrings open no round of events of their own here, because the bracket already
    // holds UpdateCount above 0. An empty source still empties this list.
    Clear();
    AddStrings(*list);
    return;
  }
  XCustomList::Assign(source);
}

bool XStringList::Find(const char* text, std::int32_t& pos) const {
  return detail::SortedFind(
      Count(),
      [&](std::int32_t i) {
        return CompareTexts(text, static_cast<TString*>(items_[i])->GetText());
      },
      pos);
}

bool XStringList::Locate(const char* text, std::int32_t& pos) const {
  if (sorted_) return Find(text, pos);
  pos = LinearFind(text);
  if (pos >= 0) return true;
  pos = Count();
  return false;
}

std::int32_t XStringList::IndexOf(const char* text) const {
  std::int32_t pos;
  return Locate(text, pos) ? pos : -1;
}

std::int32_t XStringList::IndexOfName(const char* name, std::int32_t& n) const {
  n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TString& item = GetItem(i);
    // The length test keeps the read of Data()[n] inside the text. For the name "ab", n is 2:
    // "ab=1" matches, while "abc=1" fails on the "c" and "ab" on the length.
    if (item.StartsWith(name, n) && static_cast<std::uint32_t>(n) < item.Length() &&
        item.Data()[n] == '=')
      return i;
  }
  return -1;
}

const char* XStringList::Values(const char* name) {
  // Clearing comes before name is read, so name must not point into a text returned earlier by
  // this list.
  result_->Clear();
  std::int32_t n;
  std::int32_t i = IndexOfName(name, n);
  if (i < 0) return nullptr;
  const TString& item = GetItem(i);
  // Skips the name and the "=": for "ab=12", n is 2 and the length 5, so 2 characters are copied
  // from offset 3.
  result_->SetBuf(item.Data() + n + 1, item.Length() - n - 1);
  return result_->GetText();
}

void XStringList::ValueStr(std::string_view name, std::string& value) {
  // The copy supplies the terminating NUL that a string_view need not have.
  std::string key(name.substr(0, 255));
  const char* text = Values(key.c_str());
  value = text ? text : "";
}

const char* XStringList::GetText() {
  result_->Clear();
  for (std::int32_t i = 0; i < Count(); ++i) {
    result_->AppendString(GetItem(i));
    result_->Append("\r\n");
  }
  return result_->GetText();
}

const char* XStringList::Join(const char* separator) {
  result_->Clear();
  for (std::int32_t i = 0; i < Count(); ++i) {
    // Only items after the first get a separator in front, so "a", "" and "b" joined with "," give
    // "a,,b".
    if (i > 0) result_->Append(separator);
    result_->AppendString(GetItem(i));
  }
  return result_->GetText();
}

void XStringList::AppendSplit(const char* text, const char* separators) {
  if (text == nullptr || text[0] == 0) return;
  if (separators == nullptr || separators[0] == 0) {
    AddText(text);
    return;
  }
  UpdateBracket bracket(*this);
  const char* p = text;
  // Each round skips a run of separators, then takes the piece up to the next one: ",a,,b" split
  // at "," adds "a" and "b". The skipping loop must test *p first, because strchr also finds the
  // terminating NUL and the loop would run past the end.
  for (;;) {
    while (*p && std::strchr(separators, *p)) ++p;
    if (*p == 0) break;
    const char* start = p;
    while (*p && !std::strchr(separators, *p)) ++p;
    AddTextN(start, static_cast<std::int32_t>(p - start));
  }
}

void XStringList::Split(const char* text, const char* separators) {
  UpdateBracket bracket(*this);
  // The old items go before text is read, so text must not belong to one of them.
  Clear();
  AppendSplit(text, separators);
}

void XStringList::Sort() {
  if (Count() < 2) return;
  XCustomList::Sort(IgnoreCase ? CompareItemsText : CompareItems);
}

void XStringList::RemoveDuplicates() {
  UpdateBracket bracket(*this);
  // Going backwards keeps the indexes still to be visited valid after a Delete. Only neighbours
  // are compared, so an unsorted "a", "b", "a" keeps both.
  for (std::int32_t i = Count() - 1; i >= 1; --i)
    if (Equal(GetItem(i).GetText(), GetItem(i - 1).GetText())) Delete(i);
}

void XStringList::RemoveEmpty() {
  UpdateBracket bracket(*this);
  for (std::int32_t i = Count() - 1; i >= 0; --i)
    if (GetItem(i).Length() == 0) Delete(i);
}

void XStringList::SetSorted(bool on) {
  if (on == sorted_) return;
  sorted_ = on;
  if (!on) return;
  UpdateBracket bracket(*this);
  Sort();
  if (!duplicates_) RemoveDuplicates();
}

void XStringList::SetDuplicates(bool on) {
  if (on == duplicates_) return;
  duplicates_ = on;
  if (!on && sorted_) RemoveDuplicates();
}

void XStringList::SetAllowEmpty(bool on) {
  if (on == allow_empty_) return;
  allow_empty_ = on;
  if (!on) RemoveEmpty();
}

// Count is read again on each pass. If a callback deletes its own item, the next one slides into
// that index and is passed over.
std::int32_t XStringList::ForEach(ForEachProc callback) {
  if (callback == nullptr) return -1;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (!callback(i, GetItem(i))) return i;
  return -1;
}

std::int32_t XStringList::ForEachData(const ForEachBound& callback) {
  if (!callback) return -1;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (!callback(i, GetItem(i))) return i;
  return -1;
}

bool XStringList::GetObjectText(const char*& text, std::uint32_t& length) const {
  // The result string is the list's scratch, not part of its value.
  text = const_cast<XStringList*>(this)->GetText();
  // Read after GetText, which has just rebuilt the result string that this length belongs to.
  length = result_->Length();
  return true;
}

}  // namespace velor::foundation
