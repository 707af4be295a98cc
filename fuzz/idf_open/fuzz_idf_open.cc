/*
 * Takes the input as a whole index file, opens it through the engine and reads what its header
 * leads to: the trees of its keys, then the free-page list. A fatal diagnostic becomes a
 * FatalExit, which leaves the engine and ends that input's run as an ordinary result. Page reads
 * go through one shared work page, so the walk copies or reloads what it needs after a further
 * read.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "env.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_open.h"
#include "idf_pages.h"
#include "page_cache.h"
#include "util/fatal.h"

namespace {

using namespace velor::engine;

struct FatalExit {};

void Throw(const char*, int) {
  throw FatalExit{};
}

std::string g_dir;

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

struct Walker {
  velor::engine::DbHandle* h;
  std::set<std::uint16_t> seen;

  // The pointer is into work page 0 and holds good until the next Load, which puts another page in
  // the same place.
  std::uint8_t* Load(std::uint16_t page) {
    WorkPage& w = h->env->work_pages[0];
    w.page = page;
    GetPage(h, w);
    return w.data;
  }
  void Tree(idf::KeyDesc key, std::uint16_t page, int level) {
    // A page is walked once per key, so links that form a loop or share a child end here.
    if (!seen.insert(page).second) return;
    if (level == 1) {
      idf::LeafView leaf({h, page}, key, Load(page));
      for (std::uint16_t i = 0; i < leaf.count(); ++i) {
        if (key.chained()) {
          idf::ChainRef ref = leaf.chain(i);
          std::uint8_t* set_bytes = Load(ref.page);
          idf::SetPageView set({h, ref.page}, key, set_bytes);
          set.item(ref.item);
          // The set page bytes may be reused by the next Load: reload the leaf.
          leaf = idf::LeafView({h, page}, key, Load(page));
        } else {
          leaf.position(i);
        }
      }
      return;
    }
    idf::InternalView node({h, page}, key, Load(page));
    const std::uint16_t count = node.count();
    // The links are copied out first, since the recursion loads over this node's page. A count of
    // 2000 from a bad page is cut to the 1024 entries that fit.
    std::uint16_t children[4096 / 4];
    for (std::uint16_t i = 0; i < count && i < 1024; ++i) children[i] = node.child(i);
    for (std::uint16_t i = 0; i < count && i < 1024; ++i) Tree(key, children[i], level - 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/fuzz_idf_XXXXXX";
    g_dir = mkdtemp(tmpl);
    static const std::uint8_t table[1024] = {};
    WriteFile(g_dir + "/a.dtf", table, sizeof table);
    velor::util::SetFatalHandler(true, Throw);
    NetworkMode = 0;
  }
  if (size > 64 * 4096) return 0;
  const std::string path = g_dir + "/a.idf";
  WriteFile(path, data, size);
  velor::engine::DbEnvironment* env = nullptr;
  if (dbAllocEnv(&env, 8, 0) != 0) return 0;
  try {
    velor::engine::DbHandle* h = dbOpenFile(env, path.c_str(), nullptr, nullptr, 5);
    if (h) {
      DbFileSpec spec;
      dbGetFileSpec(h, &spec);
      idf::Header header(h->header.get());
      Walker walker{h, {}};
      for (std::size_t k = 0; k < header.key_count(); ++k) {
        idf::KeyDesc key = header.key(k);
        // Levels count down to the leaves at 1, so a height of 0 would never reach them; the limit
        // of 4 bounds the recursion.
        if (key.height() >= 1 && key.height() <= 4 && key.root() != 0) {
          walker.seen.clear();
          walker.Tree(key, idf::CheckedPageLink({h, 0}, key.root(), "root"), key.height());
        }
      }
      // The free-page list, bounded by the page count.
      std::uint16_t free = idf::CheckedFreeHead(h);
      for (int steps = 0; free != 0 && steps < header.page_count(); ++steps)
        free = idf::FreePageNext({h, free}, walker.Load(free));
    }
  } catch (const FatalExit&) {
  }
  dbFreeEnv(env);
  return 0;
}
