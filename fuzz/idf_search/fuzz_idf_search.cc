/*
 * Damages a sound index and then reads through it. The first call builds a table of 60 records and
 * keeps the bytes of its index; each input overwrites a stretch of a fresh copy, which is written
 * to disk, opened and driven through searches, walks and positioned reads on the four keys in
 * turn. The input serves twice, as page bytes and as the search key. A fatal diagnostic ends the
 * run for that input without a report.
 */
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bulk_loader.h"
#include "env.h"
#include "handle.h"
#include "idf_open.h"
#include "record_read.h"
#include "search_key.h"
#include "util/fatal.h"

namespace {

namespace eng = velor::engine;
using velor::engine::testing::Record;

struct FatalExit {};

void Throw(const char*, int) {
  throw FatalExit{};
}

constexpr std::uint16_t kPageSize = 1024;
// 96 + 96 + 4 + 6: the key fields of Spec laid end to end.
constexpr std::uint16_t kRecordLength = 202;

// The base table: a unique 96-byte text key, a chained collated one, a
// number and a chained date (heights 3, 3, 2, 2 with 60 records).
struct Base {
  std::string dir;
  std::string index_path;
  std::vector<std::uint8_t> image;
  std::vector<DtfPosition> positions;
};

DbFileSpec Spec() {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = kRecordLength;
  spec.page_size = kPageSize;
  spec.sort_name = "spanish";
  const DbKeyPart parts[4] = {{0, 96, 0}, {96, 96, 0}, {192, 4, 2}, {196, 6, 5}};
  const std::int16_t flags[4] = {0, 3, 0, 1};
  spec.key_count = 4;
  for (int k = 0; k < 4; ++k) {
    spec.keys[k].part_count = 1;
    spec.keys[k].flags = flags[k];
    spec.keys[k].parts[0] = parts[k];
  }
  return spec;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  std::uint8_t buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

const Base& GetBase() {
  static Base base = [] {
    Base b;
    char tmpl[] = "/tmp/fuzz_search_XXXXXX";
    b.dir = mkdtemp(tmpl);
    b.index_path = b.dir + "/s.idf";
    eng::NetworkMode = 0;
    eng::DbEnvironment* env = nullptr;
    if (eng::dbAllocEnv(&env, 8, 0) != 0) std::abort();
    std::vector<Record> records;
    for (int i = 0; i < 60; ++i) {
      // 37 shares no factor with 60, so the ids 0..59 come once each but out of order: 0, 37, 14,
      // 51 and so on.
      const int id = (i * 37) % 60;
      Record r(kRecordLength, 0);
      std::snprintf(reinterpret_cast<char*>(r.data()), 96, "K%05d", id);
      // Ids 2n and 2n + 1 get the same digits and differ in the letter's case: 6 gives "G00003"
      // and 7 gives "g00003".
      std::snprintf(reinterpret_cast<char*>(r.data() + 96), 96, "%c%05d", id % 2 ? 'g' : 'G',
                    id / 2);
      const std::int32_t number = (id - 30) * 1000;
      std::memcpy(r.data() + 192, &number, 4);
      char date[8];
      // Id 15 gives "490401". The text is made in its own buffer because its closing zero would
      // land past the record's 202 bytes.
      std::snprintf(date, sizeof date, "%02d%02d%02d", (id / 2 * 7) % 100, 1 + id % 12, 1);
      std::memcpy(r.data() + 196, date, 6);
      records.push_back(r);
    }
    b.positions = velor::engine::testing::BulkLoad(env, b.index_path, Spec(), records).positions;
    eng::dbFreeEnv(env);
    b.image = ReadAll(b.index_path);
    // Installed last: a FatalExit thrown during the build would go uncaught, as the entry point
    // calls GetBase outside its try block.
    velor::util::SetFatalHandler(true, Throw);
    return b;
  }();
  return base;
}

void Exercise(eng::DbHandle* h, const std::uint8_t* data, std::size_t size) {
  std::uint8_t buf[256];
  std::uint16_t length = 0;
  auto read = [&](std::int32_t mode) {
    return eng::dbReadRecord(h, mode, eng::ReadBuffer::Of(buf), &length, 0, 0);
  };
  const Base& base = GetBase();
  for (std::int32_t k = 0; k < 4; ++k) {
    eng::dbSelectKey(h, k);
    // 0..96, the longest key's length, then cut to the input's size: a byte of 200 gives 6. The
    // key is taken from data[0] on, so it begins with the control bytes.
    const std::int32_t key_length = size > 1 ? data[1] % 97 : 0;
    eng::dbSetKeyOpaque(h, data,
                        std::min<std::int32_t>(key_length, static_cast<std::int32_t>(size)));
    for (std::int32_t mode = 0; mode <= 5; ++mode) {
      read(mode);
      read(10);
      for (int i = 0; i < 3; ++i) read(mode % 2 ? 7 : 6);
    }
    // Walks read until the engine reports an end or an error, as callers
    // do: the engine must end them on any page bytes (the run's -timeout
    // catches one that does not).
    read(4);
    while (read(6) == 0) {
    }
    read(5);
    while (read(7) == 0) {
    }
    read(0);
    while (read(8) == 0) {
    }
    read(1);
    while (read(9) == 0) {
    }
    // Another key from the current record: a re-locate.
    eng::dbSelectKey(h, (k + 1) % 4);
    read(6);
    read(7);
    // Back to key k, since the re-locate above left its neighbour selected and the positioned
    // reads below step along the selected key.
    eng::dbSelectKey(h, k);
    for (std::size_t i = 0; i < base.positions.size(); i += 7) {
      if (eng::dbReadPositionedRecord(h, base.positions[i].offset, eng::ReadBuffer::Of(buf),
                                      &length, 0, 0) == 0) {
        read(6);
        read(7);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Base& base = GetBase();
  if (size < 2 || size > 8 * kPageSize) return 0;
  // Byte 0 names the first page overwritten (never the header); the rest of
  // the input is written from there on, within the file.
  std::vector<std::uint8_t> image = base.image;
  const std::size_t pages = image.size() / kPageSize;
  // With 20 pages, a byte of 25 gives page 1 + 25 % 19 = 7, offset 7168.
  const std::size_t start = (1 + data[0] % (pages - 1)) * kPageSize;
  // Input byte 2 lands at `start`. Bytes that would run past the end are dropped, so the file
  // keeps its length.
  for (std::size_t i = 2; i < size && start + i - 2 < image.size(); ++i)
    image[start + i - 2] = data[i];
  WriteAll(base.index_path, image);
  eng::DbEnvironment* env = nullptr;
  if (eng::dbAllocEnv(&env, 8, 0) != 0) return 0;
  try {
    eng::DbHandle* h = eng::dbOpenFile(env, base.index_path.c_str(), nullptr, nullptr, 5);
    if (h) Exercise(h, data, size);
  } catch (const FatalExit&) {
  }
  eng::dbFreeEnv(env);
  return 0;
}
