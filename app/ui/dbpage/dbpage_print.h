// The listings the page views print: the rows in view, a whole chapter and a
// whole heading. Each asks ConfirmPrint first, then prints through the page
// (its print events draw headers, footers and progress) on a print job with
// a cancellable progress window, sent when the run ends.
#pragma once

#include "ui/objpage/objpage.h"
#include "ui/printer.h"

namespace velor::navi {

// "las partidas de la vista actual", job "Imprimiendo Partida".
void PrintCurrentView(TObjectPage& page, bool silent);
// The whole chapter of the code key `code` ("el capítulo", job "Imprimiendo
// Capítulo") / its heading ("la partida", job "Imprimiendo Partida"). Only a
// page over the texts table (a TDBPageSource that is no code list) prints:
// the walk uses table positions. A chapter or heading not in the table
// warns with the digits of the key searched and prints nothing.
void PrintChapter(const char* code, TObjectPage& page, bool silent);
void PrintHeading(const char* code, TObjectPage& page, bool silent);

// The page windows' per-item print event: a cancelled job is aborted, else
// its progress text names the item's dotted code. Items that are no
// TDBPageItem are left alone.
void PrintItemProgress(ui::Printer& printer, const TObjectPageItem& item);

}  // namespace velor::navi
