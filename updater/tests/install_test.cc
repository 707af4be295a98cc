#include "install.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <utility>

#include "exchange.h"
#include "fault/fault.h"
#include "fixture.h"
#include "folder_lock.h"
#include "journal.h"
#include "log.h"
#include "sharemode/sharemode.h"
#include "tree.h"
#include "zipwriter.h"

namespace velor::updater::testing {
namespace {

using updtest::MakeZip;
using updtest::ZipEntry;
using updtest::ZipLayout;

// Message boxes answered from a script; the texts are kept.
class ScriptedUi : public RecordingUi {
 public:
  explicit ScriptedUi(Journal* j) : RecordingUi(j) {}
  std::deque<int> answers;
  std::vector<std::string> texts;
  std::function<void()> onBox;
  int MessageBox(XUpdaterState*, std::string_view text, std::string_view, unsigned) override {
    texts.emplace_back(text);
    if (onBox) onBox();
    int a = answers.empty() ? ui::IDNO : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
};

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_("root/");
    std::filesystem::create_directories(root_);
    state_.rootFolder = root_;
  }
  void TearDown() override {
    if (state_.archiveFile >= 0) ::close(state_.archiveFile);
  }
  // The archive as the open download.
  void Archive(const std::string& bytes) {
    if (state_.archiveFile >= 0) ::close(state_.archiveFile);
    state_.archivePath = scratch_("update.zip");
    WriteFile(state_.archivePath, bytes);
    state_.archiveFile = ::open(state_.archivePath.c_str(), O_RDWR | O_CLOEXEC);
  }
  int Install(const std::string& bytes) {
    Archive(bytes);
    return XUpdInstall(&state_);
  }
  // The usual old tree: a file to replace, one that becomes shorter, one
  // that stays, in a subfolder too.
  void OldTree() {
    WriteFile(root_ + "navi32.bin", "old program", 0750);
    WriteFile(root_ + "datos/tabla.dat", std::string(5000, 'x'), 0640);
    WriteFile(root_ + "datos/otro.dat", "stays", 0600);
  }
  std::vector<ZipEntry> NewEntries() const {
    return {
        {.name = "navi32.bin", .data = "new program, longer than before", .mode = 0104755},
        {.name = "datos\\tabla.dat", .data = "short", .encrypt = true},
        {.name = "datos/nuevo/", .data = ""},
        {.name = "datos/nuevo/leame.txt", .data = std::string(70000, 'q'), .encrypt = true,
         .descriptor = true},
        {.name = "extra.txt", .data = "stored", .deflate = false},
    };
  }

  // The component of app 1, module 1, installed as 5.3 (its backup is
  // "1_1_5_3.zip").
  static XComponent Component() {
    XComponent c;
    c.app = 1;
    c.module = 1;
    c.version = 5;
    c.update = 3;
    return c;
  }

  Scratch scratch_;
  std::string root_;
  XUpdaterState state_;
};

TEST_F(InstallTest, InstallsEveryKindOfEntryAndLeavesNothingBehind) {
  OldTree();
  ASSERT_EQ(Install(MakeZip(NewEntries())), kResultUpdated);
  Tree t = Snapshot(root_);
  EXPECT_EQ(t["navi32.bin"].bytes, "new program, longer than before");
  EXPECT_EQ(t["navi32.bin"].mode, 0100750u);  // a replaced file keeps its mode
  EXPECT_EQ(t["datos/tabla.dat"].bytes, "short");  // cut to its new length
  EXPECT_EQ(t["datos/tabla.dat"].mode, 0100640u);
  EXPECT_EQ(t["datos/otro.dat"].bytes, "stays");
  EXPECT_EQ(t["datos/nuevo/leame.txt"].bytes, std::string(70000, 'q'));
  EXPECT_EQ(t["datos/nuevo/leame.txt"].mode, 0100644u);
  EXPECT_EQ(t["extra.txt"].bytes, "stored");
  EXPECT_TRUE(S_ISDIR(t["datos/nuevo"].mode));
  EXPECT_EQ(t.size(), 7u) << "no staging file, old copy or journal may stay";
}

// A new file takes the permissions its entry asks for, under the umask,
// never setuid, setgid or sticky; an entry without permissions gives 0644
// under the umask.
TEST_F(InstallTest, NewFilesTakeTheEntryModeUnderTheUmask) {
  struct Case {
    mode_t umask;
    std::uint32_t open, tool, plain;  // the modes of the three files
  };
  const Case cases[] = {{022, 0100755, 0100750, 0100644}, {077, 0100700, 0100700, 0100600},
                        {0, 0100777, 0100750, 0100644}};
  const mode_t saved = ::umask(022);
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ::umask(c.umask);
    EXPECT_EQ(Install(MakeZip({{.name = "open", .data = "w", .mode = 0104777},
                               {.name = "tool", .data = "x", .mode = 0106750},
                               {.name = "plain", .data = "y", .mode = 0100000}})),
              kResultUpdated);
    Tree t = Snapshot(root_);
    EXPECT_EQ(t["open"].mode, c.open) << std::oct << c.umask;
    EXPECT_EQ(t["tool"].mode, c.tool) << std::oct << c.umask;
    EXPECT_EQ(t["plain"].mode, c.plain) << std::oct << c.umask;
  }
  ::umask(saved);
}

// A replaced file keeps its owner and group where the system lets them be
// given, else it becomes the installing user's (as "cp -p" leaves it); its
// permissions stay, the setuid or setgid bit only with the owner or group
// it belonged to. Giving them away is refused through the seam, as for a
// user outside the file's group.
TEST_F(InstallTest, ReplacedFilesKeepOwnerAndGroupWhereAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give files to another user";
  struct Case {
    const char* what;
    int refusals;  // changes of ownership refused, from the first
    uid_t uid;
    gid_t gid;
    std::uint32_t mode;
  };
  const Case cases[] = {{"both kept", 0, 65534, 65534, 0106750},
                        {"the group kept", 1, 0, 65534, 0102750},
                        {"neither kept", 2, 0, 0, 0100750}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    WriteFile(root_ + "navi32.bin", "old program");
    ASSERT_EQ(::chown((root_ + "navi32.bin").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((root_ + "navi32.bin").c_str(), 06750), 0);
    fault::Scope scope;
    if (c.refusals) fault::FailNth(fault::Op::kChown, 1, EPERM, c.refusals);
    EXPECT_EQ(Install(MakeZip({{.name = "navi32.bin", .data = "new program"}})), kResultUpdated) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat((root_ + "navi32.bin").c_str(), &st), 0);
    EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program") << c.what;
    EXPECT_EQ(st.st_uid, c.uid) << c.what;
    EXPECT_EQ(st.st_gid, c.gid) << c.what;
    EXPECT_EQ(st.st_mode, c.mode) << c.what << " " << std::oct << st.st_mode;
  }
}

TEST_F(InstallTest, EntryNamesMeetExistingFilesIgnoringCase) {
  WriteFile(root_ + "Datos/Tabla.DAT", "old");
  ASSERT_EQ(Install(MakeZip({{.name = "datos/tabla.dat", .data = "new"}})), kResultUpdated);
  Tree t = Snapshot(root_);
  EXPECT_EQ(t["Datos/Tabla.DAT"].bytes, "new");
  EXPECT_EQ(t.size(), 2u);
}

