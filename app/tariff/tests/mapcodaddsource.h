// The additional-code note's records in memory: FILE-E records by 12-byte
// key, FILE-EA records by code and sub-code, duty notes by number; for
// tests and the fuzz target that load the note without a data directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tariff/codaddkeys.h"
#include "tariff/notacodadd.h"

namespace velor::tariff {

class MapCodAddSource : public CodAddSource {
 public:
  std::vector<std::string> tables;  // CAXT records, key included
  std::map<std::string, std::string> records;
  std::multimap<std::string, TElemAgrFields> elements;  // code + "|" + sub-code
  std::map<int, std::string> notes;

  // A CAXT record of `code` whose body is `items`.
  void Table(const std::string& code, const std::string& items) {
    const std::string key = CodAddTableKey(code);
    tables.push_back(key + items);
    records[key] = items;
  }
  void Put(const std::string& key_text, const std::string& body) {
    records[CodAddKey(key_text)] = body;
  }

  std::vector<std::string> TableRecords() override { return tables; }
  bool Record(const std::string& key, std::string& text) override {
    const auto it = records.find(key);
    if (it == records.end()) return false;
    text = it->second;
    return true;
  }
  std::vector<TElemAgrFields> ElemAgr(const std::string& code, const std::string& sub_code,
                                      const std::string&) override {
    std::vector<TElemAgrFields> out;
    const auto [b, e] = elements.equal_range(code.substr(0, 4) + "|" + sub_code);
    for (auto it = b; it != e; ++it) out.push_back(it->second);
    return out;
  }
  bool DerNota(int number, std::string& text) override {
    const auto it = notes.find(number);
    if (it == notes.end()) return false;
    text = it->second;
    return true;
  }
};

}  // namespace velor::tariff
