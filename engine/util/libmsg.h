// The library-message codes (15000..15067) shared by the engine and the duty
// library, the recorded code of the last failure of this module, and their
// texts. Each library that links this module keeps its own recorded code.
// Texts are code page 850 and stay valid for the life of the process.
#pragma once

namespace velor::util {

// The codes this module raises have names; the others serve callers that
// share the table.
enum LibMessageCode : int {
  kLibFirstCode = 15000,
  kLibNoMemory = 15000,        // "Memoria insuficiente"
  kLibDiskFull = 15001,        // "Disco lleno"
  kLibNoReadRights = 15002,    // "No hay derechos de lectura"
  kLibNoWriteRights = 15003,   // "No hay derechos de escritura"
  kLibBadParameters = 15008,   // "Parámetros incorrectos"
  kLibCreateError = 15011,     // "Error creando archivo"
  kLibInternalError = 15026,   // "Error interno"
  kLibTmpMkdirFailed = 15022,  // "TmpCreat: Error creando directorio"
  kLibTmpNoPath = 15023,       // "TmpCreat: Path no existe"
  kLibTmpNotDir = 15024,       // "TmpCreat: Path no es directorio"
  kLibTmpTooMany = 15025,      // "TmpCreat: Demasiadas iteraciones"
  kLibLastCode = 15067,
};

// The recorded code: set by the routines of this module that fail with a
// library code, read by LibErrMsg(0).
void SetLibError(int code);
int GetLibError();
void ClearLibError();

// The text of `code` (cp850): a code below 1 takes the recorded code;
// 15000..15067 the table text; a Linux errno number glibc's English
// description of it; anything else "No hay mensaje de error, comuníquelo a
// VELOR". Never null.
const char* LibErrMsg(int code);

}  // namespace velor::util
