/*
 * Checks the lookup from library error code to message. Table codes give cp850 texts, a code of
 * zero or less selects the last recorded error, small positive codes give the system's errno text,
 * and other codes outside the table give a fixed fallback. The recorded error is shared state that
 * lasts until it is cleared.
 */
#include "util/libmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "codepage/codepage.h"

namespace velor::util {
namespace {

// Lets the expected texts be written in readable UTF-8 instead of cp850 bytes.
std::string Utf8(const char* cp850) {
  return codepage::ToUtf8(codepage::Page::Cp850, cp850);
}

TEST(LibMsgTest, TextsAreCp850AndKeepTheirWording) {
  // Spellings such as "Demasidos" are part of the expected wording, so correcting a row here
  // breaks the match.
  struct {
    int code;
    const char* utf8;
  } rows[] = {
      {15000, "Memoria insuficiente"},
      {15003, "No hay derechos de escritura"},
      {15005, "Rsc: Valor no numérico"},
      {15009, "No hay 'detalle' o está vacío"},
      {15010, "Constante o Campo vacio"},
      {15011, "Error creando archivo"},
      {15022, "TmpCreat: Error creando directorio"},
      {15023, "TmpCreat: Path no existe"},
      {15024, "TmpCreat: Path no es directorio"},
      {15025, "TmpCreat: Demasiadas iteraciones"},
      {15044, "Expresion entre [] sin valor"},
      {15047, "Demasidos parámetros"},
      {15061, "R: '\\' al final ?"},
      {15067, "R: Sub Expresión invalida"},
  };
  for (const auto& r : rows) EXPECT_EQ(Utf8(LibErrMsg(r.code)), r.utf8) << r.code;
  // Byte-exact cp850: 'é' is 0x82, 'á' 0xA0, 'í' 0xA1.
  EXPECT_STREQ(LibErrMsg(15009), "No hay 'detalle' o est\xa0 vac\xa1o");
  EXPECT_STREQ(LibErrMsg(15005), "Rsc: Valor no num\x82rico");
  // Every code of the table has a text of its own.
  for (int c = kLibFirstCode; c <= kLibLastCode; ++c) {
    // Code 20000 lies outside the table and supplies the fallback text for comparison.
    EXPECT_NE(std::string(LibErrMsg(c)), LibErrMsg(20000)) << c;
    // The first code has no predecessor. Only neighbours are compared, so equal texts further
    // apart would go unnoticed.
    if (c > kLibFirstCode) {
      EXPECT_STRNE(LibErrMsg(c), LibErrMsg(c - 1)) << c;
    }
  }
}

TEST(LibMsgTest, RecordedCodeErrnoAndFallback) {
  SetLibError(15024);
  EXPECT_EQ(GetLibError(), 15024);
  EXPECT_EQ(Utf8(LibErrMsg(0)), "TmpCreat: Path no es directorio");
  EXPECT_EQ(Utf8(LibErrMsg(-5)), "TmpCreat: Path no es directorio");
  ClearLibError();
  EXPECT_EQ(GetLibError(), 0);
  EXPECT_STREQ(LibErrMsg(2), "No such file or directory");
  // One below and one above the lowest and highest codes listed in the first test.
  EXPECT_EQ(Utf8(LibErrMsg(14999)), "No hay mensaje de error, comuníquelo a VELOR");
  EXPECT_EQ(Utf8(LibErrMsg(15068)), "No hay mensaje de error, comuníquelo a VELOR");
  EXPECT_EQ(Utf8(LibErrMsg(20000)), "No hay mensaje de error, comuníquelo a VELOR");
}

}  // namespace
}  // namespace velor::util
