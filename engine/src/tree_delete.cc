// Delete of the current record from the data file and every key
// (tree_update.h).
#include <array>
#include <cstring>
#include <optional>

#include "codes.h"
#include "dtf.h"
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

idf::Header HeaderOf(DbHandle* h) {
  return idf::Header(h->header.get());
}

using Key = node::KeyBytes;

Key KeyAt(const std::uint8_t* bytes, std::size_t length) {
  Key k{};
  std::memcpy(k.data(), bytes, length);
  return k;
}

// What a level tells the level above once it is done.
struct Carry {
  std::optional<Key> first;        // new first key of the child's subtree
  std::optional<Key> right_first;  // new first key of the child's right sibling
  enum class Gone { kNo, kIntoLeft, kIntoRight } gone = Gone::kNo;  // child merged away
  bool any() const { return first || right_first || gone != Gone::kNo; }
};

// Sets key i of an internal page to `k` when it differs; true when it did.
bool SetSeparator(std::uint8_t* page, const node::Shape& s, std::size_t i, const Key& k) {
  std::uint8_t* at = node::InternalKey(page, s, i);
  if (std::memcmp(at, k.data(), s.key_length) == 0) return false;
  std::memcpy(at, k.data(), s.key_length);
  return true;
}

// The leaf level of a removal: item `i` leaves the leaf, which then borrows
// from or merges with a sibling when it falls below its half-fill.
// Returns true when the whole tree became empty.
bool RemoveFromLeaf(DbHandle* h, idf::KeyDesc key, const node::Shape& s, const DbCursor& c,
                    Carry* out) {
  const std::size_t leaf_level = c.depth - 1u;
  HeldPage leaf;
  LoadPage(h, leaf, c.path[leaf_level].page);
  idf::LeafView view({h, leaf.number}, key, leaf.bytes);
  const std::uint16_t i = c.path[leaf_level].index;
  if (i >= view.count()) idf::PageDamaged({h, leaf.number}, "elemento fuera de la página");
  node::LeafRemove(leaf.bytes, s, i);
  const std::uint16_t n = node::Count(leaf.bytes);
  if (leaf_level == 0) {  // a lone leaf as root (never written by this engine)
    StorePage(h, leaf);
    return false;
  }

  HeldPage parent;
  LoadPage(h, parent, c.path[leaf_level - 1].page);
  idf::InternalView pview({h, parent.number}, key, parent.bytes);
  const std::uint16_t k = c.path[leaf_level - 1].index;
  if (n == 0 && c.depth == 2 && pview.count() == 1) {
    FreePage(h, leaf);
    FreePage(h, parent);
    key.set_height(0);
    key.set_root(0);
    h->header_dirty = true;
    return true;
  }
  auto first_of = [&](std::uint8_t* page) {
    return KeyAt(node::LeafItem(page, s, 0), s.key_length);
  };

  // A small key may keep leaves below the half-fill, but never an empty
  // one while it has a sibling: a leaf without items reads as damage.
  const bool may_stay = n >= s.leaf_half || (n > 0 && key.entries() <= s.leaf_half);
  if (may_stay || pview.count() == 1) {
    StorePage(h, leaf);
    if (i == 0 && n > 0) out->first = first_of(leaf.bytes);
    return false;
  }

  const bool left = k > 0;
  HeldPage sibling;
  LoadPage(h, sibling, pview.child(left ? k - 1u : k + 1u));
  const std::uint16_t e = idf::LeafView({h, sibling.number}, key, sibling.bytes).count();
  node::LeafRun run;
  if (e > s.leaf_half) {                                // borrow
    const std::size_t keep = (std::size_t{e} + n) / 2;  // what the leaf ends with
    if (!left) {
      node::AppendLeaf(run, leaf.bytes, s);
      node::AppendLeaf(run, sibling.bytes, s);
      node::StoreLeaf(leaf.bytes, s, run, 0, keep);
      node::StoreLeaf(sibling.bytes, s, run, keep, run.count - keep);
      out->right_first = first_of(sibling.bytes);
      if (i == 0 || n == 0) out->first = first_of(leaf.bytes);
    } else {
      node::AppendLeaf(run, sibling.bytes, s);
      node::AppendLeaf(run, leaf.bytes, s);
      node::StoreLeaf(sibling.bytes, s, run, 0, run.count - keep);
      node::StoreLeaf(leaf.bytes, s, run, run.count - keep, keep);
      out->first = first_of(leaf.bytes);
    }
    StorePage(h, leaf);
    StorePage(h, sibling);
    return false;
  }
  // Merge into the sibling.
  if (!left) {
    node::AppendLeaf(run, leaf.bytes, s);
    node::AppendLeaf(run, sibling.bytes, s);
  } else {
    node::AppendLeaf(run, sibling.bytes, s);
    node::AppendLeaf(run, leaf.bytes, s);
  }
  node::StoreLeaf(sibling.bytes, s, run, 0, run.count);
  StorePage(h, sibling);
  FreePage(h, leaf);
  if (!left) {
    out->gone = Carry::Gone::kIntoRight;
    out->first = first_of(sibling.bytes);  // the new child 0: its parent's first key
  } else {
    out->gone = Carry::Gone::kIntoLeft;
  }
  return false;
}

