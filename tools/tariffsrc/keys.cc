// The source reader's string-typed front of the program's own key and REF
// code (app/tariff/codekey.h), so the data written and the data read agree by
// construction. The program's start-up code length (10) is assumed.
#include "tariffsrc/keys.h"

#include "tariff/codekey.h"

namespace velor::tariffsrc {

static_assert(kCodeKeyLength == kCodeLength + 1);

std::string CodeKey(std::string_view digits, unsigned char marker) {
  std::string text(digits);
  tariff::TCodeKey key;
  tariff::PadCodeKey(text.c_str(), static_cast<int>(text.size()), key);
  key[kCodeLength] = static_cast<char>(marker);
  return std::string(key, kCodeKeyLength);
}

bool EncodeRef(int chapter, int heading, int line, std::string& ref) {
  unsigned char bytes[tariff::kRefSize];
  if (!tariff::EncodeRef(chapter, heading, line, bytes)) return false;
  ref.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return true;
}

void DecodeRef(std::string_view ref, int& chapter, int& heading, int& line) {
  unsigned char bytes[tariff::kRefSize] = {};
  for (std::size_t i = 0; i < sizeof bytes && i < ref.size(); ++i)
    bytes[i] = static_cast<unsigned char>(ref[i]);
  tariff::DecodeRef(bytes, chapter, heading, line);
}

}  // namespace velor::tariffsrc
