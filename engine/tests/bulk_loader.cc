/*
 * Builds an index file as a list of pages in memory and writes it over the one dbCreateFiles made,
 * keeping only that file's header page. BulkLoad first stores the records in the data file,
 * because the leaves and chain items need their positions. LoadKey then adds one key's leaves and
 * internal levels to the Image, drawing chain items from a SetPages that all keys share. Only
 * after the last key are the set pages finished, the header totals set and the pages written out.
 * Failures surface as exceptions thrown by Fail.
 */
#include "bulk_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <numeric>
#include <stdexcept>

#include "dtf.h"
#include "idf_format.h"
#include "idf_open.h"
#include "idf_pages.h"
#include "key_compare.h"

namespace velor::engine::testing {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("bulk loader: " + what);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) Fail("cannot read " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    Fail("cannot write " + path);
  std::fclose(f);
}

using Page = std::vector<std::uint8_t>;

// The image being built: page 0 is the header page. A deque, so that page
// bytes stay where they are while pages are added.
struct Image {
  std::uint32_t page_size = 0;
  std::deque<Page> pages;

  // The page number is the index in the deque, and the zero fill matters: counts, item bitmaps and
  // page links all start out clear.
  std::uint16_t NewPage() {
    pages.emplace_back(page_size, 0);
    return static_cast<std::uint16_t>(pages.size() - 1);
  }
  std::uint8_t* At(std::uint16_t page) { return pages[page].data(); }
};

// Chain items, handed out in order over set pages shared by every key.
struct SetPages {
  Image* image = nullptr;
  std::uint16_t items_per_page = 0;
  std::uint16_t first_offset = 0;
  std::uint16_t current = 0;  // set page being filled (0: none)
  std::uint16_t used = 0;     // items used in it
  std::vector<std::uint16_t> all;

  // A page is left only once it is full, so at most the last one has free items. Page 0 is the
  // header, which lets 0 stand for no page.
  idf::ChainRef Take() {
    if (current == 0 || used == items_per_page) {
      current = image->NewPage();
      all.push_back(current);
      used = 0;
    }
    std::uint8_t* p = image->At(current);
    // The bitmap of used items starts at byte 4, lowest bit first: item 10 sets bit 2 of byte 5.
    p[4 + used / 8] = static_cast<std::uint8_t>(p[4 + used / 8] | (1u << (used % 8)));
    return {current, used++};
  }
  std::uint8_t* Item(idf::ChainRef ref) {
    return image->At(ref.page) + first_offset + idf::kChainItemSize * ref.item;
  }
  // Free counts and the list of pages with free items.
  std::uint16_t Finish() {
    std::uint16_t head = 0;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      std::uint8_t* p = image->At(*it);
      // With 72 items per page and 100 taken, the first set page has 0 free and the second,
      // holding 28, has 44.
      const std::uint16_t free =
          static_cast<std::uint16_t>(*it == current ? items_per_page - used : 0);
      idf::Put16(p + 2, free);
      // Full pages stay off the list and their link keeps the 0 it was created with.
      if (free > 0) {
        idf::Put16(p, head);
        head = *it;
      }
    }
    return head;
  }
};

// Splits `n` items into pages of about `fill` (at least the half-fill,
// never above the capacity).
std::vector<int> Split(int n, int fill, int half, int capacity) {
  fill = std::clamp(fill == 0 ? half : fill, half, capacity);
  // Dividing by the fill rounds down, so pages get at least the fill, unless the capacity forces
  // more pages. With half 5 and capacity 9, 23 items at fill 5 give 4 pages (5, 6, 6, 6); 20 items
  // at fill 9 need 3 pages, not 2 (6, 7, 7). Fewer items than the fill give one page.
  int pages = std::max({1, n / fill, (n + capacity - 1) / capacity});
  std::vector<int> counts(static_cast<std::size_t>(pages), n / pages);
  for (int i = 0; i < n % pages; ++i) ++counts[static_cast<std::size_t>(pages - 1 - i)];
  return counts;
}

// One distinct key value; the records are indexes into the caller's list, and into the positions,
// which run parallel to it.
struct Entry {
  KeyBuffer key;
  std::vector<std::size_t> records;  // in insertion order
};