TEST_F(InstallTest, RefusesEntryNamesThatLeaveTheFolderBeforeChangingAnything) {
  OldTree();
  const Tree before = Snapshot(root_);
  const std::string outside = scratch_("outside.txt");
  struct Case {
    std::string name;
    std::uint32_t mode = 0100644;
    std::string also;  // a second entry's name
  };
  const Case cases[] = {
      {"/etc/x"},          {"\\\\server\\share\\x"}, {"C:x"},           {"c:/x"},
      {"datos/../../x"},   {"..\\x"},                {"./x"},           {"a//b"},
      {"a\x01z"},          {std::string(260, 'n')},  {"updater.jnl"},   {"datos/x.UPDNEW"},
      {"x.updold"},        {"link", 0120777},        {"Datos/Tabla.dat", 0100644, "datos/TABLA.DAT"},
  };
  for (const Case& c : cases) {
    std::vector<ZipEntry> entries = {{.name = "navi32.bin", .data = "new"},
                                     {.name = c.name, .data = "../outside.txt", .mode = c.mode}};
    if (!c.also.empty()) entries.push_back({.name = c.also, .data = "z"});
    EXPECT_EQ(Install(MakeZip(entries)), kCodeBadData) << c.name;
    EXPECT_EQ(Snapshot(root_), before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
  // A name with a NUL inside its stored length.
  std::vector<ZipEntry> nul = {{.name = std::string("ok\0../x", 7), .data = "z"}};
  EXPECT_EQ(Install(MakeZip(nul)), kCodeBadData);
  EXPECT_EQ(Snapshot(root_), before);
}

// Patches a little-endian field of the archive.
void Patch32(std::string* zip, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*zip)[at + i] = static_cast<char>(v >> (8 * i));
}
void Patch16(std::string* zip, std::size_t at, std::uint16_t v) {
  (*zip)[at] = static_cast<char>(v);
  (*zip)[at + 1] = static_cast<char>(v >> 8);
}

TEST_F(InstallTest, BadArchivesAndBadEntryDataChangeNothing) {
  OldTree();
  const Tree before = Snapshot(root_);
  auto make = [&](ZipEntry second, const std::function<void(std::string*, const ZipLayout&)>& patch,
                  const std::string& password = "quopa") {
    ZipLayout where;
    std::string zip = MakeZip({{.name = "navi32.bin", .data = "new"}, second}, password, "", &where);
    if (patch) patch(&zip, where);
    return zip;
  };
  ZipEntry plain{.name = "datos/tabla.dat", .data = std::string(3000, 'a') + "tail"};
  ZipEntry stored{.name = "datos/tabla.dat", .data = "stored bytes", .deflate = false};
  ZipEntry secret{.name = "datos/tabla.dat", .data = "secret", .encrypt = true};
  struct Case {
    const char* what;
    std::string zip;
    int code;
  };
  const Case cases[] = {
      {"a flipped data byte (CRC)", make(stored, [](std::string* z, const ZipLayout& w) { (*z)[w.data[1] + 3] ^= 1; }), -105},
      {"wrong password", make(secret, nullptr, "other"), -105},
      {"wrong password, descriptor", make(ZipEntry{.name = "d", .data = "s", .encrypt = true, .descriptor = true}, nullptr, "nope"), -105},
      {"declared size too small (bytes past it)",
       make(plain, [](std::string* z, const ZipLayout& w) { Patch32(z, w.central[1] + 24, 100); Patch32(z, w.localHeader[1] + 22, 100); }), -105},
      {"declared size too large (short entry)",
       make(plain, [](std::string* z, const ZipLayout& w) { Patch32(z, w.central[1] + 24, 9000); Patch32(z, w.localHeader[1] + 22, 9000); }), -105},
      {"compressed data cut",
       make(plain, [](std::string* z, const ZipLayout& w) {
         std::uint32_t c = static_cast<std::uint8_t>((*z)[w.central[1] + 20]) | static_cast<std::uint8_t>((*z)[w.central[1] + 21]) << 8;
         Patch32(z, w.central[1] + 20, c - 4);
         Patch32(z, w.localHeader[1] + 18, c - 4);
       }), -105},
      {"another method", make(plain, [](std::string* z, const ZipLayout& w) { Patch16(z, w.central[1] + 10, 12); Patch16(z, w.localHeader[1] + 8, 12); }), -103},
      {"strong encryption", make(secret, [](std::string* z, const ZipLayout& w) { Patch16(z, w.central[1] + 8, 0x41); }), -103},
      {"no entries", MakeZip({}), -103},
      {"entry count differs", make(plain, [](std::string* z, const ZipLayout& w) { Patch16(z, w.endRecord + 8, 1); }), -103},
      {"directory past its record", make(plain, [](std::string* z, const ZipLayout& w) { Patch32(z, w.endRecord + 16, static_cast<std::uint32_t>(w.endRecord)); }), -103},
      {"not an archive", std::string(400, 'z'), -1},
      {"empty file", std::string(), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Install(c.zip), c.code) << c.what;
    EXPECT_EQ(Snapshot(root_), before) << c.what;
  }
}

TEST_F(InstallTest, BusyTargetAsksToRetry) {
  OldTree();
  const Tree before = Snapshot(root_);
  const std::string zip = MakeZip(NewEntries());
  // Held without sharing elsewhere, as navi32's engine holds its tables.
  int holder = ::open((root_ + "datos/tabla.dat").c_str(), O_RDWR);
  ASSERT_EQ(sharemode::Take(holder, {true, false, false}), 0u);

  EXPECT_EQ(Install(zip), 32) << "silent: the sharing violation is the result";
  EXPECT_EQ(Snapshot(root_), before);

  Journal journal;
  ScriptedUi ui(&journal);
  state_.ui = &ui;
  state_.Set(XUPD_UI);
  XComponent c;
  c.description = "Tablas";
  c.folder = root_;
  state_.current = &c;
  ui.answers = {ui::IDYES, ui::IDYES};
  ui.onBox = [&] {
    if (ui.texts.size() == 2 && holder >= 0) ::close(std::exchange(holder, -1));  // freed on the 2nd question
  };
  EXPECT_EQ(Install(zip), kResultUpdated);
  ASSERT_EQ(ui.texts.size(), 2u);
  EXPECT_NE(ui.texts[0].find("Codigo: 32"), std::string::npos);
  EXPECT_NE(ui.texts[0].find("Este archivo pertenece a \"Tablas\"."), std::string::npos);
  EXPECT_EQ(ReadFile(root_ + "datos/tabla.dat"), "short");

  // No: cancelled, nothing changed.
  OldTree();
  const Tree again = Snapshot(root_);
  holder = ::open((root_ + "navi32.bin").c_str(), O_RDWR);
  ASSERT_EQ(sharemode::Take(holder, {true, false, false}), 0u);
  ui.answers = {ui::IDNO};
  EXPECT_EQ(Install(zip), kCodeCancelled);
  EXPECT_TRUE(state_.Has(XUPD_CANCELLED));
  EXPECT_EQ(Snapshot(root_), again);
  ::close(holder);
}

TEST_F(InstallTest, RunningProgramIsBusy) {
  std::filesystem::copy_file("/bin/sleep", root_ + "navi32.bin");
  ::chmod((root_ + "navi32.bin").c_str(), 0755);
  const Tree before = Snapshot(root_);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl((root_ + "navi32.bin").c_str(), "navi32.bin", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until the program runs, its file is not busy yet.
  int result = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (result != 32 && std::chrono::steady_clock::now() < deadline) {
    ::usleep(20 * 1000);
    result = Install(MakeZip({{.name = "navi32.bin", .data = "new"}}));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(result, 32);
  EXPECT_EQ(Snapshot(root_), before);
}

// The log of a test, at every level.
std::string g_log;
void KeepLog(int, const char* format, va_list args, XUpdaterState*) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, args);
  g_log += line;
}

// A path through a link or a file is refused with 161 before anything
// changes, and the log names the part of the path that was refused.
TEST_F(InstallTest, PathsThroughLinksOrFilesAreRefused) {
  std::filesystem::create_directories(scratch_("elsewhere"));
  std::filesystem::create_directory_symlink(scratch_("elsewhere"), root_ + "datos");
  WriteFile(root_ + "plano", "a file");
  std::filesystem::create_symlink(scratch_("elsewhere/f"), root_ + "enlace");
  const Tree before = Snapshot(root_);
  struct Case {
    std::string folder;  // the component's; empty: the root
    std::string name;
    std::string logged;
  };
  const Case cases[] = {
      {"", "datos/x.dat", "\"" + root_ + "datos\" es un enlace. Codigo: 161."},
      {"", "plano/x.dat", "\"" + root_ + "plano\" no es una carpeta. Codigo: 161."},
      {"", "enlace", "\"" + root_ + "enlace\" es un enlace. Codigo: 161."},
      {"", "DATOS/", "\"" + root_ + "datos\" es un enlace. Codigo: 161."},
      {root_ + "plano/b/", "x.dat", "\"" + root_ + "plano\" no es una carpeta. Codigo: 161."},
  };
  XComponent component;
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  for (const Case& c : cases) {
    component.folder = c.folder;
    state_.current = c.folder.empty() ? nullptr : &component;
    g_log.clear();
    EXPECT_EQ(Install(MakeZip({{.name = c.name, .data = "x"}})), kCodeBadPathname) << c.name;
    EXPECT_NE(g_log.find("Ruta no valida: " + c.logged), std::string::npos) << c.name << "\n" << g_log;
    EXPECT_EQ(Snapshot(root_), before) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(scratch_("elsewhere"))) << c.name;
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
}

// Every failure point of the staging and the commit: at each call of the
// operation the installation fails with the injected code, and the tree is
// as before, byte for byte; past the last call it succeeds.
TEST_F(InstallTest, EachFailureLeavesTheTreeAsItWas) {
  struct Case {
    fault::Op op;
    int error;
    int code;
  };
  const Case cases[] = {{fault::Op::kWrite, EIO, 29},
                        {fault::Op::kLink, EIO, 31},
                        {fault::Op::kRename, ENOSPC, 112},
                        {fault::Op::kSync, EIO, 29},
                        {fault::Op::kMkdir, EACCES, 5}};
  const std::string zip = MakeZip(NewEntries());
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    const Tree before = Snapshot(root_);
    int result = 0;
    for (int nth = 1; nth < 200; ++nth) {
      fault::Scope scope;
      Archive(zip);
      fault::FailNth(c.op, nth, c.error);
      result = XUpdInstall(&state_);
      if (result == kResultUpdated) break;
      EXPECT_EQ(result, c.code) << "call " << nth;
      EXPECT_EQ(Snapshot(root_), before) << "call " << nth;
    }
    EXPECT_EQ(result, kResultUpdated);
    EXPECT_EQ(ReadFile(root_ + "datos/tabla.dat"), "short");
  }
}

