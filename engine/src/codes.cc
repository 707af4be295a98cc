/*
 * Turns result codes into the texts shown to users and folds the Windows numbers of a failed open
 * into engine codes. dbGetErrMsg settles which code is meant, then takes the text from the
 * constant table through DbCodeText or from the system messages through THFileErrMsg. MapOpenError
 * stands apart from the lookup: it runs before a code is stored, and what it passes through
 * unchanged can later be looked up as a system text.
 */
#include "codes.h"

#include <cstring>

#include "codepage/codepage.h"
#include "env.h"
#include "oem_text.h"
#include "winerror/winerror.h"

namespace velor::engine {
namespace {

// Indexed by code - 17777.
const char* const kCodeTexts[] = {
    OEM_TEXT("Memoria insuficiente"),
    OEM_TEXT("Registro no encontrado"),
    OEM_TEXT("No hay mas registros en el archivo"),
    OEM_TEXT("Registro duplicado"),
    OEM_TEXT("No hay registro activo"),
    OEM_TEXT("El registro aparece en la base de datos como borrado"),
    OEM_TEXT("El registro ha sido modificado desde la ultima operacion de lectura"),
    OEM_TEXT("Disco lleno"),
    OEM_TEXT("Operacion no permitida"),
    OEM_TEXT("Clave invalida"),
    OEM_TEXT("El sistema ha denegado el acceso al archivo. Posiblemente esté bloqueado"),
    OEM_TEXT("Tamaño de registro demasiado pequeño"),
    OEM_TEXT("Tamaño de registro demasiado grande"),
    OEM_TEXT("No hay derechos de lectura"),
    OEM_TEXT("No hay derechos de escritura"),
    OEM_TEXT("Demasiados archivos abiertos"),
    OEM_TEXT("Error XMS"),
    OEM_TEXT("Archivo IDF dañado"),
    OEM_TEXT("No existe archivo IDF"),
    OEM_TEXT("Archivo IDF cerrado"),
    OEM_TEXT("Demasiados archivos IDF"),
    OEM_TEXT("Archivo DTF dañado"),
    OEM_TEXT("Tabla de asignacion DTF dañada"),
    OEM_TEXT("No existe archivo DTF"),
    OEM_TEXT("Archivo DTF cerrado"),
    OEM_TEXT("Demasiados archivos DTF"),
    OEM_TEXT("Leyendo datos al final del archivo DTF"),
    OEM_TEXT("Fin de archivo DTF no alineado correctamente"),
    OEM_TEXT("Registro en archivo DTF no alineado correctamente"),
    OEM_TEXT("Cabecera de Registro en archivo DTF dañada"),
    OEM_TEXT("Demasiadas secuencias de ordenación"),
    OEM_TEXT("Secuencia de ordenación inexistente"),
    OEM_TEXT("No es un archivo IDF"),
    OEM_TEXT("Tipo DTF incorrecto"),
    OEM_TEXT("Inicializacion incorrecta, parametros distintos"),
    OEM_TEXT("Tamaño de pagina incorrecto"),
    OEM_TEXT("Tamaño de clave incorrecto"),
    OEM_TEXT("Tipo de clave incorrecto"),
    OEM_TEXT("Modo o derecho de acceso incorrecto"),
    OEM_TEXT("ERROR: Garbage collection. Necesita revisión"),
    OEM_TEXT("ERROR: Reached tree max deep"),
    OEM_TEXT("ERROR: Datos no encontrados en cadena. Necesita revisión"),
    OEM_TEXT("ERROR: loadHeader"),
    OEM_TEXT("ERROR: saveHeader"),
    OEM_TEXT("ERROR: XmmMove"),
    OEM_TEXT("ERROR: dbIns: LastNext. Necesita revisión"),
    OEM_TEXT("ERROR: dbDel: PrevNext. Necesita revisión"),
    OEM_TEXT("ERROR: dbDel: NextPrev. Necesita revisión"),
    OEM_TEXT("ERROR: dbHandle: Archivo cerrado"),
    OEM_TEXT("ERROR: dbNewPage: No hay páginas"),
    OEM_TEXT("ERROR: Items: No byte. Necesita revisión"),
    OEM_TEXT("ERROR: Items: No bit. Necesita revisión"),
    OEM_TEXT("ERROR: ReadData"),
    OEM_TEXT("ERROR: WriteData"),
    OEM_TEXT("ERROR: Instale SHARE"),
    OEM_TEXT("ERROR: Tamaño de Registro insuficiente"),
};
// Ties the table to the code range: 17832 - 17777 + 1 = 56 texts. It catches a missing or extra
// entry but not two swapped ones, so the texts must keep the order of the enum.
static_assert(sizeof(kCodeTexts) / sizeof(kCodeTexts[0]) == kDbLastCode - kDbFirstCode + 1);

// The text of 17784 when the page reservation refused to grow an index file
// past its largest size (kDbIndexFull).
const char* const kIndexFullText =
    OEM_TEXT("Archivo IDF lleno: ha alcanzado su tamaño máximo (65535 páginas)");

// One per library: the next call overwrites it.
char g_system_text[512];

}  // namespace

// The range check keeps the index inside the table; 17784, for example, gives index 7, "Disco
// lleno".
const char* DbCodeText(std::int32_t code) {
  if (code < kDbFirstCode || code > kDbLastCode) return nullptr;
  return kCodeTexts[code - kDbFirstCode];
}

const char* dbGetErrMsg(DbEnvironment* env, std::int32_t code) {
  // Only these two codes have a text that depends on the environment; for the others `env` is not
  // looked at.
  if (code == 0 || code == kDbDiskFull) {
    DbEnvironment* e = ResolveEnv(env);
    if (code == 0) code = e ? e->last_error : 0;
    // Must follow the replacement of code 0, so that a last error of 17784 gets the special text
    // just as an explicit 17784 does.
    if (code == kDbDiskFull && e && e->index_full) return kIndexFullText;
  }
  // The extra 1 sends 17833 to DbCodeText, which returns nullptr for it; without it 17833 would
  // get the general sentence below.
  if (code >= kDbFirstCode && code <= kDbLastCode + 1) return DbCodeText(code);
  // A code still 0 here (no environment or no error) fails both range tests and ends at the
  // general sentence, as do negative codes and those from 17834 up.
  if (code >= 1 && code < kDbFirstCode) return THFileErrMsg(code);
  return "No hay mensaje de error.";
}

const char* THFileErrMsg(std::int32_t code) {
  if (code <= 0) return nullptr;
  std::string_view utf8 = winerror::SystemText(static_cast<std::uint32_t>(code));
  if (utf8.empty()) return nullptr;
  std::string oem = codepage::FromUtf8(codepage::Page::Cp850, utf8);
  // Clearing the whole buffer supplies the terminating NUL, since at most 511 bytes are copied; a
  // longer text is cut there.
  std::memset(g_system_text, 0, sizeof g_system_text);
  std::memcpy(g_system_text, oem.data(), std::min(oem.size(), sizeof g_system_text - 1));
  return g_system_text;
}

std::int32_t MapOpenError(std::uint32_t win_code) {
  if (win_code == winerror::kTooManyOpenFiles || win_code == 24) return kDbTooManyFiles;
  if (win_code == winerror::kSharingViolation || win_code == winerror::kLockViolation)
    return kDbAccessDenied;
  // Error 2, for example, stays 2 and so remains in the range that dbGetErrMsg hands to
  // THFileErrMsg.
  return static_cast<std::int32_t>(win_code);
}

}  // namespace velor::engine
