// The news window's logic: the page built from the shipment's "noticia.new",
// the missing-file message, and the forced display for every user after an
// update.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/tables.h"

namespace velor::navi {

inline constexpr const char* kNewsFileName = tariff::kNewsFile;
// The largest news file shown: a hundred times a shipment's news of a few
// kilobytes, and small enough that the viewer builds its page within about
// two seconds even when it is all short paragraphs or table cells. The
// viewer's cost grows with the markup (about 1.5 s and 115 MB a megabyte of
// "<p>x</p>"), so a larger file would hold the start up.
inline constexpr std::size_t kMaxNewsFileSize = 256u << 10;

// The viewer page of the news file's bytes (code page 850): "<body>", the
// text and "</body>", in Windows-1252; NUL bytes are dropped.
std::string BuildNewsPage(std::string_view oem_text);

// The warning shown when the news file is missing (Windows-1252).
std::string MissingNewsMessage();
// The warning shown when the news file `file` is there but cannot be read,
// for the errno of ReadSmallFile (Windows-1252).
std::string UnreadableNewsMessage(const std::string& file, int error);

// Writes "ForceNews" = 1 into the section "<user>\DBVelor" of every user
// named in "Users" whose name can be a user name, in one save of `ini`.
// Returns the save's result.
bool ForceNewsForAllUsers(foundation::TXIniFile& ini);

// The news file of the data folder `data_path` (ending in '/'), found the
// way every data file is (the exact name, else the one entry of the folder
// that matches ignoring case); nullopt when there is none.
std::optional<std::string> NewsFilePath(const std::string& data_path);

// "&Noticias": when the data folder has the news file and it reads (a
// regular file of at most kMaxNewsFileSize bytes, read without blocking),
// `show` gets its bytes (and returns once the window has closed);
// otherwise a warning box, MissingNewsMessage or UnreadableNewsMessage, and
// `show_news` (the check mark of "&Mostrar Noticias al Entrar") is cleared.
void OpenNews(const std::string& data_path, bool& show_news,
              const std::function<void(const std::string& news)>& show);

// After an update: with the switch "-AppUpdated" (removed) `force_news` is
// set and every user is made to see the news once (ForceNewsForAllUsers on
// the settings file); then `open` runs when `force_news` or `show_news` is
// set.
void ForceNewsAfterUpdate(foundation::TProgramArgs& args, bool& force_news, bool show_news,
                          const std::function<void()>& open);

}  // namespace velor::navi
