// Fuzz target over both parse exports. Input: one flag byte ('0' or other:
// the zero-base flag is set when the byte is odd), the main record up to the
// first line feed, then the Canary record (absent without a line feed). Each
// record goes into a buffer of its exact size with its NUL, so that any read
// past the NUL is caught. On success the record is checked and every
// accessor runs over it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "acode_check.h"
#include "vask32.h"

namespace {

ACode* Record() {
  static ACode* ac = ACodeAlloc(1);
  return ac;
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "vask32_parse: %s\n", why.c_str());
  std::abort();
}

void Exercise(ACode* ac) {
  std::string fault = vask::testing::CheckACode(ac);
  if (!fault.empty()) Fail(fault);
  (void)vask::testing::DumpACode(ac);
  const char* countries[] = {nullptr, "", "SM", "AD", "TR", "FR"};
  for (int i = 0; i < ac->line_count; ++i) {
    ADuty* d = &ac->line[i];
    for (const char* c : countries) {
      const char* key = AgrGetClaveLiq(ac, d, d->origin, c);
      if (key == nullptr || key[0] < '0' || key[0] > '4' || key[1] != 0) Fail("bad key");
    }
    ASum* duty = VaskSumBlock(ac, d->duty.get());
    ASum* first = VaskSumBlock(ac, ac->line[0].duty.get());
    int r = CompareASum(&duty[kFinalStage], &first[kFinalStage]);
    int s = CompareASum(&first[kFinalStage], &duty[kFinalStage]);
    if (r < -1 || r > 2 || (r != 2 && s != -r) || (r == 2 && s != 2)) Fail("asymmetric compare");
    for (int k = 0; k < 2; ++k) {
      const char* name = AgrMinName(d->bound_kind[k]);
      if (name == nullptr || std::strlen(name) > 2) Fail("bad bound name");
    }
  }
}

void Lists(const char* text) {
  char small[8];
  std::vector<char> big(std::strlen(text) + 1);
  for (int i = 0; i < 3; ++i) {
    AgrGetUnit(text, i, small, sizeof small);
    AgrGetExac(text, i, small, sizeof small);
    AgrGetIEData(text, i, i, big.data());
  }
  AgrGetIENotaCount(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  unsigned char zero_base = data[0] & 1;
  const std::uint8_t* rest = data + 1;
  std::size_t n = size - 1;
  const void* lf = std::memchr(rest, '\n', n);
  std::size_t main_size = lf ? static_cast<const std::uint8_t*>(lf) - rest : n;
  // The exports' contract: a main record has its 14 key and reference bytes,
  // a Canary record its 11 key bytes.
  if (main_size < 14) return 0;
  std::vector<char> main_text(rest, rest + main_size);
  main_text.push_back(0);
  ACode* ac = Record();
  int rc = ReadACode(main_text.data(), ac, zero_base, 6);
  Lists(main_text.data() + 14);
  if (rc != 0) return 0;
  Exercise(ac);
  if (!lf) return 0;
  std::vector<char> canary(rest + main_size + 1, rest + n);
  if (canary.size() < 11) return 0;
  canary.push_back(0);
  if (ReadACodeCAN(canary.data(), ac) == 0) Exercise(ac);
  return 0;
}
