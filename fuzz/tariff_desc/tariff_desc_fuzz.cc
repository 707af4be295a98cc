// Arbitrary record bytes through the description decoder, as a read would
// run it on a heap copy of exactly the record; a raise of the decoder (a bad
// years item or anti-dumping list) is an answer, not a failure.
//
// Input: byte 0 picks the code length (bits 0-1) and lower-case titles
// (bit 2); the rest is the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/exceptions.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"

using namespace velor;
using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Setup() {
  auto obs = std::make_unique<foundation::XStringList>();
  for (const char* entry : {"CV=Control veterinario", "cf=Control fitosanitario", "A=Uno",
                            "SIXTEENCHARSNAME=Dieciseis", "DUMP:AR=Raro", "=Sin nombre"})
    obs->AddText(entry);
  for (int i = obs->Count(); i < 300; ++i) obs->AddStr("S" + std::to_string(i) + "=Relleno");
  SetSymbolList(SymbolList::kOBS, std::move(obs));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > 65536) return 0;
  static const int kLengths[] = {4, 6, 8, 10};
  SetCodeLength(kLengths[data[0] & 3]);
  const std::size_t n = size - 1;
  auto record = std::make_unique<std::uint8_t[]>(n ? n : 1);
  std::memcpy(record.get(), data + 1, n);

  TCustomDesc desc;
  desc.LowerCaseTitles = (data[0] & 4) != 0;
  try {
    desc.DecodeBytes(record.get(), static_cast<std::uint16_t>(n));
  } catch (const foundation::Exception&) {
    return 0;
  }
  const DescLine& line = desc.Line();
  const std::size_t text = std::strlen(desc.Text());
  Check(line.displayStart >= 0 && static_cast<std::size_t>(line.displayStart) <= text);
  Check(line.level >= 0 && line.level <= line.displayStart);
  Check(line.symbolCount == static_cast<int>(line.symbols.count()));
  Check(std::strlen(line.dump) < sizeof line.dump && std::strlen(line.duty) < sizeof line.duty &&
        std::strlen(line.unit) < sizeof line.unit && std::strlen(line.vat) < sizeof line.vat &&
        std::strlen(line.prefix) < sizeof line.prefix && line.key[kCodeKeySize - 1] == 0);
  for (int i = 0; i < desc.Notas().Count(); ++i)
    Check(desc.Notas().Get(i) >= 0 && desc.Notas().Get(i) < 2000);
  for (int i = 1; i < desc.Years().Count(); ++i)
    Check(desc.Years().Get(i - 1) < desc.Years().Get(i));
  foundation::XStringList lines;
  desc.GetDumpLines(lines);
  desc.GetSymbolNames(lines);
  TCustomDesc copy;
  copy.Assign(desc);
  Check(std::strcmp(copy.DisplayText(), desc.DisplayText()) == 0);
  return 0;
}