// A component folder that does not exist yet is made, with its missing
// parents, before anything goes into it; an installation that fails takes
// away what it made, the backup of a component that had no files with it;
// a path that runs through a file is refused, one that is a link to a
// folder is taken.
TEST_F(InstallTest, MissingComponentFolderIsMadeAndGoesAgainOnFailure) {
  XComponent component = Component();
  state_.current = &component;
  const std::string zip = MakeZip(NewEntries());
  ZipLayout where;
  std::string badCrc = MakeZip({{.name = "a.txt", .data = "first"},
                                {.name = "b/c.txt", .data = "second", .deflate = false}},
                               "quopa", "", &where);
  badCrc[where.data[1] + 2] ^= 1;
  struct Case {
    const char* what;
    std::string folder;
    fault::Op op;  // fails its first call; kSync with 0: no failure
    int error;
    int result;
    bool backup = false;
    const std::string* archive = nullptr;  // the usual one when none
  };
  WriteFile(scratch_("llano"), "a file");
  std::filesystem::create_directories(scratch_("real"));
  std::filesystem::create_directory_symlink(scratch_("real"), scratch_("enlazada"));
  const Case cases[] = {
      {"made with its parents", scratch_("nuevo/a/b/"), fault::Op::kSync, 0, kResultUpdated},
      {"made, with a backup", scratch_("nuevo/a/b/"), fault::Op::kSync, 0, kResultUpdated, true},
      {"a link to a folder", scratch_("enlazada/"), fault::Op::kSync, 0, kResultUpdated},
      {"a failed write", scratch_("nuevo/a/b/"), fault::Op::kWrite, EIO, 29},
      {"a failed flush", scratch_("nuevo/a/b/"), fault::Op::kSync, EIO, 29},
      {"a failed flush, with a backup", scratch_("nuevo/a/b/"), fault::Op::kSync, EIO, 29, true},
      {"a bad entry, with a backup", scratch_("nuevo/a/b/"), fault::Op::kSync, 0, -105, true,
       &badCrc},
      {"a folder that cannot be made", scratch_("nuevo/a/b/"), fault::Op::kMkdir, EACCES, 5},
      {"the second folder cannot be made", scratch_("nuevo/a/b/"), fault::Op::kMkdir, EACCES, 5},
      {"through a file", scratch_("llano/b/"), fault::Op::kSync, 0, kCodeBadPathname},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(scratch_("nuevo"));
    component.folder = c.folder;
    if (c.backup) state_.Set(XUPD_BACKUP);
    else state_.Clear(XUPD_BACKUP);
    fault::Scope scope;
    if (c.error) fault::FailNth(c.op, std::string_view(c.what).starts_with("the second") ? 2 : 1, c.error);
    EXPECT_EQ(Install(c.archive ? *c.archive : zip), c.result) << c.what;
    if (c.result == kResultUpdated) {
      Tree t = Snapshot(c.folder);
      EXPECT_EQ(t["navi32.bin"].bytes, "new program, longer than before") << c.what;
      EXPECT_EQ(t["datos/nuevo/leame.txt"].bytes, std::string(70000, 'q')) << c.what;
      EXPECT_EQ(t.count("1_1_5_3.zip"), c.backup ? 1u : 0u) << c.what;
      EXPECT_EQ(t.size(), c.backup ? 7u : 6u) << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(scratch_("nuevo"))) << c.what;
    }
  }
  EXPECT_EQ(ReadFile(scratch_("llano")), "a file");
  EXPECT_TRUE(Snapshot(root_).empty()) << "nothing went into the root folder";
  EXPECT_FALSE(std::filesystem::exists(scratch_("nuevo.updnew")));
}

