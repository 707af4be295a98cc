#include "ui/print/confirmprint.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/codepage.h"
#include "ui/platform.h"
#include "ui/xwutil.h"

namespace velor::navi {

std::string PrintFileName(const char* what) {
  std::string_view phrase = what ? what : "";
  for (std::string_view article : {"el ", "la ", "los ", "las "})
    if (phrase.size() > article.size() && phrase.substr(0, article.size()) == article) {
      phrase.remove_prefix(article.size());
      break;
    }
  std::string name;
  for (char c : phrase)
    name += std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos ? c : '-';
  if (name.empty()) name = "documento";
  return name + ".pdf";
}

bool ConfirmPrint(bool silent, const char* what, const char* file_name) {
  try {
    ui::Printer& printer = ui::Platform().GlobalPrinter();
    const std::string device = printer.DeviceName();
    if (device.empty()) {
      CenteredMessageBox(codepage::Ansi("No hay impresoras instaladas en el sistema."),
                         codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONERROR);
      return false;
    }
    if (!silent) {
      const std::string question = std::string(codepage::Ansi("¿Desea imprimir ")) +
                                   (what ? what : "") + " en el dispositivo " + device + "?";
      if (CenteredMessageBox(question, codepage::Ansi("Atención"),
                             ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return false;
    }
    if (printer.WritesToFile()) {
      ui::SaveFileDialog dialog;
      dialog.caption = std::string(codepage::Ansi("Guardar la impresión como"));
      dialog.suggested_name = PrintFileName(file_name ? file_name : what);
      dialog.filter_name = "Documentos PDF";
      dialog.extension = "pdf";
      const std::optional<std::string> path = ui::Platform().AskSaveFileName(dialog);
      if (!path) return false;
      printer.SetOutputFile(*path);
    }
    return true;
  } catch (const std::exception& e) {
    std::cerr << "ConfirmPrint: " << codepage::ToUtf8(codepage::Page::Cp1252, e.what()) << '\n';
    return false;
  }
}

}  // namespace velor::navi