// Writes one key's tree; returns its root and height.
void LoadKey(Image& image, SetPages& sets, idf::Header header, std::size_t k,
             const std::vector<Record>& records, const std::vector<DtfPosition>& positions,
             const LoadOptions& options, int* height_out) {
  const KeyLayout layout = KeyLayout::From(header, k);
  idf::KeyDesc desc = header.key(k);
  std::vector<std::pair<KeyBuffer, std::size_t>> keyed;
  for (std::size_t r = 0; r < records.size(); ++r) {
    KeyBuffer b;
    BuildKeyBytes(layout, records[r], b);
    keyed.emplace_back(b, r);
  }
  // Stability keeps records with equal keys in the order given, which becomes their chain order.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return CompareFull(layout, a.first.data(), b.first.data()) < 0;
  });
  std::vector<Entry> entries;
  for (auto& [bytes, r] : keyed) {
    // Equal keys are adjacent after the sort, so comparing with the last entry is enough to group
    // them.
    if (!entries.empty() && CompareFull(layout, entries.back().key.data(), bytes.data()) == 0) {
      if (!desc.chained())
        Fail("key " + std::to_string(k) + " repeats a value of a key without duplicates");
      entries.back().records.push_back(r);
    } else {
      entries.push_back({bytes, {r}});
    }
  }
  const std::size_t klen = desc.key_length();
  const std::size_t leaf_item = desc.leaf_item_size();
  const std::size_t internal_item = desc.internal_item_size();

  std::vector<int> leaf_counts = options.leaf_counts;
  if (leaf_counts.empty())
    leaf_counts = Split(static_cast<int>(entries.size()), options.leaf_fill, desc.leaf_half(),
                        desc.leaf_capacity());
  // The leaf loop relies on this sum: it takes each count from the entries in turn and then steps
  // back by it to find the leaf's first key.
  if (std::accumulate(leaf_counts.begin(), leaf_counts.end(), 0) !=
      static_cast<int>(entries.size()))
    Fail("leaf counts do not add up to " + std::to_string(entries.size()));

  // Leaves: (page, first key).
  std::vector<std::pair<std::uint16_t, KeyBuffer>> level;
  std::size_t next = 0;
  for (int count : leaf_counts) {
    const std::uint16_t page = image.NewPage();
    std::uint8_t* p = image.At(page);
    idf::Put16(p, static_cast<std::uint16_t>(count));
    for (int i = 0; i < count && next < entries.size(); ++i, ++next) {
      const Entry& e = entries[next];
      std::uint8_t* item = p + 2 + leaf_item * static_cast<std::size_t>(i);
      std::memcpy(item, e.key.data(), klen);
      // Without a chain the item holds the key, then a 4-byte offset and a 2-byte length. Repeats
      // were refused above, so there is exactly one record.
      if (!desc.chained()) {
        const DtfPosition& pos = positions[e.records[0]];
        idf::Put32(item + klen, pos.offset);
        idf::Put16(item + klen + 4, pos.length);
        continue;
      }
      // All items are taken before any is linked, since the first one already names the last.
      std::vector<idf::ChainRef> refs;
      for (std::size_t j = 0; j < e.records.size(); ++j) refs.push_back(sets.Take());
      for (std::size_t j = 0; j < refs.size(); ++j) {
        // The chain is a ring: of three items, the first has the third as previous and the third
        // has the first as next. A single item links to itself.
        const idf::ChainRef prev = refs[(j + refs.size() - 1) % refs.size()];
        const idf::ChainRef nxt = refs[(j + 1) % refs.size()];
        std::uint8_t* c = sets.Item(refs[j]);
        idf::Put16(c, prev.page);
        idf::Put16(c + 2, prev.item);
        idf::Put16(c + 4, nxt.page);
        idf::Put16(c + 6, nxt.item);
        const DtfPosition& pos = positions[e.records[j]];
        idf::Put32(c + 8, pos.offset);
        idf::Put16(c + 12, pos.length);
      }
      // The leaf points at the item of the earliest record, where the chain starts.
      idf::Put16(item + klen, refs[0].page);
      idf::Put16(item + klen + 2, refs[0].item);
    }
    level.emplace_back(page, entries[next - static_cast<std::size_t>(count)].key);
  }

  // Internal levels up to a single root (at least one: height 2 has a root
  // with one child).
  int height = 1;
  // Each pass turns one level into the parents above it. With half 5 and capacity 9, 23 leaves at
  // fill 5 get 4 parents, and those 4 get one root, so the height ends at 3.
  do {
    std::vector<int> counts = Split(static_cast<int>(level.size()), options.internal_fill,
                                    desc.internal_half(), desc.internal_capacity());
    std::vector<std::pair<std::uint16_t, KeyBuffer>> above;
    std::size_t at = 0;
    for (int count : counts) {
      const std::uint16_t page = image.NewPage();
      std::uint8_t* p = image.At(page);
      idf::Put16(p, static_cast<std::uint16_t>(count));
      // The first child has no key beside it, so a page with n children stores n - 1 keys; child i
      // sits in item i - 1, next to the lowest key beneath it.
      idf::Put16(p + 2, level[at].first);
      for (int i = 1; i < count; ++i) {
        std::uint8_t* item = p + 4 + internal_item * static_cast<std::size_t>(i - 1);
        std::memcpy(item, level[at + static_cast<std::size_t>(i)].second.data(), klen);
        idf::Put16(item + klen, level[at + static_cast<std::size_t>(i)].first);
      }
      // The first child's lowest key is not stored in this page, but the level above needs it as
      // the key for this page.
      above.emplace_back(page, level[at].second);
      at += static_cast<std::size_t>(count);
    }
    level = std::move(above);
    ++height;
  } while (level.size() > 1);

  desc.set_root(level[0].first);
  desc.set_height(static_cast<std::uint8_t>(height));
  desc.set_entries(static_cast<std::uint32_t>(entries.size()));
  *height_out = height;
}

}  // namespace

