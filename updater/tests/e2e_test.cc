// The updater program itself, started as navi32 starts it, against the
// loopback server and a fake navi32 (UDP listener, lock file held).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "brix32.h"
#include "filecheck/filecheck.h"
#include "fixture.h"
#include "lockfile/lockfile.h"
#include "server.h"
#include "tree.h"
#include "zipwriter.h"

extern char** environ;

namespace velor::updater::testing {
namespace {

namespace fs = std::filesystem;
using updtest::Request;
using updtest::StatusReply;

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::int64_t MtimeNs(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// navi32 as the updater meets it: listens for the datagram, holds its lock
// file, and ends a little after "quit" arrived, or when the test has seen
// the run end without one (Got), however long the updater takes to start.
class FakeNavi {
 public:
  FakeNavi(const std::string& dir, bool lock) : dir_(dir) {
    udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(udp_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    lock_ = dir + "navi32.lck";
    int ready[2], stop[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);
      lockfile::Holder h;
      if (lock) lockfile::Hold(lock_, &h);
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      std::string got;
      // Until the first datagram: no limit but the test's own (a safety
      // net of a minute); after it, every datagram until quiet.
      int wait_ms = 60000;
      for (;;) {
        pollfd p[2] = {{udp_, POLLIN, 0}, {stop[0], POLLIN, 0}};
        if (::poll(p, 2, wait_ms) <= 0) break;
        if (p[0].revents & POLLIN) {
          char buf[64];
          ssize_t n = ::recv(udp_, buf, sizeof buf, 0);
          if (n > 0) got += "[" + std::string(buf, static_cast<std::size_t>(n)) + "]";
          if (wait_ms > 200) WriteFile(dir_ + "seen", "");
          wait_ms = 200;
        } else if (p[1].revents) {
          break;  // the test saw the run end
        }
      }
      WriteFile(dir_ + "got", got);
      WriteFile(dir_ + "ended", std::to_string(NowNs()));
      h.Release();
      ::_exit(0);
    }
    ::close(stop[0]);
    stop_ = stop[1];
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~FakeNavi() { Wait(); ::close(udp_); }
  void Wait() {
    if (stop_ >= 0) ::close(stop_);
    stop_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }
  const std::string& lock() const { return lock_; }
  // Whether the first datagram has come.
  bool Seen() const { return fs::exists(dir_ + "seen"); }
  std::string Got() { Wait(); return ReadFile(dir_ + "got"); }
  // What navi32 received, and the datagrams that came after it ended.
  std::string GotAll() {
    std::string got = Got();
    char buf[64];
    for (ssize_t n; (n = ::recv(udp_, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
      got += "[" + std::string(buf, static_cast<std::size_t>(n)) + "]";
    return got;
  }
  std::int64_t Ended() { Wait(); return std::stoll(ReadFile(dir_ + "ended")); }

 private:
  std::string dir_, lock_;
  int udp_ = -1, port_ = 0;
  int stop_ = -1;  // closed when the test has seen the run end
  pid_t pid_ = -1;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_("root/");
    tmp_ = scratch_("tmp/");
    fs::create_directories(root_);
    fs::create_directories(tmp_);
  }
  // Runs `program_`; with `interrupt_when`, sends SIGINT a moment after it
  // holds (failing the test if it never does). The exit code, or -1 with
  // the signal that ended it in `signal_`.
  int Run(std::vector<std::string> args, std::function<bool()> interrupt_when = {}) {
    const std::string out = scratch_("console.txt");
    pid_t pid = Start(std::move(args), out);
    if (pid < 0) return -1;
    if (interrupt_when) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!interrupt_when() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(interrupt_when()) << "the moment to interrupt never came";
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(pid, SIGINT);
    }
    return Finish(pid, out);
  }
  // Starts `program_` on the root with "-console" (into `out`), "-log:-1"
  // unless `log` is false, and `args`: its process, or -1.
  pid_t Start(std::vector<std::string> args, const std::string& out, bool log = true) {
    std::vector<std::string> all{program_, "-root:" + root_, "-console"};
    if (log) all.push_back("-log:-1");
    for (std::string& a : args) all.push_back(std::move(a));
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"TMPDIR=" + tmp_, "PATH=/usr/bin:/bin", "TZ=UTC"};
    env.insert(env.end(), env_.begin(), env_.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (run_as_ >= 0) {
      // As another user: the console file is opened before the switch.
      pid = ::fork();
      if (pid < 0) return -1;
      if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::setgroups(0, nullptr) != 0 ||
            ::setgid(static_cast<gid_t>(run_as_)) != 0 || ::setuid(static_cast<uid_t>(run_as_)) != 0)
          ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
    } else {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
      posix_spawn_file_actions_destroy(&actions);
      if (failed != 0) return -1;
    }
    return pid;
  }
  // Waits for the end of `pid`: its exit code, or -1 with the signal that
  // ended it in `signal_`; `console_` := what it wrote into `out`.
  int Finish(pid_t pid, const std::string& out) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    console_ = ReadFile(out);
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> Whats(const updtest::Server& s) const {
    std::vector<std::string> w;
    for (const Request& r : s.Requests()) w.push_back(r.Header("VELORUPDATERWHAT"));
    return w;
  }
  void Serve(updtest::Server* s, const std::string& zip) {
    s->Push(StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Programa"}));
    s->Push(StatusReply(-202, {}, zip));
    s->Push(StatusReply(-201));
  }
  std::string Zip() const {
    return updtest::MakeZip({{.name = "navi32.bin", .data = "new program"},
                             {.name = "datos/tabla.dat", .data = std::string(9000, 'n'), .encrypt = true}});
  }

  // The tree without the log.
  Tree Files() const {
    Tree t = Snapshot(root_);
    t.erase("updater.log");
    return t;
  }

  Scratch scratch_;
  std::string root_, tmp_, console_;
  std::string program_ = UPDATER_PROGRAM;
  std::vector<std::string> env_;  // added to the program's environment
  int run_as_ = -1;               // the user (and group) to run as; -1: this one
  int signal_ = 0;
};

TEST_F(ProgramTest, NaviQuitsBeforeTheInstallAndTheRunIsAcknowledged) {
  WriteFile(root_ + "navi32.bin", "old program");
  updtest::Server server;
  Serve(&server, Zip());
  FakeNavi navi(scratch_.path(), true);
  int exit = Run({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-deps:{1|0|X}",
                  "-notif:" + std::to_string(navi.port()) + "|" + navi.lock(), "-auto", "-backup"});
  EXPECT_EQ(exit, 0) << console_;
  EXPECT_EQ(navi.Got(), "[quit]");
  EXPECT_GE(MtimeNs(root_ + "navi32.bin"), navi.Ended()) << "installed only after navi32 ended";
  EXPECT_EQ(Whats(server), (std::vector<std::string>{"QUERY", "UPDATE", "ACKNOWLEGDE|-200"}));
  EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program");
  EXPECT_EQ(ReadFile(root_ + "datos/tabla.dat"), std::string(9000, 'n'));
  const std::string list = scratch_("list");
  ASSERT_EQ(std::system(("unzip -p " + root_ + "1_0_8_24.zip navi32.bin > " + list).c_str()), 0);
  EXPECT_EQ(ReadFile(list), "old program");
  EXPECT_TRUE(fs::is_empty(tmp_)) << "no temporary file left";
  EXPECT_EQ(console_.find("quopa"), std::string::npos);
  EXPECT_NE(console_.find("Notificando \"quit\" a 1.0 por UDP:"), std::string::npos);
}

TEST_F(ProgramTest, WithoutXNothingIsSentAndWithoutLockTheUpdaterSleeps) {
  {
    WriteFile(root_ + "navi32.bin", "old program");
    updtest::Server server;
    Serve(&server, Zip());
    FakeNavi navi(scratch_.path(), true);
    EXPECT_EQ(Run({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-deps:{1|0}",
                   "-notif:" + std::to_string(navi.port()) + "|" + navi.lock(), "-auto"}),
              0);
    EXPECT_EQ(navi.Got(), "");
  }
  {
    WriteFile(root_ + "navi32.bin", "old program");
    updtest::Server server;
    Serve(&server, Zip());
    FakeNavi navi(scratch_.path(), false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-deps:{1|0|X}",
                   "-notif:" + std::to_string(navi.port()), "-auto"}),
              0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(navi.Got(), "[quit]");
  }
}

TEST_F(ProgramTest, InterruptInTheLockWaitCancelsWithoutChanges) {
  WriteFile(root_ + "navi32.bin", "old program");
  Tree before = Snapshot(root_);
  updtest::Server server;
  Serve(&server, Zip());
  // A navi32 that got the datagram but never ends (within the test).
  lockfile::Holder held;
  ASSERT_EQ(lockfile::Hold(scratch_("stuck.lck"), &held), 0u);
  FakeNavi navi(scratch_.path(), false);
  EXPECT_EQ(Run({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-deps:{1|0|X}",
                 "-notif:" + std::to_string(navi.port()) + "|" + scratch_("stuck.lck"), "-auto"},
                [&] { return navi.Seen(); }),
            4);
  EXPECT_EQ(navi.Got(), "[quit]");
  Tree after = Snapshot(root_);
  after.erase("updater.log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(Whats(server), (std::vector<std::string>{"QUERY", "UPDATE", "ACKNOWLEGDE|1223"}));
}

TEST_F(ProgramTest, LocalArchiveWithAndWithoutItsOwnBackupName) {
  for (const std::string name : {"update.zip", "bckupd.zip"}) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    WriteFile(root_ + "navi32.bin", "old program");
    WriteFile(root_ + name, Zip());
    EXPECT_EQ(Run({"-file:" + name, "-backup"}), 0) << name << console_;
    EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program");
    const std::string list = scratch_("list");
    ASSERT_EQ(std::system(("unzip -p " + root_ + "bckupd.zip navi32.bin > " + list).c_str()), 0);
    EXPECT_EQ(ReadFile(list), "old program") << name;
    EXPECT_EQ(fs::exists(root_ + "bckupd.bak"), name == "bckupd.zip");
  }
}

// What can go wrong in the exchange, through the program: the exit code,
// the requests made (acknowledged codes), an error file keeping at most
// 1 MiB of the answer, the tree as before and no temporary file left.
TEST_F(ProgramTest, FailedExchangesEndWithTheirCodesAndChangeNothing) {
  const updtest::Reply offer = StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Programa"});
  updtest::Reply cut = StatusReply(-202, {}, Zip());
  cut.cut = cut.body.size() / 2;
  updtest::Reply unexpected;  // no status line: the body goes to the error file
  unexpected.body = std::string((1 << 20) + 5000, 'e');
  struct Case {
    const char* what;
    std::vector<updtest::Reply> replies;
    bool automatic;
    int exit;
    std::vector<std::string> whats;
    const char* errorFile;
  };
  const Case cases[] = {
      {"query only", {offer}, false, 2, {"QUERY"}, nullptr},
      {"nothing newer", {StatusReply(-201)}, true, 1, {"QUERY"}, nullptr},
      {"an empty archive answer", {offer, StatusReply(-202), StatusReply(-201)}, true, 2,
       {"QUERY", "UPDATE", "ACKNOWLEGDE|-202"}, nullptr},
      {"no status", {unexpected}, true, 4, {"QUERY"}, "updaterq.err"},
      {"server failure", {offer, StatusReply(-204), StatusReply(-201)}, true, 4,
       {"QUERY", "UPDATE", "ACKNOWLEGDE|-204"}, nullptr},
      {"a truncated archive", {offer, cut, StatusReply(-201)}, true, 4,
       {"QUERY", "UPDATE", "ACKNOWLEGDE|12030"}, nullptr},
  };
  WriteFile(root_ + "navi32.bin", "old program");
  for (const Case& c : cases) {
    fs::remove(root_ + "updaterq.err");
    const Tree before = Files();
    updtest::Server server;
    for (const updtest::Reply& r : c.replies) server.Push(r);
    std::vector<std::string> args{"-url:" + server.Url(), "-ver:@1|0|8|24|", "-deps:{1|0|X}"};
    if (c.automatic) args.push_back("-auto");
    EXPECT_EQ(Run(args), c.exit) << c.what << console_;
    EXPECT_EQ(Whats(server), c.whats) << c.what;
    Tree after = Files();
    if (c.errorFile) {
      EXPECT_EQ(ReadFile(root_ + c.errorFile), unexpected.body.substr(0, 1 << 20)) << c.what;
      after.erase(c.errorFile);
    }
    EXPECT_EQ(after, before) << c.what;
    EXPECT_TRUE(fs::is_empty(tmp_)) << c.what;
  }
}

// A component whose folder does not exist yet: the folder is made, path
// and all, named in the log, and the archive installed into it; from the
// server with "-auto", for an X component after navi32 quit, and from a
// local archive into a root without the archive's folder.
TEST_F(ProgramTest, AMissingComponentFolderIsMadeAndInstalledInto) {
  struct Case {
    const char* what;
    bool local, x;
    std::string folder;                // where the archive goes
    std::vector<std::string> created;  // what the log names, in order
  };
  const Case cases[] = {
      {"-auto", false, false, root_ + "componentes/ayuda/",
       {root_ + "componentes", root_ + "componentes/ayuda", root_ + "componentes/ayuda/datos"}},
      {"an X component", false, true, root_ + "componentes/ayuda/",
       {root_ + "componentes", root_ + "componentes/ayuda", root_ + "componentes/ayuda/datos"}},
      {"-file:", true, false, root_, {root_ + "datos"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    int exit;
    std::string got;
    if (c.local) {
      WriteFile(scratch_("update.zip"), Zip());
      exit = Run({"-file:" + scratch_("update.zip")});
    } else {
      updtest::Server server;
      server.Push(StatusReply(-202, {"VELORUPDATERMODULE: 1|1|4|0|20240315|Ayuda"}));
      server.Push(StatusReply(-202, {}, Zip()));
      server.Push(StatusReply(-201));
      std::vector<std::string> args{"-url:" + server.Url(), "-ver:@1|1|3|4|" + c.folder, "-auto"};
      std::unique_ptr<FakeNavi> navi;
      if (c.x) {
        navi = std::make_unique<FakeNavi>(scratch_.path(), true);
        args.push_back("-deps:{1|1|X}");
        args.push_back("-notif:" + std::to_string(navi->port()) + "|" + navi->lock());
      }
      exit = Run(args);
      if (navi) got = navi->Got();
      EXPECT_EQ(Whats(server), (std::vector<std::string>{"QUERY", "UPDATE", "ACKNOWLEGDE|-200"})) << c.what;
    }
    EXPECT_EQ(exit, 0) << c.what << console_;
    EXPECT_EQ(got, c.x ? "[quit]" : "") << c.what;
    EXPECT_EQ(ReadFile(c.folder + "navi32.bin"), "new program") << c.what;
    EXPECT_EQ(ReadFile(c.folder + "datos/tabla.dat"), std::string(9000, 'n')) << c.what;
    std::size_t at = 0;
    for (const std::string& f : c.created) {
      at = console_.find("Creando carpeta \"" + f + "\".", at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << f;
      if (at == std::string::npos) break;
    }
    EXPECT_TRUE(fs::is_empty(tmp_)) << c.what;
  }
}

// Two components marked X in one run: navi32 is told before each of their
// installations (the second datagram finds it gone and does not wait).
TEST_F(ProgramTest, EachXComponentTellsNaviToQuit) {
  updtest::Server server;
  server.Push(StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Programa",
                                 "VELORUPDATERMODULE: 1|1|4|0|20240315|Ayuda"}));
  server.Push(StatusReply(-202, {}, updtest::MakeZip({{.name = "a.txt", .data = "first"}})));
  server.Push(StatusReply(-201));
  server.Push(StatusReply(-202, {}, updtest::MakeZip({{.name = "b.txt", .data = "second"}})));
  server.Push(StatusReply(-201));
  FakeNavi navi(scratch_.path(), true);
  EXPECT_EQ(Run({"-url:" + server.Url(), "-ver:@1|0|8|24|@1|1|3|4|", "-deps:{1|0|X}{1|1|X}",
                 "-notif:" + std::to_string(navi.port()) + "|" + navi.lock(), "-auto"}),
            0)
      << console_;
  EXPECT_EQ(navi.GotAll(), "[quit][quit]");
  EXPECT_EQ(Whats(server), (std::vector<std::string>{"QUERY", "UPDATE", "ACKNOWLEGDE|-200", "UPDATE",
                                                     "ACKNOWLEGDE|-200"}));
  EXPECT_EQ(ReadFile(root_ + "a.txt"), "first");
  EXPECT_EQ(ReadFile(root_ + "b.txt"), "second");
}

// The program killed (SIGKILL) at each rename of its commit: the next run
// puts the old tree back before anything else; killed once the journal is
// marked, the next run finishes the new tree.
TEST_F(ProgramTest, AKilledInstallIsPutRightByTheNextRun) {
  const std::string zip = scratch_("update.zip");
  WriteFile(zip, updtest::MakeZip({{.name = "navi32.bin", .data = "new program, longer than before"},
                                   {.name = "datos/tabla.dat", .data = "short", .encrypt = true},
                                   {.name = "datos/nuevo/leame.txt", .data = std::string(70000, 'q')},
                                   {.name = "extra.txt", .data = "added", .deflate = false}}));
  auto old_tree = [&] {
    fs::remove_all(root_);
    WriteFile(root_ + "navi32.bin", "old program", 0750);
    WriteFile(root_ + "datos/tabla.dat", std::string(5000, 'x'), 0640);
    WriteFile(root_ + "datos/otro.dat", "stays", 0600);
  };
  old_tree();
  ASSERT_EQ(Run({"-file:" + zip}), 0) << console_;
  const Tree updated = Files();
  for (int at : {0, 1, 2, 3, -1}) {
    old_tree();
    const Tree before = Files();
    program_ = UPDATER_KILLABLE;
    env_ = {"UPDATER_TEST_KILL_AT=" + std::to_string(at)};
    EXPECT_EQ(Run({"-file:" + zip}), -1) << at << console_;
    EXPECT_EQ(signal_, SIGKILL) << at;
    ASSERT_TRUE(fs::exists(root_ + "updater.jnl")) << at;
    program_ = UPDATER_PROGRAM;
    env_.clear();
    updtest::Server server;
    server.Push(StatusReply(-201));
    EXPECT_EQ(Run({"-url:" + server.Url(), "-ver:@1|0|8|24|"}), 1) << console_;
    EXPECT_NE(console_.find("Recuperando instalacion interrumpida en"), std::string::npos) << at;
    EXPECT_EQ(Files(), at == -1 ? updated : before) << "killed at " << at;
  }
}

// An "-auto" run with a backup cut before each open it makes through the
// seam (the download's create among them), before the first write into the
// download, before its contents are dropped and before the backup's rename:
// nothing stays in TMPDIR, and the next run puts the tree right (the
// backup's temporary file gone) and installs.
TEST_F(ProgramTest, ADownloadCutAnywhereLeavesNothingAndTheNextRunInstalls) {
  // A cut is not a power failure: the tree and TMPDIR may lie in memory,
  // where the flushes do not wait for a disk.
  const Scratch memory(fs::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/");
  root_ = memory("root/");
  tmp_ = memory("tmp/");
  fs::create_directories(tmp_);
  const std::string zip = updtest::MakeZip({{.name = "navi32.bin", .data = "new program"},
                                            {.name = "datos/nuevo/leame.txt", .data = "read me"},
                                            {.name = "extra/a/b/c.txt", .data = "deep"}});
  auto old_tree = [&] {
    fs::remove_all(root_);
    WriteFile(root_ + "navi32.bin", "old program");
    WriteFile(root_ + "datos/tabla.dat", "table");
  };
  auto run = [&](const std::string& cut) {
    updtest::Server server;
    Serve(&server, zip);
    program_ = cut.empty() ? UPDATER_PROGRAM : UPDATER_KILLABLE;
    env_ = cut.empty() ? std::vector<std::string>{} : std::vector<std::string>{"UPDATER_TEST_KILL_CALL=" + cut};
    // The next run makes no backup, so that it cannot be what removes the
    // cut run's temporary backup.
    std::vector<std::string> args{"-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"};
    if (!cut.empty()) args.push_back("-backup");
    return Run(args);
  };
  old_tree();
  ASSERT_EQ(run(""), 0) << console_;
  Tree updated = Files();
  updated.erase("1_0_8_24.zip");
  // False once the run went past the cut (nothing was cut).
  auto cut_and_rerun = [&](const std::string& cut) {
    old_tree();
    if (run(cut) != -1) return false;
    EXPECT_EQ(signal_, SIGKILL) << cut;
    EXPECT_TRUE(fs::is_empty(tmp_)) << cut;
    EXPECT_EQ(run(""), 0) << cut << console_;
    Tree after = Files();
    after.erase("1_0_8_24.zip");
    EXPECT_EQ(after, updated) << cut;
    EXPECT_TRUE(fs::is_empty(tmp_)) << cut;
    return true;
  };
  EXPECT_TRUE(cut_and_rerun("write:1"));
  EXPECT_TRUE(cut_and_rerun("truncate:1"));
  EXPECT_TRUE(cut_and_rerun("rename:1"));
  for (int nth = 1; cut_and_rerun("open:" + std::to_string(nth)); ++nth) {
  }
}

// A second updater on the same root, whatever its switches, while the
// first is between two renames of its commit (held there): it stops with
// 32 and a line saying why, before it recovers anything, and the first
// goes on to install. Also a new file is named as made, and a staging name
// that is taken stops a run, naming it, and stays.
TEST_F(ProgramTest, ASecondRunOnTheRootStopsAndLeavesTheFirstAlone) {
  WriteFile(root_ + "navi32.bin", "old program");
  WriteFile(root_ + "small.zip", updtest::MakeZip({{.name = "navi32.bin", .data = "small"}}));
  const std::string zip = scratch_("update.zip");
  WriteFile(zip, Zip());
  program_ = UPDATER_KILLABLE;
  env_ = {"UPDATER_TEST_STOP_AT=1"};
  const std::string out = scratch_("first.txt");
  const pid_t first = Start({"-file:" + zip}, out, false);
  ASSERT_GT(first, 0);
  // Whatever happens below, the first run does not stay stopped.
  std::unique_ptr<void, std::function<void(void*)>> release(reinterpret_cast<void*>(1), [&](void*) {
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
  });
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status)) << ReadFile(out);
  const std::string journal = ReadFile(root_ + "updater.jnl");
  ASSERT_FALSE(journal.empty());
  const Tree mid = Files();
  program_ = UPDATER_PROGRAM;
  env_.clear();
  updtest::Server server;
  server.Push(StatusReply(-201));
  const std::vector<std::vector<std::string>> seconds = {
      {"-file:small.zip"}, {"-file:small.zip", "-backup", "-auto"}, {"-url:" + server.Url(), "-ver:@1|0|8|24|"}};
  for (const auto& args : seconds) {
    const std::string what = args.front();
    EXPECT_EQ(Run(args), 4) << what << console_;
    EXPECT_NE(console_.find("Error. Otro actualizador esta trabajando en \"" + root_ + "\". Codigo: 32."),
              std::string::npos)
        << what << console_;
    EXPECT_EQ(console_.find("Recuperando"), std::string::npos) << what;
    EXPECT_EQ(Files(), mid) << what;
    EXPECT_EQ(ReadFile(root_ + "updater.jnl"), journal) << what;
  }
  EXPECT_TRUE(server.Requests().empty());
  ASSERT_EQ(::kill(first, SIGCONT), 0);
  release.release();
  EXPECT_EQ(Finish(first, out), 0) << console_;
  EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program");
  EXPECT_FALSE(fs::exists(root_ + "updater.jnl"));
}

// A "-file:" archive with a new file beside a replaced one: the new one is
// named as made once its staged file is; a staging name of it that is
// taken (another program's file) stops the run with 80 and a line naming
// it, and that file stays as it was.
TEST_F(ProgramTest, ANewFileIsNamedAsMadeAndATakenStagingNameStays) {
  WriteFile(root_ + "navi32.bin", "old program");
  const std::string zip = scratch_("update.zip");
  WriteFile(zip, updtest::MakeZip({{.name = "navi32.bin", .data = "new program"},
                                   {.name = "nuevo.txt", .data = "new file"}}));
  EXPECT_EQ(Run({"-file:" + zip}), 0) << console_;
  const std::size_t opening = console_.find("Abriendo \"nuevo.txt\".\r\n");
  EXPECT_NE(opening, std::string::npos) << console_;
  EXPECT_NE(console_.find("Creado archivo \"" + root_ + "nuevo.txt\".\r\n", opening), std::string::npos)
      << console_;
  EXPECT_NE(console_.find("El archivo \"" + root_ + "navi32.bin\" ya existe.\r\n"), std::string::npos);
  EXPECT_EQ(console_.find("Creado archivo \"" + root_ + "navi32.bin\""), std::string::npos) << console_;
  EXPECT_EQ(ReadFile(root_ + "nuevo.txt"), "new file");

  WriteFile(root_ + "navi32.bin", "old program");
  fs::remove(root_ + "nuevo.txt");
  WriteFile(root_ + "nuevo.txt.updnew", "another program's");
  const Tree before = Files();
  EXPECT_EQ(Run({"-file:" + zip}), 4) << console_;
  EXPECT_NE(console_.find("Error. Ya existe \"" + root_ + "nuevo.txt.updnew\", que no es de esta instalacion. "
                          "Codigo: 80.\r\n"),
            std::string::npos)
      << console_;
  EXPECT_EQ(Files(), before);
}

// A "-file:" archive that the user may only read (mode 0444, another
// user's file, as on a read-only medium) installs.
TEST_F(ProgramTest, AnArchiveTheUserMayOnlyReadInstalls) {
  WriteFile(root_ + "navi32.bin", "old program");
  const std::string zip = scratch_("update.zip");
  WriteFile(zip, Zip(), 0444);
  if (::geteuid() == 0) {
    // Root may write any file: the run is made as another user, who owns
    // the tree and the temporary folder but not the archive.
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user to run as";
    run_as_ = static_cast<int>(nobody->pw_uid);
    ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
    for (const std::string& top : {root_, tmp_}) {
      ASSERT_EQ(::chown(top.c_str(), nobody->pw_uid, nobody->pw_uid), 0);
      for (const auto& e : fs::recursive_directory_iterator(top))
        ASSERT_EQ(::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_uid), 0);
    }
  }
  EXPECT_EQ(Run({"-file:" + zip}), 0) << console_;
  EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program");
  EXPECT_EQ(ReadFile(root_ + "datos/tabla.dat"), std::string(9000, 'n'));
}

// The sample tables brought from one version to the next: the files that
// differ, packed by Debian's zip with the archive password.
TEST_F(ProgramTest, SampleTablesUpdateToTheNextVersion) {
  const std::string sample = std::string(VELOR_TARIFF_DATA) + "/sample/";
  const std::string next = std::string(VELOR_TARIFF_DATA) + "/version-9.0/";
  ASSERT_TRUE(fs::exists(sample) && fs::exists(next));
  const Tree a = Snapshot(sample), b = Snapshot(next);
  std::string names;
  for (const auto& [name, node] : b)
    if (!a.contains(name) || !(a.at(name) == node)) names += " " + name;
  ASSERT_FALSE(names.empty());
  const std::string zip = scratch_("1_1.zip");
  ASSERT_EQ(std::system(("cd " + next + " && zip -q -P quopa " + zip + names).c_str()), 0);
  for (bool local : {false, true}) {
    fs::remove_all(root_);
    fs::copy(sample, root_, fs::copy_options::recursive);
    const Tree old = Snapshot(root_);
    int exit;
    updtest::Server server;
    if (local) {
      fs::copy_file(zip, root_ + "1_1.zip");
      exit = Run({"-file:1_1.zip", "-backup"});
      fs::remove(root_ + "1_1.zip");
      fs::remove(root_ + "bckupd.zip");
    } else {
      server.Push(StatusReply(-202, {"VELORUPDATERMODULE: 1|1|9|0|20240315|Tablas"}));
      server.Push(StatusReply(-202, {}, ReadFile(zip)));
      server.Push(StatusReply(-201));
      exit = Run({"-url:" + server.Url(), "-ver:@1|1|8|30|", "-auto", "-backup"});
      const std::string list = scratch_("backup.txt");
      ASSERT_EQ(std::system(("unzip -Z1 " + root_ + "1_1_8_30.zip > " + list).c_str()), 0);
      std::string listed = ReadFile(list);
      for (const auto& [name, node] : b)
        if (a.contains(name) && !(a.at(name) == node))
          EXPECT_NE(listed.find(name), std::string::npos) << name;
      fs::remove(root_ + "1_1_8_30.zip");
    }
    EXPECT_EQ(exit, 0) << console_;
    fs::remove(root_ + "updater.log");
    EXPECT_EQ(Snapshot(root_), b) << (local ? "from file" : "from the server");
    std::vector<std::string> indexes;
    for (const auto& e : fs::directory_iterator(root_))
      if (e.path().extension() == ".IDF" || e.path().extension() == ".idf") indexes.push_back(e.path());
    filecheck::Report report = filecheck::CheckIndexes(indexes, filecheck::TestOptions());
    EXPECT_TRUE(report.ok()) << report.Text();
  }
  // A table that navi32's engine holds open is busy: 32, nothing changes.
  fs::remove_all(root_);
  fs::copy(sample, root_, fs::copy_options::recursive);
  std::string held;
  for (const auto& [name, node] : b)
    if (a.contains(name) && !(a.at(name) == node) && name.ends_with(".IDF")) held = name;
  ASSERT_FALSE(held.empty());
  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 16, 0), 0);
  DbHandle* h = dbOpenFile(env, (root_ + held).c_str(), nullptr, nullptr, DB_ACCESS_SHARED | DB_ACCESS_READONLY);
  ASSERT_NE(h, nullptr);
  const Tree old = Snapshot(root_);
  EXPECT_EQ(Run({"-file:" + zip}), 4);
  EXPECT_NE(console_.find("Codigo: 32."), std::string::npos);
  Tree now = Snapshot(root_);
  now.erase("updater.log");
  EXPECT_EQ(now, old);
  dbCloseFile(h);
  dbFreeEnv(env);
}

}  // namespace
}  // namespace velor::updater::testing
