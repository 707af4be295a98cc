// The copy-on-write storage beneath TString (TBaseString) and TBuffer
// (TBaseBuffer): one heap block shared by reference count among its owners.
//
// A capacity is the grow step times whole steps (one step for 0); it never
// shrinks. The block beneath grows geometrically, so that long runs of
// appends stay linear, while the capacity the owner shows stays exact. The
// first block is zero-filled. The block comes from the C heap: whoever takes
// it over frees it with std::free.
//
// Rules, the owner's choices:
//   kTerminator       bytes kept after the capacity, zero after the content
//                     (0 or 1); capacity + kTerminator stays below kSizeLimit
//   kGrowthDivisor    an enlarged block adds at least 1/kGrowthDivisor of
//                     its size
//   kZeroEnlargement  whether the bytes an enlargement adds are zero-filled
//   kKeptMessage      string-table entry shown when a storage dies shared
//   TooLarge()        raises the owner's error for a size at the limit
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velor::foundation {

namespace detail {
// Shows string-table entry `message` in an error box (shared_block.cc).
void ShowStorageStillShared(int message);
}  // namespace detail

template <class Char, class Rules>
class SharedBlock {
  static_assert(sizeof(Char) == 1, "the block holds single bytes");

 public:
  static constexpr std::int32_t kDefaultGrowStep = 64;
  static constexpr std::uint64_t kSizeLimit = 2147483631;  // 0x7FFFFFEF

  SharedBlock() = default;
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;
  // Lowers the reference count. When it does not reach 0 (an owner still
  // uses the storage) the block is kept and an error box shows the rules'
  // kKeptMessage.
  ~SharedBlock();

  // Makes the capacity at least n (see above). Raises Rules::TooLarge when
  // capacity + terminator would reach kSizeLimit.
  void Reserve(std::uint64_t n);
  // Content = n units from p; nil or 0 empties it.
  void SetContent(const void* p, std::uint32_t n);

  Char* data = nullptr;        // capacity + terminator units; nil before the first reservation
  std::uint32_t capacity = 0;  // units reserved (before the terminator)
  std::uint32_t length = 0;    // units in use; with a terminator, data[length] == 0
  std::int32_t growStep = kDefaultGrowStep;  // reservation granule
  std::int32_t refCount = 1;                 // owners

 private:
  std::size_t allocated_ = 0;  // bytes of the heap block (at least capacity + terminator)
};

// Drops one owner's share of `storage`: deletes it when that owner was the
// last.
template <class Storage>
void DropShare(Storage* storage) {
  if (storage->refCount < 2)
    delete storage;
  else
    --storage->refCount;
}

// A private copy of `shared` (held by more than one owner) for the owner that
// leaves it; `shared` keeps the others.
template <class Storage>
Storage* PrivateCopy(Storage* shared) {
  auto* copy = new Storage;
  try {
    copy->SetContent(shared->data, shared->length);
  } catch (...) {
    delete copy;
    throw;
  }
  --shared->refCount;
  return copy;
}

template <class Char, class Rules>
SharedBlock<Char, Rules>::~SharedBlock() {
  --refCount;
  if (refCount > 0) {
    // Another owner still refers to this storage: keep its block.
    detail::ShowStorageStillShared(Rules::kKeptMessage);
    return;
  }
  std::free(data);
}

template <class Char, class Rules>
void SharedBlock<Char, Rules>::Reserve(std::uint64_t n) {
  constexpr std::size_t kEnd = Rules::kTerminator;
  std::uint64_t step = static_cast<std::uint64_t>(growStep < 1 ? 1 : growStep);
  std::uint64_t wanted = n == 0 ? step : step * ((n + step - 1) / step);
  if (wanted + kEnd >= kSizeLimit) Rules::TooLarge();
  if (!data) {
    data = static_cast<Char*>(std::calloc(wanted + kEnd, 1));
    if (!data) throw std::bad_alloc();
    allocated_ = wanted + kEnd;
    capacity = static_cast<std::uint32_t>(wanted);
    length = 0;
    return;
  }
  if (wanted <= capacity) return;
  if (wanted + kEnd > allocated_) {
    std::size_t bytes =
        std::max<std::size_t>(wanted + kEnd, allocated_ + allocated_ / Rules::kGrowthDivisor);
    bytes = std::min<std::size_t>(bytes, kSizeLimit);
    auto* grown = static_cast<Char*>(std::realloc(data, bytes));
    if (!grown) throw std::bad_alloc();
    if constexpr (Rules::kZeroEnlargement) std::memset(grown + allocated_, 0, bytes - allocated_);
    data = grown;
    allocated_ = bytes;
  }
  capacity = static_cast<std::uint32_t>(wanted);
}

template <class Char, class Rules>
void SharedBlock<Char, Rules>::SetContent(const void* p, std::uint32_t n) {
  if (!p || n == 0) {
    length = 0;
    if (Rules::kTerminator && data) data[0] = 0;
    return;
  }
  if (!data || capacity < n) Reserve(n);
  std::memmove(data, p, n);
  length = n;
  if (Rules::kTerminator) data[n] = 0;
}

}  // namespace velor::foundation
