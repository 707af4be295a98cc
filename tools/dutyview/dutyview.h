// dutyview: what the duty model makes of one code, as text.
//
//   dutyview DIR CODE [--canary]
//
// opens the data directory DIR, reads CODE's duty record (in Canary mode
// with --canary) and prints, in UTF-8:
//
//   code: <dotted code>
//   field1: <text>
//   unit: <unit>
//   iva: <rate> notes <n,...|->
//   excise: <text> notes <n,...|->
//   export: <text> notes <n,...|->
//   franchise: <mark> <flag 1> <flag 2>          (0 or 1 each)
//   apic: <text> note <n>                        (Canary mode only)
//   dump: <anti-dumping text, its lines joined by "|">
//   group <i> <name>
//     regime: <text> notes <n,...|->
//     aiem: <text> note <n>                      (Canary mode only)
//     dump: <countries>
//     <kind> "<text>" <line letter|-> = <main|-> | <bound 1> | <bound 2>
//         | notes <n,...|-> | order <order|-> | dump <countries|->   (one line)
//       c8 = <main|-> | <bound 1> | <bound 2>     (Canary mode: the column-8 entry)
//
// entries in list order (base, "!", "%", "&"); a bound is "<name> <text>" or
// "-"; an order is "<display>/<block's country>" when FILE-M holds it,
// "<display>/-" when it does not, "-" without one. Empty texts print as
// nothing after the colon. A failed read prints "error: <message>".
#pragma once

#include <string>

#include "tariff/dutyrecord.h"

namespace velor::dutyview {

// The decoded duties of `der`'s last read, in the form above (ANSI texts;
// the caller converts for output).
std::string Describe(const tariff::TDBDer& der);

}  // namespace velor::dutyview
