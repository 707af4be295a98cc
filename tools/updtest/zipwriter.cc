/*
 * Builds a zip archive in one string, in a single pass over the entries. For each entry the data
 * is deflated or kept as is, then perhaps encrypted, and appended to the output behind its local
 * header, while the matching directory record grows in a second string. After the last entry the
 * directory is appended, followed by the end record and the comment. Offsets noted along the way
 * go to the caller's layout, if one is given.
 */
#include "zipwriter.h"

#include <zlib.h>

#include <stdexcept>

#include "zipcrypt.h"

namespace velor::updtest {
namespace {

// Low byte first, whatever the host's byte order; bits above the 16th are dropped. Through Put32,
// 0x04034b50 comes out as 50 4b 03 04, "PK" and two more bytes.
void Put16(std::string* s, std::uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string Deflate(const std::string& data, int level) {
  z_stream z{};
  // Negative window bits give a raw deflate stream; zip readers don't expect the zlib header and
  // checksum.
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // Room for the worst case, so that a single Z_FINISH call can reach the end of the stream.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries, const std::string& password,
                    const std::string& comment, ZipLayout* layout) {
  std::string out, central;
  ZipLayout where;
  // A fixed seed, carried from entry to entry: the same input always gives the same bytes.
  std::uint32_t seed = 0x2545F491u;
  for (const ZipEntry& e : entries) {
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    bool folder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
    std::string stored = folder ? "" : (e.deflate ? Deflate(e.data, e.level) : e.data);
    if (e.encrypt && !folder) {
      VelorZipKeys keys;
      velor_zip_init_keys(&keys, password.c_str());
      std::string head(12, '\0');
      for (int i = 0; i < 11; ++i) {
        seed = seed * 1103515245u + 12345u;
        head[i] = static_cast<char>(seed >> 16);
      }
      // Readers test the password on this byte. With a descriptor the local header has no CRC yet,
      // so the time's high byte stands in: 0x60 for 0x6000.
      head[11] = static_cast<char>(e.descriptor ? e.dosTime >> 8 : crc >> 24);
      // Encrypted in one run, since the keys change with each byte; the compressed size thus
      // includes these 12 bytes.
      std::string all = head + stored;
      velor_zip_encrypt(&keys, reinterpret_cast<unsigned char*>(all.data()), all.size());
      stored = all;
    }
    std::uint16_t flags = static_cast<std::uint16_t>((e.encrypt ? 1 : 0) | (e.descriptor ? 8 : 0));
    std::uint16_t method = folder || !e.deflate ? 0 : 8;
    std::uint32_t size = static_cast<std::uint32_t>(folder ? 0 : e.data.size());
    std::uint32_t csize = static_cast<std::uint32_t>(stored.size());
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    where.localHeader.push_back(out.size());
    Put32(&out, 0x04034b50);
    Put16(&out, 20);
    Put16(&out, flags);
    Put16(&out, method);
    Put16(&out, e.dosTime);
    Put16(&out, e.dosDate);
    Put32(&out, e.descriptor ? 0 : crc);
    Put32(&out, e.descriptor ? 0 : csize);
    Put32(&out, e.descriptor ? 0 : size);
    Put16(&out, static_cast<std::uint32_t>(e.name.size()));
    Put16(&out, 0);
    out += e.name;
    where.data.push_back(out.size());
    out += stored;
    if (e.descriptor) {
      Put32(&out, 0x08074b50);
      Put32(&out, crc);
      Put32(&out, csize);
      Put32(&out, size);
    }
    where.central.push_back(central.size());
    Put32(&central, 0x02014b50);
    // Host 3 is Unix, which makes readers take the mode from the attributes' high half: 0100644
    // becomes 0x81A40000.
    Put16(&central, 3 << 8 | 20);
    Put16(&central, 20);
    Put16(&central, flags);
    Put16(&central, method);
    Put16(&central, e.dosTime);
    Put16(&central, e.dosDate);
    Put32(&central, crc);
    Put32(&central, csize);
    Put32(&central, size);
    Put16(&central, static_cast<std::uint32_t>(e.name.size()));
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put32(&central, (folder ? 040755u : e.mode) << 16 | (folder ? 0x10 : 0));
    Put32(&central, offset);
    central += e.name;
  }
  std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
  // Positions so far counted from the directory's start: 51 becomes 351 when the directory begins
  // at 300.
  for (std::size_t& c : where.central) c += cdOffset;
  out += central;
  where.endRecord = out.size();
  Put32(&out, 0x06054b50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, static_cast<std::uint32_t>(entries.size()));
  Put16(&out, static_cast<std::uint32_t>(entries.size()));
  Put32(&out, static_cast<std::uint32_t>(central.size()));
  Put32(&out, cdOffset);
  Put16(&out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  if (layout) *layout = where;
  return out;
}

}  // namespace velor::updtest
