// Index-file checks (layout in layout.h): header and key descriptors, the
// page lists, each key's tree and chains, and the records they name.
#include <algorithm>
#include <string>
#include <vector>

#include "filecheck/checker_internal.h"
#include "filecheck/layout.h"

namespace filecheck::detail {
namespace {

using layout::U16;
using layout::U32;
namespace L = layout;

// Checks one index image from the header down and then compares the records its keys reach. Header
// and key descriptors come first, because they give the page size and the layout that later steps
// compute offsets with. The free list, each key's tree with its chains, and the set list then
// claim pages in one shared owner table, which exposes pages used twice and, at the end, pages
// nothing reached. The trees also yield record references, which are checked against the record
// file, against the other keys and, in CheckShared, against other index files.
std::string Num(uint64_t v) {
  return std::to_string(v);
}

// What owns a page, once a walk has reached it.
enum : uint8_t { kNobody = 0, kFreePage = 20, kSetPage = 21 };  // 1..8: tree of key k - 1

// One key as its descriptor gives it, with what its walk found. The capacities and half-fills are
// computed from page size and key length; the stored ones are only compared with them, so a wrong
// descriptor value does not steer the walk.
struct Key {
  int index = 0;
  size_t desc = 0;  // offset of the descriptor in the header
  KeyDef def;
  bool chained = false;
  int leaf_item = 0;
  int internal_cap = 0, leaf_cap = 0, internal_half = 0, leaf_half = 0;
  int height = 0;
  uint16_t root = 0;
  uint32_t entries = 0;
  bool walkable = false;  // the layout of its pages is defined
  // Results of the walk.
  uint64_t leaf_items = 0;
  // Stays 0 for a key without chains, whose leaf items hold the record positions themselves.
  uint64_t chain_items = 0;
  std::vector<RecordRef> records;
  // These point into `records`, which must not grow or be reordered once CheckCounts has filled
  // this.
  std::vector<const RecordRef*> by_offset;  // records ordered by offset (stable)
  // Indexed by level - 1, with the root at 0 and the leaves last.
  std::vector<uint64_t> level_pages, level_items;
};

// A page below half-fill, held back because a small key is exempt and its size is known only after
// the whole tree was walked.
struct PendingFill {
  int64_t page;
  std::string text;
};

// Good for one Run: the owner table and the collected keys are not reset. It keeps references to
// the name, options and sink and a view of the bytes, so these must outlive it.
class IndexChecker {
 public:
  IndexChecker(const std::string& name, std::span<const uint8_t> b, uint64_t file_size,
               const DataFile* data, const Options& options, Sink& sink)
      : name_(name), b_(b), file_size_(file_size), data_(data), opt_(options), sink_(sink) {}

  IndexResult Run(std::string* stats);

 private:
  void Fault(Kind kind, int64_t page, uint64_t offset, std::string text) {
    sink_.Add(kind, name_, page, offset, std::move(text));
  }
  void HeaderFault(uint64_t offset, std::string text) {
    Fault(Kind::kHeader, 0, offset, std::move(text));
  }
  // Faults can be raised while no page size is known; they then count as lying on page 0.
  int64_t PageOf(uint64_t offset) const { return page_size_ ? offset / page_size_ : 0; }
  uint64_t PageBase(uint32_t page) const { return static_cast<uint64_t>(page) * page_size_; }

  bool CheckHeader();
  void CheckKey(Key& k);
  // A page number a link may name; faults name the link at `from`.
  bool LinkOk(uint32_t page, uint64_t from, const char* what);
  bool Claim(uint32_t page, uint8_t owner, uint64_t from, const char* what);
  void WalkFreeList();
  void WalkTree(Key& k);
  const uint8_t* WalkPage(Key& k, uint32_t page, int level, const uint8_t* lo, const uint8_t* hi,
                          bool under_single_root, uint64_t from);
  void WalkChain(Key& k, uint32_t sp, uint32_t si, uint64_t from, const uint8_t* leaf_key);
  // Callers check both numbers first: the page through Claim, the item against items_per_set_.
  uint64_t ItemOffset(uint32_t page, uint32_t item) const {
    return PageBase(page) + first_item_ + L::kChainItemSize * item;
  }
  // The bitmap starts at byte 4 of a set page, lowest bit first: item 10 is bit 2 of byte 5.
  bool Allocated(uint32_t page, uint32_t item) const {
    return (b_[PageBase(page) + 4 + item / 8] >> (item % 8)) & 1;
  }
  void WalkSetList();
  void CheckSetPages();
  void CheckCounts(Key& k);
  void CheckRecords(Key& k);
  void Stats(std::string& out);
  void OrderFault(const Key& k, uint64_t at, const uint8_t* a, const char* rel, const uint8_t* b);
  std::string Text(const Key& k, const uint8_t* p) const {
    return KeyText(k.def, {p, static_cast<size_t>(k.def.length)});
  }
  int Cmp(const Key& k, const uint8_t* a, const uint8_t* b) const {
    size_t n = static_cast<size_t>(k.def.length);
    return CompareKeys(k.def, {a, n}, {b, n}, k.def.length);
  }
  bool NaN(const Key& k, const uint8_t* p) const {
    return HasNaN(k.def, {p, static_cast<size_t>(k.def.length)});
  }

  const std::string& name_;
  std::span<const uint8_t> b_;  // the file's first bytes: the pages the header counts
  uint64_t file_size_;
  // Null when there is no record file to compare with; the structure is then checked without the
  // records.
  const DataFile* data_;
  const Options& opt_;
  Sink& sink_;

