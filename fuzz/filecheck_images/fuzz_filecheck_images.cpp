// Fuzzes the file checker's in-memory entry. The input is a u32
// little-endian index length, the index image, then the record image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "filecheck/filecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t n = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  std::span<const uint8_t> rest(data + 4, size - 4);
  if (n > rest.size()) n = static_cast<uint32_t>(rest.size());
  filecheck::Options options = filecheck::TestOptions();
  options.stats = true;
  filecheck::Report r = filecheck::CheckImages(rest.first(n), rest.subspan(n), options);
  volatile size_t sink = r.Text().size() + r.stats.size();
  (void)sink;
  return 0;
}
