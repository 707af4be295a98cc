#include "page_cache.h"

#include <algorithm>
#include <cstring>

#include "codes.h"
#include "dtf_io.h"
#include "fatal.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_lock.h"
#include "oem_text.h"

namespace velor::engine {
namespace {

static_assert(sizeof(DbHandle::pending_header) == idf::kHeaderSize);

const char* SystemText(std::uint32_t code) {
  const char* text = THFileErrMsg(static_cast<std::int32_t>(code));
  return text ? text : "";
}

std::uint64_t PageOffset(const DbHandle* h, std::uint16_t page) {
  return std::uint64_t{page} << idf::Header(h->header.get()).page_log2();
}

// Reads `n` bytes of page `page` at `offset`; fatal on any shortfall.
void ReadChecked(DbHandle* h, std::uint16_t page, std::uint64_t offset, std::uint8_t* dest,
                 std::size_t n) {
  std::size_t done = 0;
  std::uint32_t code = h->index_file.ReadAt(offset, dest, n, &done);
  const char* name = h->file_name.c_str();
  if (code != 0) {
    if (IsRefused(code))
      DbFatal(h->env, kDbAccessDenied,
              "%s: ReadPage: Acceso denegado leyendo pag %d\n\nError %d: %s\n", name, int{page},
              static_cast<int>(code), SystemText(code));
    DbFatal(h->env, kDbReadData, "%s: ReadPage: Error leyendo pag %d\n\nError %d: %s\n", name,
            int{page}, static_cast<int>(code), SystemText(code));
  }
  if (done == 0)
    DbFatal(h->env, kDbIdfDamaged,
            "%s: ReadPage: Error leyendo pag %d\n\nLeyendo al final del Archivo\n", name,
            int{page});
  if (done < n)
    DbFatal(h->env, kDbIdfDamaged,
            OEM_TEXT("%s: ReadPage: Tamaño incorrecto leyendo pag %d\n\nError: %s\n"), name,
            int{page}, DbCodeText(kDbIdfDamaged));
}

void Unlink(CacheList& list, CacheNode* n) {
  if (n->prev)
    n->prev->next = n->next;
  else
    list.head = n->next;
  if (n->next)
    n->next->prev = n->prev;
  else
    list.tail = n->prev;
  n->prev = n->next = nullptr;
  n->tag = 0;
  --list.count;
}

void PushHead(CacheList& list, CacheNode* n) {
  n->prev = nullptr;
  n->next = list.head;
  if (list.head)
    list.head->prev = n;
  else
    list.tail = n;
  list.head = n;
  n->tag = list.tag;
  ++list.count;
}

CacheList& ListOf(DbEnvironment* env, CacheNode* n) {
  return n->tag == kProtectedTag ? env->protected_list : env->probation_list;
}

std::uint64_t CacheKey(const DbHandle* h, std::uint16_t page) {
  return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h)) << 16) | page;
}

CacheNode* Find(DbEnvironment* env, DbHandle* h, std::uint16_t page) {
  return env->cache_index.Find(CacheKey(h, page));
}

void WriteNode(CacheNode* n) {
  if (n->dirty) {
    WritePage(n->owner, n->page, n->buffer.get());
    n->dirty = false;
  }
}

void PutPendingHeader(DbHandle* h) {
  std::uint8_t page[kPageBufferSize] = {};
  std::memcpy(page, h->pending_header.data(), idf::kHeaderSize);
  WritePage(h, 0, page);
  h->header_pending = false;
}

// The write-out an eviction makes: what the handle's finished operations
// left (an operation under way keeps its pages on its stage and its header
// in the image, so both stay out).
void WriteOutFinished(DbHandle* h) {
  if (h->dtf) DtfWriteBack(h->dtf);
  FlushPages(h);
  if (h->header_pending) PutPendingHeader(h);
}

void Free(DbEnvironment* env, CacheNode* n) {
  if (n->owner) env->cache_index.Erase(CacheKey(n->owner, n->page));
  n->owner = nullptr;
  n->page = kNoPage;
  n->dirty = false;
  n->keys_in_order = 0;
}

