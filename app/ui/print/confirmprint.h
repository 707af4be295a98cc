// The question every window asks before it prints.
#pragma once

#include <string>

namespace velor::navi {

// Whether to print `what` (a phrase naming it) on the chosen printer. No
// printer: the error box "No hay impresoras instaladas en el sistema." and
// false, even when `silent`. Otherwise, unless `silent`, the question
// "¿Desea imprimir <what> en el dispositivo <device>?" must be answered Yes.
// Then, when the printer writes files (the PDF-file printer), the save dialog
// asks for the file with a name suggested from `file_name` (nil: `what`
// without its article); cancelling it gives false, a path chosen becomes the
// printer's output file. An exception on the way gives false (its text goes
// to stderr).
bool ConfirmPrint(bool silent, const char* what, const char* file_name = nullptr);

// The file name the save dialog suggests for printing `what` (Windows-1252):
// the phrase trimmed of blanks and without a leading article, each character
// that a file name cannot hold (separators, wildcards, control bytes) as "-",
// no dot at its start and no dot or blank at its end, shortened to what a
// file name can hold, then ".pdf"; "documento.pdf" when nothing is left.
std::string PrintFileName(const char* what);

}  // namespace velor::navi
