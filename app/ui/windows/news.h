// The news window's logic: the page built from the shipment's "noticia.new",
// the missing-file message, and the forced display for every user after an
// update.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"

namespace velor::navi {

inline constexpr const char* kNewsFileName = "noticia.new";

// The viewer page of the news file's bytes (code page 850): "<body>", the
// text and "</body>", in Windows-1252; NUL bytes are dropped.
std::string BuildNewsPage(std::string_view oem_text);

// The warning shown when the news file is missing (Windows-1252).
std::string MissingNewsMessage();

// Writes "ForceNews" = 1 into the section "<user>\DBVelor" of every user
// named in "Users" whose name can be a user name, in one save of `ini`.
// Returns the save's result.
bool ForceNewsForAllUsers(foundation::TXIniFile& ini);

// The news file of the data folder `data_path` (ending in '/'), found the
// way every data file is (the exact name, else the one entry of the folder
// that matches ignoring case); nullopt when there is none.
std::optional<std::string> NewsFilePath(const std::string& data_path);

// "&Noticias": when the data folder has the news file, `show` gets its path
// (and returns once the window has closed); otherwise the warning box
// "Fichero de Noticias (noticia.new) no encontrado." and `show_news` (the
// check mark of "&Mostrar Noticias al Entrar") is cleared.
void OpenNews(const std::string& data_path, bool& show_news,
              const std::function<void(const std::string& file)>& show);

// After an update: with the switch "-AppUpdated" (removed) `force_news` is
// set and every user is made to see the news once (ForceNewsForAllUsers on
// the settings file); then `open` runs when `force_news` or `show_news` is
// set.
void ForceNewsAfterUpdate(foundation::TProgramArgs& args, bool& force_news, bool show_news,
                          const std::function<void()>& open);

}  // namespace velor::navi
