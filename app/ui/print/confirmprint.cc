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

namespace {

// The longest name (in UTF-8 bytes, as the file system stores it) that the
// common Linux file systems take.
constexpr std::size_t kMaxNameBytes = 255;

// Blanks and control bytes: never at either end of a file name.
bool IsBlank(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == 0x7F || b == 0xA0;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A byte that no file name may hold on the file systems a document may be
// saved to (the Windows ones of a memory stick included): the separators,
// the wildcard and redirection characters, and control bytes.
bool Refused(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

}  // namespace

std::string PrintFileName(const char* what) {
  std::string_view phrase = Trimmed(what ? what : "");
  for (std::string_view article : {"el ", "la ", "los ", "las "})
    if (phrase.size() > article.size() && phrase.substr(0, article.size()) == article) {
      phrase = Trimmed(phrase.substr(article.size()));
      break;
    }
  std::string name;
  for (char c : phrase) name += Refused(c) ? '-' : c;
  // A leading dot hides the file on the desktop; a trailing one (or blank)
  // is dropped by the Windows file systems, so the name would change.
  const std::size_t first = name.find_first_not_of('.');
  name.erase(0, first == std::string::npos ? name.size() : first);
  const std::string extension = ".pdf";
  while (!name.empty() &&
         codepage::ToUtf8(codepage::Page::Cp1252, name + extension).size() > kMaxNameBytes)
    name.pop_back();
  while (!name.empty() && (name.back() == '.' || IsBlank(name.back()))) name.pop_back();
  if (name.empty()) name = "documento";
  return name + extension;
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
