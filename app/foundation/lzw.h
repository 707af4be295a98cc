// TLzw: the decoder of the program's LZW format, fed and drained through
// callbacks. Chapter notes, explanatory notes and FILE-E notes of the tariff
// data are stored in this format, so the decoder reads outside data: any
// input ends in a result or in ELzwError, never in a read or write outside
// its tables.
//
// Stream layout (all offsets in bytes):
//
//   0  3  optional header: the letters "LZW" (case-sensitive)
//   3  1  with the header: the maximum code width (outside 9..13 means 13)
//   4     (0 without the header) the code stream
//
// The header is recognised only when the first input block holds at least 4
// bytes and begins with "LZW"; otherwise the stream starts at byte 0 and the
// decoder's preset maximum width applies (0, meaning 13, unless set).
//
// Code stream: codes packed least-significant bit first into consecutive
// 16-bit little-endian words; a code that does not fit in the bits left of a
// word takes those as its low part and the next word supplies the rest. A
// fresh word is read whenever the code width is at least the number of bits
// buffered (so a stream whose code bits fill whole words exactly needs one
// more word after the end code). The width is 9 at the start and after each
// reset.
//   0..255  a single byte
//   256     widen: the width grows by one bit (adds no entry)
//   257     reset: width 9, dictionary emptied; a single byte follows
//   258     end of data; anything after it is ignored
//   259..   dictionary entries up to 2^maximum width, each a known string
//           extended by one byte
//
// Damaged data raises ELzwError "Lzw.InputCode: Datos dañados." before
// anything is written for the offending code: an entry added at or beyond
// the table size, a widening past the maximum width, a code above the next
// free code, or a code above 255 (other than 258) where a single byte is
// required (the first code and the code after a reset).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/exceptions.h"

namespace velor::foundation {

class TBuffer;

// Raised for damaged LZW data.
class ELzwError : public Exception {
 public:
  VELOR_EXCEPTION(ELzwError)
  using Exception::Exception;
};

class TLzw {
 public:
  // Codes with a meaning of their own.
  static constexpr int kWidenCode = 256;
  static constexpr int kResetCode = 257;
  static constexpr int kEndCode = 258;
  static constexpr int kFirstEntry = 259;
  static constexpr int kStartWidth = 9;
  static constexpr int kMaxWidth = 13;
  static constexpr int kDefaultWindow = 4096;

  // Gives the next input block and sets `count` to its length; nil means no
  // more input. The block must stay valid until the next call.
  using InputProc = std::function<const std::uint8_t*(TLzw& decoder, std::int32_t& count)>;
  // Receives `count` decoded bytes; false stops the decoding.
  using OutputProc =
      std::function<bool(TLzw& decoder, const std::uint8_t* bytes, std::int32_t count)>;

  TLzw() = default;
  TLzw(const TLzw&) = delete;
  TLzw& operator=(const TLzw&) = delete;
  ~TLzw() = default;

  // The buffer that TBuffer::Expand's output sink appends to (nil otherwise).
  TBuffer* owner = nullptr;
  // Code width limit used when the stream has no header; outside 9..13
  // means 13.
  std::int32_t maxWidth = 0;
  InputProc onInput;
  OutputProc onOutput;

  // Frees old tables and allocates them for `width` (outside 9..13: 13).
  void SetupTables(std::int32_t width);
  void FreeTables();
  // A size below 1024 becomes 4096; the same size keeps the present window.
  void SetWindowSize(std::int32_t size);
  // Width 9, next code 259, every string length 0.
  void Reset();
  // The next code; widen codes are consumed here. 258 when input runs out.
  int InputCode();
  // Hands the window's bytes to the output callback; false when it refuses.
  bool Flush();
  // Decodes from the input callback to the output callback. False when the
  // first code is the end code or the output callback refused bytes.
  bool Decode();
  // Decodes one memory block. requires: `data` holds `length` bytes.
  // Asking for input past the block raises ELzwError
  // "Lzw.DecodeFromBuffer: Datos dañados.".
  bool DecodeFromBuffer(const std::uint8_t* data, std::int32_t length);

  // Bytes handed to the output callback so far.
  std::int32_t Total() const { return total_; }
  std::uint32_t TableSize() const { return table_size_; }
  int CodeWidth() const { return code_width_; }
  int NextCode() const { return next_code_; }

 private:
  [[noreturn]] static void Damaged();
  // Writes the string of `entry` (then `extra` when >= 0) to the window,
  // flushing first when it would not fit; `root` receives its first byte.
  // False when a flush was refused.
  bool WriteString(int entry, int extra, int& root);
  // Spells the string of `entry` (then `extra` when >= 0) into `out`, which
  // has room for it; `root` receives its first byte. Returns the bytes
  // written.
  std::int32_t SpellString(int entry, int extra, std::uint8_t* out, int& root) const;

  std::uint32_t table_size_ = 0;             // 2^maximum width of the tables
  std::unique_ptr<std::int16_t[]> prefix_;   // code of the string minus its last byte
  std::unique_ptr<std::uint8_t[]> suffix_;   // last byte of the string
  std::unique_ptr<std::int16_t[]> length_;   // bytes after the first (0: single byte)
  std::unique_ptr<std::uint8_t[]> scratch_;  // strings longer than the window

  int next_code_ = 0;
  int code_width_ = 0;
  int table_width_ = 0;           // maximum width the tables were set up for
  std::uint16_t bit_buffer_ = 0;  // bits read but not used, lowest first
  int bits_buffered_ = 0;

  const std::uint8_t* input_ = nullptr;
  std::int32_t input_left_ = 0;
  const std::uint8_t* block_ = nullptr;  // the block of DecodeFromBuffer
  std::int32_t block_length_ = 0;
  bool block_given_ = false;

  std::unique_ptr<std::uint8_t[]> window_;
  std::int32_t window_size_ = 0;
  std::uint8_t* write_ = nullptr;
  std::int32_t window_free_ = 0;
  std::int32_t total_ = 0;
};

}  // namespace velor::foundation
