/*
 * Turns bytes into a packed LZW code stream in a single pass. Encode grows the current string
 * through Dictionary lookups, and on the first miss sends its code to BitWriter and stores the
 * longer string under the next free number. Code width, next free code and dictionary contents
 * start over together at each reset, since a decoder can follow the stream only if all three
 * change at the same point.
 */
#include "lzwenc/lzwenc.h"

namespace velor::lzwenc {

namespace {

constexpr int kWiden = 256;
constexpr int kReset = 257;
constexpr int kEnd = 258;
constexpr int kFirstEntry = 259;
constexpr int kStartWidth = 9;

// Packs codes least-significant bit first into 16-bit little-endian words.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  // Fewer than 16 bits are pending on entry and codes have at most 13, so the 32-bit accumulator
  // cannot overflow. Two 9-bit codes make 18 bits: one word goes out and 2 bits wait.
  void Put(unsigned code, int width) {
    acc_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    total_ += width;
    while (bits_ >= 16) {
      Word(acc_ & 0xFFFF);
      acc_ >>= 16;
      bits_ -= 16;
    }
  }

  // The last partial word is filled up with zero bits. Sixteen 9-bit codes fill nine words
  // exactly, so a tenth, zero word follows.
  void Finish() {
    if (bits_ > 0) Word(acc_ & 0xFFFF);
    if (total_ % 16 == 0) Word(0);
  }

 private:
  void Word(std::uint32_t w) {
    out_.push_back(static_cast<std::uint8_t>(w));
    out_.push_back(static_cast<std::uint8_t>(w >> 8));
  }

  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  std::uint64_t total_ = 0;
};

// Dictionary of (string code, next byte) -> code, open addressing.
class Dictionary {
 public:
  // Four slots per possible code keep the table at most a quarter full, so a probe always meets an
  // empty slot and ends. The size must be a power of two, because the probes wrap with a mask.
  explicit Dictionary(int tableSize) : slots_(static_cast<std::size_t>(tableSize) * 4) {}

  void Clear() {
    for (auto& s : slots_) s.code = -1;
  }
  int Find(int prefix, std::uint8_t byte) const {
    for (std::size_t i = Hash(prefix, byte);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.code < 0) return -1;
      if (s.prefix == prefix && s.byte == byte) return s.code;
    }
  }
  void Add(int prefix, std::uint8_t byte, int code) {
    std::size_t i = Hash(prefix, byte);
    while (slots_[i].code >= 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {prefix, byte, code};
  }

 private:
  struct Slot {
    int prefix = 0;
    std::uint8_t byte = 0;
    int code = -1;
  };
  std::size_t Hash(int prefix, std::uint8_t byte) const {
    std::uint32_t k = (static_cast<std::uint32_t>(prefix) << 8 | byte) * 2654435761u;
    return (k >> 7) & (slots_.size() - 1);
  }
  std::vector<Slot> slots_;
};

}  // namespace

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, Options options) {
  std::vector<std::uint8_t> out;
  if (options.header) {
    out.insert(out.end(), {'L', 'Z', 'W', static_cast<std::uint8_t>(options.width)});
  }
  const int maxWidth = options.width < 9 || options.width > 13 ? 13 : options.width;
  const int tableSize = 1 << maxWidth;

  BitWriter bits(out);
  Dictionary dict(tableSize);
  dict.Clear();
  int width = kStartWidth;
  int next = kFirstEntry;
  auto emit = [&](int code) {
    // Code 600 at width 9 does not fit below 512, so 256 goes out in 9 bits and then 600 in 10.
    while (code >= (1 << width)) {
      bits.Put(kWiden, width);
      ++width;
    }
    bits.Put(code, width);
  };

  if (!data.empty()) {
    int w = data[0];
    for (std::size_t i = 1; i < data.size(); ++i) {
      std::uint8_t c = data[i];
      int known = dict.Find(w, c);
      if (known >= 0) {
        w = known;
        continue;
      }
      emit(w);
      dict.Add(w, c, next++);
      if (next >= tableSize) {
        // The reset itself still goes out at the old width; only the codes after it use 9 bits.
        bits.Put(kReset, width);
        dict.Clear();
        width = kStartWidth;
        next = kFirstEntry;
      }
      // The byte that ended the match has not been coded yet, so it starts the next string, also
      // after a reset.
      w = c;
    }
    emit(w);
  }
  // Empty input yields this code alone: 258 in 9 bits, stored as the bytes 02 01.
  bits.Put(kEnd, width);
  bits.Finish();
  return out;
}

std::vector<std::uint8_t> Encode(std::string_view text, Options options) {
  return Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                options);
}

}  // namespace velor::lzwenc