// Removes the leaf entry the path stands on from key `k`'s tree.
void RemoveEntry(DbHandle* h, std::size_t k, const DbCursor& c) {
  idf::KeyDesc key = HeaderOf(h).key(k);
  const node::Shape s = node::Shape::Of(key);
  Carry carry;
  if (RemoveFromLeaf(h, key, s, c, &carry)) return;

  for (std::size_t level = c.depth - 1u; level-- > 0 && carry.any();) {
    HeldPage page;
    LoadPage(h, page, c.path[level].page);
    idf::InternalView view({h, page.number}, key, page.bytes);
    const std::uint16_t at = c.path[level].index;
    if (at >= view.count()) idf::PageDamaged({h, page.number}, "hijo fuera de la página");
    bool changed = false;
    if (carry.right_first && at + 1u < view.count())
      changed |= SetSeparator(page.bytes, s, at + 1u, *carry.right_first);
    Carry up;
    switch (carry.gone) {
      case Carry::Gone::kIntoLeft:
        node::InternalRemove(page.bytes, s, at);
        changed = true;
        break;
      case Carry::Gone::kIntoRight:
        node::InternalRemove(page.bytes, s, 0);
        changed = true;
        up.first = carry.first;
        break;
      case Carry::Gone::kNo:
        if (carry.first) {
          if (at > 0)
            changed |= SetSeparator(page.bytes, s, at, *carry.first);
          else
            up.first = carry.first;
        }
        break;
    }
    const std::uint16_t u = node::Count(page.bytes);

    if (level == 0) {
      // The root lost a child: a one-child root above height 2 gives way to
      // its child.
      if (carry.gone != Carry::Gone::kNo && u == 1 && c.depth > 2) {
        key.set_root(node::InternalChild(page.bytes, s, 0));
        key.set_height(static_cast<std::uint8_t>(key.height() - 1));
        h->header_dirty = true;
        FreePage(h, page);
      } else if (changed) {
        StorePage(h, page);
      }
      return;
    }
    if (carry.gone == Carry::Gone::kNo || u >= s.internal_half) {
      if (changed) StorePage(h, page);
      carry = up;
      continue;
    }

    // Below its half-fill: borrow from or merge with a sibling through the
    // parent, whose separator comes down between the two runs.
    HeldPage parent;
    LoadPage(h, parent, c.path[level - 1].page);
    idf::InternalView pview({h, parent.number}, key, parent.bytes);
    const std::uint16_t kp = c.path[level - 1].index;
    if (pview.count() == 1) {  // no sibling (a one-child root): leave it
      StorePage(h, page);
      carry = up;
      continue;
    }
    const bool left = kp > 0;
    HeldPage sibling;
    LoadPage(h, sibling, pview.child(left ? kp - 1u : kp + 1u));
    const std::uint16_t t = idf::InternalView({h, sibling.number}, key, sibling.bytes).count();
    node::InternalRun run;
    Carry next;
    if (left) {
      // Separator of this page: its subtree's first key, changed or not.
      const Key sep = up.first ? *up.first : KeyAt(pview.key(kp), s.key_length);
      node::AppendInternal(run, sibling.bytes, s);
      node::AppendInternalAfter(run, sep.data(), page.bytes, s);
    } else {
      node::AppendInternal(run, page.bytes, s);
      node::AppendInternalAfter(run, pview.key(kp + 1u), sibling.bytes, s);
    }
    const std::size_t total = run.children.size();
    if (t > s.internal_half) {                            // borrow
      const std::size_t keep = (std::size_t{t} + u) / 2;  // children this page ends with
      if (left) {
        node::StoreInternal(sibling.bytes, s, run, 0, total - keep);
        node::StoreInternal(page.bytes, s, run, total - keep, keep);
        next.first = run.keys[total - keep];
      } else {
        node::StoreInternal(page.bytes, s, run, 0, keep);
        node::StoreInternal(sibling.bytes, s, run, keep, total - keep);
        next.right_first = run.keys[keep];
        next.first = up.first;
      }
      StorePage(h, page);
      StorePage(h, sibling);
    } else {  // merge into the sibling
      node::StoreInternal(sibling.bytes, s, run, 0, total);
      StorePage(h, sibling);
      FreePage(h, page);
      if (left) {
        next.gone = Carry::Gone::kIntoLeft;
      } else {
        next.gone = Carry::Gone::kIntoRight;
        next.first = up.first;
      }
    }
    carry = next;
  }
}

}  // namespace

