// The page cache, page I/O failures and the header's write and reload.
#include "page_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "codes.h"
#include "filecheck/testing.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_pages.h"
#include "idf_support.h"

namespace velor::engine::testing {
namespace {
namespace fault = velor::fault;

class CacheTest : public IdfTest {
 protected:
  void SetUp() override {
    fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(dbAllocEnv(&env_, 4, 0), 0);
  }
  // An index file of `pages` pages, page n filled with byte n.
  DbHandle* OpenWithPages(int pages, std::uint32_t flags, const std::string& name = "a.idf") {
    std::string p = Create(TwoKeySpec(1024), 0, name);
    auto bytes = ReadBytes(p);
    idf::Header(bytes.data()).set_page_count(static_cast<std::uint16_t>(pages));
    for (int n = 1; n < pages; ++n) bytes.insert(bytes.end(), 1024, static_cast<std::uint8_t>(n));
    WriteBytes(p, bytes);
    DbHandle* h = Open(p, flags);
    EXPECT_NE(h, nullptr);
    return h;
  }
  std::uint8_t Get(DbHandle* h, std::uint16_t page) {
    WorkPage& w = env_->work_pages[0];
    w.page = page;
    GetPage(h, w);
    return w.data[0];
  }
  void Put(DbHandle* h, std::uint16_t page, std::uint8_t fill) {
    WorkPage& w = env_->work_pages[1];
    w.page = page;
    std::memset(w.data, fill, 1024);
    PutPage(h, w);
  }
  // Puts page `page` as a free page whose link names `next`.
  void PutFree(DbHandle* h, std::uint16_t page, std::uint16_t next) {
    WorkPage& w = env_->work_pages[1];
    w.page = page;
    std::memset(w.data, 0, 1024);
    idf::Put16(w.data, next);
    PutPage(h, w);
  }
  // Pages of each list, head first.
  std::vector<int> List(const CacheList& list) {
    std::vector<int> pages;
    for (CacheNode* n = list.head; n; n = n->next) pages.push_back(n->page);
    return pages;
  }
};

TEST_F(CacheTest, TwoListPolicyWithFourSlots) {
  DbHandle* h = OpenWithPages(8, 5);
  for (int p : {1, 2, 1, 3}) EXPECT_EQ(Get(h, static_cast<std::uint16_t>(p)), p);
  EXPECT_EQ(List(env_->protected_list), std::vector<int>{1});
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{3, 2}));
  Get(h, 4);
  Get(h, 5);
  EXPECT_EQ(List(env_->protected_list), std::vector<int>{1});
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{5, 4}));
  std::int32_t slots;
  std::uint32_t hits, misses;
  dbGetCacheStats(env_, &slots, &hits, &misses);
  EXPECT_EQ(hits, 1u);
  EXPECT_EQ(misses, 5u);
  // Promotion of 5 fills the protected list (2 = its maximum): its tail, 1,
  // drops back to the head of probation.
  Get(h, 5);
  EXPECT_EQ(List(env_->protected_list), std::vector<int>{5});
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{1, 4}));
  // A protected hit moves to its head; a probation hit promotes and demotes.
  Get(h, 4);
  EXPECT_EQ(List(env_->protected_list), std::vector<int>{4});
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{5, 1}));
  Get(h, 6);  // probation full: its tail 1 is evicted
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{6, 5}));
  Get(h, 1);
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{1, 6}));
  dbGetCacheStats(env_, &slots, &hits, &misses);
  EXPECT_EQ(hits, 3u);
  EXPECT_EQ(misses, 7u);
  EXPECT_EQ(env_->protected_list.count + env_->probation_list.count, 3);
}

TEST_F(CacheTest, NodesAreKeyedByHandleAndPage) {
  DbHandle* a = OpenWithPages(4, 9);
  std::string p = Path("a.idf");
  // A second handle of the same file in the same environment (shared read).
  dbCloseFile(a);
  a = Open(p, 5);
  DbHandle* b = Open(p, 5);
  Get(a, 1);
  Get(b, 1);
  std::uint32_t hits, misses;
  dbGetCacheStats(env_, nullptr, &hits, &misses);
  EXPECT_EQ(hits, 0u);
  EXPECT_EQ(misses, 2u);
  // The header page never enters the cache.
  for (const CacheNode& n : env_->nodes) EXPECT_NE(n.page, 0);
}

