#include "init.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "deps.h"
#include "errtext.h"
#include "fault/fault.h"
#include "fixture.h"
#include "log.h"

namespace velor::updater {
namespace {

using testing::Journal;
using testing::RecordingPhases;
using testing::RecordingUi;
using testing::Scratch;

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override { XLogInit(); }
  void TearDown() override {
    XUpdFree(state_);
    XLogTerm();
  }
  // XUpdInit over `args` with the scratch folder as the program's folder.
  int Init(const std::vector<std::string>& args) {
    XUpdFree(state_);
    state_ = nullptr;
    int code = XUpdInit(&state_, ArgsFromVector(args), testing::Setup(root_, &ui_, &phases_));
    EXPECT_NE(state_, nullptr);
    return code;
  }
  // The components as "app.module v.u.s folder" in list order.
  std::vector<std::string> Components() {
    std::vector<std::string> out;
    for (XComponent* c = state_->components; c; c = c->next)
      out.push_back(std::to_string(c->app) + "." + std::to_string(c->module) + " " +
                    std::to_string(c->version) + "." + std::to_string(c->update) + "." +
                    std::to_string(c->sub) + " " + c->folder);
    return out;
  }

  Scratch root_;
  Journal journal_;
  RecordingUi ui_{&journal_};
  RecordingPhases phases_{&journal_};
  XUpdaterState* state_ = nullptr;
};

TEST_F(InitTest, VersionsValue) {
  const std::string r = root_.path();
  const std::string far(kMaxFolder, 'f');
  struct Case {
    const char* what;
    std::string value;
    int code;
    std::vector<std::string> components;
  } cases[] = {
      {"head order: the reverse of the command line", "@1|0|8|24|/opt/a/@1|1|3|2|/opt/b/", 0,
       {"1.1 3.2.0 /opt/b/", "1.0 8.24.0 /opt/a/"}},
      {"update 7.2 gives sub 2", "@1|0|8|7.2|/opt/a/", 0, {"1.0 8.7.2 /opt/a/"}},
      {"empty fields read 0, an empty folder is the root", "@||||", 0, {"0.0 0.0.0 " + r}},
      {"a bare folder lies in the root", "@1|0|8|24|datos", 0, {"1.0 8.24.0 " + r + "datos/"}},
      {"the separator is added, '\\' becomes '/'", "@1|0|8|24|\\opt\\a", 0, {"1.0 8.24.0 /opt/a/"}},
      {"text before the first @ is ignored", "1|9|9|9|x@1|0|8|24|/a/", 0, {"1.0 8.24.0 /a/"}},
      {"no @", "1|0|8|24|/a/", 87, {}},
      {"nothing after the @", "x@", 87, {}},
      {"a missing number", "@1|0|8", 87, {}},
      {"the folder's separator missing", "@1|0|8|24", 87, {}},
      {"an empty entry after a good one", "@1|0|8|24|/a/@", 87, {"1.0 8.24.0 /a/"}},
      {"a folder of 259 bytes with its separator", "@1|0|8|24|/" + far.substr(2) + "/", 0,
       {"1.0 8.24.0 /" + far.substr(2) + "/"}},
      {"a folder too long for its separator", "@1|0|8|24|/" + far.substr(1), 87, {}},
      {"a folder too long as given", "@1|0|8|24|/" + far, 87, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Init({"-ver:" + c.value}), c.code) << c.what;
    EXPECT_EQ(Components(), c.components) << c.what;
  }
}

TEST_F(InitTest, DependenciesFromTheSwitchOrOneNodePerComponent) {
  ASSERT_EQ(Init({"-ver:@1|0|8|24|/a/@1|1|3|2|/b/"}), 0);
  // Default: "{1|1}{1|0}", flat, in list order.
  XDependency* first = state_->dependencies;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->app * 10 + first->module, 11);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->app * 10 + first->next->module, 10);
  EXPECT_EQ(first->firstChild, nullptr);
  EXPECT_EQ(first->component, state_->components);

  ASSERT_EQ(Init({"-ver:@1|0|8|24|/a/@1|1|3|2|/b/", "-deps:{1|0|X{1|1}}"}), 0);
  XDependency* program = deps_find(state_->dependencies, 1, 0);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->firstChild->component->module, 1);
  EXPECT_EQ(program->component->flags, XCOMP_FLAG_X);
  EXPECT_EQ(Init({"-ver:@1|0|8|24|/a/", "-deps:{1|0"}), 22);
  EXPECT_EQ(state_->dependencies, nullptr);
}

