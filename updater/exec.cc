/*
 * Starts the program in execPath detached, with execParams split into arguments, and returns 0 or
 * a failure code, which it logs. The quoted command serves the log only.
 */
#include "log.h"
#include "path/path.h"
#include "run.h"
#include "spawn/spawn.h"

namespace velor::updater {

int XStartExec(const XUpdaterState* s) {
  std::string program = s->execPath;
  // The two parts are joined without a separator, so rootFolder must end in '/'.
  if (!program.empty() && program[0] != '/') program = s->rootFolder + program;
  std::string command = "\"" + s->execPath + "\"";
  if (!s->execParams.empty()) command += " " + s->execParams;
  XLogPrint(3, "Ejecutando %s.\n", command.c_str());
  int code = 0;
  if (s->execPath.size() > kMaxFolder || program.size() > kMaxFolder) {
    code = kCodeNameTooLong;
  } else {
    std::vector<std::string> argv{program};
    for (std::string& a : ArgListItems(ArgSplitList(s->execParams))) argv.push_back(std::move(a));
    // A bare program name runs in rootFolder, one with a folder part in its own folder.
    std::string folder = path::DirName(s->execPath).empty() ? s->rootFolder
                                                            : path::DirName(program);
    spawn::Child child;
    code = static_cast<int>(spawn::Start(argv, folder, spawn::Mode::kDetached, &child));
  }
  if (code != 0) XLogPrint(4, "Error al ejecutar. Codigo: %d.\r\n", code);
  return code;
}

}  // namespace velor::updater
