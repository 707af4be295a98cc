/*
 * Tests the path functions, from pure text handling to lookups on a real disk. The text functions
 * are driven by tables of input and expected output. ResolveCaseTest builds a temporary folder of
 * names differing in case for each of its tests, and the documents-folder test builds a home of
 * its own and points the environment at it through ScopedEnv, which restores the old values at the
 * end. Some tests change state shared by the whole process, the current folder or the environment,
 * and must put it back.
 */
#include "path/path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include <string>

namespace velor::path {
namespace {

TEST(PathTest, NormalizeTurnsBackslashesIntoSlashes) {
  EXPECT_EQ(Normalize("C:\\VELOR\\DATOS\\"), "C:/VELOR/DATOS/");
  EXPECT_EQ(Normalize("a/b\\c"), "a/b/c");
  EXPECT_EQ(Normalize("Mayúsculas\\Año"), "Mayúsculas/Año");  // never changes case or bytes
  EXPECT_EQ(Normalize(""), "");
}

TEST(PathTest, AMessageShowsALongPathByItsStartAndEnd) {
  // Exactly at the limit, so it is shown whole; the last check of this test adds one character and
  // gets the cut form of the same length.
  const std::string whole(kMessagePathLength, 'a');
  EXPECT_EQ(ForMessage(whole), whole);
  EXPECT_EQ(ForMessage(""), "");
  // A megabyte of folder names before the file: both ends stay, the middle
  // goes.
  std::string huge = "/datos/";
  while (huge.size() < (1u << 20)) huge += "carpeta/";
  huge += "FILE-I.IDF";
  const std::string shown = ForMessage(huge);
  EXPECT_EQ(shown.size(), kMessagePathLength);
  // rfind from position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(shown.rfind("/datos/carpeta/", 0), 0u) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  // 18 is the length of "carpeta/FILE-I.IDF", well within the 59 characters kept from the end.
  EXPECT_EQ(shown.substr(shown.size() - 18), "carpeta/FILE-I.IDF") << shown;
  EXPECT_EQ(ForMessage(whole + "b").size(), kMessagePathLength);
}

TEST(PathTest, AMessageShowsControlBytesEscaped) {
  // The first literal is split after \x01 because a hexadecimal escape takes in every hex digit
  // that follows, and "ab" would become part of it.
  const struct {
    std::string path;
    const char* shown;
  } cases[] = {
      {"/datos/\x01" "ab/", "/datos/\\x01ab/"},
      {"/da\ttos\r\n/", "/da\\x09tos\\x0D\\x0A/"},
      {"/a\x1b[2J\x7f", "/a\\x1B[2J\\x7F"},
      {"/datos/a\xf1o/", "/datos/a\xf1o/"},  // Windows-1252 letters stay
  };
  for (const auto& c : cases) EXPECT_EQ(ForMessage(c.path), c.shown) << c.shown;
  // A long path of control bytes is cut after escaping: the box stays short.
  EXPECT_EQ(ForMessage(std::string(1000, '\x02')).size(), kMessagePathLength);
}

TEST(PathTest, JoinAndSplit) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  // An empty name still gives the folder its trailing slash, and an absolute name replaces the
  // folder whichever way its slashes lean.
  const Case cases[] = {
      {"/data", "FILE.IDF", "/data/FILE.IDF"},
      {"/data/", "FILE.IDF", "/data/FILE.IDF"},
      {"\\data\\", "sub\\FILE.IDF", "/data/sub/FILE.IDF"},
      {"", "FILE.IDF", "FILE.IDF"},
      {"/data", "/abs/FILE.IDF", "/abs/FILE.IDF"},
      {"/data", "\\abs\\FILE.IDF", "/abs/FILE.IDF"},
      {"/", "x", "/x"},
      {"rel", "x", "rel/x"},
      {"/data", "", "/data/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }

  struct Split {
    const char* path;
    const char* dir;
    const char* base;
  };
  // A path ending in '/' is all folder and has an empty base name; a name without a slash is the
  // reverse.
  const Split splits[] = {
      {"/data/FILE.IDF", "/data/", "FILE.IDF"},
      {"C:\\VELOR\\NAVI.INI", "C:/VELOR/", "NAVI.INI"},
      {"FILE.IDF", "", "FILE.IDF"},
      {"/FILE.IDF", "/", "FILE.IDF"},
      {"/data/", "/data/", ""},
      {"", "", ""},
  };
  for (const Split& s : splits) {
    EXPECT_EQ(DirName(s.path), s.dir) << s.path;
    EXPECT_EQ(BaseName(s.path), s.base) << s.path;
  }

  EXPECT_EQ(WithTrailingSlash("/data"), "/data/");
  EXPECT_EQ(WithTrailingSlash("C:\\data\\"), "C:/data/");
  EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(PathTest, AbsoluteFoldsDotsWithoutTheDisk) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"/a/b", "/a/b"},
      {"\\a\\b\\", "/a/b"},
      {"/a/./b//c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/a/..", "/"},
      {"/", "/"},
      {"/..", nullptr},
      {"/a/../..", nullptr},
      {"", nullptr},
      // Lexical: a name that does not exist is folded all the same.
      {"/no/such/../thing", "/no/thing"},
  };
  for (const Case& c : cases) {
    // The marker shows that a refused path leaves the output alone.
    std::string out = "untouched";
    bool ok = Absolute(c.in, &out);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    EXPECT_EQ(out, c.out ? c.out : "untouched") << c.in;
  }
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  std::string here = cwd;
  std::free(cwd);
  std::string out;
  ASSERT_TRUE(Absolute("x/./y", &out));
  // In the root folder `here` is "/", which would put two slashes in front of the expected path.
  EXPECT_EQ(out, (here == "/" ? "" : here) + "/x/y");
}

TEST(PathTest, ProgramPathIsThisTestProgram) {
  std::string exe = ProgramPath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  // Ties the test to the name of its executable: a build that renames it fails here.
  EXPECT_EQ(BaseName(exe), "path_test");
  EXPECT_EQ(ProgramDir(), DirName(exe));
  EXPECT_EQ(ProgramDir().back(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
}

// A temporary folder with names that differ only in case, as a copy of data
// shipped from Windows may have.
class ResolveCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TempDir already ends in a separator, and mkdtemp replaces the X characters in this string.
    std::string tmpl = ::testing::TempDir() + "resolvecase.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    // One name with a single spelling, two pairs that differ only in case, a file in a subfolder
    // and a name with a letter outside ASCII. The pairs need a case-sensitive file system;
    // elsewhere each would collapse into one file and nothing would be ambiguous.
    for (const char* f :
         {"Tarifa.DTF", "DATA.IDF", "Data.idf", "AMB.dtf", "amb.DTF", "Sub/Notas.txt", "Año.IDF"}) {
      Touch(f);
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Touch(const std::string& name) {
    std::filesystem::path p = root_ + name;
    // Creates "Sub" on the way to "Sub/Notas.txt"; for the other names the folder is already
    // there.
    std::filesystem::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  std::string root_;
};

TEST_F(ResolveCaseTest, Cases) {
  struct Case {
    const char* ask;
    Match match;
    const char* path;  // relative to the folder
  };
  // Folders are matched like files when they come last, so "sub" finds "Sub", while
  // "SUB/Notas.txt" fails because its folder part is used as written. In UTF-8 the letters Ñ and ñ
  // differ in a byte above 0x7F, which is not folded.
  const Case cases[] = {
      {"Tarifa.DTF", Match::kExact, "Tarifa.DTF"},
      {"TARIFA.DTF", Match::kCaseBlind, "Tarifa.DTF"},
      {"tarifa.dtf", Match::kCaseBlind, "Tarifa.DTF"},
      {"Tarifa.DTX", Match::kNotFound, "Tarifa.DTX"},
      {"Tarifa", Match::kNotFound, "Tarifa"},
      // Two names differing in case: the exact one wins, any other spelling is ambiguous.
      {"DATA.IDF", Match::kExact, "DATA.IDF"},
      {"Data.idf", Match::kExact, "Data.idf"},
      {"data.idf", Match::kAmbiguous, "data.idf"},
      {"Amb.Dtf", Match::kAmbiguous, "Amb.Dtf"},
      // Only the last component is matched ignoring case.
      {"Sub/NOTAS.TXT", Match::kCaseBlind, "Sub/Notas.txt"},
      {"Sub\\notas.TXT", Match::kCaseBlind, "Sub/Notas.txt"},
      {"SUB/Notas.txt", Match::kNotFound, "SUB/Notas.txt"},
      {"sub", Match::kCaseBlind, "Sub"},
      {"Missing/Notas.txt", Match::kNotFound, "Missing/Notas.txt"},
      // ASCII case only: bytes above 0x7F must match exactly.
      {"AÑO.IDF", Match::kNotFound, "AÑO.IDF"},
      {"año.idf", Match::kCaseBlind, "Año.IDF"},
      {"Sub/", Match::kExact, "Sub/"},
  };
  for (const Case& c : cases) {
    Resolved r = ResolveCase(root_ + c.ask);
    EXPECT_EQ(r.match, c.match) << c.ask;
    // When nothing or more than one entry matches, the path comes back in the spelling asked for.
    EXPECT_EQ(r.path, root_ + c.path) << c.ask;
  }
}

TEST_F(ResolveCaseTest, BackslashInputIsNormalised) {
  std::string windows = root_ + "Sub\\NOTAS.TXT";
  // The root is converted as well, so the lookup works only if the whole path is normalised before
  // the disk is asked.
  for (char& ch : windows)
    if (ch == '/') ch = '\\';
  Resolved r = ResolveCase(windows);
  EXPECT_EQ(r.match, Match::kCaseBlind);
  EXPECT_EQ(r.path, root_ + "Sub/Notas.txt");
}

TEST_F(ResolveCaseTest, RelativeNameIsLookedUpInTheCurrentFolder) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  // The results are gathered first and checked only after the old folder is restored, because the
  // current folder belongs to the whole process and TearDown deletes this one.
  Resolved blind = ResolveCase("tarifa.dtf");
  Resolved exact = ResolveCase("Tarifa.DTF");
  Resolved none = ResolveCase("nada.dtf");
  Resolved empty = ResolveCase("");
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(blind.match, Match::kCaseBlind);
  EXPECT_EQ(blind.path, "Tarifa.DTF");
  EXPECT_EQ(exact.match, Match::kExact);
  EXPECT_EQ(none.match, Match::kNotFound);
  EXPECT_EQ(empty.match, Match::kNotFound);
}

TEST_F(ResolveCaseTest, EmbeddedNulIsNotFound) {
  // Without the check the system call would see only "Tarifa.DTF".
  std::string p = root_ + "Tarifa.DTF";
  // The explicit length keeps the leading NUL; built from the literal alone the string would be
  // empty.
  p += std::string("\0.bak", 5);
  Resolved r = ResolveCase(p);
  EXPECT_EQ(r.match, Match::kNotFound);
  EXPECT_EQ(r.path, p);
}

TEST_F(ResolveCaseTest, UnreadableFolderIsNotFound) {
  // A file where a folder is expected cannot be listed.
  Resolved r = ResolveCase(root_ + "Tarifa.DTF/x");
  EXPECT_EQ(r.match, Match::kNotFound);
  EXPECT_EQ(r.path, root_ + "Tarifa.DTF/x");
}

}  // namespace
}  // namespace velor::path

namespace velor::path {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // An empty value removes the variable instead of setting it to "". The old value is recorded
  // before the change, so each call adds one entry to undo.
  void Set(const char* name, const std::string& value) {
    const char* old = getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    // Undone from last to first, so a variable set twice, as XDG_DOCUMENTS_DIR is below, ends with
    // the value it had before the first call.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first, it->second->c_str(), 1);
      } else {
        unsetenv(it->first);
      }
    }
  }

 private:
  // Holds the name's pointer, not a copy, so names must outlive the object; string literals do. An
  // empty optional marks a variable that did not exist, as opposed to one that was empty.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(PathTest, UserDocumentsDirPrefersAnExistingXdgFolderElseHome) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder; a
  // leftover from an earlier run with the same id is removed next.
  const fs::path home = fs::temp_directory_path() / ("docs_home_" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home / ".config");
  ScopedEnv env;
  env.Set("HOME", home.string());
  // Without this, a value from the surrounding session would send the lookup to the real user's
  // settings instead of the .config folder made above.
  env.Set("XDG_CONFIG_HOME", "");
  env.Set("XDG_DOCUMENTS_DIR", "");

  // No user-dirs file: the home folder.
  EXPECT_EQ(UserDocumentsDir(), home.string() + "/");
  // The file names a folder that does not exist yet: still the home folder.
  {
    std::ofstream out(home / ".config/user-dirs.dirs");
    // The comment and the desktop entry come first to show that lines with another key are passed
    // over.
    out << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
  }
  EXPECT_EQ(UserDocumentsDir(), home.string() + "/");
  // Nothing but the folder's existence changes here, and that alone turns the answer from the home
  // folder to the one named in the file.
  fs::create_directories(home / "Documentos");
  EXPECT_EQ(UserDocumentsDir(), home.string() + "/Documentos/");
  // The environment's folder wins when it exists.
  fs::create_directories(home / "env_docs");
  env.Set("XDG_DOCUMENTS_DIR", (home / "env_docs").string());
  EXPECT_EQ(UserDocumentsDir(), home.string() + "/env_docs/");
  fs::remove_all(home);
}

}  // namespace
}  // namespace velor::path