  uint32_t page_size_ = 0;     // 0 when no page size can be taken
  uint32_t page_count_ = 0;    // from the header
  uint32_t usable_pages_ = 0;  // pages that are named by the header and lie in the file
  int data_type_ = 0;
  uint32_t record_count_ = 0;
  int items_per_set_ = 0, first_item_ = 0;
  std::vector<Key> keys_;
  // Per page number: which walk claimed it, as kNobody, kFreePage, kSetPage or key index + 1.
  std::vector<uint8_t> owner_;
  std::vector<std::vector<uint8_t>> in_chain_;  // per set page, per item: reached by a chain
  std::vector<uint32_t> set_pages_;
  // Per page number. Needed beside owner_, because set pages may be claimed repeatedly and a claim
  // alone would not show a circle.
  std::vector<uint8_t> on_set_list_;
  // Set when a key claims a tree whose layout is undefined. Its pages stay unclaimed, so the
  // search for leaked pages is then left out.
  bool tree_skipped_ = false;
  std::vector<PendingFill> fills_;
  // Lives across leaf pages, so that the order is also checked from the last key of one leaf to
  // the first of the next.
  const uint8_t* prev_key_ = nullptr;  // previous leaf key of the key being walked
  bool prev_nan_ = false;
};

// Returns false only for a file too short to hold the header. Other faults are reported and the
// check goes on with what can still be used; a page size of 0 tells later steps that no page can
// be located.
bool IndexChecker::CheckHeader() {
  if (b_.size() < L::kHeaderSize) {
    HeaderFault(0, "file of " + Num(b_.size()) + " bytes is shorter than the 845-byte header");
    return false;
  }
  if (!std::equal(L::kSignature, L::kSignature + 16, b_.begin()))
    HeaderFault(L::kSignatureOff, "signature is not \"QZL260491051195\"");
  if (U16(b_, L::kUnusedOff) != 0) HeaderFault(L::kUnusedOff, "bytes 16-17 are not zero");
  std::string dname;
  int dtype = 0;
  if (!ReadDataName(b_, dname, dtype)) {
    // ReadDataName gives no reason, so it is worked out here. It also refuses a bad data-file
    // type; the name may then be fine, no branch fits, and the type test further down reports it.
    auto first = b_.begin() + L::kDataNameOff;
    auto nul = std::find(first, first + L::kDataNameSize, 0);
    std::string raw(first, nul);
    if (nul == first + L::kDataNameSize)
      HeaderFault(L::kDataNameOff, "data-file name has no NUL within its 21 bytes");
    else if (raw.empty())
      HeaderFault(L::kDataNameOff, "data-file name is empty");
    else if (raw.find_first_of("/\\:") != std::string::npos || raw == "." || raw == "..")
      HeaderFault(L::kDataNameOff, "data-file name \"" + raw + "\" is not a bare file name");
  }

  uint16_t ps = U16(b_, L::kPageSizeOff);
  uint8_t lg = b_[L::kPageLog2Off];
  bool ps_ok = ps == 1024 || ps == 2048 || ps == 4096;
  if (!ps_ok) HeaderFault(L::kPageSizeOff, "page size " + Num(ps) + " is not 1024, 2048 or 4096");
  // The logarithm must agree with the size: 10 for 1024, 11 for 2048, 12 for 4096.
  if (lg < 10 || lg > 12 || (ps_ok && (1u << lg) != ps))
    HeaderFault(L::kPageLog2Off, "page-size logarithm " + Num(lg) + " does not match");
  // Either field can supply the size. With a stored size of 1000 and a logarithm of 11, pages are
  // taken as 2048 bytes; with both out of range it stays 0.
  if (ps_ok)
    page_size_ = ps;
  else if (lg >= 10 && lg <= 12)
    page_size_ = 1u << lg;

  data_type_ = U16(b_, L::kDataTypeOff);
  if (data_type_ != 0 && data_type_ != 2 && data_type_ != 4)
    HeaderFault(L::kDataTypeOff, "data-file type " + Num(data_type_) + " is not 0, 2 or 4");

  page_count_ = U16(b_, L::kPageCountOff);
  // Compared with the whole file's length, as the bytes at hand may be only its start. Five pages
  // of 1024 need exactly 5120 bytes.
  if (page_size_ != 0 && static_cast<uint64_t>(page_count_) * page_size_ != file_size_)
    Fault(Kind::kLength, 0, L::kPageCountOff,
          Num(page_count_) + " pages of " + Num(page_size_) + " bytes, but the file has " +
              Num(file_size_) + " bytes" +
              (file_size_ > L::kMaxIdfSize
                   ? ", more than any index can have (65535 pages of 4096 bytes)"
                   : ""));
  if (page_count_ == 0) HeaderFault(L::kPageCountOff, "page count 0 leaves out the header page");
  // The bound for page links: if the header counts 10 pages but the bytes hold seven and a half,
  // pages 0 to 6 can be read.
  if (page_size_ != 0)
    usable_pages_ = static_cast<uint32_t>(std::min<uint64_t>(page_count_, b_.size() / page_size_));
  record_count_ = U32(b_, L::kRecordCountOff);

  int key_count = b_[L::kKeyCountOff];
  if (key_count < 1 || key_count > L::kMaxKeys)
    HeaderFault(L::kKeyCountOff, "key count " + Num(key_count) + " is not 1..8");
  // Keeps the loop within the descriptors a header has room for, whatever count is stored.
  key_count = std::min(key_count, L::kMaxKeys);
  bool any_collated = false;
  for (int i = 0; i < key_count; ++i) {
    Key k;
    k.index = i;
    k.desc = L::kKeysOff + L::kKeyDescSize * static_cast<size_t>(i);
    any_collated |= (b_[k.desc + L::kFlagsOff] & L::kFlagCollated) != 0;
    keys_.push_back(std::move(k));
  }
  if (!any_collated) {
    // One fault stands for the whole table; without the break a filled table would bring up to
    // 256.
    for (size_t i = 0; i < 256; ++i) {
      if (b_[L::kCollationOff + i] != 0) {
        HeaderFault(L::kCollationOff + i, "collation table is not zero, but no key is collated");
        break;
      }
    }
  }
  if (page_size_ != 0) {
    items_per_set_ = L::ChainItemsPerPage(static_cast<int>(page_size_));
    first_item_ = L::FirstChainItemOffset(static_cast<int>(page_size_));
  }
  return true;
}

// Reads a descriptor into `k`, reporting each field that disagrees with what the parts and the
// page size require. It goes on after faults and finally decides whether the tree can be walked.
void IndexChecker::CheckKey(Key& k) {
  const size_t d = k.desc;
  auto at = [&](size_t field) { return d + field; };
  auto fault = [&](size_t field, std::string text) {
    Fault(Kind::kKey, 0, at(field), "key " + Num(k.index + 1) + ": " + text);
  };
  int parts = b_[at(L::kPartCountOff)];
  if (parts < 1 || parts > L::kMaxParts)
    fault(L::kPartCountOff, "part count " + Num(parts) + " is not 1..8");
  parts = std::clamp(parts, 0, L::kMaxParts);
  uint16_t record_length = U16(b_, L::kRecordLengthOff);
  int sum = 0;
  for (int p = 0; p < parts; ++p) {
    size_t po = at(L::kPartSize * static_cast<size_t>(p));
    // A part is stored as a 2-byte offset, a 1-byte length and a 2-byte type, which is why length
    // faults point at +2 and type faults at +3.
    KeyPart part{U16(b_, po), b_[po + 2], U16(b_, po + 3)};
    k.def.parts.push_back(part);
    sum += part.length;
    std::string which = "part " + Num(p + 1) + " ";
    int want = -1;  // length the type requires; -2 for text's 1..96
    switch (part.type) {
      case L::kText:
        want = -2;
        break;
      case L::kU16:
        want = 2;
        break;
      case L::kI32:
      case L::kF32:
      case L::kYearMonth:
        want = 4;
        break;
      case L::kF64:
        want = 8;
        break;
      case L::kDate:
        want = 6;
        break;
      default:
        // `want` stays -1, so a part of unknown type gets no second fault for its length.
        fault(L::kPartSize * p + 3, which + "type " + Num(part.type) + " is above 6");
    }
    if ((want == -2 && (part.length < 1 || part.length > L::kMaxKeyLength)) ||
        (want >= 0 && part.length != want))
      fault(L::kPartSize * p + 2,
            which + "length " + Num(part.length) + " does not suit type " + Num(part.type));
    uint32_t end = static_cast<uint32_t>(part.offset) + part.length;  // one past the last byte
    // The end may exceed the record length by one: a part at offset 10 of length 4 ends at 14,
    // which passes for record length 13 and is reported for 12.
    if (end > record_length + 1u)
      fault(L::kPartSize * p, which + "ends at " + Num(end) + ", past the record length " +
                                  Num(record_length) + " + 1");
    if (page_size_ && end - 1 > page_size_)
      fault(L::kPartSize * p, which + "ends past the page size");
    if (end > static_cast<uint32_t>(L::kMaxPartEnd))
      fault(L::kPartSize * p, which + "ends past byte 2048 of the record");
  }
  // Parts of 20 and 4 bytes need a stored length of 24. The walk uses the stored length even when
  // the sum differs.
  int length = b_[at(L::kKeyLengthOff)];
  if (length != sum || length < 1 || length > L::kMaxKeyLength)
    fault(L::kKeyLengthOff,
          "key length " + Num(length) + " is not the parts' sum " + Num(sum) + " within 1..96");
  uint8_t flags = b_[at(L::kFlagsOff)];
  if (flags & ~7) fault(L::kFlagsOff, "flags " + Num(flags) + " beyond bits 0..2");
  k.chained = flags & L::kFlagChained;
  if (b_[at(L::kChainedOff)] != (k.chained ? 1 : 0))
    fault(L::kChainedOff, "chained byte does not match flag bit0");
  if (flags & L::kFlagCounter) {
    // The count is tested first, so parts[0] is not touched when there are no parts.
    if (parts != 1 || (k.def.parts[0].type != L::kU16 && k.def.parts[0].type != L::kI32))
      fault(L::kFlagsOff, "counter key without exactly one part of type 1 or 2");
    if (k.chained) fault(L::kFlagsOff, "counter key allows duplicates");
  }
  k.def.length = length;
  k.def.collated = flags & L::kFlagCollated;
  std::copy(b_.begin() + L::kCollationOff, b_.begin() + L::kCollationOff + 256,
            k.def.collation.begin());

  // What follows the key in a leaf item: a chained key has a set page and an item number, 2 bytes
  // each; any other has a 4-byte record offset and a 2-byte length. A 20-byte key thus gives items
  // of 24 or 26 bytes.
  int ptr = k.chained ? 4 : 6;
  k.leaf_item = length + ptr;
  auto expect = [&](size_t field, int stored, int want, const char* what) {
    if (stored != want)
      fault(field, std::string(what) + " " + Num(stored) + ", expected " + Num(want));
  };
  expect(L::kLeafPtrSizeOff, b_[at(L::kLeafPtrSizeOff)], ptr, "leaf pointer size");
  expect(L::kInternalItemOff, b_[at(L::kInternalItemOff)], length + 2, "internal item size");
  expect(L::kLeafItemOff, b_[at(L::kLeafItemOff)], k.leaf_item, "leaf item size");
  // Without a usable key length and page size the capacities cannot be computed, so their stored
  // values are not compared either.
  bool geometry = length >= 1 && length <= L::kMaxKeyLength && page_size_ != 0;
  if (geometry) {
    int ps = static_cast<int>(page_size_);
    k.internal_cap = L::InternalCapacity(ps, length);
    k.leaf_cap = L::LeafCapacity(ps, k.leaf_item);
    k.internal_half = L::HalfFill(k.internal_cap);
    k.leaf_half = L::HalfFill(k.leaf_cap);
    expect(L::kInternalCapOff, U16(b_, at(L::kInternalCapOff)), k.internal_cap,
           "internal capacity");
    expect(L::kInternalHalfOff, U16(b_, at(L::kInternalHalfOff)), k.internal_half,
           "internal half-fill");
    expect(L::kLeafCapOff, U16(b_, at(L::kLeafCapOff)), k.leaf_cap, "leaf capacity");
    expect(L::kLeafHalfOff, U16(b_, at(L::kLeafHalfOff)), k.leaf_half, "leaf half-fill");
    if (k.chained) {
      expect(L::kFirstChainItemOff, U16(b_, at(L::kFirstChainItemOff)), first_item_,
             "first chain item offset");
      expect(L::kChainItemsOff, U16(b_, at(L::kChainItemsOff)), items_per_set_,
             "chain items per set page");
    }
  }
  k.height = b_[at(L::kHeightOff)];
  k.root = U16(b_, at(L::kRootOff));
  k.entries = U32(b_, at(L::kEntryCountOff));
  if (k.height == 1 || k.height > L::kMaxHeight)
    fault(L::kHeightOff, "height " + Num(k.height) + " is not 0 or 2..4");
  // An empty key has height, root and entry count all 0; one of them being 0 without the others is
  // a fault.
  if ((k.height == 0) != (k.root == 0))
    fault(L::kRootOff, "root " + Num(k.root) + " with height " + Num(k.height));
  if ((k.height == 0) != (k.entries == 0))
    fault(L::kEntryCountOff, "entry count " + Num(k.entries) + " with height " + Num(k.height));
  // WalkTree and WalkPage rely on this: page size, key length and capacities are valid, the height
  // is 2..4, and a root is named.
  k.walkable = geometry && k.height >= 2 && k.height <= L::kMaxHeight && k.root != 0;
  if (k.height != 0 && !k.walkable) tree_skipped_ = true;
}

// Lets through pages 1 to usable_pages_ - 1. Reading at PageBase of a linked page depends on this
// test having passed.
bool IndexChecker::LinkOk(uint32_t page, uint64_t from, const char* what) {
  if (page == 0) {
    Fault(Kind::kPageLink, PageOf(from), from, std::string(what) + " names the header page 0");
    return false;
  }
  if (page >= usable_pages_) {
    Fault(Kind::kPageLink, PageOf(from), from,
          std::string(what) + " names page " + Num(page) + ", past the last page " +
              Num(usable_pages_ ? usable_pages_ - 1 : 0));
    return false;
  }
  return true;
}

// The gate a page passes before it is read through a link. Tree and free pages can be claimed
// once, which also ends any walk that runs in a circle. False means the link must not be followed.
bool IndexChecker::Claim(uint32_t page, uint8_t owner, uint64_t from, const char* what) {
  if (!LinkOk(page, from, what)) return false;
  uint8_t& o = owner_[page];
  if (o == owner && owner == kSetPage) return true;  // set pages serve many chains
  if (o != kNobody) {
    auto role = [](uint8_t r) {
      return r == kFreePage  ? std::string("a free page")
             : r == kSetPage ? std::string("a set page")
                             : "a page of key " + Num(r);
    };
    Fault(Kind::kClaimedTwice, page, PageBase(page),
          std::string(what) + " at offset " + Num(from) + " claims the page as " + role(owner) +
              ", already " + role(o));
    return false;
  }
  o = owner;
  if (owner == kSetPage) {
    // The first claim registers the page for CheckSetPages and sizes its item marks, which
    // WalkChain indexes without a further test.
    set_pages_.push_back(page);
    in_chain_[page].assign(static_cast<size_t>(items_per_set_), 0);
  }
  return true;
}

// A free page begins with the number of the next one, and 0 ends the list. A link back into the
// list fails in Claim, since a free page cannot be claimed again.
void IndexChecker::WalkFreeList() {
  uint32_t cur = U16(b_, L::kFreeListOff);
  uint64_t from = L::kFreeListOff;
  uint32_t length = 0;
  bool broken = false;
  while (cur != 0) {
    if (!Claim(cur, kFreePage, from, "free-page link")) {
      broken = true;
      break;
    }
    ++length;
    from = PageBase(cur);
    cur = U16(b_, from);
  }
  uint16_t count = U16(b_, L::kFreeCountOff);
  // After a break the length is only a partial count, so it is not held against the stored one;
  // the break itself is reported instead.
  if (!broken && length != count)
    Fault(Kind::kFreeList, 0, L::kFreeCountOff,
          "free count " + Num(count) + ", but the free list holds " + Num(length) + " pages");
  else if (broken)
    Fault(Kind::kFreeList, 0, L::kFreeListOff,
          "free list broken after " + Num(length) + " pages (free count " + Num(count) + ")");
}

void IndexChecker::OrderFault(const Key& k, uint64_t at, const uint8_t* a, const char* rel,
                              const uint8_t* b) {
  Fault(Kind::kOrder, PageOf(at), at,
        "key " + Num(k.index + 1) + ": " + Text(k, a) + " " + rel + " " + Text(k, b));
}

// Checks a page and, through recursion, what hangs below it. Keys must lie in [lo, hi), with null
// for an open side. Returns the first key of the subtree's leftmost leaf, for comparison with a
// separator higher up, or null when that leaf cannot be reached or is empty. The depth is limited
// by the key's height, at most 4.
const uint8_t* IndexChecker::WalkPage(Key& k, uint32_t page, int level, const uint8_t* lo,
                                      const uint8_t* hi, bool under_single_root, uint64_t from) {
  if (!Claim(page, static_cast<uint8_t>(k.index + 1), from,
             level == 1 ? "root link" : "child link"))
    return nullptr;
  const uint64_t base = PageBase(page);
  const int n_stored = U16(b_, base);
  const size_t kl = static_cast<size_t>(k.def.length);
  const std::string who = "key " + Num(k.index + 1) + ": ";
  k.level_pages[level - 1]++;
  if (level < k.height) {
    const size_t item = kl + 2;
    // How many children physically fit, which bounds reading; the capacity only decides the fault.
    // With pages of 1024 and 20-byte keys, 1020 / 22 gives 46 items, and the first child, which
    // has no key, makes 47.
    const int fits = static_cast<int>((page_size_ - 4) / item) + 1;
    int n = n_stored;
    if (n < 1 || n > k.internal_cap)
      Fault(Kind::kItemCount, page, base,
            who + "child count " + Num(n) + " outside 1.." + Num(k.internal_cap));
    n = std::min(n, fits);
    if (n < 1) return nullptr;
    k.level_items[level - 1] += static_cast<uint64_t>(n);
    bool is_root = level == 1;
    if (opt_.engine_invariants) {
      if (is_root && n == 1 && k.height > 2)
        Fault(Kind::kRoot, page, base, who + "one-child root at height " + Num(k.height));
      // The root is exempt here, as it has no siblings to share children with.
      if (!is_root && n < k.internal_half)
        fills_.push_back({page, who + "internal page holds " + Num(n) + " children, half-fill " +
                                    Num(k.internal_half)});
    }
    // Child 0 stands before the first key, so n children have n - 1 separators, numbered from 1.
    // With 20-byte keys, key 1 is at base + 4, child 1 at base + 24 and key 2 at base + 26.
    auto key_at = [&](int i) { return b_.data() + base + 4 + item * static_cast<size_t>(i - 1); };
    auto child_field = [&](int i) { return i == 0 ? base + 2 : base + 4 + item * (i - 1) + kl; };
    for (int i = 1; i < n; ++i) {
      const uint8_t* s = key_at(i);
      uint64_t at = base + 4 + item * static_cast<size_t>(i - 1);
      bool nan = NaN(k, s);
      // Separators must ascend strictly, so testing the first against `lo` and the last against
      // `hi` covers those between. Keys with a NaN part are left out of order tests.
      if (i > 1 && !nan && !NaN(k, key_at(i - 1)) && Cmp(k, key_at(i - 1), s) >= 0)
        OrderFault(k, at, s, "is not above the separator before it,", key_at(i - 1));
      else if (i == 1 && lo && !nan && !NaN(k, lo) && Cmp(k, s, lo) < 0)
        OrderFault(k, at, s, "is below its subtree's lower bound", lo);
      // Not an else of the tests above: with two children the single separator is both first and
      // last.
      if (i == n - 1 && hi && !nan && !NaN(k, hi) && Cmp(k, s, hi) >= 0)
        OrderFault(k, at, s, "is not below its subtree's upper bound", hi);
    }
    // A child that cannot be walked does not stop the loop, so the remaining subtrees are still
    // checked.
    const uint8_t* first = nullptr;
    for (int i = 0; i < n; ++i) {
      uint64_t field = child_field(i);
      uint32_t child = U16(b_, field);
      const uint8_t* clo = i == 0 ? lo : key_at(i);
      const uint8_t* chi = i + 1 < n ? key_at(i + 1) : hi;
      // Child i is bounded by the separators on its two sides, and the outermost children inherit
      // this page's own bounds. A leaf under a one-child root is exempt from half-fill, having no
      // sibling.
      const uint8_t* f = WalkPage(k, child, level + 1, clo, chi, is_root && n == 1, field);
      if (i == 0) first = f;
      // Child 0 has no separator on this page; its first key is returned, so that an ancestor can
      // compare it with the separator leading here.
      if (i > 0 && f && opt_.engine_invariants && !NaN(k, f) && !NaN(k, key_at(i)) &&
          Cmp(k, f, key_at(i)) != 0) {
        uint64_t at = base + 4 + item * static_cast<size_t>(i - 1);
        Fault(Kind::kSeparator, page, at,
              who + "separator " + Text(k, key_at(i)) + " differs from its subtree's first key " +
                  Text(k, f));
      }
    }
    return first;
  }

  // Leaf.
  const size_t item = static_cast<size_t>(k.leaf_item);
  // As for internal pages, a bound for reading: 1022 / 26 lets 39 items of 26 bytes into a page of
  // 1024. A count between capacity and this bound is reported, but its items are still checked.
  const int fits = static_cast<int>((page_size_ - 2) / item);
  int n = n_stored;
  if (n > k.leaf_cap)
    Fault(Kind::kItemCount, page, base,
          who + "item count " + Num(n) + " above the leaf capacity " + Num(k.leaf_cap));
  // Whoever wrote the file: a leaf hangs under an internal page, and an
  // emptied key has no tree at all, so an empty leaf is damage for reads too.
  if (n == 0) Fault(Kind::kItemCount, page, base, who + "leaf holds 0 items");
  n = std::min(n, fits);
  k.level_items[level - 1] += static_cast<uint64_t>(n);
  if (opt_.engine_invariants && !under_single_root && n > 0 && n < k.leaf_half)
    fills_.push_back(
        {page, who + "leaf holds " + Num(n) + " items, half-fill " + Num(k.leaf_half)});
  k.leaf_items += static_cast<uint64_t>(n);
  const uint8_t* first = n > 0 ? b_.data() + base + 2 : nullptr;
  for (int j = 0; j < n; ++j) {
    uint64_t at = base + 2 + item * static_cast<size_t>(j);
    const uint8_t* key = b_.data() + at;
    bool nan = NaN(k, key);
    if (nan) Fault(Kind::kNaN, page, at, who + "a float part of " + Text(k, key) + " is a NaN");
    // Keeps it to one order fault per item: a key already out of line with its predecessor is not
    // also held against the separators.
    bool ordered = true;
    if (prev_key_ && !nan && !prev_nan_ && Cmp(k, prev_key_, key) >= 0) {
      OrderFault(k, at, key, "does not follow", prev_key_);
      ordered = false;
    }
    if (ordered && !nan) {
      // The lower bound is inclusive, since a separator may equal the first key of its subtree;
      // the upper one is exclusive.
      if (lo && !NaN(k, lo) && Cmp(k, key, lo) < 0)
        OrderFault(k, at, key, "is below its separator", lo);
      else if (hi && !NaN(k, hi) && Cmp(k, key, hi) >= 0)
        OrderFault(k, at, key, "is not below the next separator", hi);
    }
    // Moves on even after a fault, so each key is compared with its direct neighbour.
    prev_key_ = key;
    prev_nan_ = nan;
    uint64_t ptr = at + kl;
    if (k.chained) {
      WalkChain(k, U16(b_, ptr), U16(b_, ptr + 2), ptr, key);
    } else {
      // The record's offset and length stand in the leaf item itself, so `where` is the item's own
      // offset.
      k.records.push_back(
          RecordRef{U32(b_, ptr), U16(b_, ptr + 4), k.index, static_cast<int64_t>(page), at, key});
    }
  }
  return first;
}

// Follows the ring of items that holds the records of one leaf key. Each item is marked when
// visited, so the walks end even on damaged links. A sound ring ends when a next link names the
// first item again.
void IndexChecker::WalkChain(Key& k, uint32_t sp, uint32_t si, uint64_t from,
                             const uint8_t* leaf_key) {
  const std::string who = "key " + Num(k.index + 1) + ": ";
  // The order of tests matters: Claim proves the page readable and sizes its marks, the range test
  // then makes the item number valid, and only then can its bitmap bit be read.
  auto item_ok = [&](uint32_t p, uint32_t i, uint64_t field, const char* what) {
    if (!Claim(p, kSetPage, field, what)) return false;
    if (i >= static_cast<uint32_t>(items_per_set_)) {
      Fault(Kind::kChain, PageOf(field), field,
            who + what + " names item " + Num(i) + " of " + Num(items_per_set_));
      return false;
    }
    if (!Allocated(p, i)) {
      Fault(Kind::kChain, PageOf(field), field,
            who + what + " names item " + Num(i) + " of page " + Num(p) + ", not allocated");
      return false;
    }
    return true;
  };
  if (!item_ok(sp, si, from, "leaf pointer")) return;
  const uint32_t first_p = sp, first_i = si;
  uint32_t p = sp, i = si;
  for (;;) {
    uint8_t& seen = in_chain_[p][i];
    uint64_t at = ItemOffset(p, i);
    // The closing link returns below before this point, so a marked item here belongs to an
    // earlier chain or to a ring that closes on a later item than its first.
    if (seen) {
      Fault(Kind::kChain, p, at, who + "item " + Num(i) + " is reached by a second chain");
      return;
    }
    seen = 1;
    k.chain_items++;
    // An item holds the previous link in bytes 0-3, the next link in 4-7, the record offset in
    // 8-11 and its length in 12-13.
    k.records.push_back(RecordRef{U32(b_, at + 8), U16(b_, at + 12), k.index,
                                  static_cast<int64_t>(p), at, leaf_key});
    uint32_t np = U16(b_, at + 4), ni = U16(b_, at + 6);
    if (!item_ok(np, ni, at + 4, "next link")) return;
    uint64_t next_at = ItemOffset(np, ni);
    uint32_t pp = U16(b_, next_at), pi = U16(b_, next_at + 2);
    // Tested before the ring is closed, so the first item's previous link is covered too. A chain
    // of one item names itself both ways: item (5, 3) has (5, 3) as previous and next.
    if (pp != p || pi != i)
      Fault(Kind::kChain, np, next_at,
            who + "previous link (" + Num(pp) + ", " + Num(pi) + ") does not name item (" + Num(p) +
                ", " + Num(i) + "), whose next it is");
    if (np == first_p && ni == first_i) return;
    p = np;
    i = ni;
  }
}

// Resets what WalkPage carries from page to page, walks from the root, and then settles the
// half-fill faults it put aside.
void IndexChecker::WalkTree(Key& k) {
  // Bounded by what the file can hold, whatever the header claims.
  k.records.reserve(std::min<uint64_t>(k.entries, b_.size() / 4));
  k.level_pages.assign(static_cast<size_t>(k.height), 0);
  k.level_items.assign(static_cast<size_t>(k.height), 0);
  // Otherwise this key's first leaf key would be compared with the last one of the key walked
  // before.
  prev_key_ = nullptr;
  prev_nan_ = false;
  fills_.clear();
  WalkPage(k, k.root, 1, nullptr, nullptr, false, k.desc + L::kRootOff);
  // A key with no more entries than the leaf half-fill is exempt.
  if (k.leaf_items > static_cast<uint64_t>(k.leaf_half))
    for (auto& f : fills_)
      Fault(Kind::kFill, f.page, PageBase(static_cast<uint32_t>(f.page)), f.text);
}

// Follows the next links at the start of set pages. It also claims set pages that no chain has
// reached, so CheckSetPages sees them as well.
void IndexChecker::WalkSetList() {
  uint32_t cur = U16(b_, L::kSetListOff);
  uint64_t from = L::kSetListOff;
  uint32_t steps = 0;
  while (cur != 0) {
    if (!Claim(cur, kSetPage, from, "set-list link")) return;
    if (on_set_list_[cur]) {
      Fault(Kind::kSetList, PageOf(from), from, "set list comes back to page " + Num(cur));
      return;
    }
    if (++steps > usable_pages_) return;
    on_set_list_[cur] = 1;
    from = PageBase(cur);
    cur = U16(b_, from);
  }
}

// Compares each set page's bitmap, free count and list membership with what the walks marked. The
// chains of all keys and the set list must be done by then, or sound items would look unreached.
void IndexChecker::CheckSetPages() {
  bool any_chained =
      std::any_of(keys_.begin(), keys_.end(), [](const Key& k) { return k.chained; });
  std::sort(set_pages_.begin(), set_pages_.end());
  for (uint32_t p : set_pages_) {
    uint64_t base = PageBase(p);
    if (!any_chained) Fault(Kind::kSetPage, p, base, "set page in a file without a chained key");
    int used = 0;
    for (int i = 0; i < items_per_set_; ++i) {
      bool alloc = Allocated(p, static_cast<uint32_t>(i));
      used += alloc;
      if (alloc && !in_chain_[p][i])
        Fault(Kind::kChain, p, ItemOffset(p, static_cast<uint32_t>(i)),
              "allocated item " + Num(i) + " is in no chain");
    }
    int bitmap = L::BitmapSize(static_cast<int>(page_size_));
    // Of the bits beyond the items only the first one set is reported. Were there 60 items and an
    // 8-byte bitmap, bits 60 to 63 would have to be clear.
    for (int bit = items_per_set_; bit < bitmap * 8; ++bit)
      if ((b_[base + 4 + bit / 8] >> (bit % 8)) & 1) {
        Fault(Kind::kSetPage, p, base + 4 + bit / 8,
              "bitmap bit " + Num(bit) + " past the last item is set");
        break;
      }
    int free_count = U16(b_, base + 2);
    if (free_count != items_per_set_ - used)
      Fault(Kind::kSetPage, p, base + 2,
            "free count " + Num(free_count) + ", but " + Num(items_per_set_ - used) +
                " items are clear");
    // A set page belongs on the list exactly when it has a clear item, and off the list its next
    // link must be 0.
    bool has_free = used < items_per_set_;
    if (has_free && !on_set_list_[p])
      Fault(Kind::kSetList, p, base, "set page with free items is not on the set list");
    if (!has_free && on_set_list_[p])
      Fault(Kind::kSetList, p, base, "full set page is on the set list");
    if (!on_set_list_[p] && U16(b_, base) != 0)
      Fault(Kind::kSetList, p, base, "set page off the set list has a non-zero next link");
  }
}

// Entries are distinct keys, records are positions. A chained key with three leaf items whose
// chains hold 2, 1 and 4 items has 3 entries and 7 records.
void IndexChecker::CheckCounts(Key& k) {
  const std::string who = "key " + Num(k.index + 1) + ": ";
  if (k.entries != k.leaf_items)
    Fault(Kind::kEntryCount, 0, k.desc + L::kEntryCountOff,
          who + "entry count " + Num(k.entries) + ", but the leaves hold " + Num(k.leaf_items));
  uint64_t records = k.chained ? k.chain_items : k.leaf_items;
  if (records != record_count_)
    Fault(Kind::kRecordCount, 0, L::kRecordCountOff,
          "record count " + Num(record_count_) + ", but key " + Num(k.index + 1) + " holds " +
              Num(records));
  if (data_type_ == L::kDtfNone) return;  // no records: positions mean nothing
  // Each record once within the key.
  std::vector<const RecordRef*>& sorted = k.by_offset;
  sorted.reserve(k.records.size());
  for (const RecordRef& r : k.records) sorted.push_back(&r);
  // A stable sort keeps references to one record in the order they were walked, so the first
  // counts as proper and each later one is reported.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const RecordRef* a, const RecordRef* b) { return a->offset < b->offset; });
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i]->offset == sorted[i - 1]->offset)
      Fault(Kind::kIndexedTwice, sorted[i]->page, sorted[i]->where,
            who + "record at " + Num(sorted[i]->offset) + " is indexed a second time");
}

