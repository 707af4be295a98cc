// The measure record's lifetime and its pool memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agr_internal.h"

namespace vask {
namespace {

AllocFn g_alloc = nullptr;
int g_pool_limit = 0;

void* Allocate(std::size_t count, std::size_t size) {
  return g_alloc ? g_alloc(count, size) : std::calloc(count, size);
}

ACodeFrame* FrameOf(ACode* ac) {
  return reinterpret_cast<ACodeFrame*>(ac);
}

int PoolLimit() {
  return g_pool_limit > 0 && g_pool_limit < kAgrMaxPools ? g_pool_limit : kAgrMaxPools;
}

// Empties every pool. Only the used part of a pool can hold anything: the
// rest is still zero.
void ClearPools(ACode* ac) {
  AgrPoolList* list = FrameOf(ac)->pools;
  for (int i = 0; i < list->count; ++i) {
    std::memset(list->pool[i]->buffer, 0, list->pool[i]->used);
    list->pool[i]->used = 0;
  }
}

// Zero-fills n bytes through the C library's memset: for the few hundred
// bytes of a record's parts it is faster than the string instruction the
// compiler puts in place of a memset whose size it can bound.
[[gnu::noinline]] void ZeroBytes(void* p, std::size_t n) {
  std::memset(p, 0, n);
}

// Zero-fills the first `count` elements of a list (count clamped to the list).
// Most lists hold one element or none: those are stored directly.
template <typename T, std::size_t N>
void ClearFirst(T (&list)[N], std::size_t count) {
  count = std::min(count, N);
  if (count <= 2) {
    for (std::size_t i = 0; i < count; ++i) std::memset(&list[i], 0, sizeof(T));
    return;
  }
  ZeroBytes(list, sizeof(T) * count);
}

}  // namespace

void ClearForParse(ACode* ac) {
  if (FrameOf(ac)->clear_whole) {
    ACodeClear(ac);
    return;
  }
  // A parse writes a line only below the line count it raises first, and a
  // list slot only together with the count that covers it.
  ClearFirst(ac->line, ac->line_count);
  for (AOrigin& o : ac->origin) {
    if ((o.main_count | o.amp_count | o.pct_count) == 0) continue;
    ClearFirst(o.main, o.main_count);
    ClearFirst(o.country, o.main_count);
    ClearFirst(o.amp, o.amp_count);
    ClearFirst(o.amp_code, o.amp_count);
    ClearFirst(o.pct, o.pct_count);
    ClearFirst(o.pct_text, o.pct_count);
    o.main_count = o.amp_count = o.pct_count = 0;
  }
  // The line count and the fixed fields after it.
  ZeroBytes(&ac->line_count, offsetof(ACode, tag) - offsetof(ACode, line_count));
  ClearPools(ac);
}

void Fatal(const char* message) {
  std::fputs(message, stderr);
  std::fflush(stderr);
  std::exit(2);
}

void SetAllocatorForTesting(AllocFn fn) {
  g_alloc = fn;
}
void SetPoolLimitForTesting(int limit) {
  g_pool_limit = limit;
}

AgrPool* AllocAgrPool() {
  auto* pool = static_cast<AgrPool*>(Allocate(1, sizeof(AgrPool)));
  if (pool == nullptr) Fatal("AllocAgrPool: Memoria insuficiente!\n");
  pool->buffer = static_cast<unsigned char*>(Allocate(1, kAgrPoolSize));
  if (pool->buffer == nullptr) {
    std::free(pool);
    Fatal("AllocAgrPool: Memoria insuficiente!\n");
  }
  pool->used = 0;
  pool->size = static_cast<std::uint16_t>(kAgrPoolSize);
  return pool;
}

std::uint32_t AgrAlloc(std::size_t n, ACode* ac) {
  if (n >= kAgrPoolSize) return 0;
  AgrPoolList* list = FrameOf(ac)->pools;
  int i = 0;
  while (i < list->count && !(list->pool[i]->used + n < list->pool[i]->size)) ++i;
  if (i == list->count) {
    if (list->count >= PoolLimit()) return 0;
    list->pool[list->count++] = AllocAgrPool();
  }
  AgrPool* pool = list->pool[i];
  std::uint32_t ref = (static_cast<std::uint32_t>(i) + 1) << 16 | pool->used;
  pool->used = static_cast<std::uint16_t>(pool->used + n);
  return ref;
}

std::uint32_t AgrAllocSumBlock(ACode* ac) {
  return AgrAlloc(kSumBlockSize, ac);
}

std::uint32_t AgrStrDup(const char* text, std::size_t length, ACode* ac) {
  std::uint32_t ref = AgrAlloc(length + 1, ac);
  if (ref != 0) std::memcpy(VaskPoolBytes(ac, ref, length + 1), text, length);
  return ref;
}

}  // namespace vask

using namespace vask;

extern "C" {

ACode* ACodeAlloc(int /*unused*/) {
  auto* frame = static_cast<ACodeFrame*>(Allocate(1, sizeof(ACodeFrame)));
  if (frame == nullptr) Fatal("ACodeAlloc: Memoria insuficiente!\n");
  frame->pools = static_cast<AgrPoolList*>(Allocate(1, sizeof(AgrPoolList)));
  if (frame->pools == nullptr) {
    std::free(frame);
    Fatal("AllocAgrPoolList: Memoria insuficiente!\n");
  }
  frame->pools->pool[0] = AllocAgrPool();
  frame->pools->count = 1;
  frame->record.tag.set(kACodeTag);
  return &frame->record;
}

void ACodeClear(ACode* ac) {
  if (ac == nullptr) Fatal("ACodeClear: NULL!\n");
  std::memset(ac, 0, offsetof(ACode, tag));
  FrameOf(ac)->clear_whole = false;
  ClearPools(ac);
}

void ACodeFree(ACode* ac) {
  if (ac == nullptr) return;
  ACodeFrame* frame = FrameOf(ac);
  for (int i = 0; i < frame->pools->count; ++i) {
    std::free(frame->pools->pool[i]->buffer);
    std::free(frame->pools->pool[i]);
  }
  std::free(frame->pools);
  std::free(frame);
}

}  // extern "C"
