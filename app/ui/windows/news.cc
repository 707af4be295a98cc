/*
 * Decides whether the news opens, reads the news file and turns its text into an HTML page.
 * ForceNewsAfterUpdate calls `open` when the news is forced or wanted, and OpenNews hands the
 * file's raw text to `show` or puts up a warning. BuildNewsPage converts such text from the OEM
 * code page.
 */
#include "windows/news.h"

#include <cerrno>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/smallfile.h"
#include "path/path.h"
#include "ui/xwutil.h"

namespace velor::navi {

std::string BuildNewsPage(std::string_view oem_text) {
  std::string text;
  text.reserve(oem_text.size());
  // Zero bytes are dropped before the conversion. Markup in the text passes through unescaped.
  for (char c : oem_text)
    if (c != '\0') text += c;
  return "<body>" + codepage::OemToAnsi(text) + "</body>";
}

std::string MissingNewsMessage() {
  return "Fichero de Noticias (" + std::string(kNewsFileName) + ") no encontrado.";
}

// Sets the flag in the section of each listed user, so that each gets the news at their own next
// start. Returns whether the file could be saved.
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

std::optional<std::string> NewsFilePath(const std::string& data_path) {
  const path::Resolved r = path::ResolveCase(data_path + kNewsFileName);
  // Accepts an exact name or one differing only in case; any other outcome counts as no file.
  if (r.match != path::Match::kExact && r.match != path::Match::kCaseBlind) return std::nullopt;
  return r.path;
}

std::string UnreadableNewsMessage(const std::string& file, int error) {
  return "No se puede leer el fichero de noticias (" + path::ForMessage(file) +
         "): " + foundation::SmallFileErrorText(error) + ".";
}

void OpenNews(const std::string& data_path, bool& show_news,
              const std::function<void(const std::string& news)>& show) {
  std::string message = MissingNewsMessage();
  if (std::optional<std::string> file = NewsFilePath(data_path)) {
    std::string news;
    const int error = foundation::ReadSmallFile(*file, kMaxNewsFileSize, news);
    if (error == 0) {
      show(news);
      return;
    }
    // A file that vanished after its path was resolved keeps the "not found" message; other errors
    // name their cause.
    if (error != ENOENT && error != ENOTDIR) message = UnreadableNewsMessage(*file, error);
  }
  CenteredMessageBox(message, codepage::Ansi("Atención").view(), ui::MB_OK | ui::MB_ICONWARNING);
  // Turned off after a failure, so that the warning does not come back each time.
  show_news = false;
}

void ForceNewsAfterUpdate(foundation::TProgramArgs& args, bool& force_news, bool show_news,
                          const std::function<void()>& open) {
  std::int32_t index = -1;
  if (args.FindOption("-AppUpdated", index) != nullptr) {
    // Removed once seen, so that later readers of the arguments do not meet it again.
    args.Delete(index);
    force_news = true;
    foundation::TXIniFile ini(foundation::GetIniFileName());
    ForceNewsForAllUsers(ini);
  }
  if (force_news || show_news) open();
}

}  // namespace velor::navi