// Looks up each position in the record file, builds the key anew from the record's bytes and
// compares it with the leaf key.
void IndexChecker::CheckRecords(Key& k) {
  if (!data_ || data_type_ == L::kDtfNone) return;
  const std::string who = "key " + Num(k.index + 1) + ": ";
  const size_t kl = static_cast<size_t>(k.def.length);
  std::vector<uint8_t> built(kl);
  // The shortest record that holds all parts: parts at 0 of length 20 and at 30 of length 4 need
  // 34 bytes.
  uint32_t need = 0;
  for (const KeyPart& p : k.def.parts) need = std::max<uint32_t>(need, p.offset + p.length);
  for (const RecordRef& r : k.records) {
    std::span<const uint8_t> rec;
    std::string detail;
    // `rec` may point into the record file's read window, so it has to be used up before the next
    // lookup.
    if (const char* why = FindRecord(*data_, r.offset, r.length, rec, detail)) {
      Fault(Kind::kPosition, r.page, r.where,
            who + "position " + Num(r.offset) + ": " + why +
                (detail.empty() ? "" : " (" + detail + ")"));
      continue;
    }
    if (rec.size() < need) {
      Fault(Kind::kShortRecord, r.page, r.where,
            who + "record at " + Num(r.offset) + " has " + Num(rec.size()) +
                " bytes, the key parts reach byte " + Num(need));
      continue;
    }
    size_t pos = 0;
    for (const KeyPart& p : k.def.parts) {
      // The stored key length may differ from the parts' sum. Copying is cut at the key length,
      // and a remainder is filled with zeros below.
      size_t n = std::min<size_t>(p.length, kl - pos);
      std::copy_n(rec.begin() + p.offset, n, built.begin() + static_cast<long>(pos));
      pos += n;
      if (pos >= kl) break;
    }
    std::fill(built.begin() + static_cast<long>(pos), built.end(), 0);
    // One leaf key stands for every record of its chain, so it is enough that the built key
    // compares equal to it. Without chains the bytes must match.
    bool same = k.chained ? Cmp(k, built.data(), r.leaf_key) == 0
                          : std::equal(built.begin(), built.end(), r.leaf_key);
    if (!same)
      Fault(Kind::kKeyBytes, r.page, r.where,
            who + "leaf key " + Text(k, r.leaf_key) + " but the record at " + Num(r.offset) +
                " gives " + Text(k, built.data()));
  }
}

