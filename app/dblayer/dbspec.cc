/*
 * Collects a table's record layout and keys, then flattens them into the block the engine takes
 * when a file is opened. Keys are numbered in the order they are added, and AddSegment extends the
 * latest one. TDB::Open asks for the block, while TDB::SetKey uses the type check.
 */
#include "dblayer/dbspec.h"

#include <cstring>

#include "dblayer/dberror.h"
#include "dblayer/dbtexts.h"

namespace velor::dblayer {
namespace {

// Copies at most 16 characters of `text` (nil: none) into a zeroed field.
void SetName(std::array<char, kNameLength + 1>& field, const char* text) {
  // The field has one byte more than the longest name, so a terminator always remains.
  field.fill(0);
  if (!text) return;
  std::size_t n = strnlen(text, kNameLength);
  std::memcpy(field.data(), text, n);
}

}  // namespace

TDBKey::TDBKey(const char* name, std::uint16_t flags) : flags_(flags) {
  SetName(name_, name);
}

void TDBKey::AddSegment(std::uint16_t offset, std::uint8_t length) {
  if (Count() >= kMaxSegments) throw EDBError::FromRes(strings::kTooManySegments);
  Add(new TDBKeySegment(offset, length));
}

void TDBSpec::AddKey(const char* name, std::uint16_t flags, std::uint16_t offset,
                     std::uint8_t length) {
  // BuildFileSpec indexes the image's keys without a check of its own, so the limit must hold
  // here.
  if (Count() >= kMaxKeys) throw EDBError::FromRes(strings::kTooManyKeys);
  // Frees the key if AddSegment throws before the list takes it.
  auto key = std::make_unique<TDBKey>(name, flags);
  key->AddSegment(offset, length);
  Add(key.release());
}

void TDBSpec::AddKeyAt(const char* name, std::uint16_t flags, const void* record_base,
                       const void* field, std::uint8_t length) {
  // A field starting 12 bytes into the record gives offset 12; both pointers must lie in the same
  // record object.
  auto distance = static_cast<const char*>(field) - static_cast<const char*>(record_base);
  AddKey(name, flags, static_cast<std::uint16_t>(distance), length);
}

void TDBSpec::AddSegment(std::uint16_t offset, std::uint8_t length) {
  if (Count() == 0) throw EDBError::FromRes(strings::kNoFirstSegment);
  Key(Count() - 1).AddSegment(offset, length);
}

void TDBSpec::SetSortSequence(const char* name) {
  SetName(sort_name_, name);
}

bool TDBSpec::KeyIsOfType(int key, std::uint16_t type) const {
  // An unknown key counts as a mismatch, so CheckKeyType raises for it too.
  if (key < 0 || key >= Count()) return false;
  const TDBKey& k = Key(key);
  return k.Count() == 1 && k.Segment(0).Type == type;
}

void TDBSpec::CheckKeyType(int key, std::uint16_t type) const {
  if (!KeyIsOfType(key, type)) throw EDBError::FromRes(strings::kWrongKeyType, {key});
}

const DbFileSpec* TDBSpec::BuildFileSpec(TDBSpec* spec) {
  if (!spec) return nullptr;
  // The image and the sort name it points to live in the spec, so the result is valid only while
  // the spec exists.
  DbFileSpec& image = spec->image_;
  // Clears keys left from an earlier build.
  image = DbFileSpec{};
  image.record_length = spec->record_length_;
  image.record_length2 = spec->reserved_;
  image.key_count = static_cast<std::uint16_t>(spec->Count());
  image.page_size = spec->page_size_;
  image.sort_name = spec->sort_name_.data();
  // Every table of the program keeps its records in its record file and
  // each record holds its keys: the engine refuses an index without a
  // record file and a record read that is not the entry's.
  image.keyed_records = 1;
  for (int i = 0; i < spec->Count(); ++i) {
    const TDBKey& key = spec->Key(i);
    DbKeyDescriptor& d = image.keys[i];
    d.part_count = static_cast<std::int16_t>(key.Count());
    d.flags = static_cast<std::int16_t>(key.Flags());
    for (int j = 0; j < key.Count(); ++j) {
      const TDBKeySegment& s = key.Segment(j);
      d.parts[j] = DbKeyPart{s.Offset, s.Length, s.Type};
    }
  }
  return &image;
}

}  // namespace velor::dblayer
