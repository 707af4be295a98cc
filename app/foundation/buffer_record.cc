// TBuffer::ReadRecord, apart from the rest of the buffer so that only
// programs that link the database engine pull it in.
#include "brix32.h"
#include "foundation/buffer.h"

namespace velor::foundation {

namespace {
constexpr std::int32_t kModeReread = 10;
}

std::int32_t TBuffer::ReadRecord(DbHandle* handle, std::uint16_t record_length,
                                 std::uint16_t offset) {
  if (offset >= record_length) {
    Clear();
    return 0;
  }
  std::uint32_t count = record_length - offset;
  // Private storage first: reserving on a shared one and copying it after
  // would leave a block sized by the old length.
  MakeUnique();
  if (!storage_->data || storage_->capacity < count + 1) storage_->Reserve(count + 1);
  // The reserved size bounds the engine's copy.
  std::uint32_t size = count + 1 > 0xFFFF ? 0xFFFF : count + 1;
  std::int32_t code =
      dbReadRecord(handle, kModeReread, storage_->data, static_cast<std::uint16_t>(size), nullptr,
                   offset, static_cast<std::uint16_t>(count));
  if (code == 0) storage_->length = count;
  return code;
}

}  // namespace velor::foundation
