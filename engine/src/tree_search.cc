#include "tree_search.h"

#include <algorithm>
#include <span>

#include "codes.h"
#include "dtf_io.h"
#include "env.h"
#include "idf_format.h"
#include "idf_pages.h"
#include "oem_text.h"
#include "page_cache.h"

namespace velor::engine {
namespace {

inline constexpr std::size_t kMaxHeight = 4;

// The page for reading, valid until the next Load: a search only reads the
// pages it passes, so a page is read where it lies (in the cache, or staged
// by the operation under way).
std::uint8_t* Load(DbHandle* h, std::uint16_t page, std::uint8_t** keys_in_order = nullptr) {
  return const_cast<std::uint8_t*>(ViewPage(h, page, keys_in_order));
}

idf::Header HeaderOf(const DbHandle* h) {
  return idf::Header(h->header.get());
}

// Leaf search: the index of the equal item (*equal), or of the first item
// greater than s (count when none is).
std::uint16_t LeafSearch(const KeyLayout& layout, const idf::LeafView& leaf, const KeyBuffer& s,
                         bool* equal) {
  std::uint16_t lo = 0, hi = leaf.count();
  while (lo < hi) {
    const std::uint16_t mid = static_cast<std::uint16_t>(lo + (hi - lo) / 2);
    const int r = CompareFull(layout, s.data(), leaf.key(mid));
    if (r == 0) {
      *equal = true;
      return mid;
    }
    if (r > 0)
      lo = static_cast<std::uint16_t>(mid + 1);
    else
      hi = mid;
  }
  *equal = false;
  return lo;
}

// Internal search: the largest i >= 1 whose key is not greater than s, or 0.
std::uint16_t InternalSearch(const KeyLayout& layout, const idf::InternalView& node,
                             const KeyBuffer& s) {
  std::uint16_t lo = 1, hi = node.count();  // answer in [lo - 1, hi - 1]
  while (lo < hi) {
    const std::uint16_t mid = static_cast<std::uint16_t>(lo + (hi - lo) / 2);
    if (CompareFull(layout, node.key(mid), s.data()) <= 0)
      lo = static_cast<std::uint16_t>(mid + 1);
    else
      hi = mid;
  }
  return static_cast<std::uint16_t>(lo - 1);
}

std::uint16_t LastIndex(std::uint16_t count) {
  return count == 0 ? 0 : static_cast<std::uint16_t>(count - 1);
}

// Whether `page` is one of the pages the path holds at levels 0..levels-1:
// a child that names a page above it would make a descent read that page
// again as a lower level (a loop in the tree).
bool OnPath(const DbCursor& c, std::size_t levels, std::uint16_t page) {
  for (std::size_t l = 0; l < levels; ++l)
    if (c.path[l].page == page) return true;
  return false;
}

// A bound that a parent's separators set for the keys of a child page.
struct KeyBound {
  KeyBuffer bytes;
  bool set = false;
  void Take(const std::uint8_t* key, std::size_t length) {
    std::copy(key, key + length, bytes.begin());
    set = true;
  }
};

// Whether keys first..count-1 of a page (internal pages start at 1) are
// strictly ascending and within [lo, hi). The ascent is looked at once per
// key while the page stays cached unchanged (`memo`, bit `key_bit`); the
// bounds, which depend on the path, every time.
template <typename View>
bool KeysInOrder(const KeyLayout& layout, const View& page, std::uint16_t first,
                 std::uint16_t count, const KeyBound& lo, const KeyBound& hi, std::uint8_t* memo,
                 std::uint8_t key_bit) {
  if (first >= count) return true;
  if (lo.set && CompareFull(layout, page.key(first), lo.bytes.data()) < 0) return false;
  const std::uint16_t last = static_cast<std::uint16_t>(count - 1);
  if (hi.set && CompareFull(layout, page.key(last), hi.bytes.data()) >= 0) return false;
  if (memo && (*memo & key_bit)) return true;
  for (std::uint16_t i = static_cast<std::uint16_t>(first + 1); i < count; ++i)
    if (CompareFull(layout, page.key(static_cast<std::uint16_t>(i - 1)), page.key(i)) >= 0)
      return false;
  if (memo) *memo |= key_bit;
  return true;
}

// Whether the pages a by-key descent passed (the cursor's path) hold their
// keys in order: each page's strictly ascending, and within the bounds that
// the separators above it set. A search that does not find its key asks
// this before it answers so: a key out of place sends the binary search past
// the key it looks for, and the miss is then damage, not "not found". A hit
// is its own proof and pays nothing.
bool PathInOrder(DbHandle* h, const DbCursor& c, std::size_t key, const KeyLayout& layout) {
  const idf::KeyDesc desc = HeaderOf(h).key(key);
  const std::uint8_t key_bit = static_cast<std::uint8_t>(1u << key);
  KeyBound lo, hi;
  std::uint8_t* memo = nullptr;
  for (std::size_t level = 0; level + 1 < c.depth; ++level) {
    const DbCursor::Level& at = c.path[level];
    idf::InternalView node({h, at.page}, desc, Load(h, at.page, &memo));
    if (!KeysInOrder(layout, node, 1, node.count(), lo, hi, memo, key_bit)) return false;
    if (at.index >= 1) lo.Take(node.key(at.index), layout.key_length);
    if (at.index + 1 < node.count())
      hi.Take(node.key(static_cast<std::uint16_t>(at.index + 1)), layout.key_length);
  }
  const DbCursor::Level& at = c.path[c.depth - 1];
  idf::LeafView leaf({h, at.page}, desc, Load(h, at.page, &memo));
  return KeysInOrder(layout, leaf, 0, leaf.count(), lo, hi, memo, key_bit);
}

// The set page of a chain reference, loaded, and its item.
idf::ChainItem ChainAt(DbHandle* h, idf::KeyDesc key, idf::ChainRef ref) {
  idf::SetPageView set({h, ref.page}, key, Load(h, ref.page));
  return set.item(ref.item);
}

bool SameRef(idf::ChainRef a, std::uint16_t page, std::uint16_t item) {
  return a.page == page && a.item == item;
}

// An item of a chain, loaded.
struct ChainStop {
  idf::ChainRef ref;
  idf::ChainItem item;
};

// 0 when `to`, reached by a link of `from`, links back to it; else 17805.
std::int32_t LinksBack(const ChainStop& from, bool forward, const ChainStop& to) {
  const idf::ChainRef back = forward ? to.item.prev : to.item.next;
  return SameRef(back, from.ref.page, from.ref.item) ? 0 : kDbTreeDamaged;
}

// Follows the next (forward) or previous link of `from` to the item it names
// and checks that this item links back to `from` the other way; 17805 when
// it does not. With every crossing of a link checked so, the two at the
// chain's first item included, a walk comes back to the first item after
// visiting each item once, or is refused.
std::int32_t FollowLink(DbHandle* h, idf::KeyDesc key, const ChainStop& from, bool forward,
                        ChainStop* to) {
  to->ref = forward ? from.item.next : from.item.prev;
  to->item = ChainAt(h, key, to->ref);
  return LinksBack(from, forward, *to);
}

// The same, with `from`'s set page at hand in `set` (loaded or
// lying in the cache): a link to an item on that page reads it there.
std::int32_t FollowLink(DbHandle* h, idf::KeyDesc key, const ChainStop& from, bool forward,
                        const idf::SetPageView& set, ChainStop* to) {
  const idf::ChainRef ref = forward ? from.item.next : from.item.prev;
  if (ref.page != from.ref.page) return FollowLink(h, key, from, forward, to);
  to->ref = ref;
  to->item = set.item(ref.item);
  return LinksBack(from, forward, *to);
}

void MakeCurrent(DbCursor& c, idf::ChainRef ref, const idf::ChainItem& item) {
  c.chain_current_page = ref.page;
  c.chain_current_item = ref.item;
  c.chain_next_page = item.next.page;
  c.chain_next_item = item.next.item;
  c.chain_prev_page = item.prev.page;
  c.chain_prev_item = item.prev.item;
  c.current = item.data;
}

// The chain's first item, for a cursor, with its back link.
void MakeFirst(DbCursor& c, idf::ChainRef ref, const idf::ChainItem& item) {
  c.chain_first_page = ref.page;
  c.chain_first_item = ref.item;
  c.chain_first_prev_page = item.prev.page;
  c.chain_first_prev_item = item.prev.item;
}

// The leaf page of the path, loaded.
idf::LeafView LoadLeaf(DbHandle* h, const DbCursor& c, idf::KeyDesc key) {
  const DbCursor::Level& leaf = c.path[c.depth - 1];
  return idf::LeafView({h, leaf.page}, key, Load(h, leaf.page));
}

bool PrefixMatches(DbHandle* h, const DbCursor& c, const KeyLayout& layout, SearchKey s,
                   std::size_t length) {
  KeyBuffer entry;
  EntryKey(h, c, entry);
  return CompareKey(layout, s.bytes->data(), entry.data(), length) == 0;
}

// How many entries ahead of a walk the record is asked for early.
constexpr int kPrefetchDistance = 8;

// Asks early for the record a walk in the direction of `backward` reaches a
// few entries after entry i of the leaf.
void PrefetchAhead(DbHandle* h, const idf::LeafView& leaf, std::uint16_t i, bool backward) {
  const int ahead = backward ? i - kPrefetchDistance : i + kPrefetchDistance;
  if (ahead >= 0 && ahead < leaf.count())
    DtfPrefetch(h->dtf, leaf.position(static_cast<std::uint16_t>(ahead)).offset);
}

}  // namespace

std::int32_t TreeHeightCode(const DbHandle* h, std::size_t key) {
  idf::Header header = HeaderOf(h);
  const std::uint8_t height = header.key(key).height();
  if (header.record_count() == 0) return kDbNotFound;
  if (height == 0 || height > kMaxHeight) return kDbTreeTooDeep;
  return height == 1 ? kDbTreeDamaged : 0;
}

std::int32_t DescendTree(DbHandle* h, DbCursor& c, std::size_t key, Descent how, const KeyBuffer& s,
                         bool* equal) {
  idf::Header header = HeaderOf(h);
  idf::KeyDesc desc = header.key(key);
  c.found = false;
  c.path_valid = false;
  c.key_in_use = static_cast<std::int32_t>(key);
  c.depth = desc.height();
  if (equal) *equal = false;
  if (std::int32_t code = TreeHeightCode(h, key); code != 0) {
    if (code != kDbNotFound) c.depth = 0;  // nothing below may index the path
    return code;
  }

  const KeyLayout layout = KeyLayout::From(header, key);
  std::uint16_t page =
      idf::CheckedPageLink({h, 0}, desc.root(), OEM_TEXT("raíz fuera del archivo"));
  for (std::size_t level = 0; level + 1 < c.depth; ++level) {
    idf::InternalView node({h, page}, desc, Load(h, page));
    std::uint16_t i = 0;
    if (how == Descent::kByKey)
      i = InternalSearch(layout, node, s);
    else if (how == Descent::kLast)
      i = LastIndex(node.count());
    c.path[level] = {page, i, node.count()};
    page = node.child(i);
    if (OnPath(c, level + 1, page)) {
      c.depth = 0;
      return kDbTreeDamaged;
    }
  }
  idf::LeafView leaf({h, page}, desc, Load(h, page));
  bool eq = false;
  std::uint16_t i = 0;
  if (how == Descent::kByKey)
    i = LeafSearch(layout, leaf, s, &eq);
  else if (how == Descent::kLast)
    i = LastIndex(leaf.count());
  c.path[c.depth - 1] = {page, i, leaf.count()};
  if (equal) *equal = eq;
  return 0;
}

Step StepEntry(DbHandle* h, DbCursor& c, bool forward) {
  if (c.depth == 0 || c.depth > kMaxHeight) return Step::kNone;
  std::size_t level = c.depth;
  while (level-- > 0) {
    const DbCursor::Level& at = c.path[level];
    if (forward ? at.index + 1 < at.count : at.index > 0) break;
    if (level == 0) return Step::kNone;
  }
  idf::KeyDesc desc = HeaderOf(h).key(static_cast<std::size_t>(c.key_in_use));
  DbCursor::Level& moved = c.path[level];
  moved.index = static_cast<std::uint16_t>(forward ? moved.index + 1 : moved.index - 1);
  for (; level + 1 < c.depth; ++level) {
    idf::InternalView node({h, c.path[level].page}, desc, Load(h, c.path[level].page));
    const std::uint16_t child = node.child(c.path[level].index);
    if (OnPath(c, level + 1, child)) {
      // The path as far as it is re-read no longer leads to one entry.
      c.depth = 0;
      c.path_valid = false;
      return Step::kDamaged;
    }
    std::uint8_t* bytes = Load(h, child);
    const std::uint16_t count = level + 2 < c.depth
                                    ? idf::InternalView({h, child}, desc, bytes).count()
                                    : idf::LeafView({h, child}, desc, bytes).count();
    c.path[level + 1] = {child, forward ? std::uint16_t{0} : LastIndex(count), count};
  }
  return Step::kMoved;
}

std::int32_t TakePosition(DbHandle* h, DbCursor& c, bool chain_last) {
  idf::KeyDesc desc = HeaderOf(h).key(static_cast<std::size_t>(c.key_in_use));
  idf::LeafView leaf = LoadLeaf(h, c, desc);
  const std::uint16_t i = c.path[c.depth - 1].index;
  if (!desc.chained()) {
    c.current = leaf.position(i);
    PrefetchAhead(h, leaf, i, chain_last);
  } else {
    ChainStop first{leaf.chain(i), {}};
    const idf::SetPageView set({h, first.ref.page}, desc, Load(h, first.ref.page));
    first.item = set.item(first.ref.item);
    // The first item's back link, checked on either start: a backward walk
    // stands on the last item it names, a forward one ends by coming back
    // along it.
    ChainStop last;
    if (std::int32_t code = FollowLink(h, desc, first, false, set, &last); code != 0)
      return code;
    const ChainStop& at = chain_last ? last : first;
    MakeFirst(c, first.ref, first.item);
    MakeCurrent(c, at.ref, at.item);
  }
  c.found = true;
  c.path_valid = true;
  return 0;
}

void EntryKey(DbHandle* h, const DbCursor& c, KeyBuffer& out) {
  idf::KeyDesc desc = HeaderOf(h).key(static_cast<std::size_t>(c.key_in_use));
  idf::LeafView leaf = LoadLeaf(h, c, desc);
  const std::uint8_t* k = leaf.key(c.path[c.depth - 1].index);
  out.fill(0);
  std::copy(k, k + std::min<std::size_t>(desc.key_length(), kKeyBytes), out.begin());
}

std::int32_t SearchTree(DbHandle* h, DbCursor& c, std::size_t key, std::int32_t mode, SearchKey s) {
  if (mode < kModeEqual || mode > kModeLast) return kDbNotAllowed;
  const Descent how = mode == kModeFirst  ? Descent::kFirst
                      : mode == kModeLast ? Descent::kLast
                                          : Descent::kByKey;
  bool equal = false;
  if (std::int32_t code = DescendTree(h, c, key, how, *s.bytes, &equal); code != 0) return code;
  const KeyLayout layout = KeyLayout::From(HeaderOf(h), key);
  if (how == Descent::kByKey && !equal && !PathInOrder(h, c, key, layout)) {
    c.depth = 0;
    return kDbTreeDamaged;
  }
  DbCursor::Level& leaf = c.path[c.depth - 1];
  bool ok = true;
  Step step = Step::kMoved;
  switch (mode) {
    case kModeEqual:
      ok = equal;
      break;
    case kModePrefix:
      if (!equal) {
        ok = leaf.index < leaf.count && PrefixMatches(h, c, layout, s, s.length);
        if (!ok) {
          step = StepEntry(h, c, true);
          ok = step == Step::kMoved && PrefixMatches(h, c, layout, s, s.length);
        }
      }
      break;
    case kModeGreaterEqual:
      if (!equal && leaf.index >= leaf.count) ok = (step = StepEntry(h, c, true)) == Step::kMoved;
      break;
    case kModeGreater:
      if (equal) ++leaf.index;
      if (leaf.index >= leaf.count) ok = (step = StepEntry(h, c, true)) == Step::kMoved;
      break;
    default:  // first, last
      break;
  }
  if (step == Step::kDamaged) return kDbTreeDamaged;
  if (!ok) return kDbNotFound;
  return TakePosition(h, c, mode == kModeLast);
}

std::int32_t MoveCursor(DbHandle* h, DbCursor& c, std::size_t key, std::int32_t mode, SearchKey s) {
  if (mode < kModeNext || mode > kModeNextPrefix) return kDbNotAllowed;
  idf::Header header = HeaderOf(h);
  if (header.record_count() == 0) return kDbNoMoreRecords;
  c.found = false;
  c.pending = 0;
  if (!c.path_valid || c.key_in_use != static_cast<std::int32_t>(key)) {
    if (std::int32_t code = Relocate(h, c, key); code != 0) return code;
    c.found = false;
  }
  idf::KeyDesc desc = header.key(key);
  const bool forward = mode != kModePrevious;
  if (desc.chained()) {
    // Every move crosses a link of the current item, checked, whether it
    // stays in the chain or leaves it: forward the chain ends where the next
    // link comes back to the first item, backward it ends at the first item.
    // An item naming itself or an earlier item is so refused instead of
    // cutting the chain short or making the walk circle for ever.
    // The current item's links were read when the cursor came to it and
    // hold with the path, so only the item a link leads to is read. Leaving
    // forward comes back to the first item, whose back link the cursor took
    // with it.
    const ChainStop current{{c.chain_current_page, c.chain_current_item},
                            {{c.chain_prev_page, c.chain_prev_item},
                             {c.chain_next_page, c.chain_next_item},
                             c.current}};
    const idf::ChainRef end = forward ? current.item.next : current.ref;
    const bool leaves = SameRef(end, c.chain_first_page, c.chain_first_item);
    if (leaves && forward) {
      if (!SameRef(current.ref, c.chain_first_prev_page, c.chain_first_prev_item))
        return kDbTreeDamaged;
    } else {
      ChainStop to;
      if (std::int32_t code = FollowLink(h, desc, current, forward, &to); code != 0)
        return code;
      if (!leaves) {
        MakeCurrent(c, to.ref, to.item);
        c.found = c.path_valid = true;
        return 0;
      }
    }
  }
  switch (StepEntry(h, c, forward)) {
    case Step::kMoved:
      break;
    case Step::kNone:
      return kDbNoMoreRecords;
    case Step::kDamaged:
      return kDbTreeDamaged;
  }
  if (mode == kModeNextEqual || mode == kModeNextPrefix) {
    const KeyLayout layout = KeyLayout::From(header, key);
    const std::size_t length = mode == kModeNextEqual ? layout.key_length : s.length;
    if (!PrefixMatches(h, c, layout, s, length)) {
      // The path has moved past `current`: a later move re-locates it.
      c.path_valid = false;
      return kDbNoMoreRecords;
    }
  }
  return TakePosition(h, c, !forward);
}

std::int32_t Relocate(DbHandle* h, DbCursor& c, std::size_t key) {
  c.found = false;
  c.path_valid = false;
  std::uint8_t record[idf::kMaxPartEnd] = {};
  const std::size_t want = std::min<std::size_t>(h->min_record_length, sizeof record);
  DtfPosition pos = c.current;
  if (std::int32_t code = h->ops.read(h->dtf, &pos, std::span<std::uint8_t>(record, want), 0,
                                      static_cast<std::uint32_t>(want));
      code != 0)
    return code;
  c.current.length = pos.length;

  idf::Header header = HeaderOf(h);
  const KeyLayout layout = KeyLayout::From(header, key);
  KeyBuffer bytes;
  BuildKeyBytes(layout, std::span<const std::uint8_t>(record, want), bytes);
  bool equal = false;
  if (std::int32_t code = DescendTree(h, c, key, Descent::kByKey, bytes, &equal); code != 0)
    return code;
  if (!equal) return kDbChainData;

  idf::KeyDesc desc = header.key(key);
  idf::LeafView leaf = LoadLeaf(h, c, desc);
  const std::uint16_t i = c.path[c.depth - 1].index;
  if (!desc.chained()) {
    const DtfPosition stored = leaf.position(i);
    if (stored.offset != c.current.offset) return kDbChainData;
    c.current = stored;
  } else {
    const idf::ChainRef first = leaf.chain(i);
    // A sound chain comes back to its first item; a damaged one may circle
    // elsewhere for ever, so the walk is bounded by every item the file
    // could hold.
    const std::uint64_t bound =
        std::uint64_t{header.page_count()} * std::uint64_t{desc.chain_items()};
    idf::ChainRef ref = first;
    idf::ChainItem first_item{};
    for (std::uint64_t step = 0;; ++step) {
      if (step >= bound) return kDbChainData;
      const idf::ChainItem item = ChainAt(h, desc, ref);
      if (step == 0) first_item = item;
      if (item.data.offset == c.current.offset) {
        MakeFirst(c, first, first_item);
        MakeCurrent(c, ref, item);
        break;
      }
      ref = item.next;
      if (SameRef(ref, first.page, first.item)) return kDbChainData;
    }
  }
  c.found = true;
  c.path_valid = true;
  return 0;
}

}  // namespace velor::engine