TEST_F(CacheTest, ExclusiveWritesBackSharedWritesThrough) {
  DbHandle* h = OpenWithPages(4, 9);
  fault::Reset();
  Put(h, 1, 0xA1);
  Put(h, 2, 0xA2);
  Put(h, 1, 0xB1);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 0);
  EXPECT_EQ(Get(h, 1), 0xB1);
  auto bytes = ReadBytes(Path("a.idf"));
  EXPECT_EQ(bytes[1024], 1);  // still the file's own
  FlushPages(h);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 2);
  FlushPages(h);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 2);  // clean now
  bytes = ReadBytes(Path("a.idf"));
  EXPECT_EQ(bytes[1024], 0xB1);
  EXPECT_EQ(bytes[2048], 0xA2);
  // Dropping without writing (the clear) loses the change.
  Put(h, 3, 0xC3);
  DropPages(h, false);
  EXPECT_EQ(ReadBytes(Path("a.idf"))[3072], 3);
  // Eviction writes a dirty page: five pages through four slots.
  Put(h, 1, 0xD1);
  for (std::uint16_t p : {2, 3, 2, 3, 2, 3}) Get(h, p);
  Put(h, 2, 0xD2);
  dbCloseFile(h);
  bytes = ReadBytes(Path("a.idf"));
  EXPECT_EQ(bytes[1024], 0xD1);
  EXPECT_EQ(bytes[2048], 0xD2);

  DbHandle* s = OpenWithPages(4, 10, "s.idf");
  fault::Reset();
  Put(s, 1, 0xE1);
  Put(s, 1, 0xE2);
  Put(s, 2, 0xE3);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 3);
  EXPECT_EQ(ReadBytes(Path("s.idf"))[1024], 0xE2);
  DropPages(s);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 3);
  for (const CacheNode& n : env_->nodes) EXPECT_EQ(n.owner, nullptr);
}

TEST_F(CacheTest, HeaderWriteAndReload) {
  DbHandle* h = OpenWithPages(4, 10);
  h->cursor.path_valid = true;
  h->header_dirty = true;
  WriteHeader(h);
  EXPECT_EQ(h->change_counter, 1);
  EXPECT_FALSE(h->header_dirty);
  EXPECT_FALSE(h->cursor.path_valid);
  auto bytes = ReadBytes(Path("a.idf"));
  EXPECT_EQ(idf::Header(bytes.data()).change_counter(), 1);
  EXPECT_EQ(bytes.size(), 4096u);
  // Unchanged counter: the pages stay.
  Get(h, 1);
  h->cursor.path_valid = true;
  EXPECT_EQ(ReloadHeader(h), 0);
  EXPECT_TRUE(h->cursor.path_valid);
  EXPECT_EQ(env_->probation_list.count, 1);
  // Another writer's header write: pages dropped, path invalid.
  idf::Header(bytes.data()).set_change_counter(7);
  idf::Header(bytes.data()).set_record_count(42);
  WriteBytes(Path("a.idf"), bytes);
  EXPECT_EQ(ReloadHeader(h), 0);
  EXPECT_EQ(h->change_counter, 7);
  EXPECT_EQ(idf::Header(h->header.get()).record_count(), 42u);
  EXPECT_FALSE(h->cursor.path_valid);
  EXPECT_EQ(env_->probation_list.count, 0);
  // A damaged header changes nothing.
  auto damaged = bytes;
  damaged[idf::kOffKeyCount] = 0;
  idf::Header(damaged.data()).set_change_counter(9);
  WriteBytes(Path("a.idf"), damaged);
  EXPECT_EQ(ReloadHeader(h), kDbIdfDamaged);
  EXPECT_EQ(h->change_counter, 7);
  EXPECT_EQ(idf::Header(h->header.get()).key_count(), 2);
}