void IndexChecker::Stats(std::string& out) {
  out += name_ + ": " + Num(page_count_) + " pages of " + Num(page_size_) + " bytes, " +
         Num(record_count_) + " records\n";
  for (const Key& k : keys_) {
    out += "  key " + Num(k.index + 1) + ": height " + Num(k.height) + ", " + Num(k.leaf_items) +
           " entries" + (k.chained ? ", " + Num(k.chain_items) + " chain items" : "") + "\n";
    for (size_t l = 0; l < k.level_pages.size(); ++l) {
      bool leaf = l + 1 == k.level_pages.size();
      // Fill is measured against all pages of the level: 90 items in 3 leaves of capacity 39 are
      // 9000 / 117, shown as 76%. A key that was not walked has no levels to list.
      uint64_t cap = static_cast<uint64_t>(leaf ? k.leaf_cap : k.internal_cap) * k.level_pages[l];
      uint64_t fill = cap ? k.level_items[l] * 100 / cap : 0;
      out += "    level " + Num(l + 1) + ": " + Num(k.level_pages[l]) + " pages, fill " +
             Num(fill) + "%\n";
    }
  }
  uint64_t free_pages = std::count(owner_.begin(), owner_.end(), kFreePage);
  out += "  free pages: " + Num(free_pages) + ", set pages: " + Num(set_pages_.size()) + "\n";
}

