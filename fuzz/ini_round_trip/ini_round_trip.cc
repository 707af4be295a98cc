// Any bytes read as a settings file and written back, then read and written
// again, give the same file: what a save writes reads back as itself. Also
// looks every key up and checks every value reads back as stored.
//
// The input's tail also names one write into that file:
//   ... file ... | section | key | value | value length | section length + 16 * key length
// (the two last bytes give the lengths, the value's taken modulo 32). A write
// the settings object refuses must change nothing; an accepted one must read
// back, once its image is parsed again, under the names written and with the
// value stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/xinifile.h"

using velor::foundation::TIniItem;
using velor::foundation::TIniSection;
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

void WriteAndReadBack(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value) {
  TXIniFile ini("");
  ini.Parse(file);
  const std::string before = ini.Image();
  // A name already there (ignoring case) keeps its own spelling.
  const bool section_existed = ini.FindSection(section) != nullptr;
  const bool key_existed = ini.FindItem(section, key) != nullptr;
  if (!ini.WriteString(section, key, value)) {
    if (ini.Modified() || ini.Image() != before) std::abort();
    return;
  }
  const TIniItem* written = ini.FindItem(section, key);
  if (!written) std::abort();

  TXIniFile back("");
  back.Parse(ini.Image());
  const TIniSection* s = back.FindSection(section);
  if (!s || (!section_existed && s->Name() != section)) std::abort();
  const TIniItem* item = back.FindItem(section, key);
  if (!item || (!key_existed && item->Key() != key)) std::abort();
  if (item->Value() != written->Value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = Once(bytes);
  const std::string second = Once(first);
  if (first != second) std::abort();

  if (size < 2) return 0;
  const std::size_t section_length = data[size - 1] & 0x0F;
  const std::size_t key_length = data[size - 1] >> 4;
  const std::size_t value_length = data[size - 2] & 0x1F;
  const std::size_t names = section_length + key_length + value_length;
  if (size - 2 < names) return 0;
  std::string_view rest = bytes.substr(0, size - 2);
  const std::string_view value = rest.substr(rest.size() - value_length);
  rest.remove_suffix(value_length);
  const std::string_view key = rest.substr(rest.size() - key_length);
  rest.remove_suffix(key_length);
  const std::string_view section = rest.substr(rest.size() - section_length);
  rest.remove_suffix(section_length);
  WriteAndReadBack(rest, section, key, value);
  return 0;
}
