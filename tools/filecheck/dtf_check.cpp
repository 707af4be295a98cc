// Record-file walk and checks (layout in layout.h).
#include <algorithm>
#include <string>

#include "filecheck/checker_internal.h"
#include "filecheck/layout.h"

namespace filecheck::detail {
namespace {

using layout::U16;
using layout::U32;

std::string Num(uint64_t v) {
  return std::to_string(v);
}

// Why an 8-byte slot header is invalid, or nullptr when it is valid.
const char* HeaderFault(std::span<const uint8_t> b, uint64_t off) {
  uint32_t link = U32(b, off);
  uint16_t length = U16(b, off + 4);
  uint8_t cls = b[off + 6], status = b[off + 7];
  if (status != layout::kLive && status != layout::kDeleted) return "status is neither 'A' nor 'D'";
  if (status == layout::kLive && link != 0) return "live slot with a non-zero link";
  if (length == 0) return "data length 0";
  if (length > layout::kMaxRecordLength) return "data length above 64504";
  if (cls != layout::SizeClass(length + 8u)) return "size class does not match the data length";
  return nullptr;
}

Slot ReadSlot(std::span<const uint8_t> b, uint64_t off) {
  Slot s;
  s.data = static_cast<uint32_t>(off + layout::kSlotHeaderSize);
  s.link = U32(b, off);
  s.length = U16(b, off + 4);
  s.size_class = b[off + 6];
  s.status = b[off + 7];
  return s;
}

void WalkTable(DataFile& d, Sink& sink) {
  auto b = d.bytes;
  uint64_t off = layout::kDtfTableSize;
  while (off < b.size()) {
    if (b.size() - off < layout::kSlotHeaderSize) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               Num(b.size() - off) + " bytes after the last slot, too few for a slot header");
      d.walked_to = off;
      return;
    }
    if (const char* why = HeaderFault(b, off)) {
      sink.Add(Kind::kSlotHeader, d.name, -1, off, why);
      d.walked_to = off;
      return;
    }
    Slot s = ReadSlot(b, off);
    uint64_t size = layout::SlotSize(s.size_class);
    if (off + size > b.size()) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               "slot of " + Num(size) + " bytes runs past the file end at " + Num(b.size()));
      if (off + layout::kSlotHeaderSize + s.length <= b.size()) d.slots.push_back(s);
      d.walked_to = b.size();
      return;
    }
    if (off + size > 0xFFFFFFFFull) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off, "slot past the 4 GiB that positions can name");
      d.walked_to = off;
      return;
    }
    d.slots.push_back(s);
    off += size;
  }
  d.walked_to = off;
  d.walk_complete = true;
}

void CheckFreeLists(DataFile& d, Sink& sink) {
  auto b = d.bytes;
  std::vector<uint8_t> listed(d.slots.size(), 0);
  for (int c = 0; c < 256; ++c) {
    uint64_t field = static_cast<uint64_t>(c) * 4;
    uint32_t cur = U32(b, field);
    if (c == 255) {
      if (cur != 0) sink.Add(Kind::kSlotList, d.name, -1, field, "entry 255 is not zero");
      continue;
    }
    std::string what = "free list of class " + Num(c);
    while (cur != 0) {
      auto it = std::lower_bound(d.slots.begin(), d.slots.end(), cur + 8ull,
                                 [](const Slot& s, uint64_t v) { return s.data < v; });
      if (cur < layout::kDtfTableSize || cur % 8 != 0 || it == d.slots.end() ||
          it->data != cur + 8ull) {
        sink.Add(Kind::kSlotList, d.name, -1, field,
                 what + " names offset " + Num(cur) + ", where the walk found no slot");
        break;
      }
      size_t i = static_cast<size_t>(it - d.slots.begin());
      if (it->status != layout::kDeleted) {
        sink.Add(Kind::kSlotList, d.name, -1, field, what + " names the live slot at " + Num(cur));
        break;
      }
      if (it->size_class != c) {
        sink.Add(Kind::kSlotList, d.name, -1, field,
                 what + " names the slot at " + Num(cur) + " of class " + Num(it->size_class));
        break;
      }
      if (listed[i]) {
        sink.Add(Kind::kSlotList, d.name, -1, field,
                 what + " comes back to the slot at " + Num(cur));
        break;
      }
      listed[i] = 1;
      field = cur;
      cur = it->link;
    }
  }
  for (size_t i = 0; i < d.slots.size(); ++i) {
    if (d.slots[i].status == layout::kDeleted && !listed[i])
      sink.Add(Kind::kLeakedDeletedSlot, d.name, -1, d.slots[i].data - 8ull,
               "deleted slot of class " + Num(d.slots[i].size_class) + " is on no free list");
  }
}

