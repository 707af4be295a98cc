// Arbitrary bytes as a type-0 data file: scanned with and without a progress
// callback, read at positions taken from the input, then one store and one
// delete. The engine's fatal exits unwind through the handler below.
//
// Input: byte 0 = number of positions n (0..7), then n positions of 6 bytes
// (u32 offset, u16 length, little-endian), then the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dtf.h"
#include "dtf_format.h"
#include "env.h"
#include "util/fatal.h"

namespace {

struct FatalExit {};

void Unwind(const char*, int) {
  throw FatalExit{};
}

void OnScan(std::int32_t, std::uint32_t) {}

void Scan(velor::engine::DtfSlot* slot, DtfScanCallback callback) {
  char buffer[64];
  DtfPosition pos{};
  std::int32_t deleted = 0;
  std::int32_t code =
      velor::engine::dtfFileStepFirst0(slot, buffer, sizeof buffer, &pos, &deleted, callback);
  // Every step moves at least one 16-byte slot on: the loop ends with the file.
  while (code == 0)
    code = velor::engine::dtfFileStepNext0(slot, buffer, sizeof buffer, &pos, &deleted, callback);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace engine = velor::engine;
  using engine::DtfSlot;
  using engine::LoadU32;
  velor::util::SetFatalHandler(true, Unwind);
  if (size < 1) return 0;
  std::size_t n = data[0] % 8;
  if (size < 1 + n * 6) return 0;
  std::vector<DtfPosition> positions;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = data + 1 + i * 6;
    positions.push_back({LoadU32(p), static_cast<std::uint16_t>(p[4] | p[5] << 8)});
  }
  const std::uint8_t* file = data + 1 + n * 6;
  std::size_t file_size = size - 1 - n * 6;

  int fd = memfd_create("dtf", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (file_size && write(fd, file, file_size) != static_cast<ssize_t>(file_size)) {
    close(fd);
    return 0;
  }
  engine::DbEnvironment* env = nullptr;
  if (velor::engine::dbAllocEnv(&env, 2, 0) != 0) {
    close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  DtfSlot* slot = nullptr;
  if (velor::engine::dtfOpenFile(env, path.c_str(), &slot, 9) == 0) {
    try {
      Scan(slot, nullptr);
    } catch (const FatalExit&) {
    }
    try {
      Scan(slot, OnScan);
    } catch (const FatalExit&) {
    }
    for (DtfPosition pos : positions) {
      try {
        std::uint8_t buffer[256];
        DtfPosition p = pos;
        engine::dtfCheck(slot, &p);
        engine::dtfGet(slot, &p, buffer, 0, sizeof buffer);
        p = pos;
        engine::dtfGet2(slot, &p, buffer, 3, 100);
      } catch (const FatalExit&) {
      }
    }
    try {
      const std::uint8_t record[24] = {1, 2, 3};
      DtfPosition stored{};
      if (engine::dtfPut(slot, &stored, record) == 0) engine::dtfDel(slot, &stored);
      if (!positions.empty()) engine::dtfDel(slot, &positions[0]);
    } catch (const FatalExit&) {
    }
  }
  velor::engine::dbFreeEnv(env);
  close(fd);
  return 0;
}
