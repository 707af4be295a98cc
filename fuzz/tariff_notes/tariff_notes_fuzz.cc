// Arbitrary bytes through the note decoders and formatters: each call must
// return or raise the program's Exception (ELzwError, "DUMP. ..."), nothing
// else, and must not touch memory outside its own.
//
// Input: one selector byte, then the bytes given to the chosen piece:
//   0 a plain note body          1 a compressed note body
//   2 an anti-dumping text       3 the same in Canary mode with a filter
//   4 an agricultural element    5 an extended-code record for 7304.11
//   6 a sales list
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/exceptions.h"
#include "tariff/codextrecords.h"
#include "tariff/dumptext.h"
#include "tariff/elemagr.h"
#include "tariff/notebody.h"
#include "tariff/saleslist.h"

namespace {

using namespace velor::tariff;

bool Countries(const std::string& sigla, std::string& name) {
  if (sigla != "CN" && sigla != "IN" && sigla != "US") return false;
  name = sigla == "CN" ? "China" : sigla == "IN" ? "India" : "A&B <\"C\">";
  return true;
}

bool InGroup(const std::string& sigla, int group) {
  return (sigla == "CN" && (group == 4 || group == 5)) || (sigla == "US" && group == 4);
}

void Run(std::uint8_t selector, std::string_view bytes) {
  switch (selector % 7) {
    case 0:
      DecodeNoteBody(bytes, NoteBody::kPlain);
      break;
    case 1:
      DecodeNoteBody(bytes, NoteBody::kCompressed);
      break;
    case 2:
    case 3: {
      std::string out;
      RenderDumpText(out, bytes, selector % 7 == 3, selector % 7 == 3 ? "CN, US" : "", Countries);
      break;
    }
    case 4: {
      TElemAgrFields fields;
      DecodeElemAgr(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), fields);
      break;
    }
    case 5: {
      std::string item;
      const int group = (selector / 7) % 3 == 0 ? -1 : 4;
      const char direction = (selector / 7) % 2 == 0 ? 0 : 'I';
      CodExtRecordStep(bytes, "7304110000 ", 10, group, direction, (selector & 0x80) ? "CN" : "",
                       InGroup, item);
      break;
    }
    default:
      FormatSalesList(bytes);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  try {
    Run(data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } catch (const velor::foundation::Exception&) {
  }
  return 0;
}
