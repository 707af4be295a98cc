// The outside input of the update roads: a datagram and its sender into the
// quit test (first byte even), and mountinfo text into the media reader
// (first byte odd).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "loopback/loopback.h"
#include "mounts/mounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    if (rest.size() < 4) return 0;
    std::uint32_t sender;
    std::memcpy(&sender, rest.data(), 4);
    std::string_view payload = rest.substr(4);
    bool quit = velor::loopback::IsQuit(payload, sender);
    // A request is always "quit" up to a NUL, from 127/8, within the limit.
    if (quit && (payload.size() > velor::loopback::kMaxDatagram ||
                 payload.substr(0, payload.find('\0')) != "quit" ||
                 (reinterpret_cast<const std::uint8_t*>(&sender)[0] != 127)))
      std::abort();
    return 0;
  }
  auto roots = velor::mounts::ParseMountInfo(rest);
  if (!std::is_sorted(roots.begin(), roots.end()) ||
      std::adjacent_find(roots.begin(), roots.end()) != roots.end())
    std::abort();
  for (const std::string& r : roots)
    if (r.size() < 2 || r.front() != '/' || r.back() != '/' ||
        (r.rfind("/media/", 0) != 0 && r.rfind("/mnt/", 0) != 0 && r.rfind("/run/media/", 0) != 0))
      std::abort();
  return 0;
}
