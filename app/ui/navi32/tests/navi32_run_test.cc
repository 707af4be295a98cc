// navi32_scripted run as a child process on the sample data, each run in a
// program folder of its own (the program and its two libraries hard-linked,
// else copied, with its NAVI.INI beside them): what a user sees at start-up,
// the exit codes, and the libraries the program runs on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "navi32/tests/program_folder.h"
#include "windows/news.h"

namespace {

namespace fs = std::filesystem;
using velor::navi::test::ChildRun;
using velor::navi::test::ProgramFolder;

class Navi32Run : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<ProgramFolder>(
        fs::path(::testing::TempDir()) /
            ("navi32_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        NAVI32_SCRIPTED);
    dir_ = folder_->Dir();
  }
  void TearDown() override { folder_.reset(); }

  void WriteIni(const std::string& path) { folder_->WriteIni("[DBVelor]\nPath=" + path + "\n"); }
  ChildRun Start(const std::string& script, const std::string& args = "",
                 const std::string& env = "") {
    return folder_->Run(script, args, env);
  }
  std::string Ini() { return folder_->Ini(); }

  const std::string sample_ = std::string(VELOR_TARIFF_DATA) + "/sample/";
  std::unique_ptr<ProgramFolder> folder_;
  fs::path dir_;
};

TEST_F(Navi32Run, ACodeArgumentOpensTheTextsOnItsLineAndTheDutiesView) {
  WriteIni(sample_);
  // A first start shows the news before the main window.
  ChildRun r = Start(
      "wait fnoticias\nanswer Cerrar\nwait MainForm\nmark\nwait FDerechos\n"
      "expect BtnTitleCode text 0101.21.00.00\n"
      "grab MainForm main.png\nclose\n",
      "0101210000");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("first-show "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "screens" / "main.png"));
  // Closing wrote the settings, and the texts window's line: the code.
  std::string ini = Ini();
  EXPECT_NE(ini.find("ForceNews=0"), std::string::npos) << ini;
  const std::size_t at = ini.find("sCode=0101210000");
  ASSERT_NE(at, std::string::npos) << ini;
  EXPECT_TRUE(ini[at + 16] == '\r' || ini[at + 16] == '\n') << ini;
  // The windows' places go to the program's own settings file.
  std::ifstream places_file(dir_ / "navi32_scripted.INI");
  std::stringstream places;
  places << places_file.rdbuf();
  EXPECT_NE(places.str().find("[MAINFORM]"), std::string::npos) << places.str();
  EXPECT_NE(places.str().find("[PARTIDAS]"), std::string::npos) << places.str();
}

// What scripts/run shows without a display: the sample script runs to its
// end, leaves its pictures, and prints none of the start-up benchmark's
// marks among the lines the user reads.
TEST_F(Navi32Run, TheSampleScriptOfScriptsRunShowsItsWindowsAndNoMark) {
  WriteIni(sample_);
  std::ifstream file(SHOW_SAMPLE_SCRIPT);
  std::stringstream script;
  script << file.rdbuf();
  ASSERT_FALSE(script.str().empty()) << SHOW_SAMPLE_SCRIPT;
  ChildRun r = Start(script.str());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("first-show"), std::string::npos) << r.out;
  for (const char* png : {"run_news.png", "run_duties.png", "run_main.png", "run_texts.png"})
    EXPECT_TRUE(fs::exists(dir_ / "screens" / png)) << png;
}

TEST_F(Navi32Run, AFolderWithoutTablesShowsTheErrorAndExits2) {
  fs::create_directories(dir_ / "empty");
  WriteIni((dir_ / "empty").string() + "/");
  ChildRun r = Start("answer Aceptar\nanswer Aceptar\nanswer Aceptar\nwait MainForm\n");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(r.out.find("first-show"), std::string::npos);
}