TEST_F(CacheTest, PageIoFailuresAreFatal) {
  DbHandle* h = OpenWithPages(4, 9);
  struct Case {
    bool write;
    int err;
    std::size_t short_bytes;  // the first call moves this many, the next none
    const char* message;
  };
  const Case cases[] = {
      {false, EIO, 0, "a.idf: ReadPage: Error leyendo pag 2\n\nError 30: "},
      {false, 0, 0, "a.idf: ReadPage: Error leyendo pag 2\n\nLeyendo al final del Archivo"},
      {false, 0, 100, "a.idf: ReadPage: Tama.+o incorrecto leyendo pag 2\n\nError: Archivo IDF"},
      {true, EIO, 0, "a.idf: WritePage: Error escribiendo pag 2\nError 29: "},
      {true, 0, 100, "a.idf: WritePage: Disco lleno salvando pag 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          if (c.err)
            fault::FailNth(c.write ? fault::Op::kWrite : fault::Op::kRead, 1, c.err, 0);
          else {
            const fault::Op op = c.write ? fault::Op::kWrite : fault::Op::kRead;
            fault::ShortNth(op, 1, c.short_bytes);
            fault::ShortNth(op, 2, 0);
          }
          WorkPage& w = env_->work_pages[0];
          w.page = 2;
          if (c.write)
            WritePage(h, 2, w.data);
          else
            ReadPage(h, 2, w.data);
        },
        ::testing::ExitedWithCode(34), c.message);
  }
  // The empty read: a page past the end of the file.
  EXPECT_EXIT(
      {
        WorkPage& w = env_->work_pages[0];
        ReadPage(h, 9, w.data);
      },
      ::testing::ExitedWithCode(34), "pag 9\n\nLeyendo al final del Archivo");
}

// dbFlushFile and the temporary close write an exclusive handle out: the
// dirty header (counter + 1), then its dirty pages; the flush also syncs both
// files. What they leave is a sound file.
TEST_F(CacheTest, FlushAndTemporaryCloseWriteTheHandleOut) {
  dbFreeEnv(env_);
  ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);
  const std::string path = Create(TwoKeySpec(1024));
  DbHandle* h = Open(path, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  ASSERT_NE(h, nullptr);
  fault::Scope scope;
  idf::Header header(h->header.get());
  PutFree(h, 1, 2);
  PutFree(h, 2, 0);
  header.set_page_count(3);
  header.set_free_list(1);
  header.set_free_count(2);
  h->header_dirty = true;
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 0);
  EXPECT_EQ(ReadBytes(path).size(), 1024u);
  EXPECT_EQ(dbFlushFile(h), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 3);
  EXPECT_EQ(fault::Calls(fault::Op::kSync), 2);  // index and data file
  for (const CacheNode& n : env_->nodes) EXPECT_NE(n.owner, h);
  EXPECT_FALSE(h->header_dirty);
  auto bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 3072u);
  EXPECT_EQ(idf::Header(bytes.data()).change_counter(), 1);
  EXPECT_EQ(idf::Get16(bytes.data() + 1024), 2);
  EXPECT_FILES_SOUND({path});

  PutFree(h, 2, 1);
  PutFree(h, 1, 0);
  header.set_free_list(2);
  h->header_dirty = true;
  EXPECT_EQ(dbTempCloseFile(h), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 6);
  bytes = ReadBytes(path);
  EXPECT_EQ(idf::Header(bytes.data()).change_counter(), 2);
  EXPECT_EQ(idf::Header(bytes.data()).free_list(), 2);
  EXPECT_EQ(idf::Get16(bytes.data() + 2048), 1);
  EXPECT_FILES_SOUND({path});
  // A handle that is not open has nothing to write and is not reopened.
  EXPECT_EQ(dbFlushFile(h), 0);
  EXPECT_FALSE(h->open);
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 6);
  EXPECT_EQ(dbCloseFile(h), 0);
  EXPECT_FILES_SOUND({path});
}

