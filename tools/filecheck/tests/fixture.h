// A small writer of index and record file images for the checker's tests,
// laid out byte by byte from a readable description. It never sorts: tests
// hand it keys in the order they expect the files to hold them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s);                            // the bytes of s, no NUL
Bytes Pad(const std::string& s, size_t n, char fill = ' ');  // s cut or padded to n
Bytes U16(uint16_t v);
Bytes I32(int32_t v);
Bytes F32(float v);
Bytes F64(double v);
Bytes Cat(std::initializer_list<Bytes> parts);

void Put16(Bytes& b, size_t off, uint16_t v);
void Put32(Bytes& b, size_t off, uint32_t v);
uint16_t Get16(const Bytes& b, size_t off);
uint32_t Get32(const Bytes& b, size_t off);

// The 256-byte "spanish" sort sequence: identity, a..z to A..Z and the
// accented code-page-850 letters to plain capitals.
Bytes SpanishTable();

struct Position {
  uint32_t offset = 0;
  uint16_t length = 0;
};

// Type-0 record file: allocation table, then slots in the order added.
class Dtf0 {
 public:
  Position Live(const Bytes& data);
  // A deleted slot; free lists are laid by FreeList.
  Position Deleted(const Bytes& data);
  // Heads table[class of the slots] with the slots in this order (LIFO: the
  // first is the head), linking each to the next.
  void FreeList(const std::vector<Position>& slots);
  const Bytes& bytes() const { return b_; }
  Bytes& bytes() { return b_; }
  static int Class(uint32_t n);  // size class of data length + 8
  static uint32_t SlotSize(int c);

 private:
  Position Add(const Bytes& data, char status);
  Bytes b_ = Bytes(1024, 0);
};

// Type-2 record file.
class Dtf2 {
 public:
  Position Add(const Bytes& data);
  const Bytes& bytes() const { return b_; }

 private:
  Bytes b_;
};

struct Part {
  uint16_t offset;
  uint8_t length;
  uint16_t type;
};

struct KeySpec {
  std::vector<Part> parts;
  uint8_t flags = 0;  // bit0 chained, bit1 collated, bit2 counter
};

// An item of a leaf: key bytes and the 6- or 4-byte pointer.
struct LeafItem {
  Bytes key;
  Bytes pointer;
};

Bytes Pointer(Position p);  // a plain key's leaf pointer

class Idf {
 public:
  Idf(int page_size, std::vector<KeySpec> keys, std::string data_name = "DATA.DTF",
      int data_type = 0, uint16_t record_length = 0);

  int page_size() const { return page_size_; }
  int key_length(int key) const;
  int leaf_capacity(int key) const;
  int internal_capacity(int key) const;

  void Leaf(uint16_t page, const std::vector<LeafItem>& items);
  void Internal(uint16_t page, uint16_t child0,
                const std::vector<std::pair<Bytes, uint16_t>>& items);
  void FreePage(uint16_t page, uint16_t next);
  void SetTree(int key, uint16_t root, int height, uint32_t entries);
  void SetRecordCount(uint32_t n) { record_count_ = n; }
  void SetFreeList(uint16_t head, uint16_t count) { free_head_ = head, free_count_ = count; }

  // Set pages that chains are laid on, in this order; the set list holds
  // those left with free items, in the same order.
  void UseSetPages(const std::vector<uint16_t>& pages);
  // Lays one chain (first, second, ... by next links) and returns the leaf
  // pointer to its first item.
  Bytes Chain(const std::vector<Position>& records);

  // Lays a tree for `key` from items in their stored order: leaves of
  // `per_leaf` items (the last takes the rest), internal pages of `fanout`
  // children, pages numbered from `first_page`. Returns the next page.
  uint16_t Tree(int key, const std::vector<LeafItem>& items, int per_leaf, int fanout,
                uint16_t first_page);

  Bytes Build() const;

 private:
  struct ChainItem {
    uint16_t prev_page, prev_item, next_page, next_item;
    Position record;
  };
  Bytes& PageBytes(uint16_t page);

  int page_size_;
  std::vector<KeySpec> keys_;
  std::string data_name_;
  int data_type_;
  uint16_t record_length_;
  struct Tree_ {
    uint16_t root = 0;
    int height = 0;
    uint32_t entries = 0;
  };
  std::vector<Tree_> trees_;
  std::map<uint16_t, Bytes> pages_;
  std::vector<uint16_t> set_pages_;
  std::map<uint16_t, std::map<int, ChainItem>> chain_items_;
  size_t next_set_ = 0;
  int next_item_ = 0;
  uint32_t record_count_ = 0;
  uint16_t free_head_ = 0, free_count_ = 0;
};

}  // namespace fixture