// The folder-path maker: every missing folder of a path, parents first,
// each named in the log; nothing for a path that exists; 161 for a path
// through a file, and a failure that stops at the folder that could not
// be made.
TEST_F(InstallTest, FolderPathIsMadePartByPart) {
  WriteFile(root_ + "plano", "a file");
  std::filesystem::create_directories(root_ + "hay");
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  struct Case {
    std::string path;
    int error;  // a failure of the second mkdir
    int code;
    std::vector<std::string> created;
  };
  const Case cases[] = {
      {root_ + "hay/a/b", 0, 0, {root_ + "hay/a", root_ + "hay/a/b"}},
      {root_ + "hay/", 0, 0, {}},
      {root_ + "plano/a", 0, kCodeBadPathname, {}},
      {root_ + "x/y/z/", EACCES, 5, {root_ + "x"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    fault::Scope scope;
    if (c.error) fault::FailNth(fault::Op::kMkdir, 2, c.error);
    std::vector<std::string> created;
    EXPECT_EQ(XCreateFolderPath(c.path, &created), c.code) << c.path;
    EXPECT_EQ(created, c.created) << c.path;
    for (const std::string& f : c.created) {
      EXPECT_TRUE(std::filesystem::is_directory(f)) << f;
      EXPECT_NE(g_log.find("Creando carpeta \"" + f + "\".\r\n"), std::string::npos) << g_log;
    }
    if (c.error) EXPECT_NE(g_log.find("Error creando carpeta. Codigo: 5.\r\n"), std::string::npos) << g_log;
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
}

// A folder that another updater holds (here the component's folder, as a
// run on another root that installs into it holds it) is neither recovered
// nor installed into: 32, and its journal and files stay; once it is free
// the journal is put right.
TEST_F(InstallTest, AFolderAnotherRunHoldsIsLeftAlone) {
  const std::string folder = scratch_("comp/");
  XComponent component;
  component.app = 1;
  component.folder = folder;
  state_.components = &component;
  std::filesystem::create_directories(folder);
  WriteFile(folder + "navi32.bin", "new program");
  WriteFile(folder + "navi32.bin.updold", "old program");
  WriteFile(folder + kJournalName, "VELORJNL 1\nF 1 navi32.bin\n");
  const Tree before = Snapshot(folder);
  {
    FolderLocks other;
    ASSERT_EQ(other.Hold(folder), 0);
    EXPECT_EQ(XUpdRecover(&state_), 32);
    EXPECT_EQ(Snapshot(folder), before);
    state_.current = &component;
    EXPECT_EQ(Install(MakeZip({{.name = "navi32.bin", .data = "newer"}})), 32);
    EXPECT_EQ(Snapshot(folder), before);
    state_.current = nullptr;
  }
  EXPECT_EQ(XUpdRecover(&state_), 0);
  EXPECT_EQ(ReadFile(folder + "navi32.bin"), "old program");
  EXPECT_EQ(Snapshot(folder).size(), 1u);
  state_.components = nullptr;
}

// A cut run's backup temporaries are hidden names with the updater's mark:
// recovery removes those (regular files only), and a user's own files of
// the names such a temporary once had stay.
TEST_F(InstallTest, RecoveryRemovesOnlyItsOwnBackupTemporaries) {
  const std::string folder = scratch_("comp/");
  XComponent component = Component();
  component.folder = folder;
  state_.components = &component;
  std::filesystem::create_directories(folder);
  const std::vector<std::string> users = {root_ + "bckupd.zip.tmp", root_ + "bckupd.bak.tmp",
                                          folder + "1_1_5_3.zip.tmp", root_ + ".bckupd.zip.updtmp.mine"};
  for (const std::string& f : users) WriteFile(f, "the user's");
  const std::vector<std::string> cut = {BackupTempName(root_, "bckupd.zip"),
                                        BackupTempName(folder, "1_1_5_3.zip")};
  for (const std::string& f : cut) WriteFile(f, "cut backup");
  // Not a regular file: left alone whatever its name.
  const std::string not_file = BackupTempName(root_, "bckupd.bak");
  std::filesystem::create_directories(not_file);
  ASSERT_EQ(XUpdRecover(&state_), 0);
  for (const std::string& f : users) EXPECT_EQ(ReadFile(f), "the user's") << f;
  for (const std::string& f : cut) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::is_directory(not_file));
  state_.components = nullptr;
}

TEST_F(InstallTest, LinkUnsupportedFallsBackToRename) {
  OldTree();
  fault::Scope scope;
  fault::FailNth(fault::Op::kLink, 1, EPERM, 0);
  EXPECT_EQ(Install(MakeZip(NewEntries())), kResultUpdated);
  EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program, longer than before");
  EXPECT_EQ(Snapshot(root_).size(), 7u);
}

int g_kill_at = 0;

// A run killed at each rename of the commit: the next run's recovery puts
// the old tree back; killed once the journal is marked, it finishes the new.
TEST_F(InstallTest, KilledRunIsRecoveredByTheNext) {
  const std::string zip = MakeZip(NewEntries());
  Archive(zip);
  OldTree();
  XUpdInstall(&state_);
  const Tree updated = Snapshot(root_);
  for (int at : {0, 1, 2, 3, -1}) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    const Tree before = Snapshot(root_);
    Archive(zip);
    g_kill_at = at;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetInstallCommitHook([](int index) {
        if (index == g_kill_at) ::_exit(9);
      });
      XUpdInstall(&state_);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 9);
    ASSERT_TRUE(std::filesystem::exists(root_ + kJournalName));
    EXPECT_EQ(RecoverJournal(root_), 0);
    EXPECT_EQ(Snapshot(root_), at == -1 ? updated : before) << "killed at " << at;
  }
}

// What is flushed before the commit is what the installation wrote, and
// the folders whose entries it changed: not a large file that another
// program left unwritten on the same disk, nor the downloaded archive,
// whose contents go before anything is flushed (a local archive stays
// whole).
TEST_F(InstallTest, FlushesOnlyWhatItWrote) {
  const std::string zip = MakeZip(NewEntries());
  struct Case {
    const char* what;
    bool download;
    bool backup;
  };
  const Case cases[] = {{"a download", true, false}, {"a local archive, with a backup", false, true}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    const std::string unrelated = scratch_("otro_programa.dat");
    WriteFile(unrelated, std::string(32 << 20, 'z'));
    Archive(zip);
    if (c.download) ::unlink(state_.archivePath.c_str());
    state_.archiveIsDownload = c.download;
    if (c.backup) state_.Set(XUPD_BACKUP);
    fault::Scope scope;
    fault::RecordFlushes();
    ASSERT_EQ(XUpdInstall(&state_), kResultUpdated) << c.what;
    const std::vector<std::string> flushed = fault::Flushed();
    const std::string root = std::filesystem::canonical(root_).string();
    std::set<std::string> want = {root + "/" + kJournalTempName,
                                  root + "/navi32.bin.updnew",
                                  root + "/datos/tabla.dat.updnew",
                                  root + "/datos/nuevo/leame.txt.updnew",
                                  root + "/extra.txt.updnew",
                                  root,
                                  root + "/datos",
                                  root + "/datos/nuevo"};
    if (c.backup) want.insert(root + "/bckupd.zip");
    EXPECT_EQ(std::set<std::string>(flushed.begin(), flushed.end()), want) << c.what;
    for (const std::string& f : flushed) {
      EXPECT_EQ(f.find("otro_programa"), std::string::npos) << c.what;
      EXPECT_EQ(f.find("update.zip"), std::string::npos) << c.what;
    }
    struct stat archive {};
    ASSERT_EQ(::fstat(state_.archiveFile, &archive), 0);
    EXPECT_EQ(archive.st_size, c.download ? 0 : static_cast<off_t>(zip.size())) << c.what;
    EXPECT_EQ(ReadFile(root_ + "datos/nuevo/leame.txt"), std::string(70000, 'q')) << c.what;
  }
}

