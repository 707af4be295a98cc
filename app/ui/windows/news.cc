#include "windows/news.h"

#include <vector>

#include "codepage/codepage.h"

namespace velor::navi {

std::string BuildNewsPage(std::string_view oem_text) {
  std::string text;
  text.reserve(oem_text.size());
  for (char c : oem_text)
    if (c != '\0') text += c;
  return "<body>" + codepage::OemToAnsi(text) + "</body>";
}

std::string MissingNewsMessage() {
  return "Fichero de Noticias (" + std::string(kNewsFileName) + ") no encontrado.";
}

bool ForceNewsForAllUsers(foundation::TXIniFile& ini) {
  std::vector<std::string> users;
  ini.ReadSection("Users", users);
  for (const std::string& user : users) {
    // A key that cannot name a user would make a section of another shape.
    if (!foundation::ValidUserName(user)) continue;
    ini.WriteInteger(user + "\\DBVelor", "ForceNews", 1);
  }
  return ini.Save();
}

}  // namespace velor::navi
