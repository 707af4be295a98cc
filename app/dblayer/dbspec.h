// TDBSpec: what the program expects of a table's index file, so that the
// engine refuses (17811 at open) a file made with other parameters, and
// (17794) an index that says its table has no record file or that leads a
// read to a record of another key. A spec
// lists up to 8 keys of up to 8 parts each; key numbers are the order in
// which the keys were added (the first key is 0). BuildFileSpec turns it into
// the engine's native DbFileSpec block.
//
//   auto spec = std::make_unique<TDBSpec>();
//   spec->SetRecordLength(sizeof(MyRecord));
//   spec->SetSortSequence("spanish");
//   spec->AddKey("CODE", kKeyCollated, 0, 12);      // key 0
//   spec->AddKey(nullptr, kKeyDuplicates, 12, 4);   // key 1
//   spec->AddSegment(20, 2);                        // a second part of key 1
#pragma once

#include <array>
#include <cstdint>

#include "brix32.h"
#include "foundation/xlist.h"

namespace velor::dblayer {

// Key flags.
inline constexpr std::uint16_t kKeyDuplicates = 1;  // bit 0: duplicates allowed
inline constexpr std::uint16_t kKeyCollated = 2;    // bit 1: compared through the sort sequence

inline constexpr int kMaxKeys = 8;
inline constexpr int kMaxSegments = 8;
inline constexpr int kNameLength = 16;  // characters of a key or sort-sequence name

// One part of a key: where its bytes lie in the record.
class TDBKeySegment : public foundation::TObject {
 public:
  VELOR_CLASS(TDBKeySegment)
  TDBKeySegment(std::uint16_t offset, std::uint8_t length, std::uint16_t type = 0)
      : Offset(offset), Length(length), Type(type) {}

  std::uint16_t Offset;
  std::uint8_t Length;
  std::uint16_t Type;  // always 0 (text) in this system
};

// A key: a list of up to 8 parts (owned).
class TDBKey : public foundation::XFreeList {
 public:
  VELOR_CLASS(TDBKey)
  // `name` may be nil or empty; at most 16 characters are kept.
  TDBKey(const char* name, std::uint16_t flags);

  // Appends a text part. A ninth part raises EDBError 5099.
  void AddSegment(std::uint16_t offset, std::uint8_t length);
  // requires: 0 <= index < Count().
  TDBKeySegment& Segment(int index) const { return *static_cast<TDBKeySegment*>(Get(index)); }
  const char* KeyName() const { return name_.data(); }
  std::uint16_t Flags() const { return flags_; }

 private:
  std::array<char, kNameLength + 1> name_{};
  std::uint16_t flags_;
};

// A table's description: up to 8 keys (owned), page size 2048, the record
// length and an optional sort-sequence name.
class TDBSpec : public foundation::XFreeList {
 public:
  VELOR_CLASS(TDBSpec)
  TDBSpec() = default;

  // Appends a key of one text part at (offset, length), arguments in that
  // order. A ninth key raises EDBError 5098.
  void AddKey(const char* name, std::uint16_t flags, std::uint16_t offset, std::uint8_t length);
  // AddKey whose offset is the distance of `field` from `record_base` (both
  // addresses inside one record structure).
  void AddKeyAt(const char* name, std::uint16_t flags, const void* record_base, const void* field,
                std::uint8_t length);
  // Adds a part to the last key; with no key yet EDBError 5100.
  void AddSegment(std::uint16_t offset, std::uint8_t length);
  // Stores up to 16 characters of `name`; nil or "" means no sequence.
  void SetSortSequence(const char* name);
  const char* SortSequence() const { return sort_name_.data(); }

  void SetRecordLength(std::uint16_t length) { record_length_ = length; }
  std::uint16_t RecordLength() const { return record_length_; }
  std::uint16_t PageSize() const { return page_size_; }
  int KeyCount() const { return Count(); }
  // requires: 0 <= index < KeyCount().
  TDBKey& Key(int index) const { return *static_cast<TDBKey*>(Get(index)); }

  // True when key `key` exists, has exactly one part, of type `type`.
  bool KeyIsOfType(int key, std::uint16_t type) const;
  // KeyIsOfType, or EDBError 5102 naming the key number.
  void CheckKeyType(int key, std::uint16_t type) const;

  // Rebuilds the engine block from the fields (zeroed first; the name
  // pointer points at this spec's name field, an empty text when no sequence
  // is set; keyed records: every table read through a spec keeps its records,
  // keys included, in its record file) and returns it. The block lives in the TDBSpec and stays valid
  // until the TDBSpec changes or is freed. A null TDBSpec gives NULL.
  static const DbFileSpec* BuildFileSpec(TDBSpec* spec);
  const DbFileSpec* BuildFileSpec() { return BuildFileSpec(this); }

 private:
  std::uint16_t page_size_ = 2048;
  std::array<char, kNameLength + 1> sort_name_{};
  std::uint16_t record_length_ = 0;
  std::uint16_t reserved_ = 0;  // always 0
  DbFileSpec image_{};          // what BuildFileSpec hands to the engine
};

}  // namespace velor::dblayer