// A run cut (SIGKILL) before each call of each operation that the
// installation makes through the seam, with a backup: every write, flush
// and rename of the journal, each new folder, the copy of the old backup,
// the backup's rename, each staged file and rename of the commit. Into
// the root folder, which holds an old backup and its copy, and into a
// component folder that does not exist yet. The next run's recovery
// leaves the old tree or the new one and nothing else (no journal, no
// staged or old copy, no folder the run made, no backup being written, no
// backup of the component that had no files, the old backup's copy
// whole), and a run after it installs.
TEST_F(InstallTest, ACutAnywhereIsRecoveredToTheOldOrTheNewTree) {
  // A cut is not a power failure: the tree may lie in memory, where its
  // flushes do not wait for a disk.
  const Scratch memory(std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/");
  std::vector<ZipEntry> entries = NewEntries();
  entries.push_back({.name = "extra/a/b/c.txt", .data = "deep"});
  const std::string zip = MakeZip(entries);
  state_.Set(XUPD_BACKUP);
  XComponent component = Component();
  component.folder = memory("top/nuevo/comp/");
  struct Case {
    const char* what;
    XComponent* component;  // none: the root folder
    std::string top;        // what is compared
    std::string backup;     // the new backup, which has no fixed bytes
  };
  const Case cases[] = {
      {"the root folder", nullptr, memory("root/"), "bckupd.zip"},
      {"a new component folder", &component, memory("top/"), "nuevo/comp/1_1_5_3.zip"},
  };
  const std::pair<fault::Op, const char*> ops[] = {
      {fault::Op::kOpen, "open"},     {fault::Op::kWrite, "write"}, {fault::Op::kSync, "sync"},
      {fault::Op::kRename, "rename"}, {fault::Op::kLink, "link"},   {fault::Op::kMkdir, "mkdir"},
      {fault::Op::kUnlink, "unlink"}};
  for (const Case& c : cases) {
    root_ = memory("root/");
    state_.rootFolder = root_;
    state_.current = c.component;
    state_.components = c.component;
    auto fresh = [&] {
      state_.folderLocks.Release();
      std::filesystem::remove_all(memory("root/"));
      std::filesystem::remove_all(memory("top/"));
      std::filesystem::create_directories(root_);
      std::filesystem::create_directories(memory("top/"));
      if (!c.component) {
        OldTree();
        WriteFile(root_ + "bckupd.zip", "old backup");
        WriteFile(root_ + "bckupd.bak", "older backup");
      }
      Archive(zip);
    };
    // The tree without the backups, which have no fixed bytes: each is a
    // whole archive (its comment closes it), or in the root one of the old
    // files.
    auto files = [&](const std::string& where) {
      Tree t = Snapshot(c.top);
      for (const std::string& name : {c.backup, std::string(c.component ? "" : "bckupd.bak")}) {
        if (name.empty() || !t.count(name)) continue;
        const std::string& b = t[name].bytes;
        const bool whole = b.starts_with("PK") && (b.ends_with("mas informacion.") || b.ends_with("Descripcion: ."));
        EXPECT_TRUE(whole || (!c.component && (b == "old backup" || b == "older backup")))
            << where << ": " << name << " " << b.size() << " bytes";
        t.erase(name);
      }
      if (!c.component) EXPECT_TRUE(std::filesystem::exists(c.top + "bckupd.bak")) << where;
      return t;
    };
    fresh();
    const Tree before = files("before");
    ASSERT_EQ(XUpdInstall(&state_), kResultUpdated) << c.what;
    const Tree updated = files("updated");
    ASSERT_TRUE(std::filesystem::exists(c.top + c.backup)) << c.what;
    int cuts = 0;
    for (const auto& [op, name] : ops) {
      for (int nth = 1;; ++nth) {
        fresh();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          fault::KillNth(op, nth);
          XUpdInstall(&state_);
          ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string where = std::string(c.what) + ": " + name + " " + std::to_string(nth);
        if (WIFEXITED(status)) {  // past the last call: the whole installation ran
          EXPECT_EQ(files(where), updated) << where;
          break;
        }
        ++cuts;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
        state_.folderLocks.Release();
        ASSERT_EQ(XUpdRecover(&state_), 0) << where;
        const Tree recovered = files(where);
        EXPECT_TRUE(recovered == before || recovered == updated) << where;
        if (c.component && recovered == before)
          EXPECT_TRUE(std::filesystem::is_empty(c.top)) << where << ": nothing of the cut run stays";
        Archive(zip);
        ASSERT_EQ(XUpdInstall(&state_), kResultUpdated) << where;
        EXPECT_EQ(files(where), updated) << where;
      }
    }
    EXPECT_GT(cuts, 50) << c.what;
  }
  state_.components = nullptr;
  state_.current = nullptr;
}

// A journal cut while it was written in place (as an older updater wrote
// it), before any file could have been renamed, is an installation that
// changed nothing: what it names as staged goes, and the folders it names,
// and the next installation goes ahead.
TEST_F(InstallTest, JournalCutBeforeAnyRenameIsNothingStarted) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> staged;  // left by the cut run
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"cut in its header", "VELORJ", {}, {}},
      {"cut in a folder record", "VELORJNL 1\nD datos/nuevo\nD ext", {}, {"datos/nuevo"}},
      {"cut in a file record", "VELORJNL 1\nD datos/nuevo\nF 1 navi32.bin\nF 0 datos/nuevo/le",
       {"navi32.bin.updnew"}, {"datos/nuevo"}},
      {"cut at the end of a file record", "VELORJNL 1\nF 1 navi32.bin", {}, {}},
  };
  const std::string zip = MakeZip(NewEntries());
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    const Tree before = Snapshot(root_);
    WriteFile(root_ + kJournalName, c.text);
    for (const std::string& f : c.folders) std::filesystem::create_directories(root_ + f);
    for (const std::string& f : c.staged) WriteFile(root_ + f, "half");
    EXPECT_EQ(RecoverJournal(root_), 0) << c.what;
    EXPECT_EQ(Snapshot(root_), before) << c.what;
    EXPECT_EQ(Install(zip), kResultUpdated) << c.what;
  }
}

