/*
 * Builds the matching index and record images that the tests start from. Each function adds
 * records to a Dtf0 or Dtf2 first, because the leaf items need the Positions that come back, then
 * lays the trees and sets the record count before Build. Page numbers are passed by hand or
 * carried on from what Tree returns, and must not overlap. Keys have to be listed in index order,
 * as nothing here sorts them.
 */
#include "good_fixtures.h"

#include <cstdio>

namespace fixture {

Pair Small() {
  Dtf0 d;
  std::vector<LeafItem> items;
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
    Bytes rec = Cat({Pad(name, 8), Text("#1")});
    items.push_back({Pad(name, 8), Pointer(d.Live(rec))});
  }
  // The deleted record also has 10 bytes, so it lands in class 1 like the live ones, in the fourth
  // 32-byte slot with its data at 1024 + 3 * 32 + 8 = 1128. The record count below leaves it out.
  d.FreeList({d.Deleted(Text("ZULU....10"))});
  Idf x(1024, {KeySpec{{{0, 8, 0}}, 0}}, "SMALL.DTF", 0, 10);
  x.Tree(0, items, 3, 9, 1);
  x.FreePage(3, 0);
  x.SetFreeList(3, 1);
  x.SetRecordCount(3);
  return {"small", x.Build(), d.bytes(), "SMALL.DTF"};
}

Pair Chained() {
  Dtf0 d;
  // Two id bytes, six of text and two dots make 10 bytes, so each record takes a 32-byte slot.
  auto rec = [&](uint16_t id, const Bytes& word) {
    return d.Live(Cat({U16(id), word, Text("..")}));
  };
  // Records in insertion order; ids ascending.
  Position casa = rec(1, Pad("casa", 6));
  Position mesa = rec(2, Pad("mesa", 6));
  Position casa2 = rec(3, Pad("CASA", 6));
  Position nino = rec(4, Cat({Text("ni"), Bytes{164}, Text("o  ")}));
  Position casa3 = rec(5, Cat({Text("c"), Bytes{160}, Text("sa  ")}));
  Idf x(2048, {KeySpec{{{0, 2, 1}}, 4}, KeySpec{{{2, 6, 0}}, 3}}, "CHAIN.DTF", 0, 10);
  std::vector<LeafItem> ids;
  for (auto [id, p] : std::vector<std::pair<uint16_t, Position>>{
           {1, casa}, {2, mesa}, {3, casa2}, {4, nino}, {5, casa3}})
    ids.push_back({U16(id), Pointer(p)});
  x.Tree(0, ids, 5, 9, 1);
  // Must come before the Chain calls below, which take items 0 to 2, 3 and 4 of page 5 in the
  // order written.
  x.UseSetPages({5});
  // Collated order: CASA < MESA < NINO; the leaf keeps the first-inserted bytes.
  std::vector<LeafItem> words = {
      {Pad("casa", 6), x.Chain({casa, casa2, casa3})},
      {Pad("mesa", 6), x.Chain({mesa})},
      {Cat({Text("ni"), Bytes{164}, Text("o  ")}), x.Chain({nino})},
  };
  x.Tree(1, words, 3, 9, 3);
  // Counts records, not the three distinct words in key 2.
  x.SetRecordCount(5);
  return {"chained", x.Build(), d.bytes(), "CHAIN.DTF"};
}

// The record is the key itself: 96 + 8 bytes need class 6, a 112-byte slot. Zero-padded numbers
// keep insertion order equal to key order while n is at most 1000. Leaves of 5 sit exactly at the
// half-fill of a capacity of 9.
static Pair Wide(const char* name, int n) {
  Dtf0 d;
  std::vector<LeafItem> items;
  for (int i = 0; i < n; ++i) {
    char k[8];
    std::snprintf(k, sizeof k, "K%03d", i);
    Bytes key = Pad(k, 96);
    items.push_back({key, Pointer(d.Live(key))});
  }
  Idf x(1024, {KeySpec{{{0, 96, 0}}, 0}}, "WIDE.DTF", 0, 96);
  x.Tree(0, items, 5, 5, 1);
  x.SetRecordCount(static_cast<uint32_t>(n));
  return {name, x.Build(), d.bytes(), "WIDE.DTF"};
}

Pair Height3() {
  return Wide("height 3", 50);
}
Pair Height4() {
  return Wide("height 4", 250);
}

