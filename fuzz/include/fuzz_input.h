// Reading a fuzzer's input as a run of texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::fuzzing {

// The next text of the input: one length byte, then up to that many bytes
// (fewer where the input ends first). Past the end it gives "". Advances `p`.
inline std::string TakeText(const std::uint8_t*& p, const std::uint8_t* end) {
  if (p >= end) return "";
  std::size_t n = *p++;
  if (n > static_cast<std::size_t>(end - p)) n = static_cast<std::size_t>(end - p);
  std::string out(reinterpret_cast<const char*>(p), n);
  p += n;
  return out;
}

}  // namespace velor::fuzzing
