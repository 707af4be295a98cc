// The web road of updating: "&Web" and "-doupd". The data windows and the
// database close, a copy of the updater runs while the program listens for
// its request to quit, and afterwards everything opens again; an update that
// installed something shows the news.
#pragma once

#include <string>

#include "windows/update_wait.h"

namespace velor::navi {

// What the web update needs of the running program.
class WebUpdateHost {
 public:
  virtual ~WebUpdateHost() = default;
  virtual bool TransferSession() = 0;
  // The word and notes searches cleared; the notes, results, texts and
  // duties windows closed, released and their references cleared.
  virtual void ReleaseDataWindows() = 0;
  virtual void CloseDatabase() = 0;
  // The database opened again from DataPath, its version checked and the
  // data windows created again; raises on failure.
  virtual void ReopenDatabase() = 0;
  // ForceNews set and the news shown (after an update that installed).
  virtual void ShowNewsAfterUpdate() = 0;
  virtual void RebuildCaption() = 0;
  // The reopen failed: the message shown, the program ends with exit code 2.
  [[noreturn]] virtual void FailReopen(const std::string& message) = 0;
  virtual UpdateWaitHooks WaitHooks() = 0;
};

struct WebUpdatePlaces {
  std::string program_dir;   // ProgramDir()
  std::string url;           // UpdateUrl
  std::string data_path;     // DataPath, ends in '/'
  std::string data_version;  // the installed data update
};

void StartWebUpdate(WebUpdateHost& host, const WebUpdatePlaces& places);
void RunWebUpdate(WebUpdateHost& host, const WebUpdatePlaces& places,
                  const std::string& identifier);

}  // namespace velor::navi
