/*
 * Checks the code behind the news page without a window: the turning of the OEM news text into an
 * ANSI HTML body, the message for a missing file, and the forced display written for the users of
 * a settings file. The page is built once from the sample's real file and then from short strings.
 * For the settings, a file is written and changed through one INI object and then read through a
 * second one, so the result is judged by what reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "windows/news.h"

namespace velor::navi {
namespace {

using codepage::FromUtf8;
using codepage::Page;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(News, PageOfTheSampleShowsItsAccentsInAnsi) {
  const std::string oem = ReadAll(std::filesystem::path(VELOR_TARIFF_DATA) / "sample" / kNewsFileName);
  ASSERT_FALSE(oem.empty());
  // The shipment carries OEM bytes: "Envío" is 0xA1 for the accented i there.
  EXPECT_NE(oem.find("Env\xA1o"), std::string::npos);
  const std::string page = BuildNewsPage(oem);
  EXPECT_EQ(page.rfind("<body>", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 7), "</body>");
  for (const char* word : {"Envío", "«Acerca de»", "ñ, ç, ü", "á é í ó ú", "Año"})
    EXPECT_NE(page.find(FromUtf8(Page::Cp1252, word)), std::string::npos) << word;
}

TEST(News, PageDropsNulBytes) {
  // The length 4 is given because the literal holds NULs; built from the bare literal, the string
  // would end after "a".
  EXPECT_EQ(BuildNewsPage(std::string("a\0b\0", 4)), "<body>ab</body>");
  EXPECT_EQ(BuildNewsPage(""), "<body></body>");
  EXPECT_EQ(MissingNewsMessage(), "Fichero de Noticias (noticia.new) no encontrado.");
}

TEST(News, ForcedForEveryValidUserInOneSave) {
  const auto dir = std::filesystem::temp_directory_path() / "velor_news_users";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto ini_path = (dir / "NAVI.INI").string();
  {
    std::ofstream out(ini_path);
    out << "[Users]\nAna=\nLuis=\nMarta=\nAna\\Otro=\n[Ana\\DBVelor]\nForceNews=0\nHint=1\n";
  }
  foundation::TXIniFile ini(ini_path);
  ini.Load();
  std::vector<std::string> users;
  ini.ReadSection("Users", users);
  ASSERT_EQ(users.size(), 4u);  // the refused name is there to be skipped
  ASSERT_TRUE(ForceNewsForAllUsers(ini));
  foundation::TXIniFile reread(ini_path);
  reread.Load();
  for (const char* user : {"Ana", "Luis", "Marta"}) {
    SCOPED_TRACE(user);
    EXPECT_EQ(reread.ReadInteger(std::string(user) + "\\DBVelor", "ForceNews", 0), 1);
  }
  // Hint shares Ana's section with ForceNews and has to outlive the change there from 0 to 1.
  EXPECT_EQ(reread.ReadInteger("Ana\\DBVelor", "Hint", 0), 1);
  // A key with a backslash would reach into another user's sections.
  EXPECT_EQ(reread.FindSection("Ana\\Otro\\DBVelor"), nullptr);
}

}  // namespace
}  // namespace velor::navi