// Exclusive handles write back: a write-out writes the dirty pages, then the
// dirty header. When one of those writes fails the process ends on the fatal
// path, and the file holds the previous write-out's state with the writes
// made before the failure on top: whole pages, old or new, which the
// independent checker names as damage unless none had been written yet.
TEST_F(CacheTest, FailedWriteOutLeavesWholePagesAndTheCheckerNamesTheDamage) {
  dbFreeEnv(env_);
  ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);  // room for every page: no eviction
  const std::string path = Create(TwoKeySpec(1024));
  DbHandle* h = Open(path, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  ASSERT_NE(h, nullptr);
  idf::Header header(h->header.get());
  auto put_free = [&](std::uint16_t page, std::uint16_t next) { PutFree(h, page, next); };
  // Last write-out: three free pages listed 1, 2, 3.
  put_free(1, 2);
  put_free(2, 3);
  put_free(3, 0);
  header.set_page_count(4);
  header.set_free_list(1);
  header.set_free_count(3);
  h->header_dirty = true;
  WriteOut(h);
  const std::vector<std::uint8_t> before = ReadBytes(path);
  ASSERT_EQ(before.size(), 4096u);
  ASSERT_FILES_SOUND({path});

  // Pending in the cache: the same pages listed 3, 2, 1. Every mix of the two
  // lists is broken (a cycle, or a list shorter than its count).
  put_free(3, 2);
  put_free(2, 1);
  put_free(1, 0);
  header.set_free_list(3);
  h->header_dirty = true;

  // The k-th write of the write-out fails in a child; the parent puts the
  // previous state back before each run. The run where no write fails gives
  // the new state.
  auto run = [&](int failing_write) {
    WriteBytes(path, before);
    return RunWithFailingWrite(failing_write, [&] {
      WriteOut(h);
      return 0;
    });
  };
  int writes = 0;
  std::vector<std::vector<std::uint8_t>> files;
  for (int k = 1; k <= 8; ++k) {
    int status = run(k);
    ASSERT_TRUE(WIFEXITED(status));
    files.push_back(ReadBytes(path));
    if (WEXITSTATUS(status) == 0) break;
    EXPECT_EQ(WEXITSTATUS(status), 34) << "write " << k;
    ++writes;
  }
  ASSERT_EQ(writes, 4);  // three pages and the header
  const std::vector<std::uint8_t>& after = files.back();
  EXPECT_FILES_SOUND({path});
  EXPECT_EQ(files.front(), before);  // the first write failed: nothing changed

  std::vector<int> new_pages_before;  // pages already new after the earlier failures
  for (int k = 0; k < writes; ++k) {
    const std::vector<std::uint8_t>& f = files[static_cast<std::size_t>(k)];
    ASSERT_EQ(f.size(), 4096u);
    std::vector<int> new_pages;
    for (int p = 0; p < 4; ++p) {
      auto at = [p](const std::vector<std::uint8_t>& v) {
        return std::vector<std::uint8_t>(v.begin() + p * 1024, v.begin() + (p + 1) * 1024);
      };
      const bool old_page = at(f) == at(before);
      const bool new_page = at(f) == at(after);
      EXPECT_TRUE(old_page || new_page) << "page " << p << " torn after write " << k + 1;
      if (new_page && !old_page) new_pages.push_back(p);
    }
    // Writes land in one order: each failure keeps the pages of the earlier
    // ones, and adds exactly the one write before it.
    EXPECT_EQ(new_pages.size(), static_cast<std::size_t>(k)) << "failing write " << k + 1;
    for (int p : new_pages_before)
      EXPECT_NE(std::find(new_pages.begin(), new_pages.end(), p), new_pages.end());
    new_pages_before = new_pages;
    if (k > 0) {
      WriteBytes(path, f);
      filecheck::Report report = filecheck::CheckIndex(path, filecheck::TestOptions());
      EXPECT_FALSE(report.ok()) << "failing write " << k + 1;
      EXPECT_GT(
          report.Count(filecheck::Kind::kFreeList) + report.Count(filecheck::Kind::kLeakedPage), 0u)
          << report.Text();
    }
  }
}

