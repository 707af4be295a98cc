// Arbitrary file bytes through TVersionInfo.Load and its queries: the ELF
// section reader and the version block walk must refuse or answer, never
// read outside what they were given. Inputs starting with "VB" are taken as
// a bare version block and queried directly.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "version/verinfo.h"
#include "version/version_block.h"

namespace {

std::string FilePath() {
  static const std::string path = "/tmp/ui_version_fuzz." + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velor::version;
  if (size >= 2 && data[0] == 'V' && data[1] == 'B') {
    std::span<const std::uint8_t> block(data + 2, size - 2);
    for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\0C0A04E4\\ProductName",
                             "\\StringFileInfo\\00000000\\CompanyName"}) {
      if (auto v = QueryValue(block, path)) Utf16ToUtf8(v->bytes);
    }
    return 0;
  }
  std::FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  TVersionInfo info;
  try {
    if (info.Load(FilePath())) {
      volatile std::size_t n = info.ProductName.size() + info.language_name.size() + info.major;
      (void)n;
    }
  } catch (const VersionInfoError&) {
  }
  return 0;
}