// The first free node in array order: one used before, else the node of the
// first slot not used yet; nullptr when there is none or its memory cannot
// be had.
CacheNode* FreeNode(DbEnvironment* env) {
  for (CacheNode& n : env->nodes)
    if (n.owner == nullptr) return &n;
  return AddCacheNode(env);
}

// A node for a new page of `h`: a free one while the probation list is below
// its maximum, else the probation list's tail (or, when probation is empty,
// the protected tail), written first when dirty and then freed. The node is
// in no list and not indexed. A cache that cannot get the memory for a
// further node goes on with the nodes it has: every handle's environment has
// at least one (EnsureCacheNode), so when none is free a list holds it.
CacheNode* TakeNode(DbHandle* h) {
  DbEnvironment* env = h->env;
  if (env->probation_list.count < env->probation_list.maximum) {
    if (CacheNode* n = FreeNode(env)) return n;
  }
  CacheList& list = env->probation_list.tail ? env->probation_list : env->protected_list;
  CacheNode* node = list.tail;
  Unlink(list, node);
  if (node->dirty && (node->owner->flags & DB_ACCESS_EXCLUSIVE)) WriteOutFinished(node->owner);
  WriteNode(node);
  Free(env, node);
  return node;
}

// Makes a node from TakeNode, holding page `page` of `h`, the head of the
// probation list.
void Install(DbHandle* h, CacheNode* node, std::uint16_t page, bool dirty) {
  DbEnvironment* env = h->env;
  node->owner = h;
  node->page = page;
  node->keys_in_order = 0;
  env->cache_index.Put(CacheKey(h, page), node);
  PushHead(env->probation_list, node);
  node->dirty = dirty;
}

void Place(DbHandle* h, const WorkPage& work, bool dirty) {
  CacheNode* node = TakeNode(h);
  std::memcpy(node->buffer.get(), work.data, PageSize(h));
  Install(h, node, work.page, dirty);
}

// A miss: the page read from the file straight into the node that takes it.
CacheNode* LoadMissed(DbHandle* h, std::uint16_t page) {
  CacheNode* node = TakeNode(h);
  ReadPage(h, page, node->buffer.get());
  Install(h, node, page, false);
  ++h->env->cache_misses;
  return node;
}

}  // namespace

std::uint32_t PageSize(const DbHandle* handle) {
  return idf::Header(handle->header.get()).page_size();
}

namespace {

// The least room a map of an index file leaves for it to grow.
constexpr std::uint64_t kIndexMapHeadroom = std::uint64_t{4} << 20;

// Only an exclusive handle knows its file's length without a status call;
// the map is for those.
bool ReadThroughMap(DbHandle* h, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (h->map_refused || !h->length_known || !h->index_file.is_open() || FlagsTakeLocks(h->flags))
    return false;
  const std::uint64_t stop = offset + n;
  if (stop > h->map_end) {
    const std::uint64_t size = h->length;
    if (!h->index_map.mapped() && size <= std::uint64_t(h->env->cache_slots) * PageSize(h))
      return false;  // the cache holds it: read as it comes
    h->map_end = size;
    if (stop > size) return false;
  }
  if (stop > h->index_map.length()) {
    const std::uint64_t length = std::max(2 * h->map_end, h->map_end + kIndexMapHeadroom);
    if (!h->index_map.Map(h->index_file.fd(), length)) {
      h->map_refused = true;
      return false;
    }
  }
  if (h->index_map.Copy(offset, dest, n)) return true;
  h->map_end = 0;  // cut under the map by someone else
  return false;
}

}  // namespace

void ForgetIndexMap(DbHandle* h) {
  h->index_map.Unmap();
  h->map_end = 0;
  h->map_refused = false;
}

void ReadPage(DbHandle* h, std::uint16_t page, std::uint8_t* dest) {
  const std::uint64_t offset = PageOffset(h, page);
  if (ReadThroughMap(h, offset, dest, PageSize(h))) return;
  ReadChecked(h, page, offset, dest, PageSize(h));
}