// Runs the steps in the order their shared tables need. An early return leaves records_known
// false, which tells CheckShared that this index cannot vouch for the records.
IndexResult IndexChecker::Run(std::string* stats) {
  IndexResult result;
  result.name = name_;
  if (!CheckHeader()) return result;
  for (Key& k : keys_) CheckKey(k);
  if (page_size_ == 0) return result;
  // At least one entry, so that page 0 has its place even when no page is usable; LinkOk refuses
  // links to it.
  owner_.assign(usable_pages_ > 0 ? usable_pages_ : 1, kNobody);
  in_chain_.resize(owner_.size());
  on_set_list_.assign(owner_.size(), 0);
  // Comes before the trees, so a page that is both free and in use is reported at the tree or
  // chain link that reaches it.
  WalkFreeList();
  for (Key& k : keys_) {
    if (!k.walkable) continue;
    WalkTree(k);
    CheckCounts(k);
    CheckRecords(k);
  }
  if (keys_.size() > 0 && keys_[0].walkable && data_type_ != L::kDtfNone) {
    result.records.reserve(keys_[0].by_offset.size());
    // Copied in offset order, which CheckShared relies on when there is a single index. The
    // copies' leaf_key still points into the image bytes.
    for (const RecordRef* r : keys_[0].by_offset) result.records.push_back(*r);
    result.records_known = true;
  }
  // All keys index the same records.
  for (size_t i = 1; i < keys_.size() && result.records_known; ++i) {
    if (!keys_[i].walkable) continue;
    const auto& a = keys_[0].by_offset;
    const auto& b = keys_[i].by_offset;
    size_t x = 0, y = 0;
    auto report = [&](const RecordRef* r, int in, int not_in) {
      Fault(Kind::kKeysDiffer, r->page, r->where,
            "record at " + Num(r->offset) + " is indexed by key " + Num(in) + " but not by key " +
                Num(not_in));
    };
    // Merges two lists ordered by offset. With 1032, 1064 in key 1 and 1032, 1096 in key 2, the
    // first pair matches, 1064 is reported missing from key 2 and 1096 from key 1.
    while (x < a.size() || y < b.size()) {
      if (y == b.size() || (x < a.size() && a[x]->offset < b[y]->offset)) {
        report(a[x++], 1, static_cast<int>(i) + 1);
      } else if (x == a.size() || b[y]->offset < a[x]->offset) {
        report(b[y++], static_cast<int>(i) + 1, 1);
      } else {
        ++x;
        ++y;
      }
    }
  }
  WalkSetList();
  CheckSetPages();
  // Comes last, as any walk may still claim a page. Pages behind a broken link stay unclaimed and
  // are reported here too.
  if (!tree_skipped_)
    for (uint32_t p = 1; p < owner_.size(); ++p)
      if (owner_[p] == kNobody)
        Fault(Kind::kLeakedPage, p, PageBase(p), "page is in no tree and on no list");
  if (stats) Stats(*stats);
  return result;
}

}  // namespace

