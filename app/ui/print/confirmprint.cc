#include "ui/print/confirmprint.h"

#include <exception>
#include <iostream>
#include <string>

#include "codepage/codepage.h"
#include "ui/platform.h"
#include "ui/xwutil.h"

namespace velor::navi {

bool ConfirmPrint(bool silent, const char* what) {
  try {
    const std::string device = ui::Platform().GlobalPrinter().DeviceName();
    if (device.empty()) {
      CenteredMessageBox(codepage::Ansi("No hay impresoras instaladas en el sistema."),
                         codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONERROR);
      return false;
    }
    if (silent) return true;
    const std::string question = std::string(codepage::Ansi("¿Desea imprimir ")) +
                                 (what ? what : "") + " en el dispositivo " + device + "?";
    return CenteredMessageBox(question, codepage::Ansi("Atención"),
                              ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
  } catch (const std::exception& e) {
    std::cerr << "ConfirmPrint: " << codepage::ToUtf8(codepage::Page::Cp1252, e.what()) << '\n';
    return false;
  }
}

}  // namespace velor::navi
