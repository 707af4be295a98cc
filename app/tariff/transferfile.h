// The Transfer export: the country check of a chosen duty entry and the
// file that carries its record (tariff/transfer.h) to the calling program.
#pragma once

#include <string>

#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/transfer.h"

namespace velor::tariff {

class TDBPais;

// Whether `entry` fits `country`: kinds 1 and 2 when they name its code
// (else the box "El país %s (%s) no existe en la posición seleccionada."),
// kind 3 always, the base entry unless an entry of kinds 0/1 of its group
// names it (then "Debe elegir una posición que contenga el país %s (%s).").
// Nil entry or country: false, no box.
bool CheckPaisInPosicion(const TVaskDerFull* entry, const TDBPais* country);

// Results of WriteExportFile.
enum TransferResult {
  kTransferCalculated = 1,  // written with the calculated key
  kTransferCancelled = 2,   // nothing written: the file is left empty
  kTransferCallersKey = 6,  // written with the caller's key
  kTransferDeclined = 7,    // the caller's key declined: the calculated one
};

// Writes the record of `entry` (of the read `record`) for `country` to
// `path`. A path that leads (by its name in any case, its folder by any
// way, or any link) to a file the program reads: an index or record file
// of the database or the news in its data folder, the settings file or the
// window-places file, the program's executable, a library it loaded, the
// updater or the updater's copy in the program's folder; or to anything but
// a regular file (a folder, a FIFO,
// a device, a link to nothing), is refused with one box that says which,
// and kTransferCancelled, before anything is opened or written. Otherwise a file beside the target (the
// regular file a link names, so the link stays) is created, then the key is
// settled: a caller's key counts only when it is three digits; "000" for a
// line of origin 0 is taken without a question; another differing one is
// asked about when `check_key`. The record is composed in memory, written
// whole to that file and renamed over the target (mode kept). A cancelled
// question, a field that does not fit, an unreadable text or AIEM text
// (each but the question with one box) give kTransferCancelled and leave
// the target empty. A failed create, write, flush, close or rename raises
// foundation::Exception with the path and the system's text, and leaves the
// target as it was.
int WriteExportFile(const DutyDecoded& record, const char* callers_key, const std::string& path,
                    const TDBPais& country, const TVaskDerFull& entry, bool ansi,
                    bool numeric_country, bool check_key);

// What the record takes from the tables: heading and description texts,
// symbols, excise data, AIEM text and the unit list. False when the
// heading or the description cannot be read.
bool GatherTransferData(const DutyDecoded& record, TransferData& data);

}  // namespace velor::tariff
