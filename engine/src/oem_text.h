// Constant code page 850 texts written as UTF-8 source literals: OEM_TEXT("Tamaño")
// is a `const char*` to static NUL-terminated cp850 bytes made at compile time.
#pragma once

#include "codepage/codepage.h"

namespace velor::engine::detail {
template <auto L>
inline constexpr auto kStoredText = L;
}  // namespace velor::engine::detail

#define OEM_TEXT(utf8) (::velor::engine::detail::kStoredText<::velor::codepage::Oem(utf8)>.c_str())
