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

// Numbers that the updater produces itself (no errno maps to them).
inline constexpr std::uint32_t kBadEnvironment = 10;
inline constexpr std::uint32_t kInvalidData = 13;
inline constexpr std::uint32_t kNoMoreFiles = 18;
inline constexpr std::uint32_t kBufferOverflow = 111;
inline constexpr std::uint32_t kCallNotImplemented = 120;
inline constexpr std::uint32_t kBadPathname = 161;
inline constexpr std::uint32_t kCancelled = 1223;

// Winsock numbers of the socket calls the system makes (socket, sendto).
inline constexpr std::uint32_t kWsaAccess = 10013;           // EACCES, EPERM
inline constexpr std::uint32_t kWsaInvalid = 10022;          // EINVAL
inline constexpr std::uint32_t kWsaTooManySockets = 10024;   // EMFILE, ENFILE
inline constexpr std::uint32_t kWsaFamily = 10047;           // EAFNOSUPPORT
inline constexpr std::uint32_t kWsaNetUnreachable = 10051;   // ENETUNREACH
inline constexpr std::uint32_t kWsaNoBuffers = 10055;        // ENOBUFS, ENOMEM
inline constexpr std::uint32_t kWsaConnRefused = 10061;      // ECONNREFUSED
inline constexpr std::uint32_t kWsaHostUnreachable = 10065;  // EHOSTUNREACH

// What the failed call was doing; only EIO depends on it.
enum class Op { Read, Write, Other };

// The Windows number for `err` (an errno value); 0 for 0. An errno that the
// table does not list gives kGenFailure.
std::uint32_t FromErrno(int err, Op op = Op::Other);

// The Winsock number for `err` from a socket call; 0 for 0. An errno that
// the table does not list gives kGenFailure.
std::uint32_t SocketFromErrno(int err);

// The Spanish system text of a number the system produces (the mapped ones,
// the updater's own and the Winsock ones above), in UTF-8, without a
// trailing line break; empty for numbers that have none (kGenFailure among
// them).
std::string_view SystemText(std::uint32_t code);

// The Spanish text of a WinINet number (12001 to 12159) that the updater's
// HTTP layer produces, in UTF-8: 12002, 12004 to 12007, 12029 to 12031,
// 12037, 12038, 12040, 12045, 12152 and 12157; empty for any other.
std::string_view InternetText(std::uint32_t code);

}  // namespace velor::winerror