// A journal that is damaged where the commit may have begun stops the run
// and changes nothing: its mark cut, an old copy of a file it names on
// disk, or anything that is not a journal.
TEST_F(InstallTest, JournalThatDoesNotParseStopsWithoutChanges) {
  OldTree();
  WriteFile(root_ + "navi32.bin.updold", "older");
  for (const std::string text : {"VELORJNL 1\nF 1 ../navi32.bin\n", "VELORJNL 2\n", "VELORJNL 1\nF 1 navi32.bin",
                                 "VELORJNL 1\nF 0 x.txt\nF 1 navi32.bin\nF 0 e", "VELORJNL 1\nF 0 x.txt\nEN",
                                 "VELORJNL 1\nEND\nF 1 navi32.bin\n", "garbage"}) {
    WriteFile(root_ + kJournalName, text);
    const Tree before = Snapshot(root_);
    EXPECT_EQ(RecoverJournal(root_), kCodeBadData) << text;
    EXPECT_EQ(Snapshot(root_), before);
  }
}

TEST_F(InstallTest, BackupHoldsTheReplacedFilesAndOnlyOlderBackupsGo) {
  OldTree();
  WriteFile(root_ + "1_0_7_3.zip", "older backup");
  WriteFile(root_ + "1_0_notas.zip", "not a backup");
  WriteFile(root_ + "1_1_7_3.zip", "another module");
  XComponent c;
  c.app = 1;
  c.version = 8;
  c.update = 24;
  c.description = "Programa";
  c.folder = root_;
  state_.current = &c;
  state_.computerName = "PC1";
  state_.userName = "ana";
  state_.Set(XUPD_BACKUP);
  static std::vector<int> events;
  events.clear();
  state_.onEvent = [](XUpdaterState*, int event, const void*, std::uint32_t value) {
    if (event == 17 && value == 1) event = 171;  // cancelling ends here
    if (events.empty() || events.back() != event) events.push_back(event);
    return 0;
  };
  ASSERT_EQ(Install(MakeZip(NewEntries())), kResultUpdated);
  // Targets checked, then the backup, then (cancel disabled) the extraction.
  auto at = [](int e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_LT(at(11), at(14));
  EXPECT_LT(at(14), at(16));
  EXPECT_LT(at(16), at(171));
  EXPECT_LT(at(171), at(13));
  EXPECT_LT(at(13), at(15));
  EXPECT_LT(at(15), static_cast<long>(events.size()));
  EXPECT_FALSE(std::filesystem::exists(root_ + "1_0_7_3.zip"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "1_0_notas.zip"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "1_1_7_3.zip"));
  const std::string backup = root_ + "1_0_8_24.zip";
  ASSERT_TRUE(std::filesystem::exists(backup));
  const std::string list = scratch_("list.txt");
  ASSERT_EQ(std::system(("unzip -Z1 " + backup + " > " + list).c_str()), 0);
  EXPECT_EQ(ReadFile(list), "navi32.bin\ndatos\\tabla.dat\n");  // only files that existed
  ASSERT_EQ(std::system(("unzip -p " + backup + " navi32.bin > " + list).c_str()), 0);
  EXPECT_EQ(ReadFile(list), "old program");
  std::string comment = ReadFile(backup);  // the comment closes the archive
  EXPECT_NE(comment.find("por el actualizador online de Velor, S.A."), std::string::npos);
  EXPECT_NE(comment.find("PC: \"PC1\"."), std::string::npos);
  EXPECT_NE(comment.find("Aplicacion: 1\r\nModulo: 0\r\nVersion: 8\r\nActualizacion: 24\r\nDescripcion: Programa."),
            std::string::npos);
  EXPECT_TRUE(comment.ends_with("Descripcion: Programa."));
}

// An entry name from the archive reaches the log with its control bytes
// written out: it cannot make a line of its own there.
TEST_F(InstallTest, RefusedEntryNameIsOneLogLine) {
  const std::string logPath = scratch_("updater.log");
  state_.logFile = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  state_.Set(XUPD_LOGFILE);
  XLogInit();
  XLogSetSink(5, XLogWrite, &state_);
  const std::string forged = "x\r\n2 2026-01-01 00:00:00 Actualizado: forged\r\n.txt";
  EXPECT_EQ(Install(MakeZip({{.name = forged, .data = "z"}})), kCodeBadData);
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
  ::close(std::exchange(state_.logFile, -1));
  const std::string log = ReadFile(logPath);
  EXPECT_NE(log.find("Entrada no valida en archivo descargado: \"x\\x0D\\x0A2 2026-01-01 00:00:00 "
                     "Actualizado: forged\\x0D\\x0A.txt\".\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("\n2 2026-01-01"), std::string::npos) << log;
}

// The close phase and the clean-up of older backups say what they do: the
// status line and the range of the close, a line before and after it;
// "none to delete" when no older backup is there, and a folder that cannot
// be searched does not fail the installation.
TEST_F(InstallTest, CloseAndCleanUpAreLogged) {
  static std::vector<std::string> events;
  state_.onEvent = [](XUpdaterState*, int event, const void* data, std::uint32_t value) {
    std::string e = std::to_string(event);
    if (event == 16) e += std::string(" ") + static_cast<const char*>(data);
    events.push_back(e + " " + std::to_string(value));
    return 0;
  };
  XComponent c;
  c.app = 1;
  c.version = 8;
  c.update = 24;
  c.folder = root_;
  state_.current = &c;
  state_.Set(XUPD_BACKUP);
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  const std::string zip = MakeZip(NewEntries());
  struct Case {
    const char* what;
    bool unreadable;  // the folder's search fails
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no older backup", false,
       {"No hay archgivos que borrar. Codigo: 2.\r\n", "Limpieza terminada. Codigo: 2.\r\n"}},
      {"the folder cannot be searched", true,
       {"Error buscando archivos. Codigo: 5.\r\n", "Limpieza terminada. Codigo: 5.\r\n"}},
  };
  int opens = 0;  // of a whole installation; the search's is the last
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    g_log.clear();
    events.clear();
    fault::Scope scope;
    if (c.unreadable) fault::FailNth(fault::Op::kOpen, opens, EACCES);
    EXPECT_EQ(Install(zip), kResultUpdated) << c.what;
    opens = fault::Calls(fault::Op::kOpen);
    std::size_t at = g_log.find("Extraccion de archivos terminada");
    for (const char* line : {"Cerrando archivos.\r\n", "Archivos cerrados.\r\n"}) {
      at = g_log.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << g_log;
    }
    for (const std::string& line : c.lines) {
      at = g_log.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << g_log;
    }
    auto close = std::find(events.begin(), events.end(), "16 Cerrando archivos... 0");
    ASSERT_NE(close, events.end()) << c.what;
    const std::vector<std::string> after(close, events.end());
    EXPECT_EQ(after, (std::vector<std::string>{"16 Cerrando archivos... 0", "11 5", "12 1", "12 2",
                                               "12 3", "12 4", "12 5"}))
        << c.what;
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
}

TEST_F(InstallTest, BackupFromFileCanBeTheArchiveItself) {
  OldTree();
  const std::string zip = MakeZip(NewEntries());
  state_.archivePath = root_ + "bckupd.zip";
  WriteFile(state_.archivePath, zip);
  state_.archiveFile = ::open(state_.archivePath.c_str(), O_RDWR | O_CLOEXEC);
  state_.Set(XUPD_BACKUP);
  ASSERT_EQ(XUpdInstall(&state_), kResultUpdated);
  EXPECT_EQ(ReadFile(root_ + "bckupd.bak"), zip);
  EXPECT_EQ(ReadFile(root_ + "navi32.bin"), "new program, longer than before");
  const std::string out = scratch_("old.txt");
  ASSERT_EQ(std::system(("unzip -p " + root_ + "bckupd.zip navi32.bin > " + out).c_str()), 0);
  EXPECT_EQ(ReadFile(out), "old program");
}

// Archives made by Debian's zip (plain, folders, -P encrypted) install
// byte for byte.
TEST_F(InstallTest, ArchivesOfTheZipToolInstall) {
  const std::string src = scratch_("src/");
  WriteFile(src + "a.txt", "alpha\n");
  WriteFile(src + "sub/b.bin", std::string(100000, 'b') + "end");
  WriteFile(src + "sub/deeper/c", "");
  for (const std::string flags : {"-q -r", "-q -r -P quopa"}) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    const std::string zip = scratch_("tool.zip");
    std::filesystem::remove(zip);
    ASSERT_EQ(std::system(("cd " + src + " && zip " + flags + " " + zip + " .").c_str()), 0);
    ASSERT_EQ(Install(ReadFile(zip)), kResultUpdated) << flags;
    EXPECT_EQ(Snapshot(root_), Snapshot(src)) << flags;
  }
}

// A clean-up removal or rename that fails after the commit (the old
// copies, the journal) or in the rollback of a failed commit: the run logs
// it, its journal keeps what is left, and the next run of the program
// finishes it and installs the same archive (exit 0): nothing of the first
// run is taken for another program's. A failure that lasts stops the next
// installation there with its code, and the journal still names what is
// left.
TEST_F(InstallTest, ACleanUpThatFailsIsFinishedByTheNextRun) {
  static int g_fail_at;        // the commit hook's index that arms the failure
  static fault::Op g_op;       // the clean-up's operation that fails
  static int g_nth;            // its call, counted from the hook
  static bool g_commit_fails;  // the rename of the commit at the hook fails first
  const std::string zip = MakeZip(NewEntries());
  OldTree();
  ASSERT_EQ(Install(zip), kResultUpdated);
  const Tree updated = Snapshot(root_);
  // The program run on the same archive, with the root as its folder.
  auto runAgain = [&] {
    state_.folderLocks.Release();
    Journal journal;
    RecordingUi ui(&journal);
    ServerPhases phases;
    InitSetup setup;
    setup.defaultUrl = "https://server.example/updater/";
    setup.programFolder = root_;
    setup.ui = &ui;
    setup.phases = &phases;
    return XUpdRun(ArgsFromVector({"-file:" + state_.archivePath, "-log:7"}), setup);
  };
  auto withoutLog = [&] {
    Tree t = Snapshot(root_);
    t.erase("updater.log");
    return t;
  };
  struct Case {
    const char* what;
    int at;  // -1: the journal is marked; else a commit whose rename fails
    fault::Op op;
    int nth;
    std::string logged;  // relative to the root
  };
  const Case cases[] = {
      {"finish: first old copy", -1, fault::Op::kUnlink, 1, "borrando archivo \"navi32.bin.updold\""},
      {"finish: second old copy", -1, fault::Op::kUnlink, 2, "borrando archivo \"datos/tabla.dat.updold\""},
      {"finish: the journal", -1, fault::Op::kUnlink, 3, "borrando archivo \"updater.jnl\""},
      {"rollback: a staged file", 2, fault::Op::kUnlink, 1, "borrando archivo \"extra.txt.updnew\""},
      {"rollback: the staged file of the failed commit", 2, fault::Op::kUnlink, 2,
       "borrando archivo \"datos/nuevo/leame.txt.updnew\""},
      {"rollback: the journal", 2, fault::Op::kUnlink, 3, "borrando archivo \"updater.jnl\""},
      {"rollback: an old copy put back", 2, fault::Op::kRename, 2,
       "renombrando archivo \"datos/tabla.dat.updold\""},
      {"rollback: the last old copy put back", 2, fault::Op::kRename, 3,
       "renombrando archivo \"navi32.bin.updold\""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    OldTree();
    g_log.clear();
    g_fail_at = c.at;
    g_op = c.op;
    g_nth = c.nth;
    g_commit_fails = c.at >= 0;
    SetInstallCommitHook([](int index) {
      if (index != g_fail_at) return;
      fault::Reset();
      if (g_commit_fails) fault::FailNth(fault::Op::kRename, 1, EIO);
      fault::FailNth(g_op, g_nth, EBUSY);
    });
    XLogInit();
    XLogSetSink(-1, KeepLog, &state_);
    {
      fault::Scope scope;
      EXPECT_EQ(Install(zip) == kResultUpdated, c.at < 0) << c.what;
    }
    XLogSetSink(0, nullptr, &state_);
    XLogTerm();
    SetInstallCommitHook(nullptr);
    const std::size_t quote = c.logged.find('"') + 1;
    EXPECT_NE(g_log.find("Error " + c.logged.substr(0, quote) + root_ + c.logged.substr(quote) +
                         ". Codigo: 31.\r\n"),
              std::string::npos)
        << c.what << "\n" << g_log;
    EXPECT_TRUE(std::filesystem::exists(root_ + kJournalName)) << c.what << ": what is left is named";
    EXPECT_EQ(runAgain(), 0) << c.what;
    EXPECT_NE(ReadFile(root_ + "updater.log").find("Recuperando instalacion interrumpida"), std::string::npos)
        << c.what;
    EXPECT_EQ(withoutLog(), updated) << c.what << ": no journal, staged file or old copy stays";
  }
  // A removal that keeps failing: the next installation stops with its
  // code (the recovery has logged what it could not do), and the journal
  // still names what is left, which goes once it can.
  SetInstallCommitHook([](int index) {
    if (index == -1) fault::FailNth(fault::Op::kUnlink, 1, EBUSY, 0);
  });
  EXPECT_EQ(Install(zip), kResultUpdated);
  SetInstallCommitHook(nullptr);
  EXPECT_EQ(runAgain(), 4);
  EXPECT_EQ(LastRunResult(), 31);
  fault::Reset();
  const std::string log = ReadFile(root_ + "updater.log");
  EXPECT_NE(log.find("Error borrando archivo \"" + root_ + "navi32.bin.updold\". Codigo: 31."), std::string::npos)
      << log;
  EXPECT_EQ(log.find("que no es de esta instalacion"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(root_ + kJournalName));
  EXPECT_EQ(runAgain(), 0);
  EXPECT_EQ(withoutLog(), updated);
}

// The names the updater keeps at the top of a target folder are no
// archive's: the backups of the component (or "bckupd.zip" and its copy),
// their temporary names, and in the root folder the log and the error
// files. Elsewhere, or for another component, the same names install.
TEST_F(InstallTest, NamesTheUpdaterKeepsAreRefused) {
  XComponent component = Component();
  const std::string other = scratch_("comp/");
  struct Case {
    std::string folder;  // the component's; empty: no component (the root)
    std::string name;
    bool refused;
  };
  const Case cases[] = {
      {"", "bckupd.zip", true},         {"", "BCKUPD.BAK", true},
      {"", ".bckupd.zip.updtmp", true}, {"", "updater.log", true},
      {"", "updaterq.err", true},       {"", "UpdaterD.err", true},
      {"", "bckupd.zip/", true},        {"", "datos/bckupd.zip", false},
      {"", "1_1_5_3.zip", false},       {other, "1_1_5_3.zip", true},
      {other, "1_1_9_0.zip", true},     {other, ".1_1_5_3.zip.updtmp", true},
      {other, "1_0_5_3.zip", false},    {other, "1_1_notas.zip", false},
      {other, "bckupd.zip", false},     {other, "updater.log", false},
      {root_, "1_1_4_0.ZIP", true},     {root_, "updaterq.err", true},
  };
  state_.Set(XUPD_BACKUP);
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(other);
    component.folder = c.folder;
    state_.current = c.folder.empty() ? nullptr : &component;
    const std::string folder = c.folder.empty() ? root_ : c.folder;
    WriteFile(folder + "navi32.bin", "old program");
    const Tree before = Snapshot(folder);
    const int result = Install(MakeZip({{.name = "navi32.bin", .data = "new"}, {.name = c.name, .data = "x"}}));
    EXPECT_EQ(result, c.refused ? kCodeBadData : kResultUpdated) << c.folder << c.name;
    if (c.refused) EXPECT_EQ(Snapshot(folder), before) << c.folder << c.name;
  }
  state_.current = nullptr;
}

// A folder under the temporary name of a new component folder that this
// updater did not make (a user's, empty or not) stays as it is: the
// recovery leaves it, and the installation stops with 80 naming it.
TEST_F(InstallTest, AFolderInTheWayOfANewComponentFolderStays) {
  XComponent component;
  component.app = 1;
  component.module = 1;
  component.folder = scratch_("nuevo/");
  state_.current = &component;
  state_.components = &component;
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  for (const bool empty : {true, false}) {
    std::filesystem::remove_all(scratch_("nuevo.updnew"));
    std::filesystem::create_directories(scratch_("nuevo.updnew"));
    if (!empty) WriteFile(scratch_("nuevo.updnew/mio.txt"), "mine");
    const Tree before = Snapshot(scratch_.path());
    g_log.clear();
    state_.folderLocks.Release();
    EXPECT_EQ(XUpdRecover(&state_), 0);
    EXPECT_EQ(Install(MakeZip(NewEntries())), 80) << empty;
    EXPECT_NE(g_log.find("Error. Ya existe \"" + scratch_("nuevo.updnew") +
                         "\", que no es de esta instalacion. Codigo: 80.\r\n"),
              std::string::npos)
        << g_log;
    Tree after = Snapshot(scratch_.path());
    after.erase("update.zip");
    Tree was = before;
    was.erase("update.zip");
    EXPECT_EQ(after, was) << empty;
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
  state_.current = state_.components = nullptr;
}

// The end record is found behind a comment of any length the format
// allows, up to 65,535 bytes.
TEST_F(InstallTest, ArchivesWithLongCommentsInstall) {
  for (std::size_t length : {0, 65513, 65514, 65535}) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    const std::string comment(length, 'c');
    EXPECT_EQ(Install(MakeZip({{.name = "a.txt", .data = "alpha"}}, "quopa", comment)), kResultUpdated)
        << length;
    EXPECT_EQ(ReadFile(root_ + "a.txt"), "alpha") << length;
  }
}

// The list of the entries is allocated at once for the count the archive
// declares: without the memory for it the installation ends with "no
// memory"; a count that the archive's size cannot hold (zip64 allows any)
// is a damaged archive, for which no list is made. Neither changes
// anything.
TEST_F(InstallTest, TheEntryListWithoutMemoryIsNoMemory) {
  OldTree();
  const Tree before = Snapshot(root_);
  ZipLayout where;
  const std::string plain = MakeZip({{.name = "navi32.bin", .data = "new"}}, "quopa", "", &where);
  const std::uint64_t count = std::uint64_t{1} << 60;
  const std::uint64_t cdOffset = where.central[0], cdSize = where.endRecord - where.central[0];
  std::string tail;
  auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) tail += static_cast<char>(v >> (8 * i));
  };
  put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);  // zip64 end record
  put(count, 8), put(count, 8), put(cdSize, 8), put(cdOffset, 8);
  put(0x07064b50, 4), put(0, 4), put(where.endRecord, 8), put(1, 4);  // its locator
  put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2);  // the end record
  put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(0, 2);
  const std::string lying = plain.substr(0, where.endRecord) + tail;
  struct Case {
    const char* what;
    const std::string& zip;
    bool noMemory;
    int result;
    const char* logged;
  };
  const Case cases[] = {
      {"no memory for the list", plain, true, kCodeNoMemory, "No hay memoria. Codigo: 8.\r\n"},
      {"more entries than the archive holds", lying, false, -103,
       "Error en archivo descargado. Codigo: -103.\r\n"},
  };
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  for (const Case& c : cases) {
    g_log.clear();
    SetInstallAllocationFails(c.noMemory);
    EXPECT_EQ(Install(c.zip), c.result) << c.what;
    SetInstallAllocationFails(false);
    EXPECT_NE(g_log.find(c.logged), std::string::npos) << c.what << "\n" << g_log;
    EXPECT_EQ(Snapshot(root_), before) << c.what;
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
}

