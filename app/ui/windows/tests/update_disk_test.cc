/*
 * Tests the way from a list of root folders to a running setup program. MaskMatches compares
 * names, TActualizeFileFind walks a tree for the marker SETUP.INI, and FindUpdateDisk takes the
 * first root that has both the marker and a setup program. UpdateFromDisk then calls its hooks
 * around the start of that program or shows a box. The trees are real temporary folders, and the
 * dialogs are answered by the headless platform, whose answers must be queued before a box opens.
 */
#include "windows/update_disk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "codepage/codepage.h"
#include "foundation/routines.h"
#include "ui/headless/headless.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The mask must cover the whole name, ignoring case. A star may match nothing, a question mark
// needs exactly one character. In "a*b*c" against "aXXbYYc" the stars take XX and YY; without the
// final c there is no match.
TEST(MaskTest, CaseBlindGlob) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"SETUP.INI", "setup.ini", true},
               {"SETUP.INI", "SETUP.INIX", false},
               {"*.INI", "a.ini", true},
               {"S?TUP.*", "sEtup.exe", true},
               {"*", "", true},
               {"?", "", false},
               {"a*b*c", "aXXbYYc", true},
               {"a*b*c", "aXXbYY", false}};
  for (const Case& c : cases) EXPECT_EQ(c.match, MaskMatches(c.mask, c.name)) << c.mask;
}

// The walk pumps the window system's messages whenever it has run for a
// while, which a loaded machine can make it do in any test: each test has
// its platform.
TEST(FileFindTest, DepthLinksAndHiddenFolders) {
  ui::headless::Headless ui;
  TempDir t;
  std::string r = t.path();
  WriteFile(r + "a/b/c/Setup.Ini");
  // Matches the mask, but lies in a hidden folder, which the walk does not enter; only the file
  // three folders down is expected.
  WriteFile(r + ".hidden/SETUP.INI");
  TActualizeFileFind find("SETUP.INI", 7);
  find.Find(r, true);
  EXPECT_EQ(std::vector<std::string>{r + "a/b/c/Setup.Ini"}, find.Results());

  // A link to a folder holding the marker, a link loop, a link named like it.
  TempDir other;
  WriteFile(other.path() + "SETUP.INI");
  TempDir l;
  // None of the three links may count: following the first would leave the searched tree, and
  // following the second would lead back into it again and again.
  ASSERT_EQ(0, symlink(other.path().c_str(), (l.path() + "outside").c_str()));
  ASSERT_EQ(0, symlink(l.path().c_str(), (l.path() + "loop").c_str()));
  ASSERT_EQ(0, symlink((other.path() + "SETUP.INI").c_str(), (l.path() + "SETUP.INI").c_str()));
  // The same finder is used again, so this also shows that a new search drops the earlier results.
  find.Find(l.path(), true);
  EXPECT_FALSE(find.Found());
  EXPECT_TRUE(find.Results().empty());

  // Depth 64 below the root is searched; 65 is not.
  TempDir d;
  std::string deep = d.path();
  // After the loop the path is 64 folders below the root; the second marker, one folder further
  // down, must be missed.
  for (int i = 0; i < 64; ++i) deep += "d/";
  WriteFile(deep + "SETUP.INI");
  WriteFile(deep + "d/SETUP.INI");
  find.Find(d.path(), true);
  EXPECT_EQ(std::vector<std::string>{deep + "SETUP.INI"}, find.Results());
}

// The files of a folder come before its subfolders, and folders go by name: a/SETUP.INI wins over
// a/x/ and over b/, although b/ was written first.
TEST(FileFindTest, FirstOnlyStopsAtTheFirstMatch) {
  ui::headless::Headless ui;
  TempDir t;
  WriteFile(t.path() + "b/SETUP.INI");
  WriteFile(t.path() + "a/x/SETUP.INI");
  WriteFile(t.path() + "a/SETUP.INI");
  TActualizeFileFind find("SETUP.INI", 0);
  find.Find(t.path(), false);
  EXPECT_EQ(std::vector<std::string>{t.path() + "a/SETUP.INI"}, find.Results());
  // A root that does not exist is simply an empty search, and the match found before is gone.
  find.Find(t.path() + "missing", false);
  EXPECT_FALSE(find.Found());
}