TEST_F(CacheTest, CheckedViewsRefuseDamagedPages) {
  DbHandle* h = OpenWithPages(4, 9);
  idf::KeyDesc plain = idf::Header(h->header.get()).key(0);
  idf::KeyDesc chained = idf::Header(h->header.get()).key(1);
  std::uint8_t page[kPageBufferSize] = {};
  idf::PageContext ctx{h, 2};
  idf::Put16(page, 1);
  idf::Put16(page + 2, 3);
  EXPECT_EQ(idf::InternalView(ctx, plain, page).child(0), 3);
  idf::Put16(page + 2, 4);  // the page count
  EXPECT_EXIT(idf::InternalView(ctx, plain, page).child(0), ::testing::ExitedWithCode(34),
              "a.idf: p.+gina 2: ");
  idf::Put16(page, 0);
  EXPECT_EXIT(idf::InternalView(ctx, plain, page), ::testing::ExitedWithCode(34), "a.idf");
  idf::Put16(page, 46);
  EXPECT_EXIT(idf::InternalView(ctx, plain, page), ::testing::ExitedWithCode(34), "a.idf");
  idf::Put16(page, 39);
  EXPECT_EQ(idf::LeafView(ctx, plain, page).count(), 39);
  idf::Put16(page, 40);
  EXPECT_EXIT(idf::LeafView(ctx, plain, page), ::testing::ExitedWithCode(34), "a.idf");
  // Chained leaf: set page and item checked.
  std::memset(page, 0, sizeof page);
  idf::Put16(page, 1);
  idf::Put16(page + 2 + 4, 3);
  idf::Put16(page + 2 + 6, 71);
  EXPECT_EQ(idf::LeafView(ctx, chained, page).chain(0).item, 71);
  idf::Put16(page + 2 + 6, 72);
  EXPECT_EXIT(idf::LeafView(ctx, chained, page).chain(0), ::testing::ExitedWithCode(34), "a.idf");
  idf::Put16(page + 2 + 6, 0);
  idf::Put16(page + 2 + 4, 0);
  EXPECT_EXIT(idf::LeafView(ctx, chained, page).chain(0), ::testing::ExitedWithCode(34), "a.idf");
  // Set page: free count and items.
  std::memset(page, 0, sizeof page);
  idf::Put16(page + 2, 72);
  idf::SetPageView set(ctx, chained, page);
  EXPECT_EQ(set.items(), 72);
  EXPECT_EXIT(set.item(72), ::testing::ExitedWithCode(34), "a.idf");
  EXPECT_EXIT(set.item(0), ::testing::ExitedWithCode(34), "a.idf");  // links of 0
  idf::Put16(page + 2, 73);
  EXPECT_EXIT(idf::SetPageView(ctx, chained, page), ::testing::ExitedWithCode(34), "a.idf");
  EXPECT_EXIT(idf::SetPageView(ctx, plain, page), ::testing::ExitedWithCode(34), "a.idf");
  // Free list: a count without a head would hand out page 0.
  idf::Header(h->header.get()).set_free_count(1);
  EXPECT_EXIT(idf::CheckedFreeHead(h), ::testing::ExitedWithCode(34), "a.idf");
  idf::Header(h->header.get()).set_free_list(2);
  EXPECT_EQ(idf::CheckedFreeHead(h), 2);
  idf::Put16(page, 9);
  EXPECT_EXIT(idf::FreePageNext(ctx, page), ::testing::ExitedWithCode(34), "a.idf");
}


TEST_F(CacheTest, ViewsOnMissesAndHitsGiveThePageAndCountLikeGets) {
  // Eight pages through four slots, in an order that evicts from both lists:
  // every view shows the page's own bytes, misses are read straight into
  // the node that keeps them.
  DbHandle* h = OpenWithPages(9, 5);
  int views = 0;
  for (int round = 0; round < 3; ++round)
    for (int p : {1, 2, 1, 3, 4, 5, 2, 6, 7, 8, 1, 8}) {
      const std::uint8_t* bytes = ViewPage(h, static_cast<std::uint16_t>(p));
      ++views;
      EXPECT_TRUE(std::all_of(bytes, bytes + 1024, [p](std::uint8_t b) { return b == p; }))
          << "page " << p;
      const CacheNode* node = nullptr;
      for (const CacheNode& n : env_->nodes)
        if (n.owner == h && n.page == p) node = &n;
      ASSERT_NE(node, nullptr) << "page " << p;
      EXPECT_EQ(bytes, node->buffer.get());
    }
  std::uint32_t hits, misses;
  dbGetCacheStats(env_, nullptr, &hits, &misses);
  EXPECT_EQ(hits + misses, static_cast<std::uint32_t>(views));
  EXPECT_GT(misses, 8u);  // pages came back after their eviction
}

// Indexes of the slots that have their node so far, each with its buffer.
std::vector<int> MadeSlots(const DbEnvironment* env) {
  std::vector<int> out;
  for (const CacheNode& n : env->nodes) {
    EXPECT_NE(n.buffer, nullptr) << "node " << n.index;
    out.push_back(n.index);
  }
  return out;
}

std::vector<int> Upto(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(i);
  return out;
}

