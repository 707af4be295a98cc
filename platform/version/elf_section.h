// Reads one named section of an ELF64 little-endian file, bounds-checked
// against the file's size; only the file header, the section header table,
// the section-name table and the section itself are read.
//
// The parts used (offsets in bytes, little-endian):
//   file header (64 bytes): 0 magic 7F 'E' 'L' 'F'; 4 class (2 = 64-bit);
//     5 data (1 = little-endian); 0x28 u64 e_shoff; 0x3A u16 e_shentsize
//     (64); 0x3C u16 e_shnum; 0x3E u16 e_shstrndx. e_shnum 0 with a table
//     present means the count is section 0's sh_size; e_shstrndx 0xFFFF
//     means the index is section 0's sh_link.
//   section header (64 bytes): 0 u32 sh_name (offset into the name table);
//     4 u32 sh_type (8 = no bits in the file); 0x18 u64 sh_offset;
//     0x20 u64 sh_size; 0x28 u32 sh_link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velor::version {

enum class SectionResult {
  kFound,
  kNotElf,      // no ELF64 little-endian header
  kMalformed,   // a table or the section lies outside the file, or is absurd
  kNoSection,   // a sound file without that section
  kReadError,   // the file could not be opened or read
};

// Reads section `name` of `path` into `out` (cleared first). Sections larger
// than `max_size` count as malformed.
SectionResult ReadElfSection(const std::string& path, std::string_view name,
                             std::vector<std::uint8_t>& out,
                             std::uint64_t max_size = 1 << 20);

}  // namespace velor::version