// The marker may lie deep below the root, but the setup program must stand in the root itself.
// Root c is accepted with its marker in deep/er/, while b has a marker and no program.
TEST(FindUpdateDiskTest, OrderOfRootsPairsAndNames) {
  ui::headless::Headless ui;
  TempDir t;
  std::string a = t.path() + "a/", b = t.path() + "b/", c = t.path() + "c/", d = t.path() + "d/",
              e = t.path() + "e/";
  WriteFile(a + "SETUP.EXE");      // no marker: skipped
  WriteFile(b + "x/y/SETUP.INI");  // marker but no setup: skipped
  WriteFile(c + "ESETUP16.EXE");   // second pair only
  WriteFile(c + "deep/er/SETUP.INI");
  WriteFile(d + "setup.exe");  // matched ignoring case
  WriteFile(d + "ESETUP.EXE");
  WriteFile(d + "SETUP.INI");
  std::filesystem::create_directories(e + "SETUP.EXE");  // a folder, not a program
  WriteFile(e + "SETUP.INI");

  struct Case {
    const char* what;
    std::vector<std::string> roots;
    // Both empty when no disk is expected. The name is the one found on the disk, so d gives
    // "setup.exe" in lower case.
    std::optional<std::string> root, name;
  } cases[] = {
      {"first root with both", {a, b, c, d}, c, "ESETUP16.EXE"},
      {"earlier root wins", {d, c}, d, "setup.exe"},
      {"setup must be a file", {e}, std::nullopt, std::nullopt},
      {"a missing root answers not", {t.path() + "gone/", d}, d, "setup.exe"},
      {"no media", {}, std::nullopt, std::nullopt},
  };
  for (const Case& k : cases) {
    std::optional<UpdateDisk> disk = FindUpdateDisk(k.roots);
    ASSERT_EQ(k.root.has_value(), disk.has_value()) << k.what;
    // The assertion above has made both sides agree, so leaving here keeps the empty expected
    // values from being dereferenced.
    if (!disk) continue;
    EXPECT_EQ(*k.root, disk->root) << k.what;
    EXPECT_EQ(*k.name, disk->name) << k.what;
  }

  // ESETUP.EXE alone is accepted; with both, SETUP.EXE is used.
  TempDir p;
  WriteFile(p.path() + "ESETUP.EXE");
  WriteFile(p.path() + "SETUP.INI");
  EXPECT_EQ("ESETUP.EXE", FindUpdateDisk({p.path()})->name);
  WriteFile(p.path() + "SETUP.EXE");
  EXPECT_EQ("SETUP.EXE", FindUpdateDisk({p.path()})->name);

  // Only the first 26 roots become drives.
  std::vector<std::string> many(26, t.path() + "gone/");
  many.push_back(d);
  EXPECT_FALSE(FindUpdateDisk(many).has_value());
  // The drives given to the roots outlast the call, so they are cleared for the tests that follow.
  foundation::ClearDriveFolders();
}

TEST(UpdateFromDiskTest, NoDiskShowsTheBox) {
  ui::headless::Headless ui;
  // Queued first because the box waits for its answer inside UpdateFromDisk.
  ui.Queue(ui::headless::Answer::Button("Aceptar"));
  DiskUpdateHooks hooks;
  bool ended = false;
  hooks.end_program = [&] { ended = true; };
  EXPECT_FALSE(UpdateFromDisk("", "", hooks));
  ASSERT_EQ(1u, ui.Dialogs().size());
  EXPECT_EQ(std::string(codepage::Ansi("Atención")), ui.Dialogs()[0].caption);
  EXPECT_EQ(std::string(codepage::Ansi("No se detectó ningún disco con archivos de "
                                       "actualización en ninguna unidad.")),
            ui.Dialogs()[0].text);
  EXPECT_FALSE(ended);
}

TEST(UpdateFromDiskTest, SetupStartsWithItsArgumentsAndTheLoopEnds) {
  ui::headless::Headless ui;
  TempDir t;
  std::string disk = t.path() + "disk/";
  std::filesystem::create_directories(disk);
  // A real program is copied in under the setup's name, so that the start itself is tested; it
  // writes down the arguments it receives.
  std::filesystem::copy_file(UPDATE_STUB, disk + "SETUP.EXE");
  WriteFile(disk + "sub/SETUP.INI");
  std::string record = t.path() + "record.txt";
  // Must be set before the start, since the started program inherits its environment at that
  // moment.
  setenv("STUB_RECORD", record.c_str(), 1);
  std::vector<std::string> events;
  DiskUpdateHooks hooks{{disk},
                        "/opt/velor/",
                        "/opt/velor/navi32",
                        [&] { events.push_back("notice"); },
                        [&] { events.push_back("hide"); },
                        [&] { events.push_back("end"); }};
  // The data folder is given without a final slash, and the record below shows it with one. Its
  // blank arrives unquoted within a single argument.
  EXPECT_TRUE(UpdateFromDisk(t.path() + "my data", "", hooks));
  EXPECT_EQ((std::vector<std::string>{"notice", "hide", "end"}), events);
  // The setup runs detached: wait for its record.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for "fds=", which the stub writes after its arguments, so a half-written record is not
  // compared. The deadline keeps a setup that never ran from hanging the test.
  while (testing::ReadFile(record).find("fds=") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string text = testing::ReadFile(record);
  EXPECT_EQ(0u, text.find(disk + "SETUP.EXE\n-drive" + disk + "\n-path" + t.path() +
                          "my data/\n-fromVelor\n-exec/opt/velor/navi32\n"))
      << text;
  unsetenv("STUB_RECORD");

  // A setup that cannot start: the ExecApp box, the loop goes on.
  std::filesystem::permissions(
      disk + "SETUP.EXE", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // Emptied so that the second run is judged by its own events.
  events.clear();
  ui.Queue(ui::headless::Answer::Button("Aceptar"));
  // True means that a disk was found, not that the setup started. The missing "end" event is what
  // shows that the program goes on.
  EXPECT_TRUE(UpdateFromDisk("/d/", "", hooks));
  EXPECT_EQ((std::vector<std::string>{"notice", "hide"}), events);
  ASSERT_FALSE(ui.Dialogs().empty());
  EXPECT_EQ("ExecApp", ui.Dialogs().back().caption);
  // Only the start of the message is compared, up to the first switch.
  EXPECT_EQ(0u, ui.Dialogs().back().text.find("Error ejecutando " + disk + "SETUP.EXE -drive"));
}

}  // namespace
}  // namespace velor::navi