TEST_F(InitTest, RootFolder) {
  root_.Write("plain", "x");
  ::mkdir(root_("sub").c_str(), 0755);
  const std::string ver = "-ver:@1|0|8|24|";
  struct Case {
    const char* what;
    std::string root;
    int code;
    std::string folder;  // expected root on success
  } cases[] = {
      {"a folder, made full and ending in '/'", root_("sub/../sub/."), 0, root_("sub/")},
      {"missing", root_("nothing"), 2, ""},
      {"not a folder", root_("plain"), 13, ""},
      {"too long", "/" + std::string(kMaxFolder, 'r'), 111, ""},
      {"above the file system's root", "/..", 161, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Init({ver, "-root:" + c.root, "-log"}), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(state_->rootFolder, c.folder) << c.what;
      EXPECT_EQ(state_->logPath, c.folder + "updater.log") << c.what;
      EXPECT_GE(state_->logFile, 0);
    } else {
      // The log's set-up is skipped.
      EXPECT_EQ(state_->logFile, -1) << c.what;
      EXPECT_TRUE(state_->logPath.empty()) << c.what;
      EXPECT_EQ(state_->components, nullptr) << c.what;
    }
  }
}

TEST_F(InitTest, ALogFileThatCannotBeMadeFailsTheRun) {
  fault::Scope faults;
  struct Case {
    fault::Op op;
    int error;
    int code;
  } cases[] = {{fault::Op::kOpen, EACCES, 5},
               {fault::Op::kOpen, ENOSPC, 112},
               {fault::Op::kLock, EAGAIN, 32},
               {fault::Op::kTruncate, EIO, 29}};
  for (const Case& c : cases) {
    fault::Reset();
    fault::FailNth(c.op, 1, c.error);
    EXPECT_EQ(Init({"-ver:@1|0|8|24|", "-log"}), c.code) << c.error;
    EXPECT_TRUE(state_->logPath.empty());
    EXPECT_EQ(state_->logFile, -1);
    EXPECT_FALSE(state_->Has(XUPD_LOGFILE));
    EXPECT_EQ(state_->components, nullptr) << "later steps do not run";
  }
}

TEST_F(InitTest, FileSwitch) {
  root_.Write("upd.zip", "PK");
  ::mkdir(root_("carpeta").c_str(), 0755);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string archive;
    bool components;
  } cases[] = {
      {"a bare name lies in the root", {"-file:upd.zip"}, 0, root_("upd.zip"), false},
      {"a path as given", {"-file:" + root_("upd.zip"), "-ver:@1|0|8|24|"}, 0, root_("upd.zip"),
       true},
      {"a folder", {"-file:carpeta"}, 13, "", false},
      {"missing", {"-file:nada.zip"}, 2, "", false},
      {"too long joined to the root", {"-file:" + std::string(kMaxFolder - 3, 'n')}, 206, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Init(c.args), c.code) << c.what;
    EXPECT_EQ(state_->archivePath, c.archive) << c.what;
    EXPECT_EQ(state_->Has(XUPD_FROM_FILE), c.code == 0) << c.what;
    EXPECT_EQ(state_->components != nullptr, c.components) << c.what;
  }
}

TEST_F(InitTest, OtherSwitches) {
  const std::string ver = "-ver:@1|0|8|24|";
  EXPECT_EQ(Init({}), 13) << "no switches";
  EXPECT_EQ(Init({"-ui", "-auto"}), 13) << "nothing to update";

  ASSERT_EQ(Init({ver, "-notif:4321"}), 0);
  EXPECT_EQ(state_->notifyPort, 4321);
  EXPECT_TRUE(state_->lockFile.empty());
  ASSERT_EQ(Init({ver, "-notif:4321|\\tmp\\upd77.lck"}), 0);
  EXPECT_EQ(state_->lockFile, "/tmp/upd77.lck");
  EXPECT_EQ(Init({ver, "-notif:1|" + std::string(kMaxLockName + 1, 'l')}), 13);
  ASSERT_EQ(Init({ver, "-notif:1|" + std::string(kMaxLockName, 'l')}), 0);

  ASSERT_EQ(Init({ver, "-proxy:" + std::string(300, 'p'), "-backup", "-ui-", "-auto+",
                  "-exec:prog", "-params:" + std::string(1100, 'q')}),
            0);
  EXPECT_EQ(state_->proxy.size(), kMaxProxy);
  EXPECT_EQ(state_->flags.load() & 0xFF, XUPD_PROXY | XUPD_BACKUP | XUPD_AUTO);
  EXPECT_EQ(state_->execPath, "prog");
  EXPECT_EQ(state_->execParams.size(), kMaxParams);

  struct Level {
    const char* arg;
    int level;
  } levels[] = {{"-log", 5}, {"-log:7", 7}, {"-log:-1", -1}, {"-log:0", 0}, {"-LOG:x", 5}};
  for (const Level& l : levels) {
    ASSERT_EQ(Init({ver, l.arg}), 0) << l.arg;
    EXPECT_EQ(state_->logLevel, l.level) << l.arg;
    EXPECT_TRUE(state_->Has(XUPD_LOGFILE)) << l.arg;
  }
}

