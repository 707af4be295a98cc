// The two maintenance routines over the tariff data: a timed read walk and
// a check of every note the lines and duty records name. Both run from a
// start code through the description lines in document order, with a
// progress window whose Cancel ends them as if finished, and show the
// elapsed time at the end ("Elapsed time: h:mm:ss", caption "Atención").
#pragma once

#include <string>

namespace velor::tariff {

// Reads every line from `start_key` (a code key) to the end; `with_duties`:
// also the duty record of each full code. An unreadable start line: nothing.
// Exceptions reach the caller after the window is gone.
void WalkDatabase(const char* start_key, bool with_duties);

// Checks every line from `start_key` up to chapter 99 or the end: notes of
// the line, and for a full code its duty record's unit, anti-dumping, VAT,
// excise, APIC, franchise, trade-regime, AIEM, duty and (with `extended`)
// extended-code notes. Stops at the first fault with the box "Excepción"
// ("<dotted code>\r<fault>") and the error report "Errores"; a chapter
// without its chapter note stops after the note reader's message, without
// the time box. `stop_key` := the key of the line current at the end (the
// start key when the start line cannot be read). The descriptions'
// ShowErrors default is off during the run and restored after.
void CheckDatabase(bool extended, const char* start_key, std::string& stop_key);

}  // namespace velor::tariff
