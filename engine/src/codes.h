// The engine's result codes and their texts. 0 is success; 17777..17832 are
// the engine's own codes; 1..17776 are Windows error numbers passed through
// from file calls.
#pragma once

#include <cstdint>

namespace velor::engine {

struct DbEnvironment;

enum DbErrorCode : std::int32_t {
  kDbOk = 0,
  kDbNoMemory = 17777,             // "Memoria insuficiente"
  kDbNotFound = 17778,             // "Registro no encontrado"
  kDbNoMoreRecords = 17779,        // "No hay mas registros en el archivo"
  kDbDuplicate = 17780,            // "Registro duplicado"
  kDbNoActiveRecord = 17781,       // "No hay registro activo"
  kDbRecordDeleted = 17782,        // "El registro aparece ... como borrado"
  kDbRecordChanged = 17783,        // "El registro ha sido modificado ..."
  kDbDiskFull = 17784,             // "Disco lleno"
  kDbNotAllowed = 17785,           // "Operacion no permitida"
  kDbBadKey = 17786,               // "Clave invalida"
  kDbAccessDenied = 17787,         // "El sistema ha denegado el acceso ..."
  kDbRecordTooSmall = 17788,       // "Tamaño de registro demasiado pequeño"
  kDbRecordTooLarge = 17789,       // "Tamaño de registro demasiado grande"
  kDbNoReadRights = 17790,         // "No hay derechos de lectura"
  kDbNoWriteRights = 17791,        // "No hay derechos de escritura"
  kDbTooManyFiles = 17792,         // "Demasiados archivos abiertos"
  kDbXmsError = 17793,             // never raised
  kDbIdfDamaged = 17794,           // "Archivo IDF dañado"
  kDbNoIdfFile = 17795,            // "No existe archivo IDF"
  kDbIdfClosed = 17796,            // "Archivo IDF cerrado"
  kDbTooManyIdf = 17797,           // "Demasiados archivos IDF"
  kDbDtfDamaged = 17798,           // "Archivo DTF dañado"
  kDbDtfTableDamaged = 17799,      // "Tabla de asignacion DTF dañada"
  kDbNoDtfFile = 17800,            // "No existe archivo DTF"
  kDbDtfClosed = 17801,            // "Archivo DTF cerrado"
  kDbTooManyDtf = 17802,           // "Demasiados archivos DTF"
  kDbReadPastEnd = 17803,          // "Leyendo datos al final del archivo DTF"
  kDbDtfEndMisaligned = 17804,     // "Fin de archivo DTF no alineado correctamente"
  kDbRecordMisaligned = 17805,     // "Registro en archivo DTF no alineado correctamente"
  kDbRecordHeaderDamaged = 17806,  // "Cabecera de Registro en archivo DTF dañada"
  kDbTooManySortSeqs = 17807,      // "Demasiadas secuencias de ordenación"
  kDbNoSortSeq = 17808,            // "Secuencia de ordenación inexistente"
  kDbNotIdf = 17809,               // "No es un archivo IDF"
  kDbBadDtfType = 17810,           // "Tipo DTF incorrecto"
  kDbSpecMismatch = 17811,         // "Inicializacion incorrecta, parametros distintos"
  kDbBadPageSize = 17812,          // "Tamaño de pagina incorrecto"
  kDbBadKeySize = 17813,           // "Tamaño de clave incorrecto"
  kDbBadKeyType = 17814,           // "Tipo de clave incorrecto"
  kDbBadAccess = 17815,            // "Modo o derecho de acceso incorrecto"
  kDbGarbage = 17816,
  kDbTreeTooDeep = 17817,
  kDbChainData = 17818,
  kDbLoadHeader = 17819,
  kDbSaveHeader = 17820,
  kDbXmmMove = 17821,  // never raised
  kDbInsLastNext = 17822,
  kDbDelPrevNext = 17823,
  kDbDelNextPrev = 17824,
  kDbBadHandle = 17825,
  kDbNoPages = 17826,
  kDbNoSetByte = 17827,
  kDbNoSetBit = 17828,
  kDbReadData = 17829,
  kDbWriteData = 17830,
  kDbShare = 17831,  // never raised
  kDbBufferTooSmall = 17832,
};

// A tree that disagrees with itself (a height that names the root as a leaf,
// a chain item whose neighbour does not link back) is reported with the
// engine's code for a damaged record position, refusing the operation
// before anything is changed.
inline constexpr std::int32_t kDbTreeDamaged = kDbRecordMisaligned;

// The page reservation's answer when an index file already holds the most
// pages its 16-bit page numbers can name (65535, the header's included). It
// is not a code of its own: it travels up to the operation's SetResult
// (env.h), which stores and returns 17784 and notes the cause, so that the
// environment's text of 17784 says the index file reached its largest size
// (until it gives 17784 for another cause).
inline constexpr std::int32_t kDbIndexFull = 0x10000 + kDbDiskFull;

inline constexpr std::int32_t kDbFirstCode = 17777;
inline constexpr std::int32_t kDbLastCode = 17832;

// The engine text of `code` (17777..17832), or nullptr outside that range.
const char* DbCodeText(std::int32_t code);

// dbGetErrMsg: the text of `code` (0: the environment's last error): the
// engine text for 17777..17833 (NULL for 17833), the system text for 1..17776
// (NULL when it has none), "No hay mensaje de error." otherwise. A NULL
// environment is the default one. 17784 (asked for, or the last error) when
// the environment's latest 17784 came from an index file at its largest size
// (kDbIndexFull): "Archivo IDF lleno: ha alcanzado su tamaño máximo (65535
// páginas)" in place of "Disco lleno".
const char* dbGetErrMsg(DbEnvironment* env, std::int32_t code);

// THFileErrMsg: the Spanish system text of a Windows error number, cp850, in
// this library's 512-byte buffer (overwritten by the next call); nullptr when
// the number has no text.
const char* THFileErrMsg(std::int32_t code);

// Windows numbers of a failed open as the engine reports them: too many open
// files (4, and the C runtime's 24) is 17792; share and lock conflicts (32, 33)
// are 17787; others stay as they are.
std::int32_t MapOpenError(std::uint32_t win_code);

}  // namespace velor::engine
