// Insert of a record's keys and the counter values (tree_update.h).
#include <array>
#include <cstring>
#include <span>

#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "free_pages.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_pages.h"
#include "key_compare.h"
#include "node_edit.h"
#include "op_unit.h"
#include "tree_search.h"
#include "tree_update.h"

namespace velor::engine {
namespace {

// Adds a record to the data file and to every key's tree, and works out values for counter fields
// left at zero. InsertRecord runs in two phases: it first checks heights, reserves pages, builds
// the key bytes and descends each tree, keeping one path per key in a KeyPlan. Only then does it
// store the record and edit the trees along those saved paths, so a duplicate or a full tree is
// refused before the data file or a tree changes. An empty index gets its trees from PlantTree, an
// equal chained value only grows its chain, and the rest goes through InsertEntry, which splits
// pages upwards.
constexpr std::size_t kMaxHeight = 4;

idf::Header HeaderOf(DbHandle* h) {
  return idf::Header(h->header.get());
}

// Per key: its bytes, where the insert goes, and whether an equal key is there.
struct KeyPlan {
  KeyBuffer bytes{};
  // Filled by the by-key descent; stays default when the index holds no records, and PlantTree is
  // used instead.
  DbCursor path{};
  bool equal = false;
};

// The leaf item of a new entry: the key bytes and the leaf pointer.
void MakeLeafItem(idf::KeyDesc key, const KeyBuffer& bytes, const DtfPosition& pos,
                  idf::ChainRef chain, std::uint8_t* item) {
  // The pointer behind the key takes 4 bytes for a chained key (page, item) and 6 for an unchained
  // one (offset, length).
  std::memcpy(item, bytes.data(), key.key_length());
  std::uint8_t* p = item + key.key_length();
  if (key.chained()) {
    idf::Put16(p, chain.page);
    idf::Put16(p + 2, chain.item);
  } else {
    idf::Put32(p, pos.offset);
    idf::Put16(p + 4, pos.length);
  }
}

// A new chain of one item holding `pos`.
idf::ChainRef NewChain(DbHandle* h, idf::KeyDesc key, const DtfPosition& pos) {
  const idf::ChainRef ref = GetFreeSetItem(h, key);
  // The single item names itself both ways, so the ring is closed from the start and AppendToChain
  // needs no special case for it.
  WriteChainItem(h, key, ref, idf::ChainItem{ref, ref, pos});
  return ref;
}

// Appends `pos` at the end of the chain that starts at `first`.
void AppendToChain(DbHandle* h, idf::KeyDesc key, idf::ChainRef first, const DtfPosition& pos) {
  const idf::ChainRef added = GetFreeSetItem(h, key);
  // The chain is a ring, so the first item's back link names the last one and no walk is needed.
  const idf::ChainRef last_ref = ReadChainItem(h, key, first).prev;
  idf::ChainItem last = ReadChainItem(h, key, last_ref);
  if (last.next.page != first.page || last.next.item != first.item)
    DbFatal(h->env, kDbInsLastNext, "dbIns(): last->next != first\n");
  WriteChainItem(h, key, added, idf::ChainItem{last_ref, first, pos});
  last.next = added;
  WriteChainItem(h, key, last_ref, last);
  // In a chain of one item A, `last` and the head are both A. A.next was just set to the new item;
  // a head read before that write would put the old link back here.
  idf::ChainItem head = ReadChainItem(h, key, first);  // may be `last`, just written
  head.prev = added;
  WriteChainItem(h, key, first, head);
}

// Whether inserting a new entry would split every page of a full-height
// path, root included.
bool SplitsFullHeightRoot(idf::KeyDesc key, const DbCursor& c) {
  // A tree below four levels can still gain a root, so a split all the way up is allowed there.
  if (c.depth < kMaxHeight) return false;
  if (c.path[c.depth - 1].count < key.leaf_capacity()) return false;
  // One internal page with room absorbs the split coming from below, and the root stays whole.
  for (std::size_t level = 0; level + 1 < c.depth; ++level)
    if (c.path[level].count < key.internal_capacity()) return false;
  return true;
}

// Inserts `item` into the leaf the path stands on, splitting pages up the
// path as needed.
void InsertEntry(DbHandle* h, std::size_t k, const DbCursor& c, const std::uint8_t* item) {
  idf::KeyDesc key = HeaderOf(h).key(k);
  const node::Shape s = node::Shape::Of(key);
  const std::size_t leaf_level = c.depth - 1u;
  const std::uint16_t leaf_page = c.path[leaf_level].page;
  PageEdit page(h, leaf_page);
  std::uint8_t* const bytes = page.bytes();
  idf::LeafView leaf({h, leaf_page}, key, bytes);
  // The search gives an index equal to the count when the new key is greater than every item,
  // which means appending.
  const std::uint16_t i = std::min(c.path[leaf_level].index, leaf.count());
  if (leaf.count() < s.leaf_capacity) {
    // No separator changes, even at index 0: the descent chose this leaf because its separator is
    // not greater than the key, or because it is child 0, whose key the search never reads.
    node::LeafInsert(bytes, s, i, item);
    page.Store();
    return;
  }

  // Leaf split: the full leaf plus the new item, m + m.
  node::LeafRun run;
  node::AppendLeaf(run, bytes, s);
  // The item goes straight into the run's bytes, at i times the item size, so the run's count has
  // to be raised by hand.
  run.bytes.insert(run.bytes.begin() + std::size_t{i} * s.leaf_item, item, item + s.leaf_item);
  ++run.count;
  HeldPage right;
  NewPage(h, right);
  const std::size_t m = s.leaf_half;
  // With leaf_half 3 and a run of 6, items 0 to 2 stay in the old page and 3 to 5 go to the new
  // right one.
  node::StoreLeaf(bytes, s, run, 0, m);
  node::StoreLeaf(right.bytes, s, run, m, run.count - m);
  page.Store();
  StorePage(h, right);
  node::KeyBytes separator{};
  // The right leaf's first key is copied, not moved: the entry itself must stay in the leaf.
  std::memcpy(separator.data(), node::LeafItem(right.bytes, s, 0), s.key_length);
  std::uint16_t child = right.number;

  // Starts at the leaf's parent and ends with the root at level 0; each round places the
  // `separator` and `child` left by the split below.
  for (std::size_t level = leaf_level; level-- > 0;) {
    HeldPage parent;
    LoadPage(h, parent, c.path[level].page);
    idf::InternalView view({h, parent.number}, key, parent.bytes);
    // The new page holds the upper half, so it goes directly after the child that was split.
    const std::uint16_t at =
        static_cast<std::uint16_t>(std::min(c.path[level].index + 1u, std::uint32_t{view.count()}));
    if (view.count() < s.internal_capacity) {
      node::InternalInsert(parent.bytes, s, at, separator.data(), child);
      StorePage(h, parent);
      return;
    }
    // Internal split: 2e children, e each; the key at the border moves up.
    node::InternalRun entries;
    node::AppendInternal(entries, parent.bytes, s);
    // Keys and children share their index, key j being the lower bound of child j, so both are
    // inserted at the same place.
    entries.children.insert(entries.children.begin() + at, child);
    entries.keys.insert(entries.keys.begin() + at, separator);
    HeldPage sibling;
    NewPage(h, sibling);
    const std::size_t e = s.internal_half;
    node::StoreInternal(parent.bytes, s, entries, 0, e);
    node::StoreInternal(sibling.bytes, s, entries, e, entries.children.size() - e);
    StorePage(h, parent);
    StorePage(h, sibling);
    // With e = 3 and 6 children, children 3 to 5 move to the sibling and keys[3], the bound of its
    // first child, goes up.
    separator = entries.keys[e];
    child = sibling.number;
  }

  // The root itself split: a new root above it.
  HeldPage root;
  NewPage(h, root);
  node::SetCount(root.bytes, 1);
  // The old root kept its page number and the lower half, so it becomes child 0, which needs no
  // key because searches start at key 1.
  node::SetInternalChild(root.bytes, s, 0, c.path[0].page);
  node::InternalInsert(root.bytes, s, 1, separator.data(), child);
  StorePage(h, root);
  key.set_root(root.number);
  // Cannot pass kMaxHeight: InsertRecord has already refused this case through
  // SplitsFullHeightRoot.
  key.set_height(static_cast<std::uint8_t>(key.height() + 1));
  h->header_dirty = true;
}

// The first entry of an empty key: a root with one child, a leaf with one item.
void PlantTree(DbHandle* h, std::size_t k, const std::uint8_t* item) {
  idf::KeyDesc key = HeaderOf(h).key(k);
  const node::Shape s = node::Shape::Of(key);
  HeldPage root, leaf;
  NewPage(h, root);
  NewPage(h, leaf);
  node::SetCount(leaf.bytes, 0);
  node::LeafInsert(leaf.bytes, s, 0, item);
  node::SetCount(root.bytes, 1);
  node::SetInternalChild(root.bytes, s, 0, leaf.number);
  StorePage(h, leaf);
  StorePage(h, root);
  key.set_root(root.number);
  // A tree starts at height 2, since TreeHeightCode reports a height of 1 as damage.
  key.set_height(2);
  h->header_dirty = true;
}

// The counter part's value in `record`.
std::uint32_t CounterValue(idf::KeyPartValue part, const std::uint8_t* record) {
  return part.type == 2 ? idf::Get32(record + part.offset) : idf::Get16(record + part.offset);
}

// Reads the counter from the start of the entry's key, so it suits only keys whose first part is
// the counter. The path must stand on an entry.
std::uint32_t EntryValue(DbHandle* h, const DbCursor& c, std::uint16_t type) {
  KeyBuffer bytes;
  EntryKey(h, c, bytes);
  return type == 2 ? idf::Get32(bytes.data()) : idf::Get16(bytes.data());
}

}  // namespace

// Takes the last entry's value plus one, or searches for a gap when a 16-bit counter is at 0xFFFF.
// A `value` of 0 with code 0 means that there are no records, that a 32-bit counter wrapped, or
// that no gap was found; InsertRecord then uses 1.
std::int32_t NextCounter(DbHandle* h, std::size_t k, std::uint32_t* value) {
  idf::Header header = HeaderOf(h);
  *value = 0;
  if (header.record_count() == 0) return 0;
  const std::uint16_t type = header.key(k).part(0).type;
  DbCursor c{};
  const KeyBuffer none{};
  if (std::int32_t code = DescendTree(h, c, k, Descent::kLast, none, nullptr); code != 0)
    return code;
  const std::uint32_t last = EntryValue(h, c, type);
  if (type == 2 || last != 0xFFFF) {
    *value = type == 2 ? last + 1 : (last + 1) & 0xFFFF;
    return 0;
  }
  // A 16-bit counter at its top: the lowest value from 1 that no entry holds.
  const std::uint16_t previous = h->env->error_detail;
  // The result depends on the detail already there: k = 1 and a previous 16 give 16 + 16 - 2 = 30.
  // If NextCounter fails, InsertRecord overwrites it with the key's index.
  h->env->error_detail = static_cast<std::uint16_t>((k + 1) * 8 + previous - previous / 8);
  if (std::int32_t code = DescendTree(h, c, k, Descent::kFirst, none, nullptr); code != 0)
    return code;
  std::uint32_t candidate = 1;
  Step step;
  // For entries 1, 2, 5 and so on up to 65535, the candidate goes 1, 2, 3 and the walk stops at 5
  // with 3 as the answer.
  do {
    const std::uint32_t v = EntryValue(h, c, type);
    if (candidate < v) {
      *value = candidate;
      return 0;
    }
    candidate = v + 1;
  } while ((step = StepEntry(h, c, true)) == Step::kMoved);
  *value = 0;
  // Running out of entries is no error; only a damaged path is.
  return step == Step::kDamaged ? kDbTreeDamaged : 0;
}

std::int32_t CheckTreeHeights(DbHandle* h) {
  idf::Header header = HeaderOf(h);
  // Without records TreeHeightCode answers kDbNotFound, which must not stop the first insert.
  if (header.record_count() == 0) return 0;
  for (std::size_t k = 0; k < header.key_count(); ++k) {
    if (std::int32_t code = TreeHeightCode(h, k); code != 0) {
      h->env->error_detail = static_cast<std::uint16_t>(k);
      return code;
    }
  }
  return 0;
}

std::int32_t ReserveForInsert(DbHandle* h, OperationUnit& unit) {
  idf::Header header = HeaderOf(h);
  std::uint32_t worst = 0;
  for (std::size_t k = 0; k < header.key_count(); ++k) {
    idf::KeyDesc key = header.key(k);
    // A split on every level takes one page per level plus a new root, and an empty key takes the
    // two pages of PlantTree. A chained key may need one more for its set item: at height 3 that
    // is 1 + 4 = 5.
    worst += (key.chained() ? 1u : 0u) + (key.height() ? key.height() + 1u : 2u);
  }
  return ReservePages(h, unit, worst);
}

UpdateResult InsertRecord(DbHandle* h, OperationUnit& unit, std::uint8_t* record,
                          std::uint16_t length, const DtfPosition* position, bool counters,
                          const std::function<std::int32_t()>& before_store) {
  idf::Header header = HeaderOf(h);
  const std::size_t keys = header.key_count();
  DbEnvironment* env = h->env;
  if (length < h->min_record_length) return {kDbRecordTooSmall};
  if (std::int32_t code = CheckTreeHeights(h); code != 0) return {code};
  if (std::int32_t code = ReserveForInsert(h, unit); code != 0) return {code, true};

  // The bytes keys are built from: the caller's record, or its first bytes
  // read from the data file.
  std::array<std::uint8_t, idf::kMaxPartEnd> read{};
  // A view of the caller's record, not a copy, so a counter written into the record later shows
  // here as well.
  std::span<const std::uint8_t> source(record, record ? length : 0);
  if (position && !record) {
    DtfPosition at = *position;
    const std::uint32_t want = h->min_record_length;
    if (std::int32_t code =
            h->ops.read(h->dtf, &at, std::span<std::uint8_t>(read.data(), want), 0, want);
        code != 0)
      return {code};
    source = std::span<const std::uint8_t>(read.data(), want);
  }

  std::array<KeyPlan, idf::kMaxKeys> plans;
  for (std::size_t k = 0; k < keys; ++k)
    BuildKeyBytes(KeyLayout::From(header, k), source, plans[k].bytes);

  // With a position the record is already in the data file, so its counter fields are left as they
  // are.
  if (counters && !position) {
    for (std::size_t k = 0; k < keys; ++k) {
      idf::KeyDesc key = header.key(k);
      if (!(key.flags() & idf::kFlagCounter) || key.part_count() != 1) continue;
      const idf::KeyPartValue part = key.part(0);
      // A value the caller has set is kept; only zero asks for the next one.
      if ((part.type != 1 && part.type != 2) || CounterValue(part, record) != 0) continue;
      std::uint32_t value = 0;
      if (std::int32_t code = NextCounter(h, k, &value); code != 0) {
        env->error_detail = static_cast<std::uint16_t>(k);
        return {code};
      }
      if (value == 0) value = 1;
      if (part.type == 2)
        idf::Put32(record + part.offset, value);
      else
        idf::Put16(record + part.offset, static_cast<std::uint16_t>(value));
      // The plan's bytes were built while the field was still zero, and the descent must look for
      // the new value.
      BuildKeyBytes(KeyLayout::From(header, k), source, plans[k].bytes);
    }
  }

  // From here on an error return leaves the cursor inactive; only a completed insert activates it
  // again.
  h->cursor.active = false;
  const bool empty = header.record_count() == 0;
  if (!empty) {
    // Every key is checked before any is changed, so a duplicate in the third key leaves the first
    // two trees untouched.
    for (std::size_t k = 0; k < keys; ++k) {
      KeyPlan& plan = plans[k];
      idf::KeyDesc key = header.key(k);
      if (std::int32_t code =
              DescendTree(h, plan.path, k, Descent::kByKey, plan.bytes, &plan.equal);
          code != 0) {
        env->error_detail = static_cast<std::uint16_t>(k);
        return {code};
      }
      if (plan.equal && !key.chained()) {
        env->error_detail = static_cast<std::uint16_t>(k);
        return {kDbDuplicate};
      }
      // An equal value only lengthens its chain and cannot split a tree page.
      if (!plan.equal && SplitsFullHeightRoot(key, plan.path)) {
        env->error_detail = static_cast<std::uint16_t>(k);
        return {kDbTreeTooDeep};
      }
    }
  }

  // Called once the checks on all keys have passed and before the record is stored or a tree is
  // edited; its failure ends the insert.
  if (before_store) {
    if (std::int32_t code = before_store(); code != 0) return {code, true};
  }
  DtfPosition pos{};
  if (position) {
    pos = *position;
  } else if (std::int32_t code = h->ops.store(h->dtf, &pos, std::span(record, length)); code != 0) {
    return {code, true};
  }

  std::uint8_t item[idf::kMaxKeyLength + 6];
  for (std::size_t k = 0; k < keys; ++k) {
    KeyPlan& plan = plans[k];
    idf::KeyDesc key = header.key(k);
    if (!empty && plan.equal) {  // chained: one more record under this value
      const DbCursor::Level& at = plan.path.path[plan.path.depth - 1];
      const idf::LeafView leaf({h, at.page}, key,
                               const_cast<std::uint8_t*>(ViewPage(h, at.page)));  // only read
      // The leaf names the chain by its first item, which an append at the end does not change, so
      // the leaf is not written.
      AppendToChain(h, key, leaf.chain(at.index), pos);
      continue;
    }
    idf::ChainRef chain{};
    // The chain must exist first, because the leaf item holds its reference.
    if (key.chained()) chain = NewChain(h, key, pos);
    MakeLeafItem(key, plan.bytes, pos, chain, item);
    if (empty)
      PlantTree(h, k, item);
    else
      InsertEntry(h, k, plan.path, item);
    // Counts distinct values, not records: three records under two values of a chained key give 2
    // entries and a record count of 3.
    key.set_entries(key.entries() + 1);
  }
  header.set_record_count(header.record_count() + 1);
  h->header_dirty = true;

  DbCursor& cursor = h->cursor;
  cursor.current = pos;
  cursor.found = true;
  // The saved paths may be out of date after splits, so the next move finds the entry again from
  // `current`.
  cursor.path_valid = false;
  cursor.pending = 0;
  cursor.active = true;
  return {};
}

}  // namespace velor::engine
