// Arbitrary bytes through NormalizeCode, FormatCode, the key builders and the
// key readers, under every code length, and through the readers of FILE-V's
// control records and the data version. Readers get a key of exactly
// CodeKeyLen() bytes and builders a TCodeKey of its own, each on the heap, so
// any read or write outside them is caught.
//
// Input: byte 0 picks the code length, byte 1 a count for the builders, the
// rest is the text (also the key's bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tariff/codekey.h"
#include "tariff/control.h"

using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Heap boxes of exactly the fixed sizes.
struct DottedBox {
  TDottedCode text;
};
struct KeyBox {
  TCodeKey key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const int kLengths[] = {4, 6, 8, 10};
  SetCodeLength(kLengths[data[0] % 4]);
  int count = static_cast<std::int8_t>(data[1]);
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  std::size_t n = size - 2;

  // The text as a zero-terminated copy of its own size.
  auto text = std::make_unique<char[]>(n + 1);
  std::memcpy(text.get(), bytes, n);
  text[n] = 0;

  std::string digits;
  if (NormalizeCode(digits, text.get())) {
    std::size_t d = digits.size();
    Check(d == 2 || d == 4 || d == 6 || d == 8 || d == 10);
    for (char c : digits) Check(c >= '0' && c <= '9');
  } else {
    Check(digits.empty());
  }

  // The key: the first CodeKeyLen() bytes, zero-padded.
  const int keyLen = CodeKeyLen();
  auto key = std::make_unique<char[]>(keyLen);
  std::memcpy(key.get(), bytes, n < static_cast<std::size_t>(keyLen) ? n : keyLen);
  if (n < static_cast<std::size_t>(keyLen)) std::memset(key.get() + n, 0, keyLen - n);

  auto box = std::make_unique<DottedBox>();
  TDottedCode& dotted = box->text;
  FormatCode(key.get(), dotted);
  Check(strnlen(dotted, kDottedCodeSize) < kDottedCodeSize);

  int length = CodeKeyLength(key.get());
  Check(length >= 0 && length <= ShortCodeLen());
  Check(CodeKeyToStr(key.get()).size() <= static_cast<std::size_t>(ShortCodeLen()));
  Check(CodeKeyText(key.get()).size() <= static_cast<std::size_t>(keyLen));
  Check(!IsExtraLineKey(key.get()) || IsMarkedCodeKey(key.get()));
  Check(!IsTextLineKey(key.get()) || !IsFullCodeKey(key.get()));
  Check(CompareCodeKeys(key.get(), key.get()) == 0);
  (void)CodeKeyContains(key.get(), key.get());
  int chapter, heading, line;
  KeyChapterHeading(key.get(), chapter, heading);
  Check(chapter >= 0 && chapter <= 99 && heading >= 0 && heading <= 99);
  Check(KeyChapter(key.get()) == chapter);

  auto keyBox = std::make_unique<KeyBox>();
  TCodeKey& built = keyBox->key;
  Check(PadCodeKey(text.get(), count, built) == keyLen);
  HeadingCodeKey(text.get(), built);
  MakeExtraLineKey(key.get(), built);
  Check(IsExtraLineKey(built) == IsMarkedCodeKey(built));
  MakeCodeKey(KeyChapter(key.get()), count, built);
  FormatCode(built, dotted);

  if (n >= 3) {
    unsigned char ref[3], again[3];
    std::memcpy(ref, bytes, 3);
    DecodeRef(ref, chapter, heading, line);
    Check(EncodeRef(chapter, heading, line, again) && std::memcmp(ref, again, 3) == 0);
  }
  // The same bytes as a FILE-V record of exactly n bytes (no terminator),
  // and its text as a data version.
  auto record = std::make_unique<char[]>(n ? n : 1);
  std::memcpy(record.get(), bytes, n);
  std::string number, date, value;
  if (ParseInstalledUpdate(record.get(), n, number, date))
    Check(number.size() <= kControlTextMax && date.size() <= kControlTextMax);
  ParseControlValue(record.get(), n, value);
  Check(value.size() <= kControlTextMax && value.find('@') == std::string::npos);
  int major = 1, minor = 1;
  if (!SplitVersion(std::string(bytes, n), major, minor)) Check(major == 0 && minor == 0);
  (void)ProgramCoversData(8, 24, major, minor);
  Check(!DataVersionWarning(major, minor, minor, major).empty());
  return 0;
}
