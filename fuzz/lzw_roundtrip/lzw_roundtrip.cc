// The test encoder then the decoder must give the input back, for any bytes
// and any width, with and without the header.
//
// Input: one byte of options (bit 0: header; the rest: the width, 8..15 so
// that widths outside 9..13 are tried too), then the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "foundation/buffer.h"
#include "foundation/lzw.h"
#include "lzwenc/lzwenc.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  velor::lzwenc::Options options;
  options.header = data[0] & 1;
  options.width = 8 + (data[0] >> 1) % 8;
  std::span<const std::uint8_t> input(data + 1, size - 1);
  std::vector<std::uint8_t> stream = velor::lzwenc::Encode(input, options);

  std::vector<std::uint8_t> output;
  velor::foundation::TLzw lzw;
  // Without a header the decoder must be told the width.
  lzw.maxWidth = options.width;
  lzw.onOutput = [&](velor::foundation::TLzw&, const std::uint8_t* bytes, std::int32_t count) {
    output.insert(output.end(), bytes, bytes + count);
    return true;
  };
  bool result = lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size()));
  // Empty data is the end code alone, which the decoder answers with false.
  Check(result == !input.empty());
  Check(output.size() == input.size());
  Check(input.empty() || std::memcmp(output.data(), input.data(), input.size()) == 0);

  if (options.header || options.width < 9 || options.width > 13 || options.width == 13) {
    // Expand presets nothing (13 bits), so it reads these streams as well,
    // with the zero byte that the record read appends.
    stream.push_back(0);
    velor::foundation::TBuffer buffer;
    buffer.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
    Check(buffer.Expand() == !input.empty());
    Check(buffer.Length() == input.size());
    Check(input.empty() || std::memcmp(buffer.Data(), input.data(), input.size()) == 0);
  }
  return 0;
}
