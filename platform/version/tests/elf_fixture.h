// Builds small ELF64 files for the version reader's tests, fuzz seeds and
// benchmark: a file header, the named sections' bytes, the name table and
// the section header table (null section, the given ones, the name table).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace velor::version::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes MakeElf(const std::vector<std::pair<std::string, Bytes>>& sections) {
  Bytes f(64, 0);
  f[0] = 0x7F, f[1] = 'E', f[2] = 'L', f[3] = 'F', f[4] = 2, f[5] = 1, f[6] = 1;
  PutLe(f, 0x10, 3, 2);     // shared object
  PutLe(f, 0x12, 0x3E, 2);  // x86-64
  PutLe(f, 0x34, 64, 2);    // header size
  std::vector<std::uint64_t> offsets;
  for (const auto& s : sections) {
    while (f.size() % 4) f.push_back(0);
    offsets.push_back(f.size());
    f.insert(f.end(), s.second.begin(), s.second.end());
  }
  std::string names(1, '\0');
  std::vector<std::uint32_t> name_at;
  for (const auto& s : sections) {
    name_at.push_back(static_cast<std::uint32_t>(names.size()));
    names += s.first + '\0';
  }
  const std::uint32_t shstrtab_name = static_cast<std::uint32_t>(names.size());
  names += std::string(".shstrtab") + '\0';
  const std::uint64_t names_offset = f.size();
  f.insert(f.end(), names.begin(), names.end());
  while (f.size() % 8) f.push_back(0);
  const std::uint64_t shoff = f.size();
  const std::size_t count = sections.size() + 2;
  f.resize(f.size() + 64 * count, 0);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::size_t h = shoff + 64 * (i + 1);
    PutLe(f, h, name_at[i], 4);
    PutLe(f, h + 4, 1, 4);  // program bits
    PutLe(f, h + 0x18, offsets[i], 8);
    PutLe(f, h + 0x20, sections[i].second.size(), 8);
  }
  const std::size_t h = shoff + 64 * (count - 1);
  PutLe(f, h, shstrtab_name, 4);
  PutLe(f, h + 4, 3, 4);  // string table
  PutLe(f, h + 0x18, names_offset, 8);
  PutLe(f, h + 0x20, names.size(), 8);
  PutLe(f, 0x28, shoff, 8);
  PutLe(f, 0x3A, 64, 2);
  PutLe(f, 0x3C, count, 2);
  PutLe(f, 0x3E, count - 1, 2);
  return f;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace velor::version::testing
