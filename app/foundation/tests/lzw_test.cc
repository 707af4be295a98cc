// The LZW decoder: round trips through the test encoder, streams assembled by
// hand from the format, and one damaged stream per kind of damage.
#include "foundation/lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "lzwenc/lzwenc.h"
#include "raised.h"

namespace velor::foundation {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char kInputDamaged[] =
    "Lzw.InputCode: Datos da\xF1"
    "ados.";
constexpr const char kBufferDamaged[] =
    "Lzw.DecodeFromBuffer: Datos da\xF1"
    "ados.";

struct Decoded {
  bool result = false;
  std::string bytes;
  std::vector<std::int32_t> pieces;  // sizes of the output calls, in order
};

Decoded DecodeBlock(const Bytes& stream, std::int32_t maxWidth = 0) {
  Decoded d;
  TLzw lzw;
  lzw.maxWidth = maxWidth;
  lzw.onOutput = [&](TLzw&, const std::uint8_t* p, std::int32_t n) {
    d.bytes.append(reinterpret_cast<const char*>(p), n);
    d.pieces.push_back(n);
    return true;
  };
  d.result = lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size()));
  return d;
}

// Packs codes the way the format lays them out, written apart from the test
// encoder: least-significant bit first into 16-bit little-endian words, the
// width following the widen and reset codes.
class HandStream {
 public:
  HandStream& Header(std::uint8_t width) {
    bytes_.insert(bytes_.end(), {'L', 'Z', 'W', width});
    return *this;
  }
  HandStream& Codes(std::initializer_list<int> codes) {
    for (int c : codes) {
      for (int b = 0; b < width_; ++b) bits_.push_back((c >> b) & 1);
      if (c == 256) ++width_;
      if (c == 257) width_ = 9;
    }
    return *this;
  }
  // The words holding the codes (the last one zero-padded), then `extra`
  // zero words.
  Bytes Words(int extra = 0) const {
    Bytes out = bytes_;
    for (std::size_t at = 0; at < bits_.size(); at += 16) {
      unsigned word = 0;
      for (std::size_t b = 0; b < 16 && at + b < bits_.size(); ++b) word |= bits_[at + b] << b;
      out.push_back(static_cast<std::uint8_t>(word));
      out.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    for (int i = 0; i < extra; ++i) out.insert(out.end(), {0, 0});
    return out;
  }

 private:
  Bytes bytes_;
  std::vector<int> bits_;
  int width_ = 9;
};

TEST(LzwTest, BitLayoutOfAShortStream) {
  // 'a', 'b', end at 9 bits: 0x061 | 0x062 << 9 | 0x102 << 18 = 0x0408C461.
  Decoded d = DecodeBlock({0x61, 0xC4, 0x08, 0x04});
  EXPECT_TRUE(d.result);
  EXPECT_EQ(d.bytes, "ab");
}

TEST(LzwTest, HandVectors) {
  struct Case {
    const char* what;
    Bytes stream;
    bool result;
    std::string output;
  };
  const Case cases[] = {
      {"code equal to the next code repeats the last string and its first byte",
       HandStream().Codes({'a', 259, 258}).Words(), true, "aaa"},
      {"a defined entry", HandStream().Codes({'a', 'b', 259, 258}).Words(), true, "abab"},
      {"string of an entry made from the code equal to the next code",
       HandStream().Codes({'a', 'b', 259, 261, 258}).Words(), true, "abababa"},
      {"reset starts a new dictionary; its first output is the literal after it",
       HandStream().Codes({'a', 'b', 257, 'c', 259, 258}).Words(), true, "abccc"},
      {"widen reads the following codes at 10 bits (48 bits: one more word)",
       HandStream().Codes({'a', 256, 'b', 259, 258}).Words(1), true, "abab"},
      {"widen twice", HandStream().Codes({'x', 256, 256, 'y', 259, 258}).Words(), true, "xyxy"},
      {"end as the first code gives false", HandStream().Codes({258}).Words(), false, ""},
      {"end right after a reset ends the data", HandStream().Codes({'a', 'b', 257, 258}).Words(),
       true, "ab"},
      {"bytes after the end code are ignored",
       [] {
         Bytes b = HandStream().Codes({'o', 'k', 258}).Words();
         b.insert(b.end(), {0xFF, 0xFF, 0x12, 0x00});
         return b;
       }(),
       true, "ok"},
      {"header width 12", HandStream().Header(12).Codes({'h', 259, 258}).Words(), true, "hhh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = DecodeBlock(c.stream);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.bytes, c.output);
  }
}

TEST(LzwTest, HeaderWidthSetsTheTableSize) {
  struct Case {
    Bytes stream;
    std::int32_t preset;
    std::uint32_t tableSize;
  };
  const Case cases[] = {
      {HandStream().Header(12).Codes({'a', 258}).Words(), 0, 4096},
      {HandStream().Header(9).Codes({'a', 258}).Words(), 0, 512},
      {HandStream().Header(8).Codes({'a', 258}).Words(), 0, 8192},
      {HandStream().Header(14).Codes({'a', 258}).Words(), 0, 8192},
      {HandStream().Codes({'a', 258}).Words(), 0, 8192},   // no header: 13
      {HandStream().Codes({'a', 258}).Words(), 10, 1024},  // no header: the preset
      {HandStream().Header(11).Codes({'a', 258}).Words(), 10, 2048},
  };
  for (const Case& c : cases) {
    TLzw lzw;
    lzw.maxWidth = c.preset;
    lzw.DecodeFromBuffer(c.stream.data(), static_cast<std::int32_t>(c.stream.size()));
    EXPECT_EQ(lzw.TableSize(), c.tableSize);
  }
  // "LZW" is only a header when the first block holds 4 bytes: 'L' 'Z' 'W'
  // then end read as codes fails for lack of a second byte in the last word.
  Bytes three = {'L', 'Z', 'W'};
  EXPECT_THROW(DecodeBlock(three), ELzwError);
}

TEST(LzwTest, TruncatedStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    const char* message;
  };
  Bytes odd = HandStream().Codes({'a'}).Words();  // 'a' in the first word
  odd.push_back(0x01);
  const Case cases[] = {
      {"a word needed where one byte is left", odd, kInputDamaged},
      {"no end code", HandStream().Codes({'a', 'b'}).Words(), kBufferDamaged},
      {"code bits filling whole words without the extra word",
       HandStream()
           .Codes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 258})
           .Words(0),
       kBufferDamaged},
      {"empty block", Bytes{}, kBufferDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (auto e = Raised<ELzwError>([&] { DecodeBlock(c.stream); })) {
      EXPECT_EQ(e->Message(), c.message);
    }
  }
  // The same whole-word stream with its extra word decodes.
  Decoded d = DecodeBlock(
      HandStream()
          .Codes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 258})
          .Words(1));
  EXPECT_EQ(d.bytes, "abcdefghijklmno");
}

