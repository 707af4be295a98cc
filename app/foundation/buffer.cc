/*
 * Edits an array of bytes held in a counted block that several buffers may share. A change first
 * gets a private block through MakeUnique, directly or by way of BeginChange, and then writes
 * bytes or moves the length, so the other holders keep their content. Reads and searches use the
 * block as it is. Copying or enlarging can move the block, which is why methods that take outside
 * bytes set aside those that lie inside it. Expand builds on this: it decodes from a copy and
 * appends each piece to the emptied buffer.
 */
#include "foundation/buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/lzw.h"
#include "ui/platform.h"

namespace velor::foundation {

// ---- TBuffer ----

TBuffer::TBuffer() : storage_(new TBaseBuffer) {}

TBuffer::~TBuffer() {
  // Gives up this buffer's share; other buffers may still be using the block.
  DropShare(storage_);
}

std::unique_ptr<TBuffer> TBuffer::Clone() const {
  auto copy = std::make_unique<TBuffer>();
  copy->SetData(Data(), Length());
  return copy;
}

std::unique_ptr<TBuffer> TBuffer::Share() {
  auto shared = std::make_unique<TBuffer>();
  // The new buffer came with an empty block of its own, which is freed here because its pointer is
  // about to be replaced.
  delete shared->storage_;
  shared->storage_ = storage_;
  ++storage_->refCount;
  return shared;
}

void TBuffer::Assign(const TPersistent& source) {
  if (auto* buffer = dynamic_cast<const TBuffer*>(&source)) {
    SetBuffer(*buffer);
    return;
  }
  TPersistent::Assign(source);
}

void TBuffer::CheckPos(std::int32_t pos) const {
  // The cast turns -1 into 4294967295, so one comparison refuses negative positions too. In an
  // empty buffer even 0 is refused.
  if (static_cast<std::uint32_t>(pos) >= storage_->length) throw ETBufferError(5024);
}

std::uint8_t TBuffer::GetByte(std::int32_t pos) const {
  CheckPos(pos);
  return storage_->data[pos];
}

void TBuffer::MakeUnique() {
  // A count of 1 means no other holder. Pointers taken before this call may refer to the old block
  // afterwards, so callers fetch theirs later.
  if (storage_->refCount < 2) return;
  storage_ = PrivateCopy(storage_);
}

TBaseBuffer& TBuffer::BeginChange(std::uint64_t grow) {
  // Added in 64 bits: a length of 100 plus 4294967295 would wrap to 99 in 32 bits and pass the
  // test. The test precedes MakeUnique, so a refused growth leaves the buffer as it was.
  std::uint64_t wanted = static_cast<std::uint64_t>(storage_->length) + grow;
  if (wanted >= TBaseBuffer::kSizeLimit) throw ETBufferError(5026);
  MakeUnique();
  if (!storage_->data || wanted > storage_->capacity) storage_->Reserve(wanted);
  return *storage_;
}

void TBuffer::SetCapacity(std::uint32_t n) {
  MakeUnique();
  storage_->Reserve(n);
}

TBuffer& TBuffer::Clear() {
  MakeUnique();
  storage_->length = 0;
  return *this;
}

std::uint8_t* TBuffer::MakeWritable(std::uint32_t n) {
  if (n >= TBaseBuffer::kSizeLimit) throw ETBufferError(5026);
  MakeUnique();
  if (!storage_->data || storage_->capacity < n) storage_->Reserve(n);
  return storage_->data;
}

void TBuffer::SetLength(std::uint32_t n) {
  if (n > storage_->capacity) throw ETBufferError(5024);
  MakeUnique();
  storage_->length = n;
}

void TBuffer::SetData(const void* p, std::uint32_t n) {
  if (!p || n == 0) {
    Clear();
    return;
  }
  if (n >= TBaseBuffer::kSizeLimit) throw ETBufferError(5026);
  // p may point into this buffer's own block.
  std::vector<std::uint8_t> copy;
  // Compared with the capacity and not the length, so that bytes in the reserved part are
  // recognised too. Without the copy, replacing the content could overwrite or release the source.
  if (storage_->data && p >= storage_->data && p < storage_->data + storage_->capacity) {
    copy.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    p = copy.data();
  }
  MakeUnique();
  storage_->SetContent(p, n);
}

TBuffer& TBuffer::SetBuffer(const TBuffer& other) {
  if (&other != this) SetData(other.Data(), other.Length());
  return *this;
}

TBuffer& TBuffer::Append(const void* p, std::uint32_t n) {
  if (!p || n == 0) return *this;
  std::vector<std::uint8_t> copy;
  // Lets a buffer be appended to itself, "ab" giving "abab": BeginChange may move the block and
  // leave p pointing at the old one.
  if (storage_->data && p >= storage_->data && p < storage_->data + storage_->capacity) {
    copy.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    p = copy.data();
  }
  TBaseBuffer& s = BeginChange(n);
  // BeginChange reserves but does not move the length, so s.length is still the old end.
  std::memcpy(s.data + s.length, p, n);
  s.length += n;
  return *this;
}

void TBuffer::AppendFill(std::uint8_t byte, std::uint32_t n) {
  if (n == 0) return;
  TBaseBuffer& s = BeginChange(n);
  std::memset(s.data + s.length, byte, n);
  s.length += n;
}

bool TBuffer::FindByte(std::int32_t start, std::uint8_t byte, std::int32_t& pos) const {
  CheckPos(start);
  const void* hit = std::memchr(storage_->data + start, byte, storage_->length - start);
  // pos keeps its value when nothing is found.
  if (!hit) return false;
  pos = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - storage_->data);
  return true;
}

