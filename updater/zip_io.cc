#include "zip_io.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "fault/fault.h"
#include "log.h"
#include "winerror/winerror.h"
#include "zip_entry.h"

namespace velor::updater {
namespace {

// Bytes read ahead at once. minizip reads an archive's headers field by
// field (one to four bytes a call); served from memory, a 2,000-entry
// listing costs a few reads instead of hundreds of thousands. There are
// two windows, so that walking the central directory at the archive's end
// and reading the entries at its start do not throw each other out.
constexpr std::size_t kReadAhead = 65536;

// Part of the file read ahead: `length` bytes from `at`.
struct Window {
  std::unique_ptr<unsigned char[]> bytes;  // allocated at its first use
  ZPOS64_T at = 0;
  std::size_t length = 0;
  bool Holds(ZPOS64_T pos) const { return pos >= at && pos < at + length; }
};

// One open file of a table: its descriptor, our position, the last error
// (a Windows number), and what was read ahead.
struct FdRecord {
  int fd = -1;
  bool owned = false;  // closed with the record
  ZPOS64_T pos = 0;
  ZPOS64_T end = UINT64_MAX;  // the file ends here for the table's user
  int error = 0;
  ZipIo* io = nullptr;  // the table's, told of every failure
  Window windows[2];
  int recent = 0;  // the window used last
};

// Keeps the failure of `what` (errno `err`, mapped for `op`) as its
// Windows number in the record and the table's ZipIo, and logs it.
void Fail(FdRecord* r, ZipIo* io, const char* what, int err, winerror::Op op) {
  int code = static_cast<int>(winerror::FromErrno(err, op));
  if (r) r->error = code;
  if (io) io->error = code;
  XLogPrint(2, "%s: Error. Codigo: %d.\r\n", what, code);
}

// Reads at r->pos straight into `buf`: the bytes read, short at the end of
// the file (or its visible end) or on an error (kept in the record).
uLong ReadAt(FdRecord* r, unsigned char* buf, uLong size) {
  if (r->pos >= r->end) return 0;
  if (size > r->end - r->pos) size = static_cast<uLong>(r->end - r->pos);
  uLong done = 0;
  while (done < size) {
    ssize_t n = sys::Pread(r->fd, buf + done, size - done, static_cast<off_t>(r->pos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(r, r->io, "fd_read_file_func", errno, winerror::Op::Read);
      break;
    }
    if (n == 0) break;  // the end of the file is no error
    done += static_cast<uLong>(n);
    r->pos += static_cast<ZPOS64_T>(n);
  }
  return done;
}

// A new record for `fd` of the table whose ZipIo is `opaque`.
FdRecord* NewRecord(voidpf opaque, int fd, bool owned) {
  auto* r = new (std::nothrow) FdRecord;
  if (!r) {
    XLogPrint(2, "fd_open_file_func: No hay memoria.\r\n");
    if (auto* io = static_cast<ZipIo*>(opaque)) io->error = static_cast<int>(winerror::kNotEnoughMemory);
    return nullptr;
  }
  r->fd = fd;
  r->owned = owned;
  r->io = static_cast<ZipIo*>(opaque);
  if (r->io) r->end = r->io->visibleEnd;
  return r;
}

voidpf OpenByName(voidpf opaque, const void* name, int mode) {
  int flags = O_CLOEXEC;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
    flags |= O_RDONLY;
  else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
    flags |= O_RDWR;
  else
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  int fd = sys::Open(static_cast<const char*>(name), flags, 0644);
  if (fd < 0) {
    Fail(nullptr, static_cast<ZipIo*>(opaque), "fd_open_file_func", errno, winerror::Op::Other);
    return nullptr;
  }
  FdRecord* r = NewRecord(opaque, fd, true);
  if (!r) sys::Close(fd);
  return r;
}

voidpf OpenOverFd(voidpf opaque, const void* name, int) {
  if (!name) return nullptr;
  return NewRecord(opaque, *static_cast<const int*>(name), false);
}

uLong ReadFn(voidpf, voidpf stream, void* buf, uLong size) {
  auto* r = static_cast<FdRecord*>(stream);
  auto* out = static_cast<unsigned char*>(buf);
  uLong done = 0;
  while (done < size) {
    int w = r->windows[0].Holds(r->pos) ? 0 : r->windows[1].Holds(r->pos) ? 1 : -1;
    if (w >= 0) {
      Window& win = r->windows[w];
      r->recent = w;
      std::size_t at = static_cast<std::size_t>(r->pos - win.at);
      std::size_t n = win.length - at;
      if (n > size - done) n = size - done;
      std::memcpy(out + done, win.bytes.get() + at, n);
      done += static_cast<uLong>(n);
      r->pos += n;
      continue;
    }
    if (size - done >= kReadAhead) return done + ReadAt(r, out + done, size - done);
    Window& win = r->windows[1 - r->recent];  // the one used longer ago
    if (!win.bytes) win.bytes.reset(new (std::nothrow) unsigned char[kReadAhead]);
    if (!win.bytes) return done + ReadAt(r, out + done, size - done);
    ZPOS64_T at = r->pos;
    win.length = 0;
    win.length = ReadAt(r, win.bytes.get(), kReadAhead);
    win.at = at;
    r->pos = at;
    if (win.length == 0) break;
  }
  return done;
}

uLong WriteFn(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* r = static_cast<FdRecord*>(stream);
  r->windows[0].length = r->windows[1].length = 0;  // what is written may have been read ahead
  uLong done = 0;
  while (done < size) {
    ssize_t n = sys::Pwrite(r->fd, static_cast<const char*>(buf) + done, size - done,
                            static_cast<off_t>(r->pos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(r, r->io, "fd_write_file_func", n < 0 ? errno : EIO, winerror::Op::Write);
      break;
    }
    done += static_cast<uLong>(n);
    r->pos += static_cast<ZPOS64_T>(n);
  }
  return done;
}

ZPOS64_T TellFn(voidpf, voidpf stream) { return static_cast<FdRecord*>(stream)->pos; }

long SeekFn(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* r = static_cast<FdRecord*>(stream);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      r->pos = offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      r->pos += offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_END: {
      struct stat st {};
      if (sys::Fstat(r->fd, &st) != 0) {
        Fail(r, r->io, "fd_seek_file_func", errno, winerror::Op::Other);
        return -1;
      }
      ZPOS64_T size = static_cast<ZPOS64_T>(st.st_size);
      r->pos = (size < r->end ? size : r->end) + offset;
      return 0;
    }
    default:
      return -1;
  }
}

int CloseFn(voidpf, voidpf stream) {
  auto* r = static_cast<FdRecord*>(stream);
  int rc = 0;
  if (r->owned && sys::Close(r->fd) != 0) rc = -1;
  delete r;
  return rc;
}

int ErrorFn(voidpf, voidpf stream) {
  return stream ? static_cast<FdRecord*>(stream)->error : -1;
}

void FillCommon(zlib_filefunc64_def* t, ZipIo* io) {
  t->zread_file = ReadFn;
  t->zwrite_file = WriteFn;
  t->ztell64_file = TellFn;
  t->zseek64_file = SeekFn;
  t->zclose_file = CloseFn;
  t->zerror_file = ErrorFn;
  t->opaque = io;
}

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The end-of-central-directory record: fixed part and the longest comment.
constexpr ZPOS64_T kEndRecordSize = 22;
constexpr ZPOS64_T kMaxComment = 0xFFFF;

// Finds the end-of-central-directory record and checks it: 0 with *end the
// offset just behind its fixed part, -1 or -103.
int CheckEndRecord(zlib_filefunc64_def* t, voidpf stream, ZPOS64_T* end) {
  if (t->zseek64_file(t->opaque, stream, 0, ZLIB_FILEFUNC_SEEK_END) != 0) return kZipFileError;
  ZPOS64_T size = t->ztell64_file(t->opaque, stream);
  if (size < kEndRecordSize) return kZipFileError;
  ZPOS64_T back = size < kMaxComment + kEndRecordSize ? size : kMaxComment + kEndRecordSize;
  std::vector<unsigned char> tail(static_cast<std::size_t>(back));
  if (t->zseek64_file(t->opaque, stream, size - back, ZLIB_FILEFUNC_SEEK_SET) != 0 ||
      t->zread_file(t->opaque, stream, tail.data(), static_cast<uLong>(back)) != back)
    return kZipFileError;
  for (std::size_t i = tail.size() - 22 + 1; i-- > 0;) {
    const unsigned char* e = tail.data() + i;
    if (Le32(e) != 0x06054b50) continue;
    ZPOS64_T at = size - back + i;
    *end = at + kEndRecordSize;
    std::uint16_t disk = Le16(e + 4), cdDisk = Le16(e + 6);
    std::uint16_t here = Le16(e + 8), total = Le16(e + 10);
    std::uint32_t cdSize = Le32(e + 12), cdOffset = Le32(e + 16);
    bool zip64 = here == 0xFFFF || total == 0xFFFF || cdSize == 0xFFFFFFFFu ||
                 cdOffset == 0xFFFFFFFFu;
    if (zip64) return 0;  // minizip checks the zip64 records itself
    if (disk != 0 || cdDisk != 0 || here != total) return kZipBadArchive;
    if (static_cast<ZPOS64_T>(cdOffset) + cdSize > at) return kZipBadArchive;
    if (total == 0) return kZipBadArchive;  // nothing to install
    return 0;
  }
  return kZipFileError;
}

}  // namespace

void fill_fd_filefunc_by_name(zlib_filefunc64_def* table, ZipIo* io) {
  FillCommon(table, io);
  table->zopen64_file = OpenByName;
}

void fill_fd_filefunc_over_fd(zlib_filefunc64_def* table, ZipIo* io) {
  FillCommon(table, io);
  table->zopen64_file = OpenOverFd;
}

unzFile unzOpen2Ex(const void* name, zlib_filefunc64_def* table, int* error) {
  auto* io = static_cast<ZipIo*>(table->opaque);
  if (!io) {
    *error = kZipBadParameter;
    return nullptr;
  }
  *error = 0;
  io->error = 0;
  io->visibleEnd = UINT64_MAX;
  voidpf stream = table->zopen64_file(table->opaque, name,
                                      ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  ZPOS64_T end = 0;
  int code = stream ? CheckEndRecord(table, stream, &end) : kZipFileError;
  if (stream) table->zclose_file(table->opaque, stream);
  if (code == kZipFileError && io->error != 0) code = io->error;
  if (code != 0) {
    *error = code;
    return nullptr;
  }
  io->visibleEnd = end;
  unzFile reader = unzOpen2_64(name, table);
  io->visibleEnd = UINT64_MAX;
  if (!reader) *error = io->error != 0 ? io->error : kZipBadArchive;
  return reader;
}

zipFile zipOpen2Ex(const void* name, int append, const char** globalComment,
                   zlib_filefunc64_def* table, int* error) {
  auto* io = static_cast<ZipIo*>(table->opaque);
  if (io) io->error = 0;
  *error = 0;
  zipFile writer = zipOpen2_64(name, append, globalComment, table);
  if (!writer) {
    if (io && io->error != 0)
      *error = io->error;
    else
      *error = append == APPEND_STATUS_ADDINZIP ? kZipBadArchive : kZipFileError;
  }
  return writer;
}


}  // namespace velor::updater