TEST_F(InitTest, WithoutAWindowSystemARunWithUiGoesSilent) {
  ui_.init_succeeds = false;
  ASSERT_EQ(Init({"-ver:@1|0|8|24|", "-ui"}), 0);
  EXPECT_FALSE(state_->Has(XUPD_UI));
  EXPECT_FALSE(state_->Has(XUPD_PROGRESS));
  ui_.init_succeeds = true;
  ASSERT_EQ(Init({"-ver:@1|0|8|24|", "-ui"}), 0);
  EXPECT_TRUE(state_->Has(XUPD_UI | XUPD_PROGRESS));
  EXPECT_EQ(state_->msgStep, 0x8002u);
  ASSERT_EQ(Init({"-ver:@1|0|8|24|"}), 0);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "ui init"), 2) << "no gate without -ui";
}

TEST_F(InitTest, Urls) {
  const std::string ver = "-ver:@1|0|8|24|";
  struct Case {
    std::string url;
    int code;
    std::string host, path;
    int port;
    bool https;
  } cases[] = {
      {"", 0, "server.example", "/updater/", 443, true},  // the default
      {"http://h.example", 0, "h.example", "/", 80, false},
      {"HTTP://h.example:8080/a/b?x=1#frag", 0, "h.example", "/a/b?x=1", 8080, false},
      {"https://user:secret@h.example/u/", 0, "h.example", "/u/", 443, true},
      {"ftp://h.example/", 12006, "", "", 0, false},
      {"gopher://h.example/", 12006, "", "", 0, false},
      {"h.example/updater/", 12006, "", "", 0, false},
      {"http://", 12005, "", "", 0, false},
      {"http://h.example/" + std::string(kMaxUrlPath, 'p'), 12005, "", "", 0, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{ver};
    if (!c.url.empty()) args.push_back("-url:" + c.url);
    EXPECT_EQ(Init(args), c.code) << c.url;
    EXPECT_EQ(state_->hostName, c.host) << c.url;
    EXPECT_EQ(state_->urlPath, c.path) << c.url;
    EXPECT_EQ(state_->port, c.port) << c.url;
    EXPECT_EQ(state_->Has(XUPD_HTTPS), c.https) << c.url;
  }
}

TEST_F(InitTest, ErrorTexts) {
  ASSERT_EQ(Init({"-ver:@1|0|8|24|"}), 0);
  auto ansi = [](const char* utf8) { return codepage::FromUtf8(codepage::Page::Cp1252, utf8); };
  EXPECT_EQ(XGetErrorText(state_, 2), ansi("El sistema no puede encontrar el archivo especificado."));
  EXPECT_EQ(XGetErrorText(state_, 12006), ansi("No se reconoce el protocolo de la dirección URL."));
  EXPECT_EQ(XGetErrorText(state_, 9999), "") << "unmapped";
  EXPECT_EQ(XGetErrorText(state_, 12100), "") << "unmapped in the WinINet range";
  EXPECT_EQ(XGetErrorText(state_, 0), "");
  EXPECT_EQ(XGetErrorText(state_, -204), "");
  EXPECT_EQ(XGetErrorText(nullptr, 2), "");
  state_->lastResponseText = "Servidor ocupado\r\n";
  EXPECT_EQ(XGetErrorText(state_, 12003), "Servidor ocupado.") << "CR LF gone, '.' added";
  state_->lastResponseText = "Ya con punto.\n";
  EXPECT_EQ(XGetErrorText(state_, 12003), "Ya con punto.");
  state_->httpStatus = 500;
  EXPECT_EQ(ResultText(state_, 500), "Estado HTTP 500.");
  EXPECT_EQ(ResultText(state_, 13), ansi("Los datos no son válidos."));
}

}  // namespace
}  // namespace velor::updater