bool TBuffer::FindFrom(std::int32_t start, const char* text, std::int32_t& pos) const {
  // Comes before the test for empty text, so a bad start raises even then, and so does any search
  // in an empty buffer.
  CheckPos(start);
  if (!text || !text[0]) {
    pos = start;
    return true;
  }
  const std::size_t n = std::strlen(text);
  const std::uint8_t* data = storage_->data;
  const std::uint32_t length = storage_->length;
  std::uint32_t at = static_cast<std::uint32_t>(start);
  for (;;) {
    const void* hit = std::memchr(data + at, static_cast<unsigned char>(text[0]), length - at);
    if (!hit) return false;
    at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - data);
    // Too few bytes are left for the text, and later hits would have fewer still.
    if (length - at < n) return false;
    if (std::memcmp(data + at, text, n) == 0) {
      pos = static_cast<std::int32_t>(at);
      return true;
    }
    // Moves one byte on after a mismatch, so overlapping starts are tried: "ab" in "aab" fails at
    // 0 and is found at 1.
    if (++at >= length) return false;
  }
}

void TBuffer::SkipSpaces(std::int32_t start, std::int32_t& pos) const {
  CheckPos(start);
  std::uint32_t at = static_cast<std::uint32_t>(start);
  while (at < storage_->length && storage_->data[at] == ' ') ++at;
  pos = static_cast<std::int32_t>(at);
}

int TBuffer::ReplaceAll(const char* find, const char* repl) {
  if (!find || !find[0]) return 0;
  const std::size_t findLength = std::strlen(find);
  const std::size_t replLength = repl ? std::strlen(repl) : 0;
  const std::uint8_t* data = storage_->data;
  const std::uint32_t length = storage_->length;
  // Built in one pass: the scan resumes after each replacement, as it would
  // after inserting it in place.
  std::vector<std::uint8_t> out;
  int count = 0;
  std::uint32_t at = 0;
  std::uint32_t copied = 0;
  while (at < length && length - at >= findLength) {
    const void* hit = std::memchr(data + at, static_cast<unsigned char>(find[0]), length - at);
    if (!hit) break;
    std::uint32_t p = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - data);
    if (length - p < findLength) break;
    if (std::memcmp(data + p, find, findLength) != 0) {
      // Only the scan moves; `copied` stays, so the bytes passed over go out with the next match
      // or the tail.
      at = p + 1;
      continue;
    }
    out.insert(out.end(), data + copied, data + p);
    out.insert(out.end(), repl, repl + replLength);
    // Both marks jump past the match, so matches do not overlap: "aa" in "aaa" counts once. With X
    // replaced by YY, "aXbX" writes "a", "YY", "b", "YY".
    copied = at = p + static_cast<std::uint32_t>(findLength);
    ++count;
  }
  // Without a match a shared block stays shared.
  if (count == 0) return 0;
  out.insert(out.end(), data + copied, data + length);
  // Tested on the finished result, before the buffer is touched.
  if (out.size() >= TBaseBuffer::kSizeLimit) throw ETBufferError(5026);
  MakeUnique();
  storage_->SetContent(out.data(), static_cast<std::uint32_t>(out.size()));
  return count;
}