Loaded BulkLoad(DbEnvironment* env, const std::string& index_path, const DbFileSpec& spec,
                const std::vector<Record>& records, const LoadOptions& options) {
  Loaded out;
  out.index_path = index_path;
  if (std::int32_t code = dbCreateFiles(env, index_path.c_str(), nullptr, options.dtf_type, &spec);
      code != 0)
    Fail("creation failed with " + std::to_string(code));
  std::vector<std::uint8_t> bytes = ReadFile(index_path);
  if (bytes.size() < idf::kHeaderSize) Fail("no index file");
  Image image;
  image.page_size = idf::Header(bytes.data()).page_size();
  image.pages.emplace_back(bytes.begin(), bytes.begin() + image.page_size);
  // The view is on the image's copy of page 0, so what is set through it ends up in the written
  // file.
  idf::Header header(image.At(0));

  std::string dir, name;
  SplitIndexPath(index_path.c_str(), &dir, &name);
  out.data_path = dir + header.dtf_name();
  // Type 4 stores nothing in the data file; its trees are still built, with every position 0.
  if (options.dtf_type != 4) {
    DtfSlot* slot = nullptr;
    if (dtfOpenFile(env, out.data_path.c_str(), &slot, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE) !=
        0)
      Fail("cannot open " + out.data_path);
    for (const Record& r : records) {
      DtfPosition pos{0, 0};
      std::int32_t code = options.dtf_type == 2 ? dtfPut2(slot, &pos, r) : dtfPut(slot, &pos, r);
      if (code != 0) Fail("store failed with " + std::to_string(code));
      out.positions.push_back(pos);
    }
    dtfCloseFile(slot);
  } else {
    out.positions.assign(records.size(), DtfPosition{0, 0});
  }

  if (!records.empty()) {
    SetPages sets;
    sets.image = &image;
    sets.items_per_page = static_cast<std::uint16_t>(idf::ChainItemsPerSetPage(image.page_size));
    sets.first_offset = static_cast<std::uint16_t>(idf::ChainFirstOffset(sets.items_per_page));
    // Set pages run on from one key to the next, so their free counts are final only after this
    // loop.
    for (std::size_t k = 0; k < header.key_count(); ++k) {
      int height = 0;
      LoadKey(image, sets, header, k, records, out.positions, options, &height);
      out.heights.push_back(height);
    }
    header.set_set_list(sets.Finish());
  } else {
    // Without records no tree page is added and the key descriptors stay as creation left them.
    out.heights.assign(header.key_count(), 0);
  }
  header = idf::Header(image.At(0));
  header.set_record_count(static_cast<std::uint32_t>(records.size()));
  header.set_page_count(static_cast<std::uint16_t>(image.pages.size()));

  std::vector<std::uint8_t> file;
  // Pages go out in number order, which puts page n at n times the page size.
  for (const Page& p : image.pages) file.insert(file.end(), p.begin(), p.end());
  WriteFile(index_path, file);
  return out;
}

}  // namespace velor::engine::testing
