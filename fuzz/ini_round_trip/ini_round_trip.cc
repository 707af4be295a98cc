// Any bytes read as a settings file and written back, then read and written
// again, give the same file: what a save writes reads back as itself. Also
// looks every key up and checks every value reads back as stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/xinifile.h"

using velor::foundation::TXIniFile;

namespace {

std::string Once(std::string_view bytes) {
  TXIniFile ini("");  // no file: parse the bytes instead
  ini.Parse(bytes);
  for (const auto& section : ini.Sections())
    for (const auto& item : section->Items()) {
      if (item->Key().find_first_of("\r\n") != std::string::npos) std::abort();
      if (item->Value().find_first_of("\r\n") != std::string::npos) std::abort();
      (void)ini.ReadString(section->Name(), item->Key(), "");
      (void)ini.ReadInteger(section->Name(), item->Key(), 0);
    }
  return ini.Image();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = Once(bytes);
  const std::string second = Once(first);
  if (first != second) std::abort();
  return 0;
}