Bytes FullTable9() {
  // Header width 9: 512 entries. Every code after the first adds one, so the
  // 254th code fills entry 511 and the 255th would add entry 512.
  HandStream s;
  s.Header(9);
  for (int i = 0; i < 254; ++i) s.Codes({'a' + i % 3});
  return s.Codes({'z', 258}).Words(1);
}

TEST(LzwTest, DamagedStreamsRaiseBeforeWriting) {
  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {
      {"an entry at the table size", FullTable9()},
      {"widening past the maximum width",
       HandStream().Header(9).Codes({'a', 256, 'b', 258}).Words(1)},
      {"widening past 13 bits",
       HandStream().Codes({'a', 256, 256, 256, 256, 256, 'b', 258}).Words(1)},
      {"a code above the next code", HandStream().Codes({'a', 'b', 261, 258}).Words(1)},
      {"a first code above 255", HandStream().Codes({300, 258}).Words(1)},
      {"a first code of 259", HandStream().Codes({259, 258}).Words(1)},
      {"a reset as the first code", HandStream().Codes({257, 'a', 258}).Words(1)},
      {"an entry code right after a reset", HandStream().Codes({'a', 'b', 257, 259, 258}).Words(1)},
      {"a reset right after a reset", HandStream().Codes({'a', 257, 257, 'a', 258}).Words(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    TLzw lzw;
    lzw.onOutput = [&](TLzw&, const std::uint8_t* p, std::int32_t n) {
      out.append(reinterpret_cast<const char*>(p), n);
      return true;
    };
    if (auto e = Raised<ELzwError>([&] {
          lzw.DecodeFromBuffer(c.stream.data(), static_cast<std::int32_t>(c.stream.size()));
        })) {
      EXPECT_EQ(e->Message(), kInputDamaged);
    }
    EXPECT_EQ(out, "");
  }
}

TEST(LzwTest, DamageKeepsOnlyWhatWasFlushedBefore) {
  // 'a' then 259, 260, ... : each code is the next code, one 'a' longer than
  // the last string; 100 of them write 5050 bytes, past one window.
  HandStream s;
  s.Codes({'a'});
  for (int code = 259; code < 359; ++code) s.Codes({code});
  s.Codes({400, 'b', 258});  // 400 is above the next code
  Bytes stream = s.Words(1);
  std::string out;
  TLzw lzw;
  lzw.onOutput = [&](TLzw&, const std::uint8_t* p, std::int32_t n) {
    out.append(reinterpret_cast<const char*>(p), n);
    return true;
  };
  EXPECT_THROW(lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size())),
               ELzwError);
  EXPECT_GT(out.size(), 0u);
  EXPECT_LT(out.size(), 5051u);
  EXPECT_EQ(out, std::string(out.size(), 'a'));
  EXPECT_EQ(lzw.Total(), static_cast<std::int32_t>(out.size()));
}