void TBuffer::TrimLineEnds() {
  std::uint32_t n = storage_->length;
  while (n > 0 && (storage_->data[n - 1] == '\r' || storage_->data[n - 1] == '\n')) --n;
  // Nothing to trim, so no private copy is made.
  if (n == storage_->length) return;
  MakeUnique();
  storage_->length = n;
}

void TBuffer::Delete(std::int32_t pos, std::uint32_t n) {
  // Tested before the position, so n = 0 is accepted with any pos.
  if (n == 0) return;
  CheckPos(pos);
  MakeUnique();
  TBaseBuffer& s = *storage_;
  std::uint32_t from = static_cast<std::uint32_t>(pos);
  // With length 10, pos 8 and n 5 this is 2, and the move below has no bytes to shift.
  std::uint32_t count = std::min(n, s.length - from);
  // memmove, because the two ranges can overlap.
  std::memmove(s.data + from, s.data + from + count, s.length - from - count);
  s.length -= count;
}

void TBuffer::OemToAnsi() {
  if (storage_->length == 0) return;
  MakeUnique();
  TBaseBuffer& s = *storage_;
  for (std::uint32_t i = 0; i < s.length; ++i)
    s.data[i] = codepage::ConvertByte(codepage::Page::Cp850, codepage::Page::Cp1252, s.data[i]);
}

void TBuffer::CopyText(TString& str, std::int32_t pos, std::uint32_t n) const {
  // The end is accepted here because CheckPos would refuse it; this also covers pos 0 in an empty
  // buffer.
  if (static_cast<std::uint32_t>(pos) == storage_->length) {
    str.Clear();
    return;
  }
  CheckPos(pos);
  std::uint32_t from = static_cast<std::uint32_t>(pos);
  std::uint32_t left = storage_->length - from;
  std::uint32_t count = n == 0 ? left : std::min(n, left);
  // The bytes carry no terminator: the zero byte that ends the text is
  // looked for within them only.
  const std::uint8_t* p = storage_->data + from;
  if (const void* zero = std::memchr(p, 0, count))
    count = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - p);
  str.SetBuf(p, count);
}

bool TBuffer::Expand() {
  // Programs without a user interface have no platform, and the cursor is then left alone.
  const bool gui = ui::HasPlatform();
  const ui::Cursor saved = gui ? ui::Platform().GetCursor() : ui::Cursor::Default;
  if (gui) ui::Platform().SetCursor(ui::Cursor::HourGlass);
  // A destructor restores the cursor, so it also happens when the decoder throws.
  struct RestoreCursor {
    bool gui;
    ui::Cursor cursor;
    ~RestoreCursor() {
      if (gui) ui::Platform().SetCursor(cursor);
    }
  } restore{gui, saved};

  // The decoder reads from this copy while its output refills the buffer; without it, Clear and
  // the appends would destroy the input.
  std::unique_ptr<TBuffer> copy = Clone();
  Clear();
  TLzw lzw;
  // The callback captures nothing and finds the buffer through the decoder's owner field, which
  // must be set before decoding starts.
  lzw.owner = this;
  lzw.onOutput = [](TLzw& decoder, const std::uint8_t* bytes, std::int32_t count) {
    decoder.owner->Append(bytes, static_cast<std::uint32_t>(count));
    return true;
  };
  return lzw.DecodeFromBuffer(copy->Data(), static_cast<std::int32_t>(copy->Length()));
}

}  // namespace velor::foundation
