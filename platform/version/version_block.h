// The version record: one block in the Windows version-resource layout,
// read by TVersionInfo and written (at build time) by velor_version_gen.
//
// Layout. Every node is, little-endian and 32-bit aligned from the block's
// start:
//   u16 length        bytes of the whole node, children included
//   u16 value_length  bytes of the value for binary nodes (type 0), UTF-16
//                     units (terminating NUL included) for text nodes (type 1)
//   u16 type          0 binary, 1 text
//   u16 key[]         UTF-16 key, NUL-terminated
//   padding to 4      then the value, padding to 4, then the child nodes
// The root's key is "VS_VERSION_INFO" and its value the 52-byte fixed
// information (signature 0xFEEF04BD, structure version, file version MS/LS,
// product version MS/LS, flags mask, flags, OS, type, subtype, date MS/LS).
// Its children are "StringFileInfo", holding one table per translation keyed
// by eight hex digits (language then code page) whose children are the
// named strings, and "VarFileInfo", holding "Translation": an array of
// u32 entries, language in the low half, code page in the high half.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velor::version {

inline constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFixedStructVersion = 0x00010000;
inline constexpr std::size_t kFixedInfoSize = 52;
inline constexpr std::string_view kRootKey = "VS_VERSION_INFO";

// What a record says, in the program's terms (texts in UTF-8).
struct VersionRecord {
  std::uint16_t file_version[4] = {0, 0, 0, 0};     // most significant first
  std::uint16_t product_version[4] = {0, 0, 0, 0};
  bool has_translation = true;
  std::uint16_t language = 0x0C0A;   // Spanish (Spain, international sort)
  std::uint16_t code_page = 1252;
  std::vector<std::pair<std::string, std::string>> strings;  // name, value
};

// The block of `record` in the layout above.
std::vector<std::uint8_t> BuildVersionBlock(const VersionRecord& record);

// A value found by QueryValue: its bytes (a view into the block) and the
// node's type. For a text node the bytes are its UTF-16 units without the
// terminating NUL.
struct BlockValue {
  std::span<const std::uint8_t> bytes;
  bool text = false;
};

// Looks up a path of keys separated by '\' ("\" alone is the root's value,
// "\VarFileInfo\Translation", "\StringFileInfo\0C0A04E4\ProductName"); keys
// compare ignoring ASCII case. Nothing when the block is malformed anywhere
// on the way or the path is not there. The view lives as long as `block`.
std::optional<BlockValue> QueryValue(std::span<const std::uint8_t> block,
                                     std::string_view path);

// UTF-16LE units to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(std::span<const std::uint8_t> units);

}  // namespace velor::version
