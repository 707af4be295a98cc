// The warnings the windows show when a tariff text or duty cannot be read:
// each a warning box captioned "Atención" through CenteredMessageBox.
#pragma once

#include <string>
#include <string_view>

namespace velor::navi {

// "Error leyendo código de <kind> [<digits>]": `kind` names what was read
// ("textos", "derechos"); `code` is a code key (its digits are shown).
void ShowCodeReadError(std::string_view kind, const char* code);
// ShowCodeReadError with the kind "textos".
void ShowTextsReadError(const char* code);
// "Imposible leer posición [<position>]".
void ShowPositionError(int position);
// The failure of a read behind a page's rows (its message names the file),
// shown once the paint that met it is over.
void ShowRowsReadFailure(const std::string& message);

}  // namespace velor::navi
