// The question every window asks before it prints.
#pragma once

namespace velor::navi {

// Whether to print `what` (a phrase naming it) on the chosen printer. No
// printer: the error box "No hay impresoras instaladas en el sistema." and
// false, even when `silent`. Otherwise `silent` gives true; else the question
// "¿Desea imprimir <what> en el dispositivo <device>?" answered Yes. An
// exception on the way gives false (its text goes to stderr).
bool ConfirmPrint(bool silent, const char* what);

}  // namespace velor::navi
