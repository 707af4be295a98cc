// A program folder of its own for runs of navi32_scripted: the program and
// the two libraries it runs on hard-linked, else copied, with its NAVI.INI
// beside them; the program run offscreen with a script and switches, a
// minute at most, its output kept. Each folder is new (mkdtemp), so that
// runs of one test never share one.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// The libraries navi32 loads from its own folder.
inline constexpr const char* kProgramLibraries[] = {"libbrix32.so", "libvask32.so"};

// Puts the built `program` and the libraries beside it into `folder`, each
// hard-linked, else copied. Raises when a file cannot be placed.
inline void PlaceProgram(const std::filesystem::path& program,
                         const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files = {program};
  for (const char* lib : kProgramLibraries) files.push_back(program.parent_path() / lib);
  for (const fs::path& file : files) {
    std::error_code ec;
    fs::create_hard_link(file, folder / file.filename(), ec);
    if (ec) fs::copy_file(file, folder / file.filename());
  }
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
    PlaceProgram(program, dir_);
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
    return RunFrom(dir_, script, args, env);
  }
  // The same with `cwd` as the current folder. LD_LIBRARY_PATH is unset
  // unless `env` sets it.
  ChildRun RunFrom(const std::filesystem::path& cwd, const std::string& script,
                   const std::string& args = "", const std::string& env = "") const {
    std::ofstream(dir_ / "run.script", std::ios::trunc) << script;
    const std::string d = dir_.string();
    const std::string cmd = "cd '" + cwd.string() + "' && env -u LD_LIBRARY_PATH " +
                            "QT_QPA_PLATFORM=offscreen NAVI32_SCRIPT='" + d + "/run.script' " +
                            "NAVI32_SCREENS=screens " + env + " timeout 60 '" + d +
                            "/navi32_scripted' " + args + " > '" + d + "/out.txt' 2> '" + d +
                            "/err.txt'";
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
