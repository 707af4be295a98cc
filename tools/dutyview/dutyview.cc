/*
 * Renders the decoded duties of one record as labelled lines of text. Describe writes the record's
 * own fields, then goes through the origin groups and writes one line per entry, built by Entry
 * and Components. It only reads `der`, but takes the Canary mode from a global setting, which must
 * therefore be set before the call.
 */
#include "dutyview/dutyview.h"

#include "tariff/dutydecode.h"
#include "tariff/dutytables.h"
#include "tariff/origins.h"

namespace velor::dutyview {

namespace {

using tariff::TVaskDer;

std::string Numbers(const foundation::XListInt& list) {
  if (list.Count() == 0) return "-";
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + std::to_string(list.Get(i));
  return out;
}

std::string OrDash(const std::string& s) {
  return s.empty() ? "-" : s;
}

// The pointer is null when the duty has no such bound. The "-" keeps the column in place.
std::string Bound(const TVaskDer::Bound& b) {
  if (!b.components) return "-";
  return std::string(b.name) + " " + b.components->Text();
}

// Gives three columns whatever is missing, as in "0 % | - | -". Describe uses it for the column-8
// entry as well.
std::string Components(const TVaskDer& d) {
  std::string out = OrDash(d.Main().Text());
  for (int b = 0; b < 2; ++b) out += " | " + Bound(d.GetBound(b));
  return out;
}

std::string Entry(const TVaskDer& d) {
  std::string out = "    " + std::to_string(d.GetKind()) + " \"" + d.GetText() + "\" ";
  // A negative index means no line letter, so it must not reach the letter table.
  const int origin = d.OriginIndex();
  out += origin >= 0 ? std::string(1, tariff::kDutyOriginLetters[origin]) : std::string("-");
  out += " = " + Components(d);
  out += " | notes " + Numbers(d.Notas());
  std::string order = "-";
  if (!d.OrderDisplay().empty())
    order =
        d.OrderDisplay() + "/" + (d.HasOrderBlock() ? std::string(d.OrderBlock().country) : "-");
  out += " | order " + order;
  out += " | dump " + OrDash(d.DumpCountries()) + "\n";
  return out;
}

}  // namespace

std::string Describe(const tariff::TDBDer& der) {
  const tariff::TDutyFields& f = der.Fields();
  const bool canary = tariff::IsCanaryMode();
  std::string out;
  out += "code: " + std::string(f.DottedCode) + "\n";
  out += "field1: " + f.Field1 + "\n";
  out += "unit: " + f.Unit + "\n";
  out += "iva: " + f.Iva + " notes " + Numbers(der.NotasIVA()) + "\n";
  out += "excise: " + f.Excise + " notes " + Numbers(der.NotasIE()) + "\n";
  out += "export: " + f.RegComExp + " notes " + Numbers(der.NotasRegComExp()) + "\n";
  out += "franchise: " + std::to_string(f.Franchise) + " " + std::to_string(f.Franchise1) + " " +
         std::to_string(f.Franchise2) + "\n";
  if (canary) out += "apic: " + f.Apic + " note " + std::to_string(f.ApicNote) + "\n";
  // Works on a copy, leaving the record's text as it is. A line break would split the value over
  // two output lines: "FO" and "CN" on separate lines print as "FO|CN".
  std::string dump = f.DumpText;
  for (char& c : dump)
    if (c == '\n') c = '|';
  out += "dump: " + dump + "\n";
  for (int g = 0; g < tariff::kOriginGroupCount; ++g) {
    const tariff::TVaskOrig& group = der.Decoded().Group(g);
    out += "group " + std::to_string(g) + " " + group.Name() + "\n";
    out += "  regime: " + group.Regime + " notes " + Numbers(group.NotasRegCom) + "\n";
    if (canary) out += "  aiem: " + group.Aiem + " note " + std::to_string(group.AiemNote) + "\n";
    out += "  dump: " + group.DumpCountries + "\n";
    for (const tariff::TVaskDerFull* e : group.All()) {
      out += Entry(e->Der());
      // The pointer is null for an entry without a column-8 twin. The twin shows only its duty and
      // bounds, without notes or order.
      if (e->Final()) out += "      c8 = " + Components(*e->Final()) + "\n";
    }
  }
  return out;
}

}  // namespace velor::dutyview
