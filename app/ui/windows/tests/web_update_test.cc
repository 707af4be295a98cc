/*
 * Follows a web update from the request to the reopened database, with a stub in the updater's
 * place and a fake host that logs each duty asked of it. The normal order is to release the data
 * windows, close the database, disable the main window, run a copy of the updater, enable the
 * window, show news if something was installed, reopen and rebuild the caption. The log proves
 * that order, while the stub's record proves the arguments it was started with. Refusals, failures
 * and the cleaning of the temporary folder are checked as well.
 */
#include "windows/web_update.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "codepage/codepage.h"
#include "ui/dialogs.h"
#include "ui/headless/headless.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

using ui::headless::Answer;

// A type of its own, so that the test can tell the host's fatal path from the runtime_error that
// led to it.
struct ReopenFailed {
  std::string message;
};

// Records what the web update asks of the program, in order.
class FakeHost : public WebUpdateHost {
 public:
  bool transfer = false;
  bool reopen_fails = false;
  std::vector<std::string> calls;

  bool TransferSession() override { return transfer; }
  void ReleaseDataWindows() override { calls.push_back("release"); }
  void CloseDatabase() override { calls.push_back("close"); }
  void ReopenDatabase() override {
    // Logged before the throw, so a failed reopen still shows as the last call.
    calls.push_back("reopen");
    if (reopen_fails) throw std::runtime_error("Archivo no encontrado");
  }
  void ShowNewsAfterUpdate() override { calls.push_back("news"); }
  void RebuildCaption() override { calls.push_back("caption"); }
  // This method may not return, and throwing is a way to leave it without ending the test process.
  [[noreturn]] void FailReopen(const std::string& message) override { throw ReopenFailed{message}; }
  UpdateWaitHooks WaitHooks() override {
    UpdateWaitHooks h;
    // Shares the list with the other duties, which fixes when the window is switched relative to
    // closing and reopening the database.
    h.set_main_enabled = [this](bool on) { calls.push_back(on ? "enable" : "disable"); };
    return h;
  }
};

class WebUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(UPDATE_STUB, dir_.path() + "updater");
    // The version "37.2" comes back as "37|2" in the -ver argument. The stub stands in for the
    // updater, so no server has to answer at the address.
    places_ = {dir_.path(), "http://127.0.0.1:1/updater/", dir_.path() + "data/", "37.2"};
    setenv("STUB_RECORD", (dir_.path() + "record").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("STUB_RECORD");
    unsetenv("STUB_EXIT");
  }
  ui::headless::Headless ui_;
  testing::TempDir dir_;
  WebUpdatePlaces places_;
  FakeHost host_;
};