void WalkPrefixed(DataFile& d, Sink& sink) {
  auto b = d.bytes;
  uint64_t off = 0;
  while (off < b.size()) {
    if (b.size() - off < 2) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off, "1 byte after the last record");
      d.walked_to = off;
      return;
    }
    uint16_t length = U16(b, off);
    if (length == 0) {
      sink.Add(Kind::kSlotHeader, d.name, -1, off, "record of length 0");
      d.walked_to = off;
      return;
    }
    if (off + 2 + length > b.size() || off + 2 > 0xFFFFFFFFull) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               "record of " + Num(length) + " bytes runs past the file end at " + Num(b.size()));
      d.walked_to = off;
      return;
    }
    Slot s;
    s.data = static_cast<uint32_t>(off + 2);
    s.length = length;
    s.status = layout::kLive;
    d.slots.push_back(s);
    off += 2 + length;
  }
  d.walked_to = off;
  d.walk_complete = true;
}

}  // namespace

void CheckData(DataFile& d, Sink& sink, std::string* stats) {
  if (d.type == layout::kDtfPrefixed) {
    WalkPrefixed(d, sink);
    if (stats) *stats += d.name + ": " + Num(d.slots.size()) + " records\n";
    return;
  }
  if (d.bytes.size() < layout::kDtfTableSize) {
    sink.Add(Kind::kSlotWalk, d.name, -1, 0,
             "file of " + Num(d.bytes.size()) + " bytes is shorter than its allocation table");
    return;
  }
  WalkTable(d, sink);
  CheckFreeLists(d, sink);
  if (stats) {
    uint64_t live[256] = {}, dead[256] = {};
    for (const Slot& s : d.slots) (s.status == layout::kLive ? live : dead)[s.size_class]++;
    *stats += d.name + ": " + Num(d.slots.size()) + " slots\n";
    for (int c = 0; c < 256; ++c)
      if (live[c] || dead[c])
        *stats += "  class " + Num(c) + " (slot " + Num(layout::SlotSize(c)) +
                  "): " + Num(live[c]) + " live, " + Num(dead[c]) + " deleted\n";
  }
}

const char* FindRecord(const DataFile& d, uint32_t offset, uint16_t length,
                       std::span<const uint8_t>& record, std::string& detail) {
  auto b = d.bytes;
  // Records are mostly asked for in file order: try the next slot first.
  auto it = d.slots.end();
  size_t next = d.last_found + 1;
  if (next < d.slots.size() && d.slots[next].data == offset)
    it = d.slots.begin() + static_cast<long>(next);
  else
    it = std::lower_bound(d.slots.begin(), d.slots.end(), offset,
                          [](const Slot& s, uint32_t v) { return s.data < v; });
  bool found = it != d.slots.end() && it->data == offset;
  if (found) d.last_found = static_cast<size_t>(it - d.slots.begin());
  Slot s;
  if (d.type == layout::kDtfPrefixed) {
    if (!found) {
      if (offset < d.walked_to) return "no record starts 2 bytes before the offset";
      return "the offset lies past the records the walk could read";
    }
    s = *it;
  } else {
    if (offset < layout::kDtfTableSize + layout::kSlotHeaderSize || offset % 8 != 0)
      return "offset below 1032 or not a multiple of 8";
    if (found) {
      s = *it;
    } else if (offset - 8ull >= d.walked_to && offset <= b.size()) {
      // Past a damaged stretch the walk did not reach: read the header itself.
      if (HeaderFault(b, offset - 8ull)) return "no valid slot header before the offset";
      s = ReadSlot(b, offset - 8ull);
    } else {
      return "no slot starts 8 bytes before the offset";
    }
    if (s.status == layout::kDeleted) return "the slot is deleted";
  }
  if (s.length != length) {
    detail = "position length " + Num(length) + ", record length " + Num(s.length);
    return "the record length differs";
  }
  if (offset + static_cast<uint64_t>(s.length) > b.size()) return "the record runs past the end";
  record = b.subspan(offset, s.length);
  return nullptr;
}

}  // namespace filecheck::detail
