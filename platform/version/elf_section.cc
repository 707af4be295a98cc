/*
 * Finds a section by following the file's own offsets: file header, section header table, name
 * table, then the section's bytes. Each offset and size comes from the file and so is checked with
 * Inside before it is used to size a buffer or to read. Get decodes the fields, and File owns the
 * descriptor, so every early return also closes it.
 */
#include "version/elf_section.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fault/fault.h"

namespace velor::version {
namespace {

constexpr std::size_t kFileHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
// A section of this type occupies no bytes in the file, so its offset and size describe nothing
// that could be read.
constexpr std::uint32_t kNoBits = 8;
constexpr std::uint16_t kExtendedIndex = 0xFFFF;
// More sections than this is no program of ours; it bounds the table read.
constexpr std::uint64_t kMaxSections = 1 << 16;
constexpr std::uint64_t kMaxNameTable = 1 << 20;

// Starts at the last byte and shifts downwards, so the result does not depend on the host's byte
// order: the bytes 34 12 give 0x1234. At most 8 bytes fit the result.
std::uint64_t Get(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Not copyable, because two copies would close the same descriptor.
class File {
 public:
  explicit File(const std::string& path) : fd_(sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) sys::Close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool open() const { return fd_ >= 0; }
  bool Size(std::uint64_t& size) const {
    struct stat st;
    if (sys::Fstat(fd_, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  // Reads exactly `count` bytes at `offset`, retrying short reads.
  bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) const {
    std::size_t done = 0;
    // A count of 0 succeeds without any read, which is how an empty section passes.
    while (done < count) {
      ssize_t n = sys::Pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // Zero means the file ended before `count` bytes were read, which can happen if it shrank
      // after Size; it fails like an error.
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// Written as a subtraction because offset + size could wrap round for large values; the first test
// keeps the subtraction from wrapping. In a file of 100 bytes, offset 90 allows size 10 but not
// 11.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

}  // namespace

SectionResult ReadElfSection(const std::string& path, std::string_view name,
                             std::vector<std::uint8_t>& out, std::uint64_t max_size) {
  out.clear();
  File file(path);
  std::uint64_t file_size = 0;
  if (!file.open() || !file.Size(file_size)) return SectionResult::kReadError;
  if (file_size < kFileHeaderSize) return SectionResult::kNotElf;
  std::uint8_t h[kFileHeaderSize];
  if (!file.ReadAt(0, sizeof h, h)) return SectionResult::kReadError;
  if (std::memcmp(h, "\x7F" "ELF", 4) != 0 || h[4] != 2 || h[5] != 1) return SectionResult::kNotElf;

  const std::uint64_t shoff = Get(h + 0x28, 8);
  const std::uint64_t shentsize = Get(h + 0x3A, 2);
  std::uint64_t shnum = Get(h + 0x3C, 2);
  std::uint64_t shstrndx = Get(h + 0x3E, 2);
  if (shoff == 0) return SectionResult::kNoSection;
  // Only section 0's header is checked at this point, since the real section count may have to be
  // read from it.
  if (shentsize != kSectionHeaderSize || !Inside(shoff, kSectionHeaderSize, file_size))
    return SectionResult::kMalformed;
  std::uint8_t first[kSectionHeaderSize];
  if (!file.ReadAt(shoff, sizeof first, first)) return SectionResult::kReadError;
  if (shnum == 0) shnum = Get(first + 0x20, 8);
  if (shstrndx == kExtendedIndex) shstrndx = Get(first + 0x28, 4);
  // The limit on shnum comes before the multiplication: section 0 can supply any 64-bit count, and
  // a huge one would overflow the product.
  if (shnum == 0 || shnum > kMaxSections || !Inside(shoff, shnum * kSectionHeaderSize, file_size) ||
      shstrndx >= shnum)
    return SectionResult::kMalformed;

  std::vector<std::uint8_t> table(shnum * kSectionHeaderSize);
  if (!file.ReadAt(shoff, table.size(), table.data())) return SectionResult::kReadError;
  auto header = [&](std::uint64_t i) { return table.data() + i * kSectionHeaderSize; };

  const std::uint8_t* names_header = header(shstrndx);
  const std::uint64_t names_offset = Get(names_header + 0x18, 8);
  const std::uint64_t names_size = Get(names_header + 0x20, 8);
  if (Get(names_header + 4, 4) == kNoBits || names_size > kMaxNameTable ||
      !Inside(names_offset, names_size, file_size))
    return SectionResult::kMalformed;
  std::vector<std::uint8_t> names(names_size);
  if (!file.ReadAt(names_offset, names.size(), names.data())) return SectionResult::kReadError;

  // Entry 0 is the reserved null section, so the search starts at 1. The first section with the
  // right name decides the result, even when it proves malformed.
  for (std::uint64_t i = 1; i < shnum; ++i) {
    const std::uint8_t* s = header(i);
    const std::uint64_t name_at = Get(s, 4);
    if (name_at >= names.size()) continue;
    const char* n = reinterpret_cast<const char*>(names.data() + name_at);
    const std::size_t room = names.size() - name_at;
    const std::size_t len = strnlen(n, room);
    // len == room means that the name has no terminator inside the table. The comparison is of
    // whole names, so a mere prefix does not match.
    if (len == room || std::string_view(n, len) != name) continue;
    const std::uint64_t offset = Get(s + 0x18, 8);
    const std::uint64_t size = Get(s + 0x20, 8);
    if (Get(s + 4, 4) == kNoBits || size > max_size || !Inside(offset, size, file_size))
      return SectionResult::kMalformed;
    out.resize(size);
    if (!file.ReadAt(offset, out.size(), out.data())) {
      // A failed read may have filled part of the buffer; clearing it keeps `out` empty for every
      // result but kFound.
      out.clear();
      return SectionResult::kReadError;
    }
    return SectionResult::kFound;
  }
  return SectionResult::kNoSection;
}

}  // namespace velor::version
