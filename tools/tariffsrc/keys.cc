#include "tariffsrc/keys.h"

namespace velor::tariffsrc {

std::string CodeKey(std::string_view digits, unsigned char marker) {
  std::string key(kCodeKeyLength, ' ');
  key.replace(0, digits.size(), digits);
  key[kCodeLength] = static_cast<char>(marker);
  return key;
}

bool EncodeRef(int chapter, int heading, int line, std::string& ref) {
  if (chapter < 0 || chapter > kMaxRefChapter || heading < 0 || heading > kMaxRefHeading ||
      line < 0 || line > kMaxRefLine)
    return false;
  unsigned bits = (static_cast<unsigned>(chapter) << 17) | (static_cast<unsigned>(heading) << 10) |
                  static_cast<unsigned>(line);
  ref.assign(3, '\0');
  ref[0] = static_cast<char>((bits >> 16) & 0xFF);
  ref[1] = static_cast<char>((bits >> 8) & 0xFF);
  ref[2] = static_cast<char>(bits & 0xFF);
  return true;
}

void DecodeRef(std::string_view ref, int& chapter, int& heading, int& line) {
  auto b = [&](int i) { return static_cast<unsigned char>(ref[i]); };
  chapter = b(0) >> 1;
  heading = (b(0) & 1) * 64 + (b(1) >> 2);
  line = (b(1) & 3) * 256 + b(2);
}

}  // namespace velor::tariffsrc
