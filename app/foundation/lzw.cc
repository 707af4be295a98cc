/*
 * Expands an LZW code stream, pulling input and pushing output through callbacks. Decode prepares
 * the window and tables, then loops: InputCode assembles a code from 16-bit words, WriteString
 * spells its string into the window, and a new entry is recorded from the previous string plus the
 * first byte of the present one. Flush passes the window on when room runs short and at the end.
 * DecodeFromBuffer runs the same loop over one memory block by swapping the input callback
 * meanwhile.
 */
#include "foundation/lzw.h"

#include <cstring>
#include <string>

#include "codepage/codepage.h"

namespace velor::foundation {

namespace {

constexpr auto kInputDamaged = codepage::Ansi("Lzw.InputCode: Datos dañados.");
constexpr auto kBufferDamaged = codepage::Ansi("Lzw.DecodeFromBuffer: Datos dañados.");

int ClampWidth(std::int32_t width) {
  return width < TLzw::kStartWidth || width > TLzw::kMaxWidth ? TLzw::kMaxWidth : width;
}

}  // namespace

[[noreturn]] void TLzw::Damaged() {
  throw ELzwError(std::string(kInputDamaged.view()));
}

void TLzw::SetupTables(std::int32_t width) {
  FreeTables();
  table_width_ = ClampWidth(width);
  maxWidth = table_width_;
  table_size_ = 1u << table_width_;
  prefix_ = std::make_unique<std::int16_t[]>(table_size_);
  suffix_ = std::make_unique<std::uint8_t[]>(table_size_);
  length_ = std::make_unique<std::int16_t[]>(table_size_);
}

void TLzw::FreeTables() {
  prefix_.reset();
  suffix_.reset();
  length_.reset();
  scratch_.reset();
  table_size_ = 0;
}

void TLzw::SetWindowSize(std::int32_t size) {
  if (size < 1024) size = kDefaultWindow;
  if (window_ && size == window_size_) return;
  window_ = std::make_unique<std::uint8_t[]>(size);
  window_size_ = size;
  write_ = window_.get();
  window_free_ = size;
}

void TLzw::Reset() {
  code_width_ = kStartWidth;
  next_code_ = kFirstEntry;
  // Length 0 makes codes 0..255 spell as themselves. Old prefixes and suffixes may stay, since
  // Decode refuses codes above next_code_.
  if (length_) std::memset(length_.get(), 0, table_size_ * sizeof(std::int16_t));
}

int TLzw::InputCode() {
  for (;;) {
    int code;
    // When the buffer holds exactly one code, a word is still fetched, with need at 0. From empty
    // at width 9, the first word leaves 7 bits; the next code takes those as its low part plus 2
    // bits of the second word, leaving 14.
    if (code_width_ < bits_buffered_) {
      code = bit_buffer_ & ((1u << code_width_) - 1);
      bit_buffer_ = static_cast<std::uint16_t>(bit_buffer_ >> code_width_);
      bits_buffered_ -= code_width_;
    } else {
      if (input_left_ <= 0) {
        std::int32_t count = 0;
        input_ = onInput ? onInput(*this, count) : nullptr;
        if (!input_) {
          input_left_ = 0;
          return kEndCode;
        }
        input_left_ = count < 0 ? 0 : count;
      }
      // Words do not span blocks: a single byte left over, or a block of count 0, is damage.
      if (input_left_ < 2) Damaged();
      unsigned word = input_[0] | (input_[1] << 8);
      input_ += 2;
      input_left_ -= 2;
      int need = code_width_ - bits_buffered_;
      code = bit_buffer_ | ((word & ((1u << need) - 1)) << bits_buffered_);
      bit_buffer_ = static_cast<std::uint16_t>(word >> need);
      bits_buffered_ += 16 - code_width_;
    }
    if (code != kWidenCode) return code;
    // A widening past the tables' width would let codes index beyond them.
    if (code_width_ >= table_width_) Damaged();
    ++code_width_;
  }
}

bool TLzw::Flush() {
  std::int32_t count = window_size_ - window_free_;
  // A refusal leaves the total and the window as they were.
  if (onOutput && !onOutput(*this, window_.get(), count)) return false;
  total_ += count;
  write_ = window_.get();
  window_free_ = window_size_;
  return true;
}

std::int32_t TLzw::SpellString(int entry, int extra, std::uint8_t* out, int& root) const {
  const int length = length_[entry];
  int code = entry;
  // Prefix links lead from the last byte to the first, so the string is filled backwards. If 259
  // is 65 plus 'B' and 260 is 259 plus 'C', entry 260 has length 2 and fills out[2], out[1], then
  // out[0] with 65.
  for (int i = length; i > 0; --i) {
    out[i] = suffix_[code];
    code = prefix_[code];
  }
  out[0] = static_cast<std::uint8_t>(code);
  root = code;
  std::int32_t written = length + 1;
  if (extra >= 0) out[written++] = static_cast<std::uint8_t>(extra);
  return written;
}

bool TLzw::WriteString(int entry, int extra, int& root) {
  const int length = length_[entry];
  const std::int32_t needed = length + 2;
  if (needed <= window_size_) {
    if (window_free_ < needed && !Flush()) return false;
    const std::int32_t written = SpellString(entry, extra, write_, root);
    write_ += written;
    window_free_ -= written;
    return true;
  }
  // Longer than the window: build it aside, then pass it on through the
  // window in window-sized pieces so the bytes keep their order.
  if (!scratch_) scratch_ = std::make_unique<std::uint8_t[]>(table_size_ + 2);
  std::uint8_t* out = scratch_.get();
  std::int32_t left = SpellString(entry, extra, out, root);
  // Earlier bytes must leave first, so that copying starts in an empty window. Of 5000 bytes with
  // a 4096-byte window, 4096 are flushed and 904 stay for the next flush.
  if (window_free_ < window_size_ && !Flush()) return false;
  while (left > 0) {
    std::int32_t piece = left < window_size_ ? left : window_size_;
    std::memcpy(write_, out, piece);
    write_ += piece;
    window_free_ -= piece;
    out += piece;
    left -= piece;
    if (left > 0 && !Flush()) return false;
  }
  return true;
}

bool TLzw::Decode() {
  SetWindowSize(kDefaultWindow);
  total_ = 0;
  write_ = window_.get();
  window_free_ = window_size_;
  bit_buffer_ = 0;
  bits_buffered_ = 0;
  input_ = nullptr;
  input_left_ = 0;

  std::int32_t count = 0;
  input_ = onInput ? onInput(*this, count) : nullptr;
  if (!input_) return true;
  input_left_ = count < 0 ? 0 : count;

  std::int32_t width = maxWidth;
  if (input_left_ >= 4 && std::memcmp(input_, "LZW", 3) == 0) {
    width = input_[3];
    input_ += 4;
    input_left_ -= 4;
  }
  SetupTables(width);
  Reset();

  int code = InputCode();
  if (code == kEndCode) return false;
  if (code > 255) Damaged();
  *write_++ = static_cast<std::uint8_t>(code);
  --window_free_;
  int old = code;
  int first = code;

  for (;;) {
    int c = InputCode();
    if (c == kEndCode) return Flush();
    if (c == kResetCode) {
      if (window_free_ == 0 && !Flush()) return false;
      // The width must drop to 9 before the next code is read; bits already buffered carry over.
      Reset();
      code = InputCode();
      if (code == kEndCode) return Flush();
      if (code > 255) Damaged();
      *write_++ = static_cast<std::uint8_t>(code);
      --window_free_;
      old = code;
      first = code;
      continue;
    }
    if (c > next_code_ || static_cast<std::uint32_t>(next_code_) >= table_size_) Damaged();
    bool defined = c < next_code_;
    int entry = defined ? c : old;
    // A code equal to next_code_ names the entry about to be added: after 65, code 259 writes 65
    // twice and is stored as 65 plus 65. This call also updates first, so it must come before
    // suffix_ is stored.
    if (!WriteString(entry, defined ? -1 : first, first)) return false;
    length_[next_code_] = static_cast<std::int16_t>(length_[old] + 1);
    prefix_[next_code_] = static_cast<std::int16_t>(old);
    suffix_[next_code_] = static_cast<std::uint8_t>(first);
    ++next_code_;
    old = c;
  }
}

bool TLzw::DecodeFromBuffer(const std::uint8_t* data, std::int32_t length) {
  block_ = data;
  block_length_ = length;
  block_given_ = false;
  InputProc saved = std::move(onInput);
  // A second request throws, so a block must contain its end code; in Decode a null block simply
  // ends the data.
  onInput = [](TLzw& self, std::int32_t& count) -> const std::uint8_t* {
    if (self.block_given_ || !self.block_ || self.block_length_ <= 0)
      throw ELzwError(std::string(kBufferDamaged.view()));
    self.block_given_ = true;
    count = self.block_length_;
    return self.block_;
  };
  // The destructor gives the caller's callback back even when Decode throws.
  struct Restore {
    TLzw& self;
    InputProc& saved;
    ~Restore() { self.onInput = std::move(saved); }
  } restore{*this, saved};
  return Decode();
}

}  // namespace velor::foundation
