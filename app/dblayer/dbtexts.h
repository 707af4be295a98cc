// The database layer's fixed texts (captions and formats that have no
// string-table number), Windows-1252. The numbered ones are in the string
// table (foundation/strtable_entries.inc, 5085..5125 and 17777..17832).
#pragma once

#include "codepage/codepage.h"

namespace velor::dblayer::texts {

inline constexpr auto kReindexCaption = codepage::Ansi("Reindexando");
inline constexpr auto kReindexLine = codepage::Ansi("Reindexando %s");
inline constexpr auto kReindexDoneCaption = codepage::Ansi("Reindexación finalizada");
inline constexpr auto kLoadCaption = codepage::Ansi("Buscando");
inline constexpr auto kRefreshCaption = codepage::Ansi("Actualizando");
inline constexpr auto kTruncated = codepage::Ansi(
    "Se ha leido un registro de tipo %s y su tamaño real (%d) ha tenido que ser truncado a %d");
inline constexpr auto kDefaultPlural = codepage::Ansi("registros");
inline constexpr auto kUnknownName = codepage::Ansi("?");
// In place of the system's text of a refusal (5) when the name is a folder's.
inline constexpr auto kIsAFolder =
    codepage::Ansi("El nombre es el de una carpeta, no el de un archivo.");
// Likewise when it names a FIFO, a device or a socket.
inline constexpr auto kNotARegularFile = codepage::Ansi("El nombre no es el de un archivo normal.");

}  // namespace velor::dblayer::texts

// String-table numbers used by the layer.
namespace velor::dblayer::strings {
inline constexpr int kNoErrorText = 5085;
inline constexpr int kErrorInFile = 5096;
inline constexpr int kErrorNoFile = 5097;
inline constexpr int kTooManyKeys = 5098;
inline constexpr int kTooManySegments = 5099;
inline constexpr int kNoFirstSegment = 5100;
inline constexpr int kWrongKeyType = 5102;
inline constexpr int kNoInsertRight = 5103;
inline constexpr int kNoUpdateRight = 5104;
inline constexpr int kNoDeleteRight = 5105;
inline constexpr int kNoTableAssigned = 5106;
inline constexpr int kNoVarPart = 5108;
inline constexpr int kNotOpen = 5109;
inline constexpr int kNoSuchKey = 5110;
inline constexpr int kCannotIndex = 5111;
inline constexpr int kCannotReadRecord = 5112;
inline constexpr int kRecordsIgnored = 5113;
inline constexpr int kNoDirectory = 5114;
inline constexpr int kNoFile = 5115;
inline constexpr int kCannotOpen = 5120;
inline constexpr int kAbstractMethod = 5125;
}  // namespace velor::dblayer::strings
