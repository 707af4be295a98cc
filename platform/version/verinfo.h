// TVersionInfo: reads the version record of a program or library file (the
// ELF section ".velor_version", layout in version_block.h) and answers its
// fixed numbers, translation and string values. Texts are Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velor::version {

inline constexpr const char* kSectionName = ".velor_version";

// The file exists but could not be read; what() is the system's message.
class VersionInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVersionInfo {
 public:
  TVersionInfo() = default;
  ~TVersionInfo() { Clear(); }
  TVersionInfo(const TVersionInfo&) = delete;
  TVersionInfo& operator=(const TVersionInfo&) = delete;

  // Clears, then reads the record of `file_name`. False when the file does
  // not exist, has no record or a malformed one (the fields stay clear);
  // raises VersionInfoError when the file is there but a read fails.
  bool Load(const std::string& file_name);
  // Frees the block and empties every field.
  void Clear();

  std::uint32_t handle = 0;  // always 0 here
  std::vector<std::uint8_t> block;
  std::uint32_t block_size() const { return static_cast<std::uint32_t>(block.size()); }
  std::uint16_t major = 0;    // high half of the file version's MS word
  std::uint16_t minor = 0;    // low half of the file version's MS word
  std::uint32_t release = 0;  // the whole LS word
  std::array<std::uint8_t, 52> fixed_info{};
  std::uint32_t translation = 0;  // language low, code page high
  std::string language_name;      // at most 64 characters; empty when unknown

  std::string CompanyName, LegalCopyright, LegalTrademarks, Comments, InternalName,
      FileVersion, FileDescription, OriginalFilename, ProductName, ProductVersion,
      PrivateBuild, SpecialBuild;
};

// The name of a Windows language identifier, Windows-1252; empty when the
// small table does not know it.
std::string LanguageName(std::uint16_t language);

}  // namespace velor::version
