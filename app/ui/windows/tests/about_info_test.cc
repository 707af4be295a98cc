/*
 * Checks the about page's HTML against a full expected string, and the library description against
 * a shared library that the test copies, dates and loads itself. The description is asked for
 * before and after dlopen, because a file that is merely on disk must come back with its date and
 * path blank. FIXTURE_LIB has to be defined by the build.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "codepage/codepage.h"
#include "windows/about_info.h"

namespace velor::navi {
namespace {

TEST(About, PageRowsEscapedAndUnchangedInCase) {
  AboutFacts f{"123", "01/02/2026", "", "/Home/A&B/NAVI.INI", "/Datos/<x>/", "/opt/Velor/navi32"};
  // The Tipo row follows the build: 8-byte pointers give 64 bits. The user is empty at first, so
  // its row is expected with an empty cell.
  const std::string expected = codepage::FromUtf8(codepage::Page::Cp1252,
      "<Center>Envío número <b>123</b>,<br>actualizado hasta el <b>01/02/2026</b></Center>"
      "<hr><Table>") +
      "<tr><td align=Right valign=top><b>Tipo:</b></td><td>" + std::to_string(sizeof(void*) * 8) +
      " bits</td>"
      "<tr><td align=Right valign=top><b>User:</b></td><td></td>"
      "<tr><td align=Right valign=top><b>INI:</b></td><td>/Home/A&amp;B/NAVI.INI</td>"
      "<tr><td align=Right valign=top><b>Path:</b></td><td>/Datos/&lt;x&gt;/</td>"
      "<tr><td align=Right valign=top><b>EXE:</b></td><td>/opt/Velor/navi32</td></Table>";
  EXPECT_EQ(AboutPage(f), expected);
  f.user = "Ana";
  EXPECT_NE(AboutPage(f).find("<b>User:</b></td><td>Ana</td>"), std::string::npos);
}

TEST(About, ALibraryIsDescribedAsTheProcessLoadedIt) {
  const auto dir = std::filesystem::temp_directory_path() / "velor_about_lib";
  std::filesystem::create_directories(dir);
  const auto lib = (dir / "libfixture.so").string();
  std::filesystem::copy_file(FIXTURE_LIB, lib, std::filesystem::copy_options::overwrite_existing);
  std::tm when{};
  when.tm_year = 2026 - 1900, when.tm_mon = 2, when.tm_mday = 7, when.tm_hour = 9, when.tm_min = 5;
  // With -1, mktime works out daylight saving itself, so 09:05 is local time in any zone.
  when.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  // The file gets a known time, so Fecha can be compared: tm_mon 2 is March, hence 07/03/2026.
  ASSERT_EQ(utimes(lib.c_str(), times), 0);
  auto none = [](const std::string& name) {
    return name + ":\r     Fecha: \r     Versi\xF3n: 0.0.0\r     Path: \r";
  };
  auto loaded = [&](const std::string& name) {
    return name + ":\r     Fecha: 07/03/2026 09:05\r     Versi\xF3n: 8.24.0\r     Path: " + lib + "\r";
  };

  // On disk but not loaded: the file is not what the process runs on.
  std::string text = "x";
  // The description is appended, so the "x" already in the text must survive.
  DescribeLibrary(text, lib);
  EXPECT_EQ(text, "x" + none(lib));

  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // The copy is called libfixture.so but keeps the soname built into it. The bare soname is
  // therefore found, and the bare file name is not.
  struct Case {
    std::string name;
    std::string described;
    const char* why;
  } cases[] = {
      {lib, loaded(lib), "by its full name"},
      {"libvelor_version_fixture.so", loaded("libvelor_version_fixture.so"),
       "by its bare name: the soname of the loaded module"},
      {"libfixture.so", none("libfixture.so"), "a bare name no loaded module has"},
      {"libnot-there-at-all.so", none("libnot-there-at-all.so"), "no such library"},
  };
  for (const Case& c : cases) {
    text.clear();
    DescribeLibrary(text, c.name);
    EXPECT_EQ(text, c.described) << c.why;
  }
  dlclose(handle);
}

}  // namespace
}  // namespace velor::navi
