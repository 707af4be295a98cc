// A program folder of its own for runs of navi32_scripted: the program
// hard-linked, else copied, with its NAVI.INI beside it; the program run
// offscreen with a script and switches, a minute at most, its output kept.
// Each folder is new (mkdtemp), so that runs of one test never share one.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace velor::navi::test {

struct ChildRun {
  int code = -1;  // the exit code; 124 when the run took too long
  std::string out;
};

inline std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProgramFolder {
 public:
  // A new folder whose name begins with `prefix`; `program` is the built
  // navi32_scripted. Raises when the folder cannot be made.
  ProgramFolder(const std::filesystem::path& prefix, const std::string& program) {
    namespace fs = std::filesystem;
    std::string name = prefix.string() + "_XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + name);
    dir_ = name;
    std::error_code ec;
    fs::create_hard_link(program, dir_ / "navi32_scripted", ec);
    if (ec) fs::copy_file(program, dir_ / "navi32_scripted");
  }
  ~ProgramFolder() { std::filesystem::remove_all(dir_); }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  void WriteIni(const std::string& contents) const {
    std::ofstream(dir_ / "NAVI.INI", std::ios::trunc) << contents;
  }
  std::string Ini() const { return ReadWhole(dir_ / "NAVI.INI"); }

  // Runs the program with `script`, the switches `args` and the variables
  // `env` ("NAME=value ..."), in the folder; a minute at most.
  ChildRun Run(const std::string& script, const std::string& args = "",
               const std::string& env = "") const {
    std::ofstream(dir_ / "run.script", std::ios::trunc) << script;
    const std::string cmd = "cd '" + dir_.string() +
                            "' && QT_QPA_PLATFORM=offscreen NAVI32_SCRIPT=run.script " +
                            "NAVI32_SCREENS=screens " + env + " timeout 60 ./navi32_scripted " +
                            args + " > out.txt 2> err.txt";
    const int status = std::system(cmd.c_str());
    ChildRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadWhole(dir_ / "out.txt");
    return r;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace velor::navi::test
