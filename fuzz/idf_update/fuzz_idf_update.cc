/*
 * Plays the input as up to 200 steps of inserting, deleting, updating and walking on a three-key
 * table, and repeats each accepted change in an in-memory model. Offsets tie the two together: the
 * model files a record under the position the engine's cursor holds after the write. Walks compare
 * the keys with the model, and at the end the record count, the keys and the flushed index are
 * checked once more. A difference or a fatal diagnostic aborts the process.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "env.h"
#include "filecheck/filecheck.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_open.h"
#include "key_compare.h"
#include "record_write.h"
#include "table_model.h"
#include "tree_search.h"
#include "util/fatal.h"

namespace {

using namespace velor::engine;
using Handle = velor::engine::DbHandle;
using Env = velor::engine::DbEnvironment;
using velor::engine::testing::Record;
using velor::engine::testing::TableModel;
using velor::engine::testing::WalkKey;

// A fatal diagnostic on a sound file is an engine fault: report it loudly.
void Abort(const char* text, int) {
  std::fprintf(stderr, "fatal: %s\n", text);
  std::abort();
}

std::string g_dir;

// Record layout (32..64 bytes): [0,20) collated unique text, [20,28) chained
// text, [28,32) i32 counter.
DbFileSpec Spec() {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  // The shortest record; MakeRecord adds up to 32 more bytes, which belong to no key.
  spec.record_length = 32;
  spec.page_size = 1024;
  spec.sort_name = "spanish";
  spec.key_count = 3;
  spec.keys[0].part_count = 1;
  spec.keys[0].flags = 2;
  spec.keys[0].parts[0] = {0, 20, 0};
  spec.keys[1].part_count = 1;
  spec.keys[1].flags = 1;
  spec.keys[1].parts[0] = {20, 8, 0};
  spec.keys[2].part_count = 1;
  spec.keys[2].flags = 4;
  spec.keys[2].parts[0] = {28, 4, 2};
  return spec;
}

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  // Past the end it gives 0, so a record begun on the last input bytes is still completed. With
  // nothing left at all it is 32 bytes: one 'a', then zeros.
  std::uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

Record MakeRecord(Input& in) {
  Record r(32 + in.Byte() % 33, 0);
  // Short texts from a small alphabet (with case pairs the collation folds)
  // so that equal keys are common.
  static const char kLetters[] = "aAbBcCeE\x82\x90zZ";
  const int unique = 1 + in.Byte() % 6, group = in.Byte() % 3;
  for (int i = 0; i < unique; ++i) r[i] = static_cast<std::uint8_t>(kLetters[in.Byte() % 12]);
  // At most two of the first four letters: 1 + 4 + 16 = 21 possible texts, so equal ones soon turn
  // up.
  for (int i = 0; i < group; ++i) r[20 + i] = static_cast<std::uint8_t>(kLetters[in.Byte() % 4]);
  if (in.Byte() % 4 == 0) idf::Put32(r.data() + 28, in.Byte());  // else the counter numbers it
  for (std::size_t i = 32; i < r.size(); ++i) r[i] = in.Byte();
  return r;
}

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
  }
}

void StandOn(Handle* h, std::uint32_t offset) {
  // An empty cursor keeps the last operation's state out. Relocate then finds the offset's place
  // in the selected key, and the delete or update that follows gets nothing but the handle to work
  // from.
  h->cursor = DbCursor{};
  h->cursor.current = DtfPosition{offset, 0};
  Require(Relocate(h, h->cursor, h->selected_key) == 0, "relocate");
  h->cursor.active = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/fuzz_upd_XXXXXX";
    g_dir = mkdtemp(tmpl);
    velor::util::SetFatalHandler(true, Abort);
    NetworkMode = 0;
  }
  if (size > 4096) return 0;
  Input in{data, size};
  const std::uint32_t flags = (in.Byte() & 1) ? 10 : 9;
  const std::string idf = g_dir + "/u.idf";
  unlink((g_dir + "/u.dtf").c_str());
  Env* env = nullptr;
  // From 2 to 16 in twos: a byte of 11 gives 8.
  if (dbAllocEnv(&env, 2 + 2 * (in.Byte() % 8), 0) != 0) return 0;
  const DbFileSpec spec = Spec();
  Handle* h = dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec, flags);
  Require(h != nullptr, "create");
  TableModel model;
  for (int step = 0; in.n > 0 && step < 200; ++step) {
    const std::uint8_t op = in.Byte() % 8;
    // Ops 0..3 insert, 4 and 5 delete, 6 updates, 7 walks. An empty model turns them all into
    // inserts, which also keeps the remainder by model.size() below from dividing by zero.
    if (op < 4 || model.size() == 0) {
      Record r = MakeRecord(in);
      const std::int32_t code = dbIns(h, r.data(), static_cast<std::uint16_t>(r.size()));
      // 17780 is the one refusal accepted. The model is then left alone, so a later walk shows up
      // a key entry that the refused insert left behind.
      Require(code == 0 || code == 17780, "insert code");
      if (code == 0) {
        model.Add(h->cursor.current.offset, r);
      }
      continue;
    }
    auto it = model.records().begin();
    std::advance(it, in.Byte() % model.size());
    const std::uint32_t victim = it->first;
    if (op < 6) {
      StandOn(h, victim);
      Require(dbDel(h) == 0, "delete");
      model.Remove(victim);
    } else if (op == 6) {
      StandOn(h, victim);
      Record r = MakeRecord(in);
      const std::int32_t code = dbUpdate(h, r.data(), static_cast<std::uint16_t>(r.size()));
      Require(code == 0 || code == 17780, "update code");
      if (code == 0) {
        // The new offset is read from the cursor, as it need not be the old one. Removing comes
        // first: where the offset is unchanged, the other order would drop the new record.
        model.Remove(victim);
        model.Add(h->cursor.current.offset, r);
      }
    } else {
      idf::Header header(h->header.get());
      for (std::size_t k = 0; k < 3; ++k)
        Require(WalkKey(h, k) == model.Expected(header, k), "walk");
    }
  }
  idf::Header header(h->header.get());
  Require(header.record_count() == model.size(), "record count");
  for (std::size_t k = 0; k < 3; ++k) Require(WalkKey(h, k) == model.Expected(header, k), "walk");
  // The checker gets a path and not the handle, so changes the engine still holds in memory must
  // be written out first.
  Require(dbFlushFile(h) == 0, "flush");
  filecheck::Options options;
  options.all_indexed = true;
  filecheck::Report report = filecheck::CheckIndex(idf, options);
  if (!report.ok()) {
    std::fprintf(stderr, "%s", report.Text().c_str());
    std::abort();
  }
  dbFreeEnv(env);
  return 0;
}
