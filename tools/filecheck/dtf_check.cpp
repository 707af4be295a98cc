// Record-file walk and checks (layout in layout.h).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "filecheck/checker_internal.h"
#include "filecheck/layout.h"

namespace filecheck::detail {
namespace {

using layout::U16;
using layout::U32;

// Walks a record file from its start, turning each slot or prefixed record into an entry of the
// file's slot list, in file order. For a file with an allocation table, the free lists are then
// followed and matched against that list, so the walk has to come first. The index checks later
// ask for records by offset; FindRecord answers from the same list and from walked_to, the point
// up to which the walk knows the file. File bytes come through one read window, so a returned span
// lasts only until the next read.
std::string Num(uint64_t v) {
  return std::to_string(v);
}

// Stretches the file is read by: large enough for the largest slot.
constexpr size_t kWindow = 256 * 1024;
// A refill starts at the offset asked for, so a window at least as long as the longest request
// holds it whole.
static_assert(kWindow >= DataBytes::kMaxStretch);
static_assert(DataBytes::kMaxStretch >= layout::SlotSize(254));

// Why an 8-byte slot header is invalid, or nullptr when it is valid.
const char* HeaderFault(std::span<const uint8_t> h) {
  // A deleted slot may carry any link here; CheckFreeLists judges it when it follows the list.
  uint32_t link = U32(h, 0);
  uint16_t length = U16(h, 4);
  uint8_t cls = h[6], status = h[7];
  if (status != layout::kLive && status != layout::kDeleted) return "status is neither 'A' nor 'D'";
  if (status == layout::kLive && link != 0) return "live slot with a non-zero link";
  if (length == 0) return "data length 0";
  if (length > layout::kMaxRecordLength) return "data length above 64504";
  if (cls != layout::SizeClass(length + 8u)) return "size class does not match the data length";
  return nullptr;
}

// The slot whose 8-byte header `h` lies at `off`.
Slot ReadSlot(std::span<const uint8_t> h, uint64_t off) {
  Slot s;
  // Slots are known by where their data starts: a header at 1024 gives 1032, and faults and links
  // take the 8 off again.
  s.data = static_cast<uint32_t>(off + layout::kSlotHeaderSize);
  s.link = U32(h, 0);
  s.length = U16(h, 4);
  s.size_class = h[6];
  s.status = h[7];
  return s;
}

// `n` bytes at `off` of the record file; an empty span, with the fault
// reported, when the file cannot be read there.
std::span<const uint8_t> ReadOrReport(DataFile& d, Sink& sink, uint64_t off, size_t n) {
  std::span<const uint8_t> got = d.bytes.Read(off, n);
  // Callers ask for at least 2 bytes, so an empty span can only mean a failed read.
  if (got.empty())
    sink.Add(Kind::kUnreadable, d.name, -1, off, "the record file cannot be read here");
  return got;
}

// A slot's size comes from its own header, so after a bad header the next slot cannot be located
// and the walk ends there. The file must hold the whole table, which CheckData ensures. The walk
// is complete only when the last slot ends exactly at the file end.
void WalkTable(DataFile& d, Sink& sink) {
  const uint64_t end = d.bytes.size();
  uint64_t off = layout::kDtfTableSize;
  while (off < end) {
    if (end - off < layout::kSlotHeaderSize) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               Num(end - off) + " bytes after the last slot, too few for a slot header");
      d.walked_to = off;
      return;
    }
    std::span<const uint8_t> h = ReadOrReport(d, sink, off, layout::kSlotHeaderSize);
    if (h.empty()) {
      d.walked_to = off;
      return;
    }
    if (const char* why = HeaderFault(h)) {
      sink.Add(Kind::kSlotHeader, d.name, -1, off, why);
      d.walked_to = off;
      return;
    }
    Slot s = ReadSlot(h, off);
    uint64_t size = layout::SlotSize(s.size_class);
    if (off + size > end) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               "slot of " + Num(size) + " bytes runs past the file end at " + Num(end));
      // A slot cut off by the file end is kept when its record still fits: a header at 2048 with
      // length 100 needs the file to reach 2156.
      if (off + layout::kSlotHeaderSize + s.length <= end) d.slots.push_back(s);
      // Setting the end rather than `off` keeps FindRecord from reading this header again on its
      // own.
      d.walked_to = end;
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

// Follows the list of each class from its table entry and marks what it reaches. A link must name
// a slot the walk found, deleted, of the list's class and not yet marked; the first that does not
// ends that list.
void CheckFreeLists(DataFile& d, Sink& sink) {
  std::span<const uint8_t> read = ReadOrReport(d, sink, 0, layout::kDtfTableSize);
  if (read.empty()) return;
  const std::vector<uint8_t> table(read.begin(), read.end());
  std::vector<uint8_t> listed(d.slots.size(), 0);
  for (int c = 0; c < 256; ++c) {
    // Where the link being followed is stored: first the table entry (class 3 has byte 12), then
    // the header of the slot last visited. Faults point there.
    uint64_t field = static_cast<uint64_t>(c) * 4;
    uint32_t cur = U32(table, field);
    if (c == 255) {
      if (cur != 0) sink.Add(Kind::kSlotList, d.name, -1, field, "entry 255 is not zero");
      continue;
    }
    std::string what = "free list of class " + Num(c);
    while (cur != 0) {
      // Links name the slot header, while the list is ordered by data offset, hence the 8. The sum
      // is 64-bit, so a link near 4 GiB does not wrap to a small offset.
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
      // The class already matched, so a marked slot was reached by this same list: the list runs
      // in a circle.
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
  // Deleted slots behind a broken link are unmarked too, so one bad link can bring several of
  // these faults.
  for (size_t i = 0; i < d.slots.size(); ++i) {
    if (d.slots[i].status == layout::kDeleted && !listed[i])
      sink.Add(Kind::kLeakedDeletedSlot, d.name, -1, d.slots[i].data - 8ull,
               "deleted slot of class " + Num(d.slots[i].size_class) + " is on no free list");
  }
}

// Records lie back to back, each a 2-byte length and its data: one of length 10 at offset 0 has
// its data at 2, and the next prefix is at 12. There is no deleted state, so each counts as live.
void WalkPrefixed(DataFile& d, Sink& sink) {
  const uint64_t end = d.bytes.size();
  uint64_t off = 0;
  while (off < end) {
    if (end - off < 2) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off, "1 byte after the last record");
      d.walked_to = off;
      return;
    }
    std::span<const uint8_t> prefix = ReadOrReport(d, sink, off, 2);
    if (prefix.empty()) {
      d.walked_to = off;
      return;
    }
    uint16_t length = U16(prefix, 0);
    if (length == 0) {
      sink.Add(Kind::kSlotHeader, d.name, -1, off, "record of length 0");
      d.walked_to = off;
      return;
    }
    if (off + 2 + length > end || off + 2 > 0xFFFFFFFFull) {
      sink.Add(Kind::kSlotWalk, d.name, -1, off,
               "record of " + Num(length) + " bytes runs past the file end at " + Num(end));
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

// Serves small forward reads from one window, refilled from the requested offset when the request
// is not wholly inside it. The window changes under a const call, so one object must not be read
// from two threads at once.
std::span<const uint8_t> DataBytes::Read(uint64_t offset, size_t n) const {
  // The offset is tested first so that the subtraction cannot wrap.
  if (offset > size_ || n > size_ - offset || n > kMaxStretch) return {};
  if (fd_ < 0) return image_.subspan(offset, n);
  if (offset < window_at_ || offset + n > window_at_ + window_.size()) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - offset));
    window_.resize(want);
    window_at_ = offset;
    size_t done = 0;
    while (done < want) {
      ssize_t got =
          ::pread(fd_, window_.data() + done, want - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // an error, or the file cut short meanwhile
      done += static_cast<size_t>(got);
    }
    // Cut to what arrived, so that later calls do not take unread bytes for file content. A short
    // read still serves if it covers `n`.
    window_.resize(done);
    if (done < n) return {};
  }
  return std::span<const uint8_t>(window_).subspan(offset - window_at_, n);
}

void CheckData(DataFile& d, Sink& sink, std::string* stats) {
  // Positions are 32-bit offsets, so no record lies further than the
  // largest slot past 4 GiB: the walk stops there.
  if (d.bytes.size() > layout::kMaxDtfSize)
    sink.Add(Kind::kSlotWalk, d.name, -1, layout::kMaxDtfSize,
             "file of " + Num(d.bytes.size()) + " bytes is longer than a record file can be (" +
                 Num(layout::kMaxDtfSize) + " bytes: positions are 32-bit)");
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
  // The free lists are checked against the slots this walk collects, so the order matters.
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
  const uint64_t end = d.bytes.size();
  // Records are mostly asked for in file order: try the next slot first.
  auto it = d.slots.end();
  // A wrong guess costs only the binary search, which relies on the slots being in file order.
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
      // Without a walk up to it, a prefixed record's start cannot be told from data, so nothing is
      // read past walked_to.
      if (offset < d.walked_to) return "no record starts 2 bytes before the offset";
      return "the offset lies past the records the walk could read";
    }
    s = *it;
  } else {
    if (offset < layout::kDtfTableSize + layout::kSlotHeaderSize || offset % 8 != 0)
      return "offset below 1032 or not a multiple of 8";
    if (found) {
      s = *it;
    } else if (offset - 8ull >= d.walked_to && offset <= end) {
      // Past a damaged stretch the walk did not reach: read the header itself.
      std::span<const uint8_t> h = d.bytes.Read(offset - 8ull, layout::kSlotHeaderSize);
      if (h.empty()) return "the record file cannot be read there";
      if (HeaderFault(h)) return "no valid slot header before the offset";
      s = ReadSlot(h, offset - 8ull);
    } else {
      return "no slot starts 8 bytes before the offset";
    }
    if (s.status == layout::kDeleted) return "the slot is deleted";
  }
  // A position carries its own copy of the length, and both must agree.
  if (s.length != length) {
    detail = "position length " + Num(length) + ", record length " + Num(s.length);
    return "the record length differs";
  }
  // A header read directly above was not measured against the file end by the walk.
  if (offset + static_cast<uint64_t>(s.length) > end) return "the record runs past the end";
  record = d.bytes.Read(offset, s.length);
  if (record.empty()) return "the record file cannot be read there";
  return nullptr;
}

}  // namespace filecheck::detail
