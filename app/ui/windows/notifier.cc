/*
 * Runs an external helper program for three menu commands and reports how it went. Each command
 * takes the same path: check that the helper is there, ask the user, run it with at most one
 * argument, and turn the resulting code into a message box. Nothing is kept between calls, so the
 * program folder is passed in each time.
 */
#include "windows/notifier.h"

#include <cstdio>
#include <vector>

#include "codepage/codepage.h"
#include "ui/dialogs.h"
#include "ui/xwutil.h"
#include "windows/update_programs.h"
#include "windows/update_wait.h"

namespace velor::navi {
namespace {

using codepage::Ansi;

constexpr auto kCaption = Ansi("Atención");

int Box(std::string_view text, unsigned icon, unsigned buttons = ui::MB_OK) {
  return CenteredMessageBox(text, kCaption, buttons | icon);
}

bool Confirm(std::string_view text) {
  // Only the Yes button gives true; any other result counts as a refusal.
  return Box(text, ui::MB_ICONQUESTION, ui::MB_YESNO) == ui::IDYES;
}

// `format` must hold a single %d, since `code` is the one value passed. It is copied into a
// std::string because snprintf needs a terminated format, and a result over 255 characters is cut
// to fit the buffer.
std::string Format(std::string_view format, int code) {
  char buf[256];
  std::snprintf(buf, sizeof buf, std::string(format).c_str(), code);
  return buf;
}

// bellman present, else the warning.
bool Available(const std::string& program_dir) {
  if (HelperExists(program_dir, Helper::kNotifier)) return true;
  Box(Ansi("El servicio \"Vavazezozev\" no esta disponible"), ui::MB_ICONWARNING);
  return false;
}

// Runs bellman with `argument` (none when empty): 0, or the Windows number
// of the failed start, or its exit code.
int Run(const std::string& program_dir, const char* argument) {
  // The program's own path comes first, as argv expects; a null `argument` leaves it alone in the
  // list.
  std::vector<std::string> argv = {HelperPath(program_dir, Helper::kNotifier)};
  if (argument) argv.push_back(argument);
  int code = 0;
  RunAndWait(argv, &code);
  return code;
}

}  // namespace

// ActivateNotifier passes `ask` as false, because its own closing question has already been
// answered with Yes.
void RunNotifier(const std::string& program_dir, bool ask) {
  if (!Available(program_dir)) return;
  if (ask && !Confirm(Ansi("Se va a proceder a la ejecución del \"Vavazezozev\".\r\r"
                           "¿Desea continuar con el proceso?")))
    return;
  int code = Run(program_dir, nullptr);
  if (code == 0)
    Box(Ansi("Servicio \"Vavazezozev\" ejecutándose correctamente."), ui::MB_ICONINFORMATION);
  else
    Box(Format("Error %d ejecutando el servicio.", code), ui::MB_ICONWARNING);
}

void ActivateNotifier(const std::string& program_dir) {
  if (!Available(program_dir)) return;
  if (!Confirm(Ansi("Se va a proceder a la activación del \"Vavazezozev\", el Canal directo de "
                    "noticias de GRUPO VELOR.\rSiempre que inicie una sesión en el sistema, este "
                    "servicio se ejecutará de forma automática.\r\r¿Desea continuar con el "
                    "proceso?")))
    return;
  int code = Run(program_dir, "-install");
  // A failed activation returns here, so the offer to run the service is made only after a
  // success.
  if (code != 0) {
    Box(Format("Error %d activando el servicio.", code), ui::MB_ICONWARNING);
    return;
  }
  // Answering No leaves the activation in place and just skips the immediate run.
  if (Confirm(Ansi("El servicio \"Vavazezozev\" se ha activado correctamente.\rSiempre que "
                   "inicie una nueva sesión, \"Vavazezozev\" se ejecutará automáticamente.\r"
                   "Puede desactivarlo en cualquier momento desde este mismo menú.\r\r¿Desea "
                   "ejecutar ahora el servicio?")))
    RunNotifier(program_dir, false);
}

void DeactivateNotifier(const std::string& program_dir) {
  if (!Available(program_dir)) return;
  if (!Confirm(Ansi("Se va a proceder a la desactivación del \"Vavazezozev\".\rCuando inicie una "
                    "nueva sesión, \"Vavazezozev\", ya no se ejecutará automáticamente.\r\r"
                    "¿Desea continuar con el proceso?")))
    return;
  int code = Run(program_dir, "-remove");
  if (code != 0)
    Box(Format("Error %d desactivando el servicio.", code), ui::MB_ICONWARNING);
  else
    Box(Ansi("Servicio \"Vavazezozev\" desactivado correctamente.\rPuede volver a activarlo en "
             "cualquier momento desde este mismo menú."),
        ui::MB_ICONINFORMATION);
}

}  // namespace velor::navi
