// Arbitrary additional-code tables through the parsers and the note, with
// in-memory records and a fixed duty record whose third-country duty has
// EA, DAA and DAH and whose Mediterranean entry has EA(R).
//
// Input: byte 0 the flags (bit 0 report mode, bit 1 the CATIT and CANT
// records present); then two sections, each a 16-bit little-endian length
// and that many bytes: the body of the table's CAXT record and the CAMCX
// record of item code "1704"; the rest is requests, one per line: "L" and
// a link, or "P", an action, and field lines after it separated by tabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "tariff/codaddtables.h"
#include "tariff/codekey.h"
#include "tariff/tests/mapcodaddsource.h"
#include "tariff/tests/maplookups.h"
#include "tariff/notacodadd.h"
#include "tariff/options.h"
#include "tariff/symbol_lines.h"
#include "ui/headless/headless.h"

using namespace velor;
using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Take(const std::uint8_t*& p, const std::uint8_t* end) {
  if (end - p < 2) {
    p = end;
    return "";
  }
  std::size_t n = p[0] | (p[1] << 8);
  p += 2;
  if (n > static_cast<std::size_t>(end - p)) n = static_cast<std::size_t>(end - p);
  std::string out(reinterpret_cast<const char*>(p), n);
  p += n;
  return out;
}

const char kDuty[] =
    "\x10\x02||L|L|L|--|10|$C00  $T00  9+A/1/ 18,7+D/2/ H$E00  $M00  $M00  A(R)"
    "#C0#E2#M3!TNMA=4#L1#T1#11#21";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::headless::Headless ui;
  static const bool ready = [] {
    ui.SetFailureHandler([](const std::string&) {});
    InitCodeSettings();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t* p = data + 1;
  const std::uint8_t* end = data + size;
  const std::string items = Take(p, end);
  const std::string ext = Take(p, end);
  const std::string requests(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));

  // The parsers alone.
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = items.find('\n', start);
    const std::string piece = items.substr(start, lf == std::string::npos ? lf : lf - start);
    try {
      const TCAItemPiece item = ParseCAItemPiece(piece);
      Check(item.Code.size() <= 9 && item.Notes.size() <= 16);
      for (const std::string& v : item.Values) Check(v.size() <= 32);
      CodAddNoteNumbers(item.Notes);
    } catch (const foundation::Exception&) {
    }
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  try {
    TCATableExt table("1704(A)");
    table.Parse(ext);
    Check(table.Cells().size() == static_cast<std::size_t>(table.Rows()) * table.Columns());
    for (const TCARange& r : table.RowRanges()) Check(r.Text.size() <= 32);
  } catch (const foundation::Exception&) {
  }

  // The duty record.
  MapDutyLookups lookups;
  lookups.levies.AddStr(tariff_lines::LevyLine('A', "EA", "elemento"));
  lookups.levies.AddStr(tariff_lines::LevyLine('D', "DAA", "azúcar"));
  lookups.levies.AddStr(tariff_lines::LevyLine('H', "DAH", "harina"));
  const std::string record = std::string("1704909900 ") + std::string(3, '\0') + kDuty;
  DutyDecoded decoded;
  decoded.Decode(record.c_str(), record.size(), 0, false, 6, lookups);

  auto source = std::make_unique<MapCodAddSource>();
  source->Table("CM001", items);
  source->Put("CAMCX1704", ext);
  if (flags & 2) {
    source->Put("CATITCM001", "T");
    for (int n = 0; n < 10; ++n) source->Put("CANTCM001(" + std::to_string(n) + ")", "N");
  }
  for (const char* code : {"A000", "A001", "A011", "A100"}) {
    TElemAgrFields f;
    f.Code = code;
    f.Nota = code[3] - '0';
    f.Amounts[0] = f.Amounts[1] = f.Amounts[2] = "1 Eur.QN";
    source->elements.emplace(std::string(code) + "|TT", f);
    source->elements.emplace(std::string(code) + "|MA", f);
  }
  source->notes[1001] = "nota";
  AppVelorOptions().ReportMode = flags & 1;
  for (int g : {4, 2}) {
    const TVaskOrig& group = decoded.Group(g);
    for (const TVaskDerFull* e : group.All()) {
      auto copy = std::make_unique<MapCodAddSource>(*source);
      TNotaCodAdd note(std::move(copy));
      try {
        if (!note.Load(decoded, e->Der())) continue;
      } catch (const foundation::Exception&) {
        Check(!note.AnswersLinks);
        continue;
      }
      std::size_t at = 0;
      while (at < requests.size()) {
        std::size_t lf = requests.find('\n', at);
        if (lf == std::string::npos) lf = requests.size();
        const std::string line = requests.substr(at, lf - at);
        at = lf + 1;
        if (line.empty()) continue;
        std::string back;
        try {
          if (line[0] == 'P') {
            foundation::XStringList fields;
            const std::size_t tab = line.find('\t');
            const std::string action = line.substr(1, tab == std::string::npos ? tab : tab - 1);
            for (std::size_t f = tab; f != std::string::npos;) {
              const std::size_t next = line.find('\t', f + 1);
              fields.AddStr(line.substr(f + 1, next == std::string::npos ? next : next - f - 1));
              f = next;
            }
            note.Post(action.c_str(), fields, back);
          } else {
            note.GetHtml(line.c_str() + 1, back);
          }
        } catch (const foundation::Exception&) {
        }
        Check(back.empty() || note.History().size() > 1);
      }
    }
  }
  AppVelorOptions().ReportMode = false;
  return 0;
}