// What stands in place of a tariff file and is no regular file: a FIFO is
// refused at once (the open never waits for a writer), and the box says what
// the name is, not the system's "Acceso denegado.", which reads as a matter
// of rights. The box names the file and the program ends with 2, as for a
// missing file. An optional module's index file so replaced counts as
// missing instead: its module's message, and the program goes on without it.
TEST_F(Navi32Run, ATariffFileThatIsNoFileShowsItsBoxAndExits2) {
  const fs::path data = dir_ / "data";
  enum Kind { kFifo, kFolder, kLinkToZero };
  struct Case {
    const char* file;
    Kind kind;
    const char* script;
    int code;
    const char* says;  // after "Error 5 en el archivo  '<path>'", or in the module's box
  };
  const char* const refused = "box dbVelor\nanswer Aceptar\nwait MainForm\n";
  const char* const not_regular = "El nombre no es el de un archivo normal.";
  const Case cases[] = {
      {"FILE-I.IDF", kFifo, refused, 2, not_regular},
      {"FILE-I.DTF", kFifo, refused, 2, not_regular},
      {"FILE-P.IDF", kLinkToZero, refused, 2, not_regular},
      {"FILE-D.DTF", kFolder, refused, 2, "El nombre es el de una carpeta, no el de un archivo."},
      {"CFILE-D.IDF", kFifo,
       "box Atención\nanswer Aceptar\nwait fnoticias\nanswer Cerrar\nwait MainForm\nclose\n", 0,
       "Arancel de Canarias"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(data);
    fs::copy(sample_, data, fs::copy_options::recursive);
    const fs::path replaced = data / c.file;
    ASSERT_TRUE(fs::remove(replaced));
    switch (c.kind) {
      case kFifo:
        ASSERT_EQ(mkfifo(replaced.c_str(), 0644), 0);
        break;
      case kFolder:
        fs::create_directory(replaced);
        break;
      case kLinkToZero:
        fs::create_symlink("/dev/zero", replaced);
        break;
    }
    WriteIni(data.string() + "/");
    ChildRun r = Start(c.script);
    EXPECT_EQ(r.code, c.code) << r.out;
    if (c.code == 2) {
      EXPECT_NE(r.out.find("Error 5 en el archivo  '" + replaced.string() + "'"), std::string::npos)
          << r.out;
      EXPECT_EQ(r.out.find("Acceso denegado"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("first-show"), std::string::npos);
    } else {
      EXPECT_NE(r.out.find("    " + replaced.string()), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// An index whose header says that its table has no record file (the
// data-file type at byte 843 set to 4) while the table's records lie in
// one: the start-up's box names the index as damaged, as for any other
// header fault, and the program ends with 2 before a window shows the
// blank countries, observations or franchise lists it would read.
TEST_F(Navi32Run, AnIndexThatSaysItsTableHasNoRecordFileEndsTheStartWithTheDamageBox) {
  const fs::path data = dir_ / "data";
  for (const char* file : {"FILE-P.IDF", "FILE-E.IDF", "FILE-H.IDF"}) {
    SCOPED_TRACE(file);
    fs::remove_all(data);
    fs::copy(sample_, data, fs::copy_options::recursive);
    const fs::path index = data / file;
    {
      std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(843);
      f.put('\x04');
      ASSERT_TRUE(f.good());
    }
    WriteIni(data.string() + "/");
    ChildRun r = Start("box dbVelor\nanswer Aceptar\nwait MainForm\nmark\n");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("box \"dbVelor\" \"Error 17794 en el archivo  '" + index.string() +
                         "'\n\nArchivo IDF dañado\" [Aceptar]"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("first-show"), std::string::npos) << r.out;
  }
}

TEST_F(Navi32Run, ANewerDataVersionWarnsAndRuns) {
  WriteIni(std::string(VELOR_TARIFF_DATA) + "/version-9.0/");
  ChildRun r = Start("answer Aceptar\nanswer Cerrar\nwait MainForm\nclose\n");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(Navi32Run, AFailedMainWindowExits1) {
  WriteIni(sample_);
  ChildRun r = Start("answer Aceptar\n", "", "NAVI32_FAIL_WINDOW=MainForm");
  EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(Navi32Run, AnUnansweredBoxEndsTheRunWith3) {
  fs::create_directories(dir_ / "empty");
  WriteIni((dir_ / "empty").string() + "/");
  // The wait must outlast the start-up up to the box on a loaded machine.
  ChildRun r = Start("wait MainForm\n", "", "NAVI32_STEP_TIMEOUT_MS=5000");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.out.find("unanswered box"), std::string::npos) << r.out;
}

// Settings and news files that are not regular files, and a data path with
// control bytes: each gives its box at once (a FIFO in place of a file is
// never waited on) and the program goes on as for a missing file; paths in
// boxes show their control bytes escaped.
TEST_F(Navi32Run, UnreadableSettingsAndNewsFilesGiveTheirBoxAndTheProgramGoesOn) {
  // A copy of the sample whose news file is replaced by `make`.
  const auto data_with_news = [&](const std::function<void(const fs::path&)>& make) {
    const fs::path data = dir_ / "datos";
    fs::copy(sample_, data, fs::copy_options::recursive);
    fs::remove(data / "noticia.new");
    make(data / "noticia.new");
    WriteIni(data.string() + "/");
    return (data / "noticia.new").string();
  };
  // The sample's tables in the program's own folder, where a program with
  // no settings looks for them.
  const auto data_beside_program = [&] {
    for (const auto& e : fs::directory_iterator(sample_))
      fs::copy_file(e.path(), dir_ / e.path().filename());
  };
  // Each row runs in a program folder of its own (SetUp).
  const auto ini = [&] { return (dir_ / "NAVI.INI").string(); };
  // The settings file replaced by what `make` puts at its path.
  const auto settings_as = [&](const std::function<void(const std::string&)>& make) {
    data_beside_program();
    fs::remove(ini());
    make(ini());
    return ini();
  };
  const struct {
    const char* what;
    std::function<std::string()> make;  // the path the box names
    const char* script;
    std::string box;  // what the box says after the path
    int code;
    fs::file_type settings_after;  // of NAVI.INI once the program has ended
  } rows[] = {
      {"the settings file is a FIFO",
       [&] {
         return settings_as([](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0644), 0); });
       },
       "box Atención\nanswer Aceptar\nwait fnoticias\nanswer Cerrar\nwait MainForm\nclose\n",
       "\": no es un archivo normal.\rSe usarán los valores por omisión y no se guardarán cambios.",
       0, fs::file_type::fifo},
      {"the settings file is a link to /dev/zero",
       [&] {
         return settings_as([](const std::string& p) { fs::create_symlink("/dev/zero", p); });
       },
       "box Atención\nanswer Aceptar\nwait fnoticias\nanswer Cerrar\nwait MainForm\nclose\n",
       "\": no es un archivo normal.\rSe usarán los valores por omisión y no se guardarán cambios.",
       0, fs::file_type::symlink},
      {"the news file is a FIFO",
       [&] {
         return data_with_news([](const fs::path& p) { EXPECT_EQ(mkfifo(p.c_str(), 0644), 0); });
       },
       "box Atención\nanswer Aceptar\nwait MainForm\nclose\n", "): no es un archivo normal.", 0,
       fs::file_type::regular},
      {"the news file is over the limit",
       [&] {
         return data_with_news([](const fs::path& p) {
           std::ofstream{p};
           fs::resize_file(p, velor::navi::kMaxNewsFileSize + 1);
         });
       },
       "box Atención\nanswer Aceptar\nwait MainForm\nclose\n", "): es demasiado grande.", 0,
       fs::file_type::regular},
      {"the news file is a folder",
       [&] { return data_with_news([](const fs::path& p) { fs::create_directory(p); }); },
       "box Atención\nanswer Aceptar\nwait MainForm\nclose\n", "): es una carpeta.", 0,
       fs::file_type::regular},
      {"the data path holds control bytes",
       [&] {
         folder_->WriteIni("[DBVelor]\r\nPath=/tmp/no\x01such\x1b[31m/\r\n");
         return std::string("/tmp/no\\x01such\\x1B[31m/CFILE-D.IDF");
       },
       "box Atención\nanswer Aceptar\nanswer Aceptar\nanswer Aceptar\nwait MainForm\n", "", 2,
       fs::file_type::regular},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    const std::string named = r.make();
    ChildRun run = Start(r.script);
    EXPECT_EQ(run.code, r.code) << run.out;
    EXPECT_NE(run.out.find(named + r.box), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find_first_of(std::string("\x01\x1b", 2)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("basic_filebuf"), std::string::npos) << run.out;
    // A FIFO or a link in the settings file's place is not replaced by the
    // settings saved on close.
    EXPECT_EQ(fs::symlink_status(ini()).type(), r.settings_after);
  }
}

// The date the about box gives a file: its time of change, local time.
std::string FileDate(const fs::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return "no such file " + file.string();
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min);
  return text;
}

TEST_F(Navi32Run, TheAboutBoxDescribesTheLibrariesOfTheProgramsOwnFolder) {
  folder_->WriteIni("[DBVelor]\nPath=" + sample_ + "\nShowNews=0\nForceNews=0\n");
  // Copies of both libraries, dated otherwise, in a folder put on
  // LD_LIBRARY_PATH and in the current folder of the run: neither is the
  // one the program runs on.
  const fs::path decoys = dir_ / "decoys";
  const fs::path cwd = dir_ / "elsewhere";
  fs::create_directories(decoys);
  fs::create_directories(cwd);
  const timeval y2001[2] = {{978350400, 0}, {978350400, 0}};
  for (const char* lib : velor::navi::test::kProgramLibraries) {
    for (const fs::path& copy : {decoys / lib, cwd / lib}) {
      fs::copy_file(dir_ / lib, copy);
      ASSERT_EQ(utimes(copy.c_str(), y2001), 0);
    }
  }
  const fs::path home = fs::canonical(dir_);
  auto described = [&](const std::string& lib) {
    return lib + ":\r     Fecha: " + FileDate(home / lib) + "\r     Versión: " VERSION_TEXT
           ".0\r     Path: " + (home / lib).string() + "\r";
  };
  // vask32 first, then brix32, as the box lists them.
  const std::string box = "box \"dbVelor - Librerías usadas\" \"" + described("libvask32.so") +
                          "\r" + described("libbrix32.so") + "\"";
  struct Case {
    const char* what;
    std::string env;
  } cases[] = {
      {"LD_LIBRARY_PATH unset", ""},
      {"copies on LD_LIBRARY_PATH", "LD_LIBRARY_PATH=" + decoys.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildRun r = folder_->RunFrom(cwd,
                                  "wait MainForm\ntrigger opcAcercade\nwait AboutBox\n"
                                  "click TransImage1\nbox dbVelor - Librerías usadas\n"
                                  "answer Aceptar\nwait AboutBox\nanswer Aceptar\nclose\n",
                                  "", c.env);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(box), std::string::npos) << "expected " << box << "\nin " << r.out;
  }
}

}  // namespace