TEST_F(WebUpdateTest, ExitCodesDecideTheNews) {
  struct Case {
    const char* exit;
    // Only exit code 0 brings the news, and it comes before the reopen. Codes 1 and 4 differ from
    // it in nothing else.
    std::vector<std::string> calls;
  } cases[] = {
      {"0", {"release", "close", "disable", "enable", "news", "reopen", "caption"}},
      {"1", {"release", "close", "disable", "enable", "reopen", "caption"}},
      {"4", {"release", "close", "disable", "enable", "reopen", "caption"}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    setenv("STUB_EXIT", c.exit, 1);
    StartWebUpdate(host_, places_);
    EXPECT_EQ(c.calls, host_.calls) << c.exit;
    EXPECT_TRUE(ui_.Dialogs().empty()) << c.exit;
  }
  // The copy ran, from the program folder, with the installation's versions.
  std::string text = testing::ReadFile(dir_.path() + "record");
  // Position 0 means the record begins with the program path: the copy named updtmp ran, not the
  // updater itself. The arguments follow, one to a line.
  EXPECT_EQ(0u, text.find(dir_.path() +
                          "updtmp\n-ui+\n-url:http://127.0.0.1:1/updater/\n"
                          "-log:-1\n-ver:@1|0|8|24|" +
                          dir_.path() + "@1|1|37|2|" + dir_.path() +
                          "data/\n-deps:{1|0|X{1|1}}\n-notif:"))
      << text;
}

// The value of the argument that begins with `prefix` in the stub's record.
std::string RecordedArgument(const std::string& record, const std::string& prefix) {
  // The line break in the search ties the prefix to the start of a line, so the same text inside
  // another argument does not match. The first line, the program path, is never found this way.
  const std::size_t at = record.find("\n" + prefix);
  if (at == std::string::npos) return "";
  // For the record "a\n-notif:x|y\n" and the prefix "-notif:", at is 1 and from is 1 + 1 + 7 = 9.
  // The next line break is at 12, so three characters, "x|y", are returned.
  const std::size_t from = at + 1 + prefix.size();
  return record.substr(from, record.find('\n', from) - from);
}

// Without a runtime folder the lock file goes into a folder made under
// TMPDIR, which is gone once the update is over, also when the updater copy
// had to run from it.
TEST_F(WebUpdateTest, LockFolderUnderTheTemporaryFolderIsRemovedAfterTheRun) {
  const struct {
    const char* what;
    const char* exit;
    bool copy_refused;  // the program folder takes no copy: it goes beside the lock
  } cases[] = {
      {"updated", "0", false},
      {"nothing to update", "1", false},
      {"copy beside the lock file", "1", true},
  };
  // The fixture made dir_ before TMPDIR changed, so dir_ lies outside this folder and cannot upset
  // the check that it ends up empty.
  testing::NoRuntimeFolder tmp;
  for (const auto& c : cases) {
    // Keeps a run that writes nothing from passing on the record of the case before.
    std::filesystem::remove(dir_.path() + "record");
    setenv("STUB_EXIT", c.exit, 1);
    // A folder in the copy's place makes the program folder refuse it.
    if (c.copy_refused) {
      // A directory cannot be made where a file of that name exists; remove does nothing when
      // there is none.
      std::filesystem::remove(dir_.path() + "updtmp");
      std::filesystem::create_directory(dir_.path() + "updtmp");
    }
    StartWebUpdate(host_, places_);
    if (c.copy_refused) std::filesystem::remove(dir_.path() + "updtmp");
    const std::string record = testing::ReadFile(dir_.path() + "record");
    const std::string notify = RecordedArgument(record, "-notif:");
    // From "p|/t/navi32-a/upd7.lck" the lock is "/t/navi32-a/upd7.lck", and the next line cuts it
    // to the folder "/t/navi32-a/".
    const std::string lock = notify.substr(notify.find('|') + 1);
    const std::string folder = lock.substr(0, lock.rfind('/') + 1);
    EXPECT_EQ(0u, folder.find(tmp.path() + "navi32-")) << c.what << "\n" << record;
    EXPECT_EQ(folder + "upd" + std::to_string(getpid()) + ".lck", lock) << c.what;
    // The record's first line is the path of the program that ran, which tells where the copy was
    // put.
    EXPECT_EQ(c.copy_refused ? folder + "updtmp" : dir_.path() + "updtmp",
              record.substr(0, record.find('\n')))
        << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << c.what;
    EXPECT_TRUE(ui_.Dialogs().empty()) << c.what;
  }
}

TEST_F(WebUpdateTest, RefusedFolderShowsTheCodeAndReopens) {
  // The '@' also opens each entry of the -ver argument. A data folder containing one is refused
  // with code 87, and the missing "disable" in the log shows that the wait never began.
  places_.data_path = dir_.path() + "a@b/";
  // The answer is queued beforehand, because the message box opens and closes inside the call.
  ui_.Queue(Answer::Result(ui::IDOK));
  StartWebUpdate(host_, places_);
  ASSERT_EQ(1u, ui_.Dialogs().size());
  EXPECT_EQ("Error al ejecutar actualizador.\rCodigo: 87", ui_.Dialogs()[0].text);
  EXPECT_EQ((std::vector<std::string>{"release", "close", "reopen", "caption"}), host_.calls);
}

TEST_F(WebUpdateTest, NoUpdaterOrTransferSessionStartsNothing) {
  struct Case {
    bool remove_updater, transfer;
    const char* text;
  } cases[] = {
      {true, false, "Servicio de actualización no disponible."},
      {false, true, "No se permite actualizar en una sesión de Transfer."},
  };
  for (const Case& c : cases) {
    // A platform for each case, so its dialog list holds only that case's message.
    ui::headless::Headless ui;
    if (c.remove_updater) std::filesystem::remove(dir_.path() + "updater");
    host_.transfer = c.transfer;
    ui.Queue(Answer::Result(ui::IDOK));
    StartWebUpdate(host_, places_);
    ASSERT_EQ(1u, ui.Dialogs().size());
    // The literals here are UTF-8 while the dialog text is in code page 1252, where "ó" is one
    // byte instead of two.
    EXPECT_EQ(codepage::FromUtf8(codepage::Page::Cp1252, c.text), ui.Dialogs()[0].text);
    // The refusal comes before any data window is released or the database is closed, so there is
    // nothing to reopen.
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "record"));
    // The Transfer case needs the updater present, or its message could not be told from a missing
    // program.
    if (c.remove_updater) std::filesystem::copy_file(UPDATE_STUB, dir_.path() + "updater");
  }
}

TEST_F(WebUpdateTest, ReopenFailureGoesToTheFatalPath) {
  host_.reopen_fails = true;
  setenv("STUB_EXIT", "1", 1);
  try {
    StartWebUpdate(host_, places_);
    // Reached only if StartWebUpdate returns normally; the expected way out is the exception
    // thrown by FailReopen.
    ADD_FAILURE() << "the reopen failure did not reach the host";
  } catch (const ReopenFailed& f) {
    EXPECT_EQ("Archivo no encontrado", f.message);
  }
  EXPECT_EQ("reopen", host_.calls.back());
}

}  // namespace
}  // namespace velor::navi