// The backup's temporary file that cannot be opened (access refused)
// stops the installation with the system's number, 5, logged as such;
// nothing changes.
TEST_F(InstallTest, ABackupThatCannotBeOpenedIsItsSystemError) {
  static int g_opens;  // opens of a whole installation up to the backup's
  state_.onEvent = [](XUpdaterState*, int event, const void*, std::uint32_t) {
    if (event == 14) g_opens = fault::Calls(fault::Op::kOpen);
    return 0;
  };
  XComponent c;
  c.app = 1;
  c.folder = root_;
  state_.current = &c;
  state_.Set(XUPD_BACKUP);
  OldTree();
  const std::string zip = MakeZip(NewEntries());
  {
    fault::Scope scope;
    ASSERT_EQ(Install(zip), kResultUpdated);
  }
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  OldTree();
  const Tree before = Snapshot(root_);
  XLogInit();
  XLogSetSink(-1, KeepLog, &state_);
  g_log.clear();
  {
    fault::Scope scope;
    fault::FailNth(fault::Op::kOpen, g_opens, EACCES);
    EXPECT_EQ(Install(zip), 5);
  }
  XLogSetSink(0, nullptr, &state_);
  XLogTerm();
  EXPECT_NE(g_log.find("fd_open_file_func: Error. Codigo: 5.\r\n"), std::string::npos) << g_log;
  EXPECT_EQ(Snapshot(root_), before);
  state_.current = nullptr;
  state_.onEvent = nullptr;
}

}  // namespace
}  // namespace velor::updater::testing