bool ReadDataName(std::span<const uint8_t> b, std::string& name, int& type) {
  if (b.size() < L::kHeaderSize) return false;
  auto first = b.begin() + L::kDataNameOff;
  auto nul = std::find(first, first + L::kDataNameSize, 0);
  if (nul == first + L::kDataNameSize) return false;
  std::string raw(first, nul);
  if (raw.empty() || raw == "." || raw == ".." || raw.find_first_of("/\\:") != std::string::npos)
    return false;
  // Stored before it is tested, so the caller sees a refused type, while `name` is left as it was.
  type = U16(b, L::kDataTypeOff);
  if (type != 0 && type != 2 && type != 4) return false;
  name = raw;
  return true;
}

IndexResult CheckIndexImage(const std::string& name, std::span<const uint8_t> bytes,
                            uint64_t file_size, const DataFile* data, const Options& options,
                            Sink& sink, std::string* stats) {
  IndexChecker checker(name, bytes, file_size, data, options, sink);
  return checker.Run(stats);
}

// Merges the references of the indexes by offset, to find records claimed by two files and, if
// asked, live records that none reaches.
void CheckShared(const DataFile& data, const std::vector<IndexResult>& indexes,
                 const Options& options, Sink& sink) {
  struct Owner {
    uint32_t offset;
    size_t index;
    const RecordRef* ref;
  };
  std::vector<Owner> all;
  size_t total = 0;
  for (const IndexResult& r : indexes) total += r.records.size();
  all.reserve(total);
  for (size_t i = 0; i < indexes.size(); ++i)
    for (const RecordRef& r : indexes[i].records) all.push_back({r.offset, i, &r});
  if (indexes.size() > 1)  // each index's records come ordered by offset
    std::stable_sort(all.begin(), all.end(),
                     [](const Owner& a, const Owner& b) { return a.offset < b.offset; });
  // Equal offsets are neighbours here. Repeats within one index are passed over, as CheckCounts
  // has reported them.
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i].offset == all[i - 1].offset && all[i].index != all[i - 1].index)
      sink.Add(Kind::kIndexedTwice, indexes[all[i].index].name, all[i].ref->page, all[i].ref->where,
               "record at " + Num(all[i].offset) + " of " + data.name + " is indexed by " +
                   indexes[all[i - 1].index].name + " too");
  if (!options.all_indexed) return;
  for (const IndexResult& r : indexes)
    if (!r.records_known) return;  // an index could not be walked: nothing to compare with
  // Slots and references both ascend by offset, so one pass serves and `j` does not go back.
  size_t j = 0;
  for (const Slot& s : data.slots) {
    if (s.status != L::kLive) continue;
    while (j < all.size() && all[j].offset < s.data) ++j;
    if (j < all.size() && all[j].offset == s.data) continue;
    // Points at the start of the record's prefix or slot header: data at 1032 in a file with a
    // table is reported at 1024.
    uint64_t at = data.type == L::kDtfPrefixed ? s.data - 2ull : s.data - 8ull;
    sink.Add(Kind::kNotIndexed, data.name, -1, at,
             "live record of " + Num(s.length) + " bytes is reached by no index");
  }
}

}  // namespace filecheck::detail
