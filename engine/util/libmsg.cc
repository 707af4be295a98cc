/*
 * Maps a numeric code to a text that can be shown to the user. The texts are compile-time
 * constants gathered in a table that is indexed by the distance from the first library code, so a
 * lookup allocates nothing and cannot fail. Beside the table stands one recorded code: a failing
 * routine sets it, and a later lookup with a code below 1 reads it back. Codes outside the table
 * go to glibc's errno descriptions, and what is still unknown ends at one fixed fallback text.
 */
#include "util/libmsg.h"

#include <cstring>

#include "codepage/codepage.h"

namespace velor::util {
namespace {

using codepage::Oem;

// The table texts, written in UTF-8 here and stored in cp850 at compile time.
// Their wording (typos included) is what callers and users have always seen.
constexpr auto k15000 = Oem("Memoria insuficiente");
// The number in each constant's name is its code. To add a text at the end, define the constant
// here, append it to kTexts and raise kLibLastCode, all three together.
constexpr auto k15001 = Oem("Disco lleno");
constexpr auto k15002 = Oem("No hay derechos de lectura");
constexpr auto k15003 = Oem("No hay derechos de escritura");
constexpr auto k15004 = Oem("Rsc: No existe archivo");
// Accented letters take two bytes in this UTF-8 source but one in cp850, so the stored text is
// shorter than the literal and must not be shown as UTF-8.
constexpr auto k15005 = Oem("Rsc: Valor no numérico");
constexpr auto k15006 = Oem("Rsc: Entero muy grande");
constexpr auto k15007 = Oem("Rsc: Valor no Booleano");
constexpr auto k15008 = Oem("Parámetros incorrectos");
constexpr auto k15009 = Oem("No hay 'detalle' o está vacío");
constexpr auto k15010 = Oem("Constante o Campo vacio");
constexpr auto k15011 = Oem("Error creando archivo");
constexpr auto k15012 = Oem("Error en Regexp");
constexpr auto k15013 = Oem("Error en línea");
constexpr auto k15014 = Oem("Error en RepValue");
constexpr auto k15015 = Oem("No cabe el 'detalle' en la página");
constexpr auto k15016 = Oem("El parámetro 'Form' es nulo");
constexpr auto k15017 = Oem("La sección no es conocida");
constexpr auto k15018 = Oem("Varias alineaciones a la vez");
constexpr auto k15019 = Oem("'EndRep' mal colocado");
constexpr auto k15020 = Oem("'Else' mal colocado");
constexpr auto k15021 = Oem("'EndIf' mal colocado");
constexpr auto k15022 = Oem("TmpCreat: Error creando directorio");
constexpr auto k15023 = Oem("TmpCreat: Path no existe");
constexpr auto k15024 = Oem("TmpCreat: Path no es directorio");
constexpr auto k15025 = Oem("TmpCreat: Demasiadas iteraciones");
constexpr auto k15026 = Oem("Error interno");
constexpr auto k15027 = Oem("Esperaba un ')'");
constexpr auto k15028 = Oem("Esperaba un ']'");
constexpr auto k15029 = Oem("Esperaba un '='");
constexpr auto k15030 = Oem("Esperaba una comilla");
constexpr auto k15031 = Oem("Esperaba un Identificador");
constexpr auto k15032 = Oem("Esperaba el separador de parámetros");
constexpr auto k15033 = Oem("Datos inesperados en expresión");
constexpr auto k15034 = Oem("Final de datos inesperado");
constexpr auto k15035 = Oem("Esperaba un token");
constexpr auto k15036 = Oem("División por 0");
constexpr auto k15037 = Oem("Variable no definida");
constexpr auto k15038 = Oem("Esperaba un valor numérico");
constexpr auto k15039 = Oem("Expresión entre [] inválida");
constexpr auto k15040 = Oem("Expresión entre comillas muy grande");
constexpr auto k15041 = Oem("Identificador muy grande");
constexpr auto k15042 = Oem("Evento GetID no definido");
constexpr auto k15043 = Oem("Evento GetFunc no definido");
constexpr auto k15044 = Oem("Expresion entre [] sin valor");
constexpr auto k15045 = Oem("Función no definida");
constexpr auto k15046 = Oem("Número de parámetros incorrecto");
constexpr auto k15047 = Oem("Demasidos parámetros");
constexpr auto k15048 = Oem("Vector definido más de una vez");
constexpr auto k15049 = Oem("Capacidad de Vector incorrecta");
constexpr auto k15050 = Oem("Indice de Vector incorrecto");
constexpr auto k15051 = Oem("Imposible asignar valor a Vector");
constexpr auto k15052 = Oem("R: Expresión vacía");
constexpr auto k15053 = Oem("R: Expresión demasiado compleja");
constexpr auto k15054 = Oem("R: Demasiados '()'");
constexpr auto k15055 = Oem("R: Falta un ')'");
constexpr auto k15056 = Oem("R: Operador '*+' vacío");
constexpr auto k15057 = Oem("R: Operador '*?+' anidado");
constexpr auto k15058 = Oem("R: Rango '[]' incorrecto");
constexpr auto k15059 = Oem("R: Falta un ']'");
constexpr auto k15060 = Oem("R: '?+*' no sigue a nada");
// The doubled backslash is only C++ escaping; the text shows a single one.
constexpr auto k15061 = Oem("R: '\\' al final ?");
constexpr auto k15062 = Oem("R: No hay texto");
constexpr auto k15063 = Oem("R: No hay expresión regular");
constexpr auto k15064 = Oem("R: Expresión regular corrupta");
constexpr auto k15065 = Oem("R: Memoria corrupta");
constexpr auto k15066 = Oem("R: Punteros corruptos");
constexpr auto k15067 = Oem("R: Sub Expresión invalida");

// The position is the code: entry 8 must be k15008, because LibErrMsg subtracts 15000 and indexes
// directly. The pointers stay valid since the constants they point into have static storage.
constexpr const char* kTexts[] = {
    k15000.c_str(), k15001.c_str(), k15002.c_str(), k15003.c_str(), k15004.c_str(), k15005.c_str(),
    k15006.c_str(), k15007.c_str(), k15008.c_str(), k15009.c_str(), k15010.c_str(), k15011.c_str(),
    k15012.c_str(), k15013.c_str(), k15014.c_str(), k15015.c_str(), k15016.c_str(), k15017.c_str(),
    k15018.c_str(), k15019.c_str(), k15020.c_str(), k15021.c_str(), k15022.c_str(), k15023.c_str(),
    k15024.c_str(), k15025.c_str(), k15026.c_str(), k15027.c_str(), k15028.c_str(), k15029.c_str(),
    k15030.c_str(), k15031.c_str(), k15032.c_str(), k15033.c_str(), k15034.c_str(), k15035.c_str(),
    k15036.c_str(), k15037.c_str(), k15038.c_str(), k15039.c_str(), k15040.c_str(), k15041.c_str(),
    k15042.c_str(), k15043.c_str(), k15044.c_str(), k15045.c_str(), k15046.c_str(), k15047.c_str(),
    k15048.c_str(), k15049.c_str(), k15050.c_str(), k15051.c_str(), k15052.c_str(), k15053.c_str(),
    k15054.c_str(), k15055.c_str(), k15056.c_str(), k15057.c_str(), k15058.c_str(), k15059.c_str(),
    k15060.c_str(), k15061.c_str(), k15062.c_str(), k15063.c_str(), k15064.c_str(), k15065.c_str(),
    k15066.c_str(), k15067.c_str(),
};
// Checks the count only (15067 - 15000 + 1 = 68). Two swapped entries would still compile and give
// wrong texts, so the order has to be kept by hand.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kLibLastCode - kLibFirstCode + 1);

// Kept outside the table because it belongs to no code; it is what makes LibErrMsg never return
// null.
constexpr auto kNoMessage = Oem("No hay mensaje de error, comuníquelo a VELOR");

// The recorded code of this library's copy of the module.
int g_recorded_code = 0;

}  // namespace

// Overwrites whatever was recorded before, so only the latest failure is known. The value is one
// plain int, not one per thread.
void SetLibError(int code) {
  g_recorded_code = code;
}
// Reading leaves the code in place; it stays until the next set or clear.
int GetLibError() {
  return g_recorded_code;
}
// Zero means nothing is recorded. LibErrMsg(0) then looks up code 0 itself, which glibc describes
// as "Success".
void ClearLibError() {
  g_recorded_code = 0;
}

// Tries the sources in order: table, errno description, fallback. The result points to constant
// text, so the caller must neither free nor change it.
const char* LibErrMsg(int code) {
  // Must come first, so that the recorded code goes through the same range checks as one passed
  // in.
  if (code < 1) code = g_recorded_code;
  // Both ends are included: 15000 gives entry 0 and 15067 gives entry 67.
  if (code >= kLibFirstCode && code <= kLibLastCode) return kTexts[code - kLibFirstCode];
  // The recorded code may itself be negative, hence the lower bound. Numbers in this range without
  // an errno meaning give null and fall through to the fallback.
  if (code >= 0 && code < 4096) {
    // glibc's English description of the errno; plain ASCII.
    if (const char* text = strerrordesc_np(code)) return text;
  }
  return kNoMessage.c_str();
}

}  // namespace velor::util