std::int32_t TryWritePage(DbHandle* h, std::uint16_t page, const std::uint8_t* src) {
  std::size_t done = 0;
  const std::size_t n = PageSize(h);
  std::uint32_t code = h->index_file.WriteAt(PageOffset(h, page), src, n, &done);
  if (code != 0) return static_cast<std::int32_t>(code);
  return done < n ? kDbDiskFull : 0;
}

void PageWriteFailed(DbHandle* h, std::uint16_t page, std::int32_t code) {
  const char* name = h->file_name.c_str();
  if (code == kDbDiskFull)
    DbFatal(h->env, kDbWriteData, "%s: WritePage: Disco lleno salvando pag %d\n", name, int{page});
  const std::uint32_t system = static_cast<std::uint32_t>(code);
  if (IsRefused(system))
    DbFatal(h->env, kDbAccessDenied,
            "%s: WritePage: Acceso denegado salvando pag %d\n\nError %d: %s\n", name, int{page},
            static_cast<int>(code), SystemText(system));
  DbFatal(h->env, kDbWriteData, "%s: WritePage: Error escribiendo pag %d\nError %d: %s\n", name,
          int{page}, static_cast<int>(code), SystemText(system));
}

void WritePage(DbHandle* h, std::uint16_t page, const std::uint8_t* src) {
  if (std::int32_t code = TryWritePage(h, page, src); code != 0) PageWriteFailed(h, page, code);
}

namespace {

// A hit on node `n`: the lists move as a get moves them.
void Touch(DbEnvironment* env, CacheNode* n) {
  if (n->tag == kProbationTag) {
    Unlink(env->probation_list, n);
    PushHead(env->protected_list, n);
    if (env->protected_list.count >= env->protected_list.maximum) {
      CacheNode* tail = env->protected_list.tail;
      Unlink(env->protected_list, tail);
      PushHead(env->probation_list, tail);
    }
  } else if (env->protected_list.head != n) {
    Unlink(env->protected_list, n);
    PushHead(env->protected_list, n);
  }
  ++env->cache_hits;
}

}  // namespace

void GetPage(DbHandle* h, WorkPage& work) {
  DbEnvironment* env = h->env;
  if (env->page_stage && env->page_stage->StagedGet(h, work)) return;
  if (CacheNode* n = Find(env, h, work.page)) {
    std::memcpy(work.data, n->buffer.get(), PageSize(h));
    Touch(env, n);
    return;
  }
  std::memcpy(work.data, LoadMissed(h, work.page)->buffer.get(), PageSize(h));
}

const std::uint8_t* ViewPage(DbHandle* h, std::uint16_t page, std::uint8_t** keys_in_order) {
  DbEnvironment* env = h->env;
  if (keys_in_order) *keys_in_order = nullptr;
  if (env->page_stage)
    if (const std::uint8_t* staged = env->page_stage->StagedView(h, page)) return staged;
  CacheNode* n = env->last_view;
  if (!n || n->owner != h || n->page != page) n = Find(env, h, page);
  if (n) {
    Touch(env, n);
  } else {
    n = LoadMissed(h, page);
  }
  env->last_view = n;
  if (keys_in_order) *keys_in_order = &n->keys_in_order;
  return n->buffer.get();
}

std::uint8_t* EditPage(DbHandle* h, std::uint16_t page) {
  return h->env->page_stage ? h->env->page_stage->StagedEdit(h, page) : nullptr;
}

void PutPage(DbHandle* h, const WorkPage& work) {
  if (h->env->page_stage && h->env->page_stage->StagedPut(h, work)) return;
  const bool exclusive = (h->flags & DB_ACCESS_EXCLUSIVE) != 0;
  if (!exclusive) WritePage(h, work.page, work.data);
  CachePage(h, work, exclusive);
}

void CachePage(DbHandle* h, const WorkPage& work, bool dirty) {
  if (CacheNode* n = Find(h->env, h, work.page)) {
    std::memcpy(n->buffer.get(), work.data, PageSize(h));
    n->keys_in_order = 0;
    if (dirty) n->dirty = true;
    return;
  }
  Place(h, work, dirty);
}

bool PeekCachedPage(DbHandle* h, std::uint16_t page, std::uint8_t* dest) {
  CacheNode* n = Find(h->env, h, page);
  if (!n) return false;
  std::memcpy(dest, n->buffer.get(), PageSize(h));
  return true;
}