TEST(LzwTest, OutputCallbackRefusalEndsWithFalse) {
  Bytes stream = lzwenc::Encode(std::string(10000, 'q') + "tail");
  TLzw lzw;
  int calls = 0;
  lzw.onOutput = [&](TLzw&, const std::uint8_t*, std::int32_t) { return ++calls < 2; };
  EXPECT_FALSE(lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size())));
  EXPECT_EQ(calls, 2);
}

std::string RandomText(std::mt19937& rng, std::size_t n, int alphabet) {
  std::string s(n, ' ');
  std::uniform_int_distribution<int> pick(0, alphabet - 1);
  for (char& c : s) c = static_cast<char>('a' + pick(rng));
  return s;
}

std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  std::uniform_int_distribution<int> pick(0, 255);
  for (char& c : s) c = static_cast<char>(pick(rng));
  return s;
}

TEST(LzwTest, RoundTripsThroughTheEncoder) {
  std::mt19937 rng(20261215);
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  for (int i = 255; i >= 0; --i) allBytes += static_cast<char>(i);
  struct Case {
    const char* what;
    std::string data;
    lzwenc::Options options;
  };
  const Case cases[] = {
      {"one byte", "x", {}},
      {"random text", RandomText(rng, 30000, 26), {}},
      {"random text with header", RandomText(rng, 30000, 26), {true, 13}},
      {"all 256 byte values", allBytes, {}},
      {"random bytes widen to 13 bits and reset", RandomBytes(rng, 200000), {}},
      {"resets at 9 bits", RandomText(rng, 20000, 26), {true, 9}},
      {"resets at 12 bits", RandomBytes(rng, 60000), {true, 12}},
      {"header width 14 means 13", RandomText(rng, 5000, 26), {true, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = lzwenc::Encode(c.data, c.options);
    Decoded d = DecodeBlock(stream);
    EXPECT_TRUE(d.result);
    EXPECT_EQ(d.bytes, c.data);
    // The record read appends a zero byte to every body.
    stream.push_back(0);
    d = DecodeBlock(stream);
    EXPECT_TRUE(d.result);
    EXPECT_EQ(d.bytes, c.data);
  }
  // Without a header the width comes from the decoder's preset.
  std::string text = RandomText(rng, 20000, 26);
  Decoded d = DecodeBlock(lzwenc::Encode(text, {false, 10}), 10);
  EXPECT_EQ(d.bytes, text);
}

TEST(LzwTest, OutputArrivesInWindowPiecesInOrder) {
  std::mt19937 rng(7);
  std::string text = RandomText(rng, 50000, 4);
  Decoded d = DecodeBlock(lzwenc::Encode(text));
  EXPECT_EQ(d.bytes, text);
  EXPECT_GT(d.pieces.size(), 2u);
  for (std::int32_t n : d.pieces) EXPECT_LE(n, TLzw::kDefaultWindow);
}

TEST(LzwTest, StringsLongerThanTheWindow) {
  // A run of one byte makes each entry one byte longer than the one before:
  // 9 MB reach strings of more than 4096 bytes in a 13-bit dictionary.
  std::string run(9'000'000, 'r');
  run += "end";
  Decoded d = DecodeBlock(lzwenc::Encode(run));
  EXPECT_TRUE(d.result);
  EXPECT_EQ(d.bytes.size(), run.size());
  EXPECT_EQ(d.bytes, run);
  for (std::int32_t n : d.pieces) EXPECT_LE(n, TLzw::kDefaultWindow);
}

TEST(LzwTest, InputInChunks) {
  std::mt19937 rng(11);
  std::string text = RandomText(rng, 20000, 8);
  Bytes stream = lzwenc::Encode(text, {true, 12});
  auto decodeInChunks = [&](std::size_t chunk) {
    std::size_t at = 0;
    std::string out;
    TLzw lzw;
    lzw.onInput = [&](TLzw&, std::int32_t& count) -> const std::uint8_t* {
      if (at >= stream.size()) return nullptr;
      std::size_t n = std::min(chunk, stream.size() - at);
      count = static_cast<std::int32_t>(n);
      at += n;
      return stream.data() + at - n;
    };
    lzw.onOutput = [&](TLzw&, const std::uint8_t* p, std::int32_t n) {
      out.append(reinterpret_cast<const char*>(p), n);
      return true;
    };
    EXPECT_TRUE(lzw.Decode());
    return out;
  };
  EXPECT_EQ(decodeInChunks(64), text);
  EXPECT_EQ(decodeInChunks(stream.size()), text);
  // Words never straddle blocks: an odd block leaves one byte behind.
  EXPECT_THROW(decodeInChunks(63), ELzwError);
  // No input at all is an empty, successful decoding.
  TLzw lzw;
  EXPECT_TRUE(lzw.Decode());
}

}  // namespace
}  // namespace velor::foundation
