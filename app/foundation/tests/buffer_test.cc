// TBuffer: reservation, copy on write, the position and size checks, the
// byte operations, and Expand with its busy cursor.
#include "foundation/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "codepage/codepage.h"
#include "foundation/lzw.h"
#include "lzwenc/lzwenc.h"
#include "ui/headless/headless.h"

namespace velor::foundation {
namespace {

// The explicit length keeps zero bytes inside the text. An empty buffer takes the other branch
// because Data() is null before the first reservation.
std::string Contents(const TBuffer& b) {
  return b.Length() ? std::string(reinterpret_cast<const char*>(b.Data()), b.Length()) : "";
}

TBuffer& Fill(TBuffer& b, const std::string& s) {
  b.SetData(s.data(), static_cast<std::uint32_t>(s.size()));
  return b;
}

// Gives the number carried by an ETBufferError, or 0 when the call returns normally. Any other
// exception passes through and fails the test.
int CheckNumber(const std::function<void()>& call) {
  try {
    call();
  } catch (const ETBufferError& e) {
    return e.Number();
  }
  return 0;
}

TEST(TBufferTest, ReservationRule) {
  TBuffer b;
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Length(), 0u);
  b.SetCapacity(0);
  EXPECT_EQ(b.Capacity(), 64u);
  ASSERT_NE(b.Data(), nullptr);
  EXPECT_EQ(b.Data()[63], 0);  // a new block is zero-filled
  // The capacity goes up in multiples of 64: 65 bytes no longer fit in one 64-byte step and give
  // 128, and the 200 bytes appended below give 256.
  b.SetCapacity(65);
  EXPECT_EQ(b.Capacity(), 128u);
  b.SetCapacity(10);  // never shrinks
  EXPECT_EQ(b.Capacity(), 128u);
  b.AppendFill('x', 200);
  EXPECT_EQ(b.Capacity(), 256u);
  b.Clear();
  EXPECT_EQ(b.Length(), 0u);
  EXPECT_EQ(b.Capacity(), 256u);
}

TEST(TBufferTest, SizeLimit5026ChangesNothing) {
  TBuffer b;
  Fill(b, "abc");
  // Only one byte stands behind the pointer, while the lengths below claim almost 2 GB, so an
  // Append that copied before testing would run far past it.
  const char byte = 'z';
  // The growth test comes before anything is read, reserved or copied.
  EXPECT_EQ(CheckNumber([&] { b.Append(&byte, 0x7FFFFFEC); }), 5026);
  EXPECT_EQ(CheckNumber([&] { b.AppendFill(0, 0x7FFFFFEC); }), 5026);
  // Rounded up to a multiple of 64, 0x7FFFFFC1 would be 0x80000000, one more than a signed 32-bit
  // size can hold.
  EXPECT_EQ(CheckNumber([&] { b.SetCapacity(0x7FFFFFC1); }), 5026);
  EXPECT_EQ(Contents(b), "abc");
  EXPECT_EQ(b.Capacity(), 64u);
}

// Share gives a second TBuffer over the same block, with a count of 2. The first write through
// either one must move the writer to a block of its own, after which both counts are 1 again. The
// zero byte in the text shows that the copies go by length and not by terminator.
TEST(TBufferTest, CopyOnWrite) {
  TBuffer a;
  Fill(a, std::string("x\0y", 3));
  std::unique_ptr<TBuffer> b = a.Share();
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(b->Data(), a.Data());
  b->Append("!", 1);
  EXPECT_EQ(Contents(a), std::string("x\0y", 3));
  EXPECT_EQ(Contents(*b), std::string("x\0y!", 4));
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(b->RefCount(), 1);

  // Delete changes bytes in place, so it too has to leave the shared block first, or `a` would
  // lose its first byte.
  std::unique_ptr<TBuffer> c = a.Share();
  c->Delete(0, 1);
  EXPECT_EQ(Contents(a), std::string("x\0y", 3));
  // Unlike Share, Clone copies the bytes at once, so the two data pointers differ before anything
  // is written.
  std::unique_ptr<TBuffer> clone = a.Clone();
  EXPECT_NE(clone->Data(), a.Data());
  EXPECT_EQ(Contents(*clone), Contents(a));

  TBuffer d;
  d.Assign(a);
  EXPECT_EQ(Contents(d), Contents(a));
  // Setting a buffer from itself must not release the block before its bytes have been taken.
  d.SetBuffer(d);
  EXPECT_EQ(Contents(d), Contents(a));
  // Appending a buffer's own bytes to itself.
  d.Append(d.Data(), d.Length());
  EXPECT_EQ(Contents(d), std::string("x\0yx\0y", 6));
}

TEST(TBufferTest, AFillInPlaceThroughWritableData) {
  TBuffer a;
  Fill(a, "abc");
  std::unique_ptr<TBuffer> shared = a.Share();
  // Room for more on a private copy: the bytes stay, the share keeps its own.
  std::uint8_t* bytes = a.WritableData(1000);
  EXPECT_GE(a.Capacity(), 1000u);
  EXPECT_NE(bytes, shared->Data());
  EXPECT_EQ(Contents(a), "abc");
  // These bytes lie beyond the current length of 3 and do not count as contents until SetLength(7)
  // takes them in.
  std::memcpy(bytes + 3, "defg", 4);
  a.SetLength(7);
  EXPECT_EQ(Contents(a), "abcdefg");
  EXPECT_EQ(Contents(*shared), "abc");
  // Asked again with room enough: the same bytes, nothing moves.
  EXPECT_EQ(a.WritableData(7), bytes);
  // SetLength never reserves: a length one above the capacity is refused, and the old length of 7
  // stays.
  EXPECT_EQ(CheckNumber([&] { a.SetLength(a.Capacity() + 1); }), 5024);
  EXPECT_EQ(Contents(a), "abcdefg");
  a.SetLength(0);
  EXPECT_EQ(a.Length(), 0u);
}

TEST(TBufferTest, DestroyingASharedStorageShowsTheBox) {
  ui::headless::Headless ui;
  // The answer is queued before the delete because the box is shown, and has to be answered,
  // inside the destructor.
  ui.Queue(ui::headless::Answer::Result(ui::IDOK));
  auto* storage = new TBaseBuffer;
  storage->Reserve(10);
  // Set by hand with no second owner, so that the delete meets storage still counted as shared.
  storage->refCount = 2;
  // Saved now because `storage` cannot be read once it is deleted, and the test has to free the
  // block itself.
  std::uint8_t* block = storage->data;
  delete storage;
  ASSERT_EQ(ui.Dialogs().size(), 1u);
  EXPECT_EQ(ui.Dialogs()[0].text, "TBaseBuffer.Destroy: RefCounf > 1");
  EXPECT_EQ(ui.Dialogs()[0].caption, "Error");
  std::free(block);  // the block was kept
}

TEST(TBufferTest, PositionChecks5024) {
  TBuffer empty;
  std::int32_t pos;
  TString s;
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  TBuffer b;
  Fill(b, "abc");
  // "abc" has length 3, so 3 is the first position out of range for most of these calls. CopyText
  // accepts 3 and clears its target, as the CopyText test shows, so its refusal starts at 4.
  const Case cases[] = {
      {"Find on an empty buffer", [&] { empty.Find("a", pos); }},
      {"FindByte on an empty buffer", [&] { empty.FindByte(0, 'a', pos); }},
      {"GetByte at the length", [&] { b.GetByte(3); }},
      {"GetByte negative", [&] { b.GetByte(-1); }},
      {"FindFrom at the length", [&] { b.FindFrom(3, "a", pos); }},
      {"SkipSpaces at the length", [&] { b.SkipSpaces(3, pos); }},
      {"Delete at the length", [&] { b.Delete(3, 1); }},
      {"CopyText past the length", [&] { b.CopyText(s, 4, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckNumber(c.call), 5024);
  }
  EXPECT_EQ(Contents(b), "abc");
  // ReplaceAll on an empty buffer reports 0 replacements, although Find on the same buffer raises
  // 5024.
  EXPECT_EQ(empty.ReplaceAll("a", "b"), 0);
  // The same position raised 5024 above with n = 1.
  b.Delete(3, 0);  // n = 0: no check
}

TEST(TBufferTest, Searches) {
  TBuffer b;
  // The blanks are at 0 and 1, "ab" at 2, the zero byte at 4, "abc" at 5 and the last "ab" at 8. A
  // search that stopped at the zero byte would miss everything from 5 on.
  Fill(b, std::string("  ab\0abcab", 10));
  std::int32_t pos = -1;
  EXPECT_TRUE(b.Find("abc", pos));
  EXPECT_EQ(pos, 5);
  EXPECT_TRUE(b.FindFrom(6, "ab", pos));
  EXPECT_EQ(pos, 8);
  EXPECT_FALSE(b.FindFrom(9, "ab", pos));  // fewer bytes left than the text
  EXPECT_FALSE(b.Find("abd", pos));
  // A null or empty text matches at once, at the position where the search starts.
  EXPECT_TRUE(b.FindFrom(4, nullptr, pos));
  EXPECT_EQ(pos, 4);
  EXPECT_TRUE(b.FindFrom(4, "", pos));
  EXPECT_TRUE(b.FindByte(0, 0, pos));
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(b.FindByte(5, 'z', pos));
  b.SkipSpaces(0, pos);
  EXPECT_EQ(pos, 2);
  TBuffer blanks;
  Fill(blanks, "   ");
  // When only blanks remain, the result is the length, 3, which is one past the last byte.
  blanks.SkipSpaces(1, pos);
  EXPECT_EQ(pos, 3);
}

TEST(TBufferTest, EditingOperations) {
  TBuffer b;
  Fill(b, "aaa");
  // Text just put in is not searched again; otherwise replacing "a" with "aa" would never end.
  EXPECT_EQ(b.ReplaceAll("a", "aa"), 3);
  EXPECT_EQ(Contents(b), "aaaaaa");
  Fill(b, std::string("x\0yx", 4));
  // A null replacement deletes each match. The second "x" lies behind a zero byte and is found all
  // the same.
  EXPECT_EQ(b.ReplaceAll("x", nullptr), 2);
  EXPECT_EQ(Contents(b), std::string("\0y", 2));
  EXPECT_EQ(b.ReplaceAll("", "q"), 0);

  Fill(b, "linea\r\n\r");
  b.TrimLineEnds();
  EXPECT_EQ(Contents(b), "linea");
  Fill(b, "\r\r\r");
  // With nothing but line ends in the buffer, the trimming has to stop at its start.
  b.TrimLineEnds();
  EXPECT_EQ(b.Length(), 0u);

  Fill(b, "abcdef");
  b.Delete(2, 2);
  EXPECT_EQ(Contents(b), "abef");
  // The count is cut to what is left: only the three bytes "bef" follow position 1.
  b.Delete(1, 100);
  EXPECT_EQ(Contents(b), "a");

  TBuffer z;
  z.AppendFill(0, 1);
  EXPECT_EQ(z.Length(), 1u);
  EXPECT_EQ(z.GetByte(0), 0);

  TBuffer oem;
  std::string text(codepage::Oem("año Ñ").view());
  Fill(oem, text);
  oem.OemToAnsi();
  EXPECT_EQ(Contents(oem), std::string(codepage::Ansi("año Ñ").view()));
}

TEST(TBufferTest, CopyText) {
  TBuffer b;
  Fill(b, std::string("uno\0dos", 7));
  TString s("previo");
  b.CopyText(s, 7, 0);  // at the length: clears
  EXPECT_EQ(s.Length(), 0u);
  // A count of 0 means up to the end, not nothing.
  b.CopyText(s, 0, 0);  // to the end, stopping at the zero byte
  EXPECT_EQ(s.Str(), "uno");
  b.CopyText(s, 4, 0);
  EXPECT_EQ(s.Str(), "dos");
  b.CopyText(s, 4, 2);
  EXPECT_EQ(s.Str(), "do");
  // Two bytes remain from position 5, so the count of 99 gives just "os".
  b.CopyText(s, 5, 99);
  EXPECT_EQ(s.Str(), "os");
  // The last bytes carry no terminator: the copy ends at the length.
  TBuffer tail;
  // All 64 reserved bytes are in use, so no zero byte follows the text inside the block; a copy
  // that looked for one would read past its end.
  tail.AppendFill('q', 64);  // fills the whole reservation
  tail.CopyText(s, 60, 0);
  EXPECT_EQ(s.Str(), "qqqq");
}

// Draws from only six characters, so that sequences repeat often and the encoder gets strings to
// reuse. The index runs from 0 to 5 and never reaches the literal's terminator.
std::string RandomText(std::mt19937& rng, std::size_t n) {
  std::string s(n, ' ');
  std::uniform_int_distribution<int> pick(0, 5);
  for (char& c : s) c = "abc \r\n"[pick(rng)];
  return s;
}

TEST(TBufferTest, ExpandDecodesAndRestoresTheCursor) {
  ui::headless::Headless ui;
  // A cursor other than the arrow shows that Expand puts back the one it found and not a fixed
  // default.
  ui.SetCursor(ui::Cursor::IBeam);
  std::mt19937 rng(3);
  std::string text = RandomText(rng, 20000);
  std::vector<std::uint8_t> stream = lzwenc::Encode(text, {true, 12});
  stream.push_back(0);  // as the record read leaves it
  TBuffer b;
  b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
  EXPECT_TRUE(b.Expand());
  EXPECT_EQ(Contents(b), text);
  EXPECT_EQ(ui.GetCursor(), ui::Cursor::IBeam);
  ASSERT_GE(ui.CursorHistory().size(), 2u);
  // The last entry of the history is the restored cursor, so the one before it is what was shown
  // during the decoding.
  EXPECT_EQ(ui.CursorHistory()[ui.CursorHistory().size() - 2], ui::Cursor::HourGlass);

  // End as the first code: false and an empty buffer.
  std::vector<std::uint8_t> end = lzwenc::Encode(std::string());
  b.SetData(end.data(), static_cast<std::uint32_t>(end.size()));
  EXPECT_FALSE(b.Expand());
  EXPECT_EQ(b.Length(), 0u);
  EXPECT_EQ(ui.GetCursor(), ui::Cursor::IBeam);
}

TEST(TBufferTest, ExpandKeepsOnlyTheBytesFlushedBeforeAnError) {
  ui::headless::Headless ui;
  ui.SetCursor(ui::Cursor::Arrow);
  std::mt19937 rng(5);
  std::string text = RandomText(rng, 30000);
  std::vector<std::uint8_t> stream = lzwenc::Encode(text);
  stream.resize(stream.size() - 5);  // the end code and padding are gone
  // The bytes a recording decoder sees flushed before the same error.
  std::string flushed;
  TLzw lzw;
  lzw.onOutput = [&](TLzw&, const std::uint8_t* p, std::int32_t n) {
    // Returning true lets the decoder go on, so the recording ends only where the error stops it.
    flushed.append(reinterpret_cast<const char*>(p), n);
    return true;
  };
  EXPECT_THROW(lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size())),
               ELzwError);
  // Without some flushed output the comparison with Expand below would hold for two empty texts
  // and prove nothing.
  ASSERT_FALSE(flushed.empty());

  TBuffer b;
  b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
  EXPECT_THROW(b.Expand(), ELzwError);
  EXPECT_EQ(Contents(b), flushed);
  // What was kept is an exact beginning of the original text, so the error adds no wrong bytes at
  // the end.
  EXPECT_EQ(text.compare(0, flushed.size(), flushed), 0);
  EXPECT_EQ(ui.GetCursor(), ui::Cursor::Arrow);

  TBuffer empty;
  EXPECT_THROW(empty.Expand(), ELzwError);
  EXPECT_EQ(ui.GetCursor(), ui::Cursor::Arrow);
}

}  // namespace
}  // namespace velor::foundation