void ForgetPagesFrom(DbHandle* h, std::uint16_t first) {
  DbEnvironment* env = h->env;
  for (CacheNode& n : env->nodes) {
    if (n.owner != h || n.page < first) continue;
    if (n.tag) Unlink(ListOf(env, &n), &n);
    Free(env, &n);
  }
}

void DropPages(DbHandle* h, bool write_dirty) {
  DbEnvironment* env = h->env;
  for (CacheNode& n : env->nodes) {
    if (n.owner != h) continue;
    if (n.tag) Unlink(ListOf(env, &n), &n);
    if (write_dirty) WriteNode(&n);
    Free(env, &n);
  }
}

void FlushPages(DbHandle* h) {
  for (CacheNode& n : h->env->nodes)
    if (n.owner == h) WriteNode(&n);
}

void WriteOut(DbHandle* h) {
  if (h->dtf) DtfWriteBack(h->dtf);
  FlushPages(h);
  if (h->header_dirty)
    WriteHeader(h);
  else if (h->header_pending)
    PutPendingHeader(h);
}

void ReadHeaderBytes(DbHandle* h, std::uint8_t* dest) {
  ReadChecked(h, 0, 0, dest, idf::kHeaderSize);
}

std::int32_t ReadHeaderIfPresent(DbHandle* h, std::uint8_t* dest) {
  std::uint64_t size = 0;
  if (std::uint32_t code = h->index_file.Size(&size); code != 0)
    return static_cast<std::int32_t>(code);
  if (size < idf::kHeaderSize) return kDbIdfDamaged;
  ReadHeaderBytes(h, dest);
  return 0;
}

std::int32_t CheckIndexLength(DbHandle* h, const std::uint8_t* header, std::uint64_t* length) {
  const idf::Header view(const_cast<std::uint8_t*>(header));  // only read
  std::uint64_t size = 0;
  if (std::uint32_t code = h->index_file.Size(&size); code != 0)
    return static_cast<std::int32_t>(code);
  if (length) *length = size;
  const std::uint64_t needed = std::uint64_t{view.page_count()} * view.page_size();
  return size < needed ? kDbIdfDamaged : 0;
}

std::int32_t TryWriteHeader(DbHandle* h) {
  idf::Header header(h->header.get());
  ++h->change_counter;
  header.set_change_counter(static_cast<std::uint16_t>(header.change_counter() + 1));
  h->header_dirty = false;
  h->header_pending = false;
  h->cursor.path_valid = false;
  std::uint8_t page[kPageBufferSize] = {};
  std::memcpy(page, h->header.get(), idf::kHeaderSize);
  return TryWritePage(h, 0, page);
}

void DeferHeader(DbHandle* h) {
  idf::Header header(h->header.get());
  ++h->change_counter;
  header.set_change_counter(static_cast<std::uint16_t>(header.change_counter() + 1));
  h->header_dirty = false;
  h->cursor.path_valid = false;
  std::memcpy(h->pending_header.data(), h->header.get(), idf::kHeaderSize);
  h->header_pending = true;
}

void WriteHeader(DbHandle* h) {
  if (std::int32_t code = TryWriteHeader(h); code != 0) PageWriteFailed(h, 0, code);
}

std::int32_t ReloadHeader(DbHandle* h) {
  std::uint8_t fresh[idf::kHeaderSize];
  if (std::int32_t code = ReadHeaderIfPresent(h, fresh); code != 0) return code;
  if (!idf::Header(fresh).signature_ok() || !idf::HeaderLayoutValid(fresh)) return kDbIdfDamaged;
  if (std::int32_t code = CheckIndexLength(h, fresh); code != 0) return code;
  std::memcpy(h->header.get(), fresh, idf::kHeaderSize);
  h->header_dirty = false;
  const std::uint16_t counter = idf::Header(fresh).change_counter();
  if (counter != h->change_counter) {
    h->change_counter = counter;
    DropPages(h);
    h->cursor.path_valid = false;
  }
  return 0;
}

}  // namespace velor::engine
