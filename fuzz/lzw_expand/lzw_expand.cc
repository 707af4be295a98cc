// Arbitrary bytes as LZW data, through TBuffer::Expand and through TLzw fed
// in chunks by an input callback: each call must return or raise ELzwError,
// nothing else, and must not touch memory outside its own.
//
// Input: one byte choosing the chunk size (even sizes mostly, odd ones too:
// words never straddle blocks, so an odd block ends in ELzwError), one byte
// presetting the maximum width, then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/buffer.h"
#include "foundation/lzw.h"

namespace {

using velor::foundation::ELzwError;
using velor::foundation::TBuffer;
using velor::foundation::TLzw;

// Output past this is refused, which ends a decoding with false: keeps a
// highly repetitive stream from taking a long time.
constexpr std::int64_t kOutputLimit = 1 << 22;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const std::size_t chunk = (data[0] % 64 + 1) * 2 - (data[0] >= 192 ? 1 : 0);
  const std::int32_t preset = data[1] % 16;
  const std::uint8_t* stream = data + 2;
  const std::size_t length = size - 2;

  try {
    TBuffer buffer;
    buffer.SetData(stream, static_cast<std::uint32_t>(length));
    buffer.Expand();
  } catch (const ELzwError&) {
  }

  std::size_t at = 0;
  std::int64_t total = 0;
  TLzw lzw;
  lzw.maxWidth = preset;
  lzw.onInput = [&](TLzw&, std::int32_t& count) -> const std::uint8_t* {
    if (at >= length) return nullptr;
    std::size_t n = length - at < chunk ? length - at : chunk;
    count = static_cast<std::int32_t>(n);
    at += n;
    return stream + at - n;
  };
  lzw.onOutput = [&](TLzw&, const std::uint8_t* bytes, std::int32_t count) {
    Check(count >= 0 && count <= TLzw::kDefaultWindow);
    if (count > 0) Check(bytes != nullptr);
    volatile std::uint8_t sink = 0;
    for (std::int32_t i = 0; i < count; ++i) sink = sink ^ bytes[i];
    total += count;
    return total <= kOutputLimit;
  };
  try {
    lzw.Decode();
    Check(lzw.Total() >= 0);
  } catch (const ELzwError&) {
  }
  return 0;
}