Pair Typed() {
  Dtf2 d;
  struct Row {
    int32_t i;
    float f;
    Bytes date;
  };
  // In key 1 order: by i32, then f32.
  const Row rows[] = {
      {-300, 1.0f, Text("691231")}, {-5, -2.5f, Text("000101")},
      {-5, 0.0f, Bytes(6, 0)},      {0, 1.5f, Text("991231")},
      {255, -1.0f, Text("700101")}, {256, 0.5f, Cat({Text("7001"), Bytes(2, 0)})},
  };
  // Kept in row order so that key 2 can point at the same records in its own order.
  std::vector<Position> pos;
  std::vector<LeafItem> k1;
  for (const Row& r : rows) {
    Bytes rec = Cat({I32(r.i), F32(r.f), r.date});
    pos.push_back(d.Add(rec));
    k1.push_back({Cat({I32(r.i), F32(r.f)}), Pointer(pos.back())});
  }
  Idf x(4096, {KeySpec{{{0, 4, 2}, {4, 4, 3}}, 0}, KeySpec{{{8, 6, 5}}, 0}}, "TYPED.DTF", 2, 14);
  x.Tree(0, k1, 6, 9, 1);
  // Key 2 order: empty; "7001" with NUL day bytes (day -528 by the digit
  // rule, so before 700101); 1970-01-01; 1999; 2000; 2069.
  std::vector<LeafItem> k2 = {
      {rows[2].date, Pointer(pos[2])}, {rows[5].date, Pointer(pos[5])},
      {rows[4].date, Pointer(pos[4])}, {rows[3].date, Pointer(pos[3])},
      {rows[1].date, Pointer(pos[1])}, {rows[0].date, Pointer(pos[0])},
  };
  x.Tree(1, k2, 6, 9, 3);
  x.SetRecordCount(6);
  return {"typed", x.Build(), d.bytes(), "TYPED.DTF"};
}

Pair NoData() {
  Idf x(1024, {KeySpec{{{0, 2, 1}}, 0}}, "NONE.DTF", 4, 2);
  std::vector<LeafItem> items;
  // With no record file to point into, each entry carries a zero position.
  for (uint16_t v : {7, 300, 65535}) items.push_back({U16(v), Pointer({0, 0})});
  x.Tree(0, items, 3, 9, 1);
  x.SetRecordCount(3);
  return {"no data", x.Build(), {}, ""};
}

Pair Scaled(int records) {
  Dtf0 d;
  std::vector<LeafItem> unique;
  std::vector<std::vector<Position>> groups;
  std::vector<Bytes> group_keys;
  for (int i = 0; i < records; ++i) {
    char k1[16], k2[8];
    std::snprintf(k1, sizeof k1, "R%07d", i);
    std::snprintf(k2, sizeof k2, "%04d", i / 10);
    Position pos = d.Live(Cat({Pad(k1, 12), Text(k2)}));
    unique.push_back({Pad(k1, 12), Pointer(pos)});
    // Every tenth record opens a new group, so records 0 to 9 share "0000". The four-digit key
    // limits records to 100000.
    if (i % 10 == 0) groups.emplace_back(), group_keys.push_back(Text(k2));
    groups.back().push_back(pos);
  }
  Idf x(2048, {KeySpec{{{0, 12, 0}}, 0}, KeySpec{{{12, 4, 0}}, 1}}, "SCALED.DTF", 0, 16);
  uint16_t page = x.Tree(0, unique, 80, 80, 1);
  int per_set = (2048 * 8 - 39) / 113;
  std::vector<uint16_t> set_pages;
  // Every record takes one chain item, so this is records / 144 rounded up: 1000 records need 7
  // set pages.
  for (int i = 0; i < (records + per_set - 1) / per_set; ++i) set_pages.push_back(page++);
  x.UseSetPages(set_pages);
  std::vector<LeafItem> chained;
  for (size_t g = 0; g < groups.size(); ++g) chained.push_back({group_keys[g], x.Chain(groups[g])});
  x.Tree(1, chained, 150, 50, page);
  x.SetRecordCount(static_cast<uint32_t>(records));
  return {"scaled", x.Build(), d.bytes(), "SCALED.DTF"};
}

// Scaled is not in this list, so tests that loop over it stay small.
std::vector<Pair> AllGood() {
  return {Small(), Chained(), Height3(), Height4(), Typed(), NoData()};
}

}  // namespace fixture
