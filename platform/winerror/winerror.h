// Windows error numbers on Linux: the one place where errno becomes the
// number that the system passes through, and the Spanish text that a Spanish
// Windows shows for each mapped number.
#pragma once

#include <cstdint>
#include <string_view>

namespace velor::winerror {

inline constexpr std::uint32_t kFileNotFound = 2;       // ENOENT
inline constexpr std::uint32_t kPathNotFound = 3;       // ENOTDIR
inline constexpr std::uint32_t kTooManyOpenFiles = 4;   // EMFILE, ENFILE
inline constexpr std::uint32_t kAccessDenied = 5;       // EACCES, EPERM, EISDIR
inline constexpr std::uint32_t kInvalidHandle = 6;      // EBADF
inline constexpr std::uint32_t kNotEnoughMemory = 8;    // ENOMEM
inline constexpr std::uint32_t kWriteProtect = 19;      // EROFS
inline constexpr std::uint32_t kWriteFault = 29;        // EIO on write
inline constexpr std::uint32_t kReadFault = 30;         // EIO on read
inline constexpr std::uint32_t kGenFailure = 31;        // EIO elsewhere, unmapped errno
inline constexpr std::uint32_t kSharingViolation = 32;  // share-mode conflict
inline constexpr std::uint32_t kLockViolation = 33;     // lock conflict
inline constexpr std::uint32_t kFileExists = 80;        // EEXIST
inline constexpr std::uint32_t kInvalidParameter = 87;  // EINVAL
inline constexpr std::uint32_t kDiskFull = 112;         // ENOSPC, EDQUOT
inline constexpr std::uint32_t kFilenameTooLong = 206;  // ENAMETOOLONG

// What the failed call was doing; only EIO depends on it.
enum class Op { Read, Write, Other };

// The Windows number for `err` (an errno value); 0 for 0. An errno that the
// table does not list gives kGenFailure.
std::uint32_t FromErrno(int err, Op op = Op::Other);

// The Spanish system text of a mapped number, in UTF-8, without a trailing
// line break; empty for numbers that have none (kGenFailure among them).
std::string_view SystemText(std::uint32_t code);

}  // namespace velor::winerror
