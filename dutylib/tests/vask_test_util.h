// Helpers shared by the duty library's tests.
#pragma once

#include <memory>
#include <string>

#include "acode_check.h"
#include "vask32.h"

namespace vask::test {

using vask::testing::CheckACode;
using vask::testing::DumpACode;

struct ACodeDeleter {
  void operator()(ACode* ac) const { ACodeFree(ac); }
};
using ACodePtr = std::unique_ptr<ACode, ACodeDeleter>;
inline ACodePtr NewACode() {
  return ACodePtr(ACodeAlloc(1));
}

// A main record: 11-byte key, the reference bytes 0 0 1 (a record is no C
// string from its start), then the body; std::string keeps the final NUL.
inline std::string MainRecord(const std::string& body, const std::string& key = "0101100000 ") {
  return key + std::string("\0\0\1", 3) + body;
}
inline std::string CanaryRecord(const std::string& body, const std::string& key = "0101100000 ") {
  return key + body;
}

// The fields of a main record up to its duty lines.
inline const std::string kHead = "a|b|c|d|e|u|21|x$";

// The seven sections with group C on line 0 and the rest without a main line.
inline const char* kSections = "#C0#E-#M-#L-#T-#1-#2-";

}  // namespace vask::test