TEST_F(CacheTest, ASlotsNodeAndBufferAreMadeWhenTheSlotIsFirstUsed) {
  dbFreeEnv(env_);
  ASSERT_EQ(dbAllocEnv(&env_, 4096, 0), 0);
  EXPECT_EQ(MadeSlots(env_), std::vector<int>{});
  DbHandle* h = OpenWithPages(48, 5);
  EXPECT_EQ(MadeSlots(env_), std::vector<int>{0}) << "the first handle brings one";
  // Forty pages read twice: the second round hits every one (the look-up
  // table grew with the nodes) and makes no slot.
  for (int round = 0; round < 2; ++round)
    for (int p = 1; p <= 40; ++p) EXPECT_EQ(Get(h, static_cast<std::uint16_t>(p)), p);
  EXPECT_EQ(MadeSlots(env_), Upto(40));
  std::uint32_t hits = 0, misses = 0;
  dbGetCacheStats(env_, nullptr, &hits, &misses);
  EXPECT_EQ(hits, 40u);
  EXPECT_EQ(misses, 40u);
  // Freed slots are taken again first.
  dbCloseFile(h);
  h = OpenWithPages(48, 5, "b.idf");
  for (int p = 41; p <= 47; ++p) EXPECT_EQ(Get(h, static_cast<std::uint16_t>(p)), p);
  EXPECT_EQ(MadeSlots(env_), Upto(40));
  EXPECT_EQ(env_->probation_list.count, 7);
  EXPECT_EQ(env_->probation_list.maximum, 2048);
}

TEST_F(CacheTest, NoMemoryForASlot) {
  // The first buffer comes with the first handle: without it the open gives
  // 17777 and leaves nothing behind.
  dbFreeEnv(env_);
  ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);
  const std::string path = Create(TwoKeySpec(1024), 0, "a.idf");
  ArmAllocFailure(2);  // the handle, then the cache's first buffer
  EXPECT_EQ(Open(path, 5), nullptr);
  ArmAllocFailure(0);
  EXPECT_EQ(dbGetErrCode(env_), kDbNoMemory);
  EXPECT_EQ(MadeSlots(env_), std::vector<int>{});
  EXPECT_TRUE(std::all_of(env_->handles.begin(), env_->handles.end(),
                          [](DbHandle* x) { return x == nullptr; }));
  dbFreeEnv(env_);

  // Later slots: a node that cannot be made leaves the cache at the slots it
  // has, a page then taking the place of the oldest read once.
  ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);
  DbHandle* h = OpenWithPages(9, 5);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, 1), 1);
  EXPECT_EQ(Get(h, 2), 2);
  ArmAllocFailure(1);
  EXPECT_EQ(Get(h, 3), 3);
  ArmAllocFailure(0);
  EXPECT_EQ(MadeSlots(env_), (std::vector<int>{0, 1}));
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{3, 2}));
  EXPECT_EQ(Get(h, 4), 4);  // memory again: a new slot
  EXPECT_EQ(MadeSlots(env_), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(List(env_->probation_list), (std::vector<int>{4, 3, 2}));
  for (int p : {1, 2, 3, 4}) EXPECT_EQ(Get(h, static_cast<std::uint16_t>(p)), p);
}

TEST(PageIndexTest, AgreesWithAMapThroughCollidingPutsAndErases) {
  // Few slots (a table of 16 entries for 8 nodes) and keys from a narrow
  // range, so probe runs collide, wrap past the table's end and are cut by
  // erases in their middle.
  PageIndex index;
  index.Reserve(8);
  std::map<std::uint64_t, CacheNode*> model;
  std::vector<CacheNode> nodes(8);
  std::mt19937 random(47);
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t key = (std::uint64_t{0x1234} << 16) | (random() % 24);
    if (model.count(key) || model.size() == nodes.size()) {
      const std::uint64_t gone = model.count(key) ? key : model.begin()->first;
      index.Erase(gone);
      model.erase(gone);
    } else {
      CacheNode* node = &nodes[random() % nodes.size()];
      index.Put(key, node);
      model[key] = node;
    }
    for (std::uint64_t k = 0; k < 24; ++k) {
      const std::uint64_t probe = (std::uint64_t{0x1234} << 16) | k;
      const auto it = model.find(probe);
      ASSERT_EQ(index.Find(probe), it == model.end() ? nullptr : it->second)
          << "step " << step << " key " << k;
    }
  }
  index.Erase((std::uint64_t{0x1234} << 16) | 99);  // absent: nothing changes
  for (const auto& [key, node] : model) EXPECT_EQ(index.Find(key), node);
}

}  // namespace
}  // namespace velor::engine::testing
