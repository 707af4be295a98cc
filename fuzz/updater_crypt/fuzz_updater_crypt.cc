// Entry data through the decoder: decryption, inflation, the CRC and size
// checks, fed in pieces of input-chosen lengths. Whatever comes in, a
// decoding that ends with 0 has given exactly the declared bytes with the
// declared CRC, and never more than the declared size reaches the sink.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zip_entry.h"

using namespace velor::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  EntryFacts f;
  f.method = data[0] & 1 ? 8 : (data[0] & 2 ? 0 : data[0]);
  f.encrypted = data[1] & 1;
  f.descriptor = data[1] & 2;
  std::memcpy(&f.crc, data + 2, 4);
  std::uint32_t declared;
  std::memcpy(&declared, data + 6, 4);
  f.size = declared % (1u << 20);
  f.dosTime = static_cast<std::uint32_t>(data[10]) << 8;
  std::size_t step = data[11] % 64 + 1;
  data += 12;
  size -= 12;
  f.compressedSize = size;
  std::uint64_t out = 0;
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  EntryDecoder d(f, "quopa", [&](const unsigned char* p, std::size_t n) {
    out += n;
    crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
    return 0;
  });
  int rc = 0;
  for (std::size_t at = 0; at < size && rc == 0; at += step)
    rc = d.Feed(data + at, size - at < step ? size - at : step);
  if (out > f.size) std::abort();
  if (rc == 0 && d.Finish() == 0 && (out != f.size || crc != f.crc)) std::abort();
  return 0;
}