std::int32_t RemoveRecordData(DbHandle* h, const DtfPosition& position) {
  DtfPosition at = position;
  return h->ops.remove(h->dtf, &at);
}

UpdateResult DeleteCurrent(DbHandle* h, OperationUnit& unit, bool defer_data_delete) {
  (void)unit;
  idf::Header header = HeaderOf(h);
  const std::size_t keys = header.key_count();
  DbCursor& cursor = h->cursor;
  const DtfPosition current = cursor.current;
  if (header.dtf_type() == 0) {
    DtfPosition at = current;
    if (std::int32_t code = dtfCheck(h->dtf, &at); code != 0) return {code};
  }
  cursor.active = false;

  std::array<DbCursor, idf::kMaxKeys> located{};
  for (std::size_t k = 0; k < keys; ++k) {
    located[k].current = current;
    if (std::int32_t code = Relocate(h, located[k], k); code != 0) return {code};
  }

  // Where the cursor will stand: the record before, else the one after,
  // else nowhere (the copy still counts as positioned).
  const std::size_t selected = h->selected_key < keys ? h->selected_key : 0;
  const KeyBuffer none{};
  const SearchKey no_key{&none, 0};
  DbCursor neighbour = located[selected];
  std::uint32_t pending = 1;
  std::int32_t code = MoveCursor(h, neighbour, selected, kModePrevious, no_key);
  if (code == kDbNoMoreRecords) {
    neighbour = located[selected];
    pending = 2;
    code = MoveCursor(h, neighbour, selected, kModeNext, no_key);
    if (code == kDbNoMoreRecords) {
      neighbour = located[selected];
      pending = 3;
      code = 0;
    }
  }
  if (code != 0) return {code};

  if (!defer_data_delete) {
    if (std::int32_t del = RemoveRecordData(h, current); del != 0) return {del, true};
  }

  for (std::size_t k = 0; k < keys; ++k) {
    idf::KeyDesc key = header.key(k);
    const DbCursor& c = located[k];
    if (key.chained()) {
      const idf::ChainRef first{c.chain_first_page, c.chain_first_item};
      const idf::ChainRef mine{c.chain_current_page, c.chain_current_item};
      const idf::ChainItem item = ReadChainItem(h, key, mine);
      const bool alone = item.next.page == mine.page && item.next.item == mine.item;
      if (!alone) {
        idf::ChainItem prev = ReadChainItem(h, key, item.prev);
        if (prev.next.page != mine.page || prev.next.item != mine.item)
          DbFatal(h->env, kDbDelPrevNext, "dbDel: prev->next != curr\n");
        idf::ChainItem next = ReadChainItem(h, key, item.next);
        if (next.prev.page != mine.page || next.prev.item != mine.item)
          DbFatal(h->env, kDbDelNextPrev, "dbDel(): next->prev != curr\n");
        prev.next = item.next;
        WriteChainItem(h, key, item.prev, prev);
        next = ReadChainItem(h, key, item.next);  // may be `prev`, just written
        next.prev = item.prev;
        WriteChainItem(h, key, item.next, next);
        FreeSetItem(h, key, mine);
        if (mine.page == first.page && mine.item == first.item) {
          // The leaf names the chain by its first item: now the next one.
          const DbCursor::Level& at = c.path[c.depth - 1];
          HeldPage leaf;
          LoadPage(h, leaf, at.page);
          idf::LeafView view({h, at.page}, key, leaf.bytes);
          std::uint8_t* pointer = view.key(at.index) + key.key_length();
          idf::Put16(pointer, item.next.page);
          idf::Put16(pointer + 2, item.next.item);
          StorePage(h, leaf);
        }
        continue;
      }
      FreeSetItem(h, key, mine);
    }
    RemoveEntry(h, k, c);
    key.set_entries(key.entries() - 1);
  }
  header.set_record_count(header.record_count() - 1);
  h->header_dirty = true;

  cursor = neighbour;
  cursor.pending = pending;
  cursor.found = true;
  cursor.path_valid = false;
  cursor.active = true;
  if (pending == 3) cursor.current = current;
  return {};
}

}  // namespace velor::engine
