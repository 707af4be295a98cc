// The three notifier commands of the main menu: run bellman, the news
// notifier, from the program folder, or have it installed in or removed
// from the session's start ("-install", "-remove"). bellman lies outside the
// system; only these arguments and its exit code 0 for success bind it.
#pragma once

#include <string>

namespace velor::navi {

// "&Ejecutar...": runs bellman, asking first when `ask`.
void RunNotifier(const std::string& program_dir, bool ask);
// "&Activar...": "-install", then offers to run it at once.
void ActivateNotifier(const std::string& program_dir);
// "&Desactivar...": "-remove".
void DeactivateNotifier(const std::string& program_dir);

}  // namespace velor::navi
