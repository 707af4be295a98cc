// In-memory look-ups for the duty decode: the tables it consults given as
// maps, for tests and the fuzz target that decode records without a data
// directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/dutydecode.h"
#include "tariff/orders.h"

namespace velor::tariff {

class MapDutyLookups : public DutyLookups {
 public:
  std::map<std::string, std::string> canary;     // code key text -> CFILE-D record
  std::map<std::string, std::string> orders;     // six digits -> FILE-M record
  std::map<std::string, std::string> dumps;      // code key text -> anti-dumping text
  std::map<std::string, std::string> countries;  // two-letter code -> origin letters
  foundation::XStringList units, levies;
  std::vector<std::string> messages;  // what Message was given

  bool CanaryRecord(const TCodeKey& key, std::string& record) override {
    auto it = canary.find(CodeKeyText(key));
    if (it == canary.end()) return false;
    record = it->second;
    return true;
  }
  bool FindOrder(const char* digits, TOrderBlock& block, std::uint16_t& value) override {
    auto it = orders.find(digits);
    if (it == orders.end()) return false;
    value = DecodeOrderRecord(reinterpret_cast<const unsigned char*>(it->second.data()),
                              it->second.size(), block);
    return true;
  }
  // The text holds the items one per line, as the description gives them.
  bool DumpLines(const TCodeKey& key, std::string& dump_text,
                 std::vector<std::string>& lines) override {
    auto it = dumps.find(CodeKeyText(key));
    if (it == dumps.end()) return false;
    dump_text = it->second;
    std::size_t start = 0;
    while (start < dump_text.size()) {
      std::size_t end = dump_text.find('\n', start);
      if (end == std::string::npos) end = dump_text.size();
      lines.push_back(dump_text.substr(start, end - start));
      start = end + 1;
    }
    return true;
  }
  bool CountryOrigins(const std::string& sigla, std::string& letters) override {
    auto it = countries.find(sigla);
    if (it == countries.end()) return false;
    letters = it->second;
    return true;
  }
  const foundation::XStringList* Units() override { return &units; }
  const foundation::XStringList* Levies() override { return &levies; }
  [[noreturn]] void Fail(const std::string& text) override { throw foundation::Exception(text); }
  void Message(const std::string& text) override { messages.push_back(text); }
};

}  // namespace velor::tariff
