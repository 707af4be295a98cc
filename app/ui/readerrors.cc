/*
 * Builds the warning texts from a kind, a code key or a position and sends each through Warn,
 * which fixes the caption, button and icon in one place.
 */
#include "ui/readerrors.h"

#include <string>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "ui/xwutil.h"

namespace velor::navi {

namespace {

void Warn(const std::string& text) {
  CenteredMessageBox(text, codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace

void ShowCodeReadError(std::string_view kind, const char* code) {
  std::string text(codepage::Ansi("Error leyendo código de "));
  text.append(kind);
  text += " [";
  // A null code gives empty brackets, as in "textos []", and never reaches CodeKeyToStr.
  text += code ? tariff::CodeKeyToStr(code) : std::string();
  text += ']';
  Warn(text);
}

void ShowTextsReadError(const char* code) {
  ShowCodeReadError("textos", code);
}

void ShowPositionError(int position) {
  Warn(std::string(codepage::Ansi("Imposible leer posición [")) + std::to_string(position) + "]");
}

void ShowRowsReadFailure(const std::string& message) {
  Warn(message);
}

}  // namespace velor::navi
